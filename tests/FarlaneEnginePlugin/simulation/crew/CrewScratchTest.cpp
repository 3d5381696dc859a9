/*
 * Prints a picture of the test ship and its crew to the console without asserting anything, so it
 * fails only if something inside crashes or aborts. It builds a CrewShip from seed 7 and prints
 * the grid size. It places eight rooms, printing each returned pointer, then lists room positions
 * and a 0/1 map of cells with nonzero flags. It hires two generated members and one unique member,
 * prints their skills, wage and first task plan, then runs twelve quarter-day steps and prints
 * each member's states, activities, task, position, needs, morale and experience.
 */
#include "CrewShipFixture.h"
#include <gtest/gtest.h>
#include <cstdio>
using namespace CrewTest;
TEST(CrewScratch, Explore) {
  CrewShip world(7);
  auto& interior = world.ship.interior();
  printf("grid %d x %d cell %f x %f rooms %zu\n", interior.columns(), interior.rows(), interior.getCellWidth(), interior.getCellHeight(), interior.rooms().size());
  // Cabin appears twice, so the printout shows whether a second cabin finds room.
  for (int k : {Kind::Cabin, Kind::Kitchen, Kind::Toilet, Kind::Cockpit, Kind::Turret, Kind::RobobayClean, Kind::Cabin, Kind::Canteen})
    printf("place %d -> %p\n", k, (void*)world.place(k));
  for (auto& r : interior.rooms()) printf("room kind %d at %d,%d w%d\n", r->mKind, r->mColumn, r->mRow, r->mWidth);
  // Rows are the outer loop, so each printed line is one row of the grid.
  for (int r = 0; r < interior.rows(); ++r) { for (int c = 0; c < interior.columns(); ++c) printf("%d", interior.cell(c, r).mFlags ? 1 : 0); printf("\n"); }
  CrewMember& a = world.hire(world.profile(11, 3, TempSkills::CleaningSkill, TempSkills::PilotingSkill, TempSkills::RepairingSkill));
  CrewMember& b = world.hire(world.profile(12, 2, TempSkills::CookingSkill, TempSkills::CleaningSkill, TempSkills::ManTurretSkill));
  // Catalogue index 0 supplies a fixed profile instead of one generated from a seed.
  CrewMember& u = world.hire(world.catalogues.data.tasks.uniqueProfile(0));
  for (CrewMember* m : {&a, &b, &u}) printf("%s lvl %d skills %u:%.1f %u:%.1f %u:%.1f wage %.2f plan %u %u %u %u\n", m->getName().c_str(), m->level(), m->skill(0).mSkillId, m->skill(0).mLevel, m->skill(1).mSkillId, m->skill(1).mLevel, m->skill(2).mSkillId, m->skill(2).mLevel, m->getWage(), m->taskPlan(0).mTaskTypes[0], m->taskPlan(0).mTaskTypes[1], m->taskPlan(0).mTaskTypes[2], m->taskPlan(0).mTaskTypes[3]);
  for (int step = 0; step < 12; ++step) {
    world.run(0.25);
    for (CrewMember* m : {&a, &b, &u}) {
      auto& ns = m->needSystem();
      // A missing target activity, current activity or task is printed as -1.
      printf("t=%.2f %s ws %u st %u app %u target %d cur %d task %d pos %.1f,%.1f needs", world.clock.getGameTime(), m->getName().c_str(), m->workState(), m->getCrewState(), ns.approachState(), ns.targetActivity() ? ns.targetActivity()->mActivityId : -1, ns.currentActivity() ? ns.currentActivity()->mActivityId : -1, m->currentTask() ? m->currentTask()->mTaskType : -1, m->movement().mPath.mPosition[0], m->movement().mPath.mPosition[2]);
      for (int i = 0; i < ns.definedNeedCount(); ++i) printf(" %u:%.2f", ns.need(i)->needId(), ns.need(i)->mValue);
      printf(" morale %.2f exp %.2f\n", m->morale(), m->experience());
    }
  }
  // Printed last, after three days of play, to show what the player's balance looks like after
  // running costs.
  printf("money %.2f\n", world.player->getMoney());
}
