/*
 * Generates a random pirate captain. generate draws the seed, race, gender, name and temperament
 * in a fixed order from one generator seeded from the clock, so calling seedDraws first replays
 * the same captain.
 */
#include "simulation/spacefight/RandomPirateContact.h"

#include "simulation/crew/CharacterNames.h"
#include "simulation/crew/CrewTypes.h"

#include <ctime>

namespace Quill::FarlaneBase {

RandomPirateContact::RandomPirateContact() : mRandom(static_cast<std::uint32_t>(std::time(nullptr))) {}

void RandomPirateContact::generate() {
  constexpr std::uint32_t Temperaments = 4;
  mSeed = mRandom.nextUInt();
  bool male = true;
  // A coin flip between human and alien.
  if (mRandom.nextUInt() % 2u == 0u) {
    mRace = TempRace::HumanRace;
    male = mRandom.nextBool();
    mGender = male ? TempGender::Male : TempGender::Female;
    mName = CharacterNameGenerator::FromSeed(male ? CharacterNameGenerator::PirateMale
                                                  : CharacterNameGenerator::PirateFemale,
                                             mRandom.nextUInt());
  } else {
    mRace = TempRace::AlienRace;
    mGender = TempGender::Hybrid;
    // The alien branch draws the name seed before the gender flip, while the human branch draws
    // them the other way round. The same seed therefore pairs its draws differently in the two
    // branches.
    const std::uint32_t nameSeed = mRandom.nextUInt();
    // For aliens this flip chooses only the name list; the gender stays Hybrid.
    male = mRandom.nextBool();
    mName = CharacterNameGenerator::FromSeed(male ? CharacterNameGenerator::PirateMale
                                                  : CharacterNameGenerator::PirateFemale,
                                             nameSeed);
  }
  // Four temperaments, drawn uniformly from 0 to 3.
  mEnemyAIType = static_cast<std::int32_t>(mRandom.nextUInt() % Temperaments);
}

}  // namespace Quill::FarlaneBase
