#pragma once
// Engine timers. All timers read the engine clock, which advances once per frame: by real time,
// or by a fixed step when the engine runs with one (reproducible headless runs).

class IVTimer {
public:
  virtual ~IVTimer() = default;
  virtual void Init() = 0;
  // Samples the engine clock; called by the engine once per frame for the main and the UI timer.
  virtual void Update() = 0;
  // Seconds of the current frame (0 while frozen), after time scale and the frame-step limit.
  virtual float GetTimeDifference() const = 0;
  virtual double GetTime() const = 0;
};

class VDefaultTimer : public IVTimer {
public:
  // initNow: sample the clock at construction, so the first frame measures from here.
  explicit VDefaultTimer(bool initNow = true);

  void Init() override;
  void Update() override;
  float GetTimeDifference() const override { return mDifference; }
  double GetTime() const override { return mTime; }

  void Freeze(bool frozen) { mFrozen = frozen; }
  bool IsFrozen() const { return mFrozen; }
  void SetTimeScale(float scale) { mScale = scale; }
  float GetTimeScale() const { return mScale; }
  void EnableTimeScaling(bool enabled) { mScaling = enabled; }
  bool IsTimeScalingEnabled() const { return mScaling; }
  // Longest real step a frame may count (a stalled frame does not jump the game); 0 = no limit.
  void SetMaxTimeDifference(float seconds) { mMaxDifference = seconds; }
  float GetMaxTimeDifference() const { return mMaxDifference; }

private:
  double mLastSample = 0.0;
  double mTime = 0.0;
  float mDifference = 0.0f;
  float mScale = 1.0f;
  float mMaxDifference = 0.0f;
  bool mScaling = false;
  bool mFrozen = false;
};

// The clock every timer samples.
class VEngineClock {
public:
  // 0 = real time.
  static void SetFixedStep(double seconds);
  static double GetFixedStep();
  static double Now();
  // Called by the frame loop at the start of each frame.
  static void AdvanceFrame();
  static void Reset();
};
