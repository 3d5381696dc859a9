/*
 * Checks how VThreadManager tracks task state and orders its queue, using two test tasks. GateTask
 * keeps its worker busy until the test releases it, so a test can see a task mid-run or hold later
 * tasks in the queue. NamedTask appends its name under a shared mutex, which records the order in
 * which tasks ran.
 */
#include "Platform/engine/Threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {
struct GateTask : VThreadedTask {
  std::atomic<bool> open{false};
  std::atomic<bool> started{false};
  // Sets started before it spins, so the test can wait until the worker has picked the task up;
  // the method returns only after open is set.
  void Run(VManagedThread*) override {
    started = true;
    while (!open) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
};

struct NamedTask : VThreadedTask {
  std::vector<std::string>* order;
  std::mutex* mutex;
  std::string name;
  void Run(VManagedThread*) override {
    std::lock_guard<std::mutex> lock(*mutex);
    order->push_back(name);
  }
};
}  // namespace

TEST(ThreadedTask, StateReadsRunningThenFinished) {
  VThreadManager manager(1);
  GateTask task;
  EXPECT_EQ(task.GetState(), TASKSTATE_UNASSIGNED);
  manager.ScheduleTask(&task, 4);
  while (!task.started) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(task.GetState(), TASKSTATE_INPROGRESS);
  manager.ScheduleTask(&task, 4);  // still running: not queued twice
  task.open = true;
  manager.WaitForTask(&task);
  EXPECT_EQ(task.GetState(), TASKSTATE_FINISHED);
  // A finished task may run again.
  task.open = false;
  task.started = false;
  manager.ScheduleTask(&task, 4);
  task.open = true;
  manager.WaitForAllThreads();
  EXPECT_EQ(task.GetState(), TASKSTATE_FINISHED);
}

TEST(ThreadedTask, QueuedTasksRunByPriorityThenOrder) {
  VThreadManager manager(1);
  GateTask blocker;
  // The manager is built with 1, and the blocker holds the worker, so the test expects a, b and c
  // to stay pending; their run order then comes only from the queue.
  manager.ScheduleTask(&blocker, 0);
  while (!blocker.started) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::vector<std::string> order;
  std::mutex mutex;
  NamedTask a, b, c;
  for (auto [task, name] : {std::pair{&a, "a"}, std::pair{&b, "b"}, std::pair{&c, "c"}}) {
    task->order = &order;
    task->mutex = &mutex;
    task->name = name;
  }
  manager.ScheduleTask(&a, 1);
  manager.ScheduleTask(&b, 4);
  manager.ScheduleTask(&c, 1);
  EXPECT_EQ(a.GetState(), TASKSTATE_PENDING);
  blocker.open = true;
  manager.WaitForAllThreads();
  // b has the highest priority, 4, so it runs first; a and c tie at 1 and run in the order they
  // were scheduled.
  EXPECT_EQ(order, (std::vector<std::string>{"b", "a", "c"}));
  manager.Shutdown();
}
