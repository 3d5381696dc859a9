/*
 * Runs tasks on a pool of worker threads fed from one priority-ordered queue, and every queue,
 * state and counter change happens under mMutex. ScheduleTask starts the workers on first use,
 * inserts the task and wakes one worker. workerLoop takes the front task, runs it outside the lock
 * with its own VManagedThread, marks it finished and signals mDone, which WaitForTask and
 * WaitForAllThreads wait on. Shutdown lets the workers drain the queue, joins them and frees their
 * thread objects.
 */
#include "Platform/engine/Threads.h"

#include <algorithm>

// There is always at least one worker: a count of 0 or -3 gives 1.
VThreadManager::VThreadManager(int workerCount) : mWorkerCount(std::max(1, workerCount)) {}

VThreadManager::~VThreadManager() { Shutdown(); }

void VThreadManager::start() {
  mStopping = false;
  for (int i = 0; i < mWorkerCount; ++i) {
    // This runs while ScheduleTask holds mMutex, so no worker can take a task and index this
    // vector before it stops growing.
    mThreadObjects.push_back(new VManagedThread(i));
    mWorkers.emplace_back([this, i] { workerLoop(i); });
  }
}

void VThreadManager::ScheduleTask(VThreadedTask* task, int priority) {
  if (!task) return;
  std::unique_lock<std::mutex> lock(mMutex);
  VThreadedTaskState state = task->mState.load();
  if (state == TASKSTATE_PENDING || state == TASKSTATE_INPROGRESS) return;
  if (mWorkers.empty()) start();
  task->mState = TASKSTATE_PENDING;
  // A new task goes before the first entry with a strictly lower priority. Adding 4 to [5,3,3]
  // gives [5,4,3,3]; adding 3 gives [5,3,3,3], after the equal ones.
  auto pos = std::find_if(mQueue.begin(), mQueue.end(), [priority](const Queued& q) { return q.priority < priority; });
  mQueue.insert(pos, {task, priority});
  mWake.notify_one();
}

void VThreadManager::workerLoop(int index) {
  for (;;) {
    VThreadedTask* task = nullptr;
    {
      std::unique_lock<std::mutex> lock(mMutex);
      mWake.wait(lock, [this] { return mStopping || !mQueue.empty(); });
      // The queue can only be empty here when stopping, so workers still run every queued task
      // before they exit.
      if (mQueue.empty()) return;  // stopping and nothing left
      task = mQueue.front().task;
      mQueue.pop_front();
      task->mState = TASKSTATE_INPROGRESS;
      ++mRunning;
    }
    // The task runs without the lock, so other workers and ScheduleTask callers are not blocked
    // while it works.
    task->Run(mThreadObjects[static_cast<size_t>(index)]);
    {
      std::lock_guard<std::mutex> lock(mMutex);
      task->mState = TASKSTATE_FINISHED;
      --mRunning;
    }
    mDone.notify_all();
  }
}

void VThreadManager::WaitForTask(VThreadedTask* task) {
  std::unique_lock<std::mutex> lock(mMutex);
  mDone.wait(lock, [task] {
    VThreadedTaskState s = task->mState.load();
    return s != TASKSTATE_PENDING && s != TASKSTATE_INPROGRESS;
  });
}

bool VThreadManager::CancelTask(VThreadedTask* task) {
  std::lock_guard<std::mutex> lock(mMutex);
  auto it = std::find_if(mQueue.begin(), mQueue.end(), [task](const Queued& q) { return q.task == task; });
  if (it == mQueue.end()) return false;
  mQueue.erase(it);
  task->mState = TASKSTATE_UNASSIGNED;
  return true;
}

void VThreadManager::WaitForAllThreads() {
  std::unique_lock<std::mutex> lock(mMutex);
  // Both checks are needed, because a task that has been taken off the queue is still running
  // until mRunning drops.
  mDone.wait(lock, [this] { return mQueue.empty() && mRunning == 0; });
}

void VThreadManager::Shutdown() {
  {
    std::lock_guard<std::mutex> lock(mMutex);
    // With no workers there is nothing to stop, so calling Shutdown again (for example from the
    // destructor) does nothing.
    if (mWorkers.empty()) return;
    mStopping = true;
  }
  mWake.notify_all();
  for (std::thread& t : mWorkers) t.join();
  mWorkers.clear();
  for (VManagedThread* t : mThreadObjects) delete t;
  mThreadObjects.clear();
}
