#pragma once
// The captain of a pirate that a script sends at the travelling player: drawn anew for every such
// fight from the contact's own generator, which starts from the clock.

#include "framework/QuillRandom.h"
#include "simulation/world/ContactInfo.h"

#include <cstdint>
#include <string>

namespace Quill::FarlaneBase {

class RandomPirateContact final : public ContactInfo {
public:
  static constexpr const char* Quote = "I'm a random Pirate";

  RandomPirateContact();
  virtual ~RandomPirateContact() = default;

  // Seed, race and gender, name, temperament, in that order of draws.
  void generate();
  // Tests and reproducible fights restart the draws from a known seed.
  void seedDraws(std::uint32_t seed) { mRandom.seed(seed); }
  // The next draw, for the pirate's random cargo.
  std::uint32_t nextCargoSeed() { return mRandom.nextUInt(); }

  std::string getName() const override { return mName; }
  std::int32_t getGender() const override { return mGender; }
  std::int32_t getRace() const override { return mRace; }
  std::uint32_t getRandomSeed() const override { return mSeed; }
  std::string getQuote(std::uint32_t) const override { return Quote; }
  std::int32_t getEnemyAIType() const override { return mEnemyAIType; }
  bool isDiplomacyPossible() const override { return !mNoDiplomacy; }
  bool isFleeBlocked() const override { return mNoFlee; }

private:
  QuillBase::QuillRandom mRandom;
  std::int32_t mGender = 0;
  std::int32_t mRace = 0;
  std::string mName;
  std::uint32_t mSeed = 0;
  std::int32_t mEnemyAIType = 0;
  bool mNoDiplomacy = false;
  bool mNoFlee = false;
};

}  // namespace Quill::FarlaneBase
