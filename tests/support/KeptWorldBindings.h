#pragma once
// The worlds' text look-up and script loaders as they were when the object was made, put back
// when it goes: a game binds them for every world it makes and leaves them bound for the next.
#include "simulation/world/GameWorld.h"

namespace OrvantaTest {

class KeptWorldBindings {
public:
  KeptWorldBindings() = default;
  ~KeptWorldBindings() {
    using Quill::FarlaneBase::GameWorld;
    GameWorld::LocalizedText = mTexts;
    GameWorld::TextByIdentifier = mTextsByIdentifier;
    GameWorld::ShownNumbers = mNumbers;
    GameWorld::QuestScriptLoader = mQuests;
    GameWorld::RandomEventScriptLoader = mEvents;
  }
  KeptWorldBindings(const KeptWorldBindings&) = delete;
  KeptWorldBindings& operator=(const KeptWorldBindings&) = delete;

private:
  Quill::FarlaneBase::TextLookup mTexts = Quill::FarlaneBase::GameWorld::LocalizedText;
  Quill::FarlaneBase::IdentifierTextLookup mTextsByIdentifier = Quill::FarlaneBase::GameWorld::TextByIdentifier;
  decltype(Quill::FarlaneBase::GameWorld::ShownNumbers) mNumbers = Quill::FarlaneBase::GameWorld::ShownNumbers;
  Quill::FarlaneBase::QuestLoader mQuests = Quill::FarlaneBase::GameWorld::QuestScriptLoader;
  Quill::FarlaneBase::RandomEventLoader mEvents = Quill::FarlaneBase::GameWorld::RandomEventScriptLoader;
};

}  // namespace OrvantaTest
