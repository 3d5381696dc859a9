/*
 * Plain enums wrapped in structs, so each enumerator is scoped by its struct's name yet still
 * converts to a 32-bit integer for arrays and saved records. The NumberOf members give the counts
 * that size per-need, per-skill, per-task and per-activity tables. The Invalid members reuse
 * QuillBase::None so they stay outside the counted range. CrewDataServices is the small bundle a
 * catalogue reads while it fills its fixed data: a tooltip key counter, the tooltip request signal
 * and a text lookup.
 */
#pragma once
// Identifiers shared by the crew data tables, the crew members and the scripts. The enumerator
// names are the ones the script module exposes, so they keep their historic spelling.

#include "framework/NoneValue.h"
#include "framework/Signal.h"
#include "simulation/world/TooltipRegistry.h"

#include <cstdint>
#include <string>

namespace Quill::FarlaneBase {

// The id meaning "none"; takeTooltipKey returns it when no counter is attached.
constexpr std::int32_t NoId = QuillBase::None;
// A promotion slot, diet, hobby or belief without value.
constexpr std::uint32_t NoSpecial = 99999;

// Needs are numbered explicitly from 0, so NumberOfNeeds (10) can size an array indexed by need.
struct TempNeeds {
  enum Enum : std::int32_t {
    NeedForHealth = 0,
    NeedForFood = 1,
    NeedForSleep = 2,
    NeedForToilet = 3,
    NeedForSocialInteraction = 4,
    NeedForFitness = 5,
    NeedForEntertainment = 6,
    NeedForHygiene = 7,
    NeedForSitting = 8,
    NeedForTreatment = 9,
    NumberOfNeeds = 10,
  };
};

// These values are implicit and follow the listed order, so inserting a name in the middle
// renumbers every activity after it.
struct TempActivities {
  enum Enum : std::int32_t {
    Idle, ActivateShield, CalibratingSickbay, Cleaning, Cooking, DoScience, FetchingAmmo,
    FetchingAmmo_AmmoFetch, Learning, Library_SkillTraining, Hacking, ManCannon, ManGunTurret,
    ManTorpedo, Piloting, PilotingSpaceFight, Repairing,
    Dance_Party, Dance_Party_Floorshake, Dance_Party_Holodancer, Dance_Party_Floorshake_Holodancer,
    Drink_Party, Drink_Party_Floorshake, Drink_Party_Holodancer, Drink_Party_Floorshake_Holodancer,
    Eat_Kitchen, Eat_Kitchen_Banquet, Eat_Kitchen_RoboChef, Eat_Kitchen_Banquet_RoboChef, Eat_SnackBay,
    Fitness_TreadMill, Fitness_TreadMill_Nutrition, Fitness_WeightLifting, Fitness_WeightLifting_Nutrition,
    GetHealing_FirstAid, GetHealing_Medic, GetHealing_Medic_Vaccinizer, GetHealing_Medic_Robodoc,
    GetHealing_Medic_Vaccinizer_Robodoc, PlayArcade,
    Showering, Showering_MassageJets, Showering_FreeWiFi, Showering_MassageJets_FreeWiFi,
    Sleep_Bed, Sleep_Bed_NoiseInsualtion, Sleep_Floor,
    TakingDump_Floor, TakingDump_Toilet, TakingDump_Toilet_FlushOMatic, TakingDump_Toilet_FreeWiFi,
    TakingDump_Toilet_FlushOMatic_FreeWiFi,
    WatchTV_LeftChair, WatchTV_LeftChair_Teleschool, WatchTV_LeftChair_Popcorn,
    WatchTV_LeftChair_Teleschool_Popcorn, WatchTV_RightChair, WatchTV_RightChair_Teleschool,
    WatchTV_RightChair_Popcorn, WatchTV_RightChair_Teleschool_Popcorn,
    Whirlpoolbath, Whirlpoolbath_Cushioning, Whirlpoolbath_Waterfall, Whirlpoolbath_Cushioning_Waterfall,
    Sitting, Sitting_SnackSpawner, Sitting_NeedDistractor, Sitting_SnackSpawner_NeedDistractor,
    Bar, Bathing, Boxing, Cyberspace, Feast, Hospital, IceEating, IceSkating, Lasertag, Shopping,
    Swimming, Wellness,
    NumberOfActivities,
  };
};
// Fails the build when an activity is added or removed without the count matching 80.
static_assert(TempActivities::NumberOfActivities == 80);

// Skill values run 0 to 7, and NumberOfSkills (8) is the count of real skills.
struct TempSkills {
  enum Enum : std::int32_t {
    CleaningSkill = 0,
    RepairingSkill = 1,
    PilotingSkill = 2,
    DoScienceSkill = 3,
    MedicSkill = 4,
    ManTurretSkill = 5,
    HackingSkill = 6,
    CookingSkill = 7,
    NumberOfSkills = 8,
  };
};

// Task values run 0 to 12, and NumberOfTasks (13) closes the range.
struct TempTask {
  enum Enum : std::int32_t {
    CleanRoomTask = 0,
    RepairRoomTask = 1,
    PilotShipTask = 2,
    PilotShipSpaceFightTask = 3,
    DoingScienceTask = 4,
    CalibratingSickbayTask = 5,
    ManGunTurretTask = 6,
    ManTorpedoTurretTask = 7,
    ManCannonTask = 8,
    HackingTask = 9,
    CookingTask = 10,
    ActivateShieldTask = 11,
    LearningTask = 12,
    NumberOfTasks = 13,
  };
};

// Ten modificator kinds numbered 0 to 9, with NumberOfMods as their count.
struct ModificatorType {
  enum Enum : std::int32_t {
    HogMod = 0,
    SuperBrainMod = 1,
    GamerMod = 2,
    HypochondriacMod = 3,
    SportsAceMod = 4,
    EntertainerMod = 5,
    AsketMod = 6,
    LandMod = 7,
    FumblerMod = 8,
    CluttererMod = 9,
    NumberOfMods = 10,
  };
};

// Ordered from worst to best, so comparing two states compares morale.
struct MoraleState {
  enum Enum : std::int32_t { Bad = 0, Low = 1, Average = 2, High = 3, NumberOfStates = 4 };
};

// InvalidRace takes the shared None value rather than a number next to the real races.
struct TempRace {
  enum Enum : std::int32_t { HumanRace = 0, AlienRace = 1, RobotRace = 2, InvalidRace = QuillBase::None };
};

// InvalidGender, like InvalidRace, uses None instead of a counted value.
struct TempGender {
  enum Enum : std::int32_t { Male = 0, Female = 1, Robot = 2, Hybrid = 3, InvalidGender = QuillBase::None };
};

struct TempReligion {
  enum Enum : std::int32_t { Pastafari = 0, Quillian = 1, Atheist = 2 };
};

// Unlike the other enums, this one is unsigned 32-bit.
struct CrewState {
  enum Enum : std::uint32_t { Normal = 0, Sick = 1, OnStrike = 2, OnFire = 3, Dead = 4 };
};

// Bits of a task definition's environment flags; also the order of a profile's default tasks.
struct TaskEnvironments {
  enum Enum : std::uint32_t { SpaceFlight = 0, SpaceFight = 1, SpaceStation = 2 };
};

// The scripts hire the unique characters by these names.
struct UniqueCrewMember {
  // Unique characters are numbered 0 to 3 and capped by NumberOfUniqueCrewMembers; None marks "no
  // unique character".
  enum Enum : std::uint32_t {
    BrakkaThuul = 0,
    NiaCastellane = 1,
    ZorvexAmbrin = 2,
    PipOolani = 3,
    NumberOfUniqueCrewMembers = 4,
    InvalidUniqueCrewMember = QuillBase::None,
  };
};

// What the fixed-data catalogues take from the world when they are filled.
struct CrewDataServices {
  // Null means no keys are handed out.
  std::int32_t* tooltipKeyCounter = nullptr;  // the registry's counter; a provider pre-increments it
  TooltipRequestSignal* tooltipRequests = nullptr;
  TextLookup texts;

  // Pre-increments the shared counter: a counter at 5 becomes 6 and the call returns 6. Without a
  // counter it returns NoId and changes nothing.
  std::int32_t takeTooltipKey() const { return tooltipKeyCounter ? ++*tooltipKeyCounter : NoId; }
  // A null result from the lookup becomes an empty string, so callers never hold a null text.
  std::string text(std::int32_t id) const {
    const char* t = texts(id);
    return t ? std::string(t) : std::string();
  }
};

}  // namespace Quill::FarlaneBase
