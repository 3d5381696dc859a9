/*
 * Runs one solar-system generation on an engine worker thread, and repeats it many times in a test
 * world. start builds the test world and schedules the first run. The scene-begin callback then
 * polls the task each frame and either schedules the next run or prints the report. Constraint
 * failures come in from the worker through a delegate and are counted under a mutex.
 */
#include "control/SolarSystemGenerationTask.h"

#include "control/GameWorldSession.h"

#include "Platform/engine/Vision.h"

#include <ctime>

namespace Quill::Farlane {

void SolarSystemGenerationTask::Run(VManagedThread*) {
  // Runs on the worker thread; with no world it finishes without doing anything. Failures reach
  // mFailureCallback from this thread.
  if (mWorld) mWorld->generateSolarSystem(mSettings, mSystemIndex, mFailureCallback);
}

void SolarSystemGenerationTask::schedule() { Vision::GetThreadManager()->ScheduleTask(this, SchedulePriority); }

// ---- testing module ----

namespace {
double uiTime() {
  IVTimer* timer = Vision::GetUITimer();
  return timer ? timer->GetTime() : 0.0;
}
}  // namespace

SolarSystemGenerationTestingModule::~SolarSystemGenerationTestingModule() {
  // Deregistered first, so no frame callback touches the task while the destructor waits for it.
  if (mRegistered) Vision::Callbacks.OnUpdateSceneBegin.DeregisterCallback(this);
  // The worker may still generate into the test world.
  if (mTask.GetState() == TASKSTATE_PENDING || mTask.GetState() == TASKSTATE_INPROGRESS)
    Vision::GetThreadManager()->WaitForTask(&mTask);
}

void SolarSystemGenerationTestingModule::start(std::int32_t systemIndex, std::int32_t runs) {
  VActionManager* console = Vision::GetActionManager();
  if (isRunning()) {
    console->Print("Solarsystem generation test is still running!");
    return;
  }
  console->Print("Starting Solarsystem generation test!");
  mStartTime = uiTime();
  mSystemIndex = systemIndex;
  mRunsLeft = runs;
  mIterations = 0;
  {
    std::lock_guard<std::mutex> lock(mFailureLock);
    mFailures.clear();
  }
  // The delegate is a member of the module, so the pointer handed to the task stays valid for as
  // long as the module lives.
  mFailureDelegate = GameSession::FailureDelegate::bind<&SolarSystemGenerationTestingModule::countFailure>(this);
  mTask.mFailureCallback = &mFailureDelegate;
  // Each start makes a fresh test world; assigning it here releases the world of the previous
  // test.
  mWorld = GameWorldSessionFactory::CreateForGenerationTest();
  mTask.mWorld = mWorld.get();
  runOnce();
  Vision::Callbacks.OnUpdateSceneBegin.RegisterCallback(this);
  mRegistered = true;
}

void SolarSystemGenerationTestingModule::runOnce() {
  FarlaneBase::SolarSystemRecord settings;
  if (mWorld) mWorld->systemSettings(mSystemIndex, settings);
  // Seeded from wall-clock seconds, so runs that begin within the same second get the same seed.
  settings.seed = static_cast<std::uint32_t>(static_cast<std::uint64_t>(std::time(nullptr)));
  mTask.mSettings = settings;
  mTask.mSystemIndex = mSystemIndex;
  mTask.schedule();
}

void SolarSystemGenerationTestingModule::OnHandleCallback(IVisCallbackDataObject_cl*) {
  // Polled every frame; only a finished task counts as one run.
  if (mTask.GetState() != TASKSTATE_FINISHED) return;
  if (mWorld) mWorld->leaveSolarSystem();
  mRunsLeft -= 1;
  mIterations += 1;
  // runs = 3 gives three generations and then a report with 3 iterations. start always generates
  // once, so runs = 0 still yields 1 iteration before the report.
  if (mRunsLeft >= 1) {
    runOnce();
    return;
  }
  printReport();
  Vision::GetActionManager()->Print("FINISHED TESTRUN!");
  Vision::Callbacks.OnUpdateSceneBegin.DeregisterCallback(this);
  mRegistered = false;
}

void SolarSystemGenerationTestingModule::printReport() {
  VActionManager* console = Vision::GetActionManager();
  console->Print("Running time: %.2f", uiTime() - mStartTime);
  console->Print("Iterations: %i", mIterations);
  std::lock_guard<std::mutex> lock(mFailureLock);
  for (const auto& [name, count] : mFailures) console->Print("%s failed %i times", name.c_str(), count);
}

std::map<std::string, int> SolarSystemGenerationTestingModule::failures() {
  std::lock_guard<std::mutex> lock(mFailureLock);
  return mFailures;
}

void SolarSystemGenerationTestingModule::countFailure(const char* constraint) {
  std::lock_guard<std::mutex> lock(mFailureLock);
  // Null constraint names are all counted under one shared key.
  mFailures[constraint ? constraint : ""] += 1;
}

}  // namespace Quill::Farlane
