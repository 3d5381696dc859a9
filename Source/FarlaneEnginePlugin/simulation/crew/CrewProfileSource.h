#pragma once
// The job boards' applicants made by the crew's profile generator, numbered from the world's
// running character-id counter that crew members and loads share.

#include "simulation/crew/ProfileGenerator.h"
#include "simulation/planets/EmploymentOffice.h"

#include <cstdint>

namespace Quill::FarlaneBase {

class CrewProfileSource final : public ApplicantProfileSource {
public:
  CrewProfileSource(std::uint32_t& characterIds, TextLookup texts) : mCharacterIds(characterIds), mTexts(texts) {}

  // Without catalogues the profile keeps only the request the board drew.
  void generateProfile(const GenerationRequest& request, CharacterProfile& profile,
                       const ActivityCatalogue* activities, const TaskCatalogue* tasks) override {
    if (!activities || !tasks) {
      profile = CharacterProfile{};
      profile.mIdentity.mRequest = request;
      return;
    }
    Quill::FarlaneBase::generateProfile(request, profile, *activities, *tasks, mCharacterIds, mTexts);
  }
  std::uint32_t nextCharacterId() const override { return mCharacterIds; }

private:
  std::uint32_t& mCharacterIds;
  TextLookup mTexts;
};

}  // namespace Quill::FarlaneBase
