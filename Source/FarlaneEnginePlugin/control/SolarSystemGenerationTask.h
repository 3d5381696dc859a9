#pragma once
// Generating a solar system takes long enough to run on a worker thread. The game manager fills
// the task, schedules it and polls its state each frame; while it runs the main thread leaves the
// world alone. The testing module generates one kind of system many times in a test world and
// counts how often each generation constraint failed.

#include "host/GameSession.h"

#include "Platform/engine/Callbacks.h"
#include "Platform/engine/Threads.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace Quill::Farlane {

class SolarSystemGenerationTask : public VThreadedTask {
public:
  // The engine's schedule value for generation tasks.
  static constexpr int SchedulePriority = 4;

  void Run(VManagedThread* thread) override;
  void schedule();

  GameSession* mWorld = nullptr;  // not owned
  FarlaneBase::SolarSystemRecord mSettings;
  std::int32_t mSystemIndex = 0;
  const GameSession::FailureDelegate* mFailureCallback = nullptr;
};

class SolarSystemGenerationTestingModule : public IVisCallbackHandler_cl {
public:
  SolarSystemGenerationTestingModule() = default;
  ~SolarSystemGenerationTestingModule() override;

  // Starts `runs` generations of the system `systemIndex`; refused while a test runs.
  void start(std::int32_t systemIndex, std::int32_t runs);
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;
  // Running time, iterations and each failed constraint with its count, by name.
  void printReport();
  bool isRunning() const { return mRegistered || mTask.GetState() == TASKSTATE_INPROGRESS; }
  std::int32_t iterations() const { return mIterations; }
  std::map<std::string, int> failures();

private:
  void runOnce();
  void countFailure(const char* constraint);

  SolarSystemGenerationTask mTask;
  std::unique_ptr<GameSession> mWorld;
  double mStartTime = 0.0;
  std::int32_t mSystemIndex = 0;
  std::int32_t mRunsLeft = 0;
  std::int32_t mIterations = 0;
  std::mutex mFailureLock;
  std::map<std::string, int> mFailures;
  GameSession::FailureDelegate mFailureDelegate;
  bool mRegistered = false;
};

}  // namespace Quill::Farlane
