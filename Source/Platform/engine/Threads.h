#pragma once
// Worker threads running threaded tasks. The main thread polls a task's state.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

class VManagedThread;

enum VThreadedTaskState {
  TASKSTATE_UNASSIGNED = 0,
  TASKSTATE_PENDING = 1,
  TASKSTATE_INPROGRESS = 2,
  TASKSTATE_FINISHED = 3,
};

class VThreadedTask {
public:
  virtual ~VThreadedTask() = default;
  virtual void Run(VManagedThread* thread) = 0;
  VThreadedTaskState GetState() const { return mState.load(); }

private:
  friend class VThreadManager;
  std::atomic<VThreadedTaskState> mState{TASKSTATE_UNASSIGNED};
};

class VThreadManager {
public:
  explicit VThreadManager(int workerCount = 2);
  ~VThreadManager();

  // Queues the task (a task still queued or running is not queued again). Higher priority values
  // are taken first; equal ones in order of scheduling.
  void ScheduleTask(VThreadedTask* task, int priority);
  void WaitForTask(VThreadedTask* task);
  // Takes a task that has not started yet off the queue (it becomes unassigned); false when it is
  // running or not queued.
  bool CancelTask(VThreadedTask* task);
  void WaitForAllThreads();
  // Stops the workers after the queued tasks have run; ScheduleTask restarts them.
  void Shutdown();
  int GetWorkerCount() const { return mWorkerCount; }

private:
  struct Queued {
    VThreadedTask* task;
    int priority;
  };
  void start();
  void workerLoop(int index);

  int mWorkerCount;
  std::vector<std::thread> mWorkers;
  std::vector<VManagedThread*> mThreadObjects;
  std::deque<Queued> mQueue;
  std::mutex mMutex;
  std::condition_variable mWake;
  std::condition_variable mDone;
  int mRunning = 0;
  bool mStopping = false;
};

class VManagedThread {
public:
  explicit VManagedThread(int index) : mIndex(index) {}
  int GetIndex() const { return mIndex; }

private:
  int mIndex;
};
