#pragma once
// Who the player faces in a fight or a hail: the pirates, traders and scripted travellers each
// answer these questions for their captain.

#include <cstdint>
#include <string>

namespace Quill::FarlaneBase {

class ContactInfo {
public:
  virtual ~ContactInfo() = default;

  virtual std::string getName() const = 0;
  virtual std::int32_t getGender() const = 0;
  virtual std::int32_t getRace() const = 0;
  virtual std::uint32_t getRandomSeed() const = 0;
  // The captain's line for an index; one contact's lines follow its seed.
  virtual std::string getQuote(std::uint32_t index) const = 0;
  virtual std::int32_t getEnemyAIType() const = 0;
  virtual bool isDiplomacyPossible() const = 0;
  virtual bool isFleeBlocked() const = 0;
};

}  // namespace Quill::FarlaneBase
