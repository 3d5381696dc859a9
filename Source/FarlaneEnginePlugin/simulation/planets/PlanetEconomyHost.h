#pragma once
// What the economy needs of the planet that carries a trading station and traits. The planet
// implements it; traits and stations reach the planet only through it, so they can be built and
// tested without the rest of the planet.

#include <cstdint>

namespace Quill::FarlaneBase {

class TradingStation;

class PlanetEconomyHost {
public:
  // Numbers of the planet's music themes and of the crew skills, as the traits hand them over.
  // They equal the values of MusicType::Enum and TempSkills::Enum.
  struct Music {
    enum Enum : std::int32_t { NeutralMusic = 0, AgricultureMusic = 1, HighTechMusic = 2, PiratesMusic = 3, WellnessMusic = 4 };
  };
  struct Skill {
    enum Enum : std::int32_t {
      CleaningSkill = 0,
      RepairingSkill = 1,
      PilotingSkill = 2,
      DoScienceSkill = 3,
      MedicSkill = 4,
      ManTurretSkill = 5,
      HackingSkill = 6,
      CookingSkill = 7
    };
  };

  virtual ~PlanetEconomyHost() = default;

  // The planet's station, null when it has none (the cataport).
  virtual TradingStation* tradingStation() = 0;
  virtual void addMusicType(std::int32_t theme) = 0;
  // The planet's job board.
  virtual std::int32_t applicantCount() const = 0;
  virtual void setApplicantCount(std::int32_t count) = 0;
  virtual void setSkillWeight(std::int32_t skill, float weight) = 0;
  // Gives the planet a new empty shipyard (no offers, price factor 1.0).
  virtual void createShipyard() = 0;
  // Asks every trait of the planet to start production at the planet's current game time.
  virtual void startTraitProduction() = 0;
};

}  // namespace Quill::FarlaneBase
