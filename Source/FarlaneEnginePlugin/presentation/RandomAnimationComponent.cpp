/*
 * Plays a prop entity's slot animations at random, one after another, for as long as it is
 * enabled. The constructor hooks update to the game's scene-begin signal. update waits for the
 * current control to finish, replays it until its repetition count is reached, then asks
 * pickAnimation for a new slot. chooseSlot draws that slot by weighted chance.
 * playOverrideAnimation starts an animation chosen by the caller, and Serialize and SetVariable
 * fill the slot arrays from prefabs.
 */
#include "presentation/RandomAnimationComponent.h"

#include "host/Game.h"
#include "presentation/AnimationComponents.h"
#include "presentation/AnimationSetPlayer.h"

#include "Platform/engine/TextFormat.h"

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

namespace Quill::Farlane {

VisVariableList_cl* RandomAnimationComponent::sVarList = nullptr;

RandomAnimationComponent::RandomAnimationComponent()
    : mRandom(static_cast<std::uint32_t>(static_cast<std::uint64_t>(std::time(nullptr)))) {
  // Every slot starts at one repetition. A slot keeps this unless a prefab or SetVariable sets it,
  // and a count of 0 makes the slot ineligible.
  for (std::int32_t& r : Repetitions) r = 1;
  mUpdateCallback.bind<&RandomAnimationComponent::update>(this);
  // The connection stays until the destructor disconnects it, so update runs every frame from
  // construction on, even before an owner is set.
  mUpdateCallback.connect(Game::UpdateSceneBeginSignal);
}

RandomAnimationComponent::~RandomAnimationComponent() { mUpdateCallback.disconnectAll(); }

void RandomAnimationComponent::SetOwner(VisTypedEngineObject_cl* owner) {
  IVObjectComponent::SetOwner(owner);
  // Only a VisBaseEntity_cl owner gets an animation component. Any other owner, or null, leaves
  // both pointers null, and update then returns at once.
  mOwnerEntity = owner && owner->IsOfType(V_RUNTIME_CLASS(VisBaseEntity_cl)) ? static_cast<VisBaseEntity_cl*>(owner) : nullptr;
  mAnimation = mOwnerEntity ? AnimationManagementComponent::GetOrCreate(mOwnerEntity) : nullptr;
}

bool RandomAnimationComponent::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  return AnimationManagementComponent::canAnimate(object, error);
}

void RandomAnimationComponent::Serialize(VArchive& archive) {
  if (archive.IsLoading()) {
    std::uint8_t version = 0;
    archive >> version;
    // Archives older than ArchiveVersion are refused, and the slots keep their current values.
    // Newer versions are read with the current layout.
    if (version < ArchiveVersion) {
      hkvLog::FatalError("Old RandomAnimationComponent Version. Please re-export prefab");
      return;
    }
    for (int i = 0; i < Slots; ++i) {
      std::uint32_t repetitions = 0;
      // The field order must match the save loop below. Repetitions travel as uint32, and the cast
      // back restores the same int32 bits.
      archive >> Animation[i] >> Chance[i] >> repetitions >> SFX[i];
      Repetitions[i] = static_cast<std::int32_t>(repetitions);
    }
    return;
  }
  // Only the slots are written; the override properties never reach the archive.
  archive << ArchiveVersion;
  for (int i = 0; i < Slots; ++i)
    archive << Animation[i] << Chance[i] << static_cast<std::uint32_t>(Repetitions[i]) << SFX[i];
}

bool RandomAnimationComponent::SetVariable(const char* name, const char* value) {
  if (!name || !value) return false;
  const std::string property(name);
  const auto integer = [&](std::int32_t& out) {
    char* end = nullptr;
    const long parsed = std::strtol(value, &end, 10);
    // The whole text must be a base-10 number. Empty text or trailing characters such as "3x" are
    // refused, and the target keeps its old value.
    if (end == value || *end != '\0') return false;
    out = static_cast<std::int32_t>(parsed);
    return true;
  };
  const auto text = [&](VString& out) {
    out = value;
    return true;
  };
  if (property == "OverrideAnim") return text(OverrideAnim);
  if (property == "OverrideSFX") return text(OverrideSFX);
  if (property == "OverrideRepetitions") return integer(OverrideRepetitions);
  // "<Name>[<slot>]"
  const std::size_t open = property.find('[');
  if (open == std::string::npos || property.back() != ']') return false;
  const std::string base = property.substr(0, open);
  // The text between the brackets. For "Chance[3]" (size 9, open 6), this is substr(7, 1) = "3".
  const std::string index = property.substr(open + 1, property.size() - open - 2);
  // At most two digits are accepted, so "05" is slot 5 and "123" is refused before stoi could see
  // it. A missing index, as in "Chance[]", is refused too.
  if (index.empty() || index.find_first_not_of("0123456789") != std::string::npos || index.size() > 2) return false;
  const int slot = std::stoi(index);
  if (slot >= Slots) return false;
  if (base == "Animation") return text(Animation[slot]);
  if (base == "SFX") return text(SFX[slot]);
  if (base == "Repetitions") return integer(Repetitions[slot]);
  if (base == "Chance") return VTextFormat::ParseFloat(value, Chance[slot]);
  return false;
}

void RandomAnimationComponent::update(float /*dt*/) {
  if (!mEnabled || !mOwnerEntity || !mAnimation) return;
  VisSkeletalAnimControl_cl* control = mAnimation->currentControl();
  // A control that is still running is left alone. A null control counts as done and goes straight
  // to picking.
  if (control && !control->IsFinished()) return;
  // mRepetitionsPlayed starts at 1 when an animation begins. A count of 3 therefore means one
  // start plus two replays here, each with its sound.
  if (control && mRepetitionsPlayed < mCurrentRepetitions) {
    control->Play();
    ++mRepetitionsPlayed;
    playSoundEvent(mCurrentSound.c_str());
    return;
  }
  pickAnimation();
}

int RandomAnimationComponent::chooseSlot(float draw) const {
  float total = 0.0f;
  int lastEligible = -1;
  for (int i = 0; i < Slots; ++i) {
    if (!eligible(i)) continue;
    // The total counts only eligible slots, so each slot's share in the second loop is its chance
    // divided by that total.
    total += Chance[i];
    lastEligible = i;
  }
  float sum = 0.0f;
  for (int i = 0; i < Slots; ++i) {
    if (!eligible(i)) continue;
    sum += Chance[i] / total;
    // Example: eligible chances 2 (slot 0) and 1 (slot 3) give shares 0.667 and 1.0. A draw of 0.5
    // picks slot 0, and 0.8 picks slot 3.
    if (sum >= draw) return i;
  }
  // The shares can add up to just below a draw near 1 (or one rounded up to 1).
  return lastEligible;
}

void RandomAnimationComponent::pickAnimation() {
  const int chosen = chooseSlot(static_cast<float>(mRandom.nextFloat()));
  // When no slot is eligible, the current name, repetitions and sound are kept. The last
  // animation, possibly an override, then plays again. With no name at all, nothing plays.
  if (chosen >= 0) {
    mCurrentName = Animation[chosen];
    mCurrentChance = Chance[chosen];
    mCurrentRepetitions = Repetitions[chosen];
    mCurrentSound = SFX[chosen];
  }
  if (mCurrentName.empty()) return;
  mAnimation->playAnimation(mCurrentName.c_str());
  mRepetitionsPlayed = 1;
  playSoundEvent(mCurrentSound.c_str());
}

void RandomAnimationComponent::playOverrideAnimation(const char* sound, const char* name, std::int32_t repetitions) {
  // Asking for the animation that is already current does nothing, so a repeated request does not
  // restart it. Unlike pickAnimation, this does not touch mCurrentChance.
  if (!mOwnerEntity || !mAnimation || !name || !*name || mCurrentName == name) return;
  mAnimation->playAnimation(name);
  mRepetitionsPlayed = 1;
  mCurrentName = name;
  mCurrentRepetitions = repetitions;
  mCurrentSound = sound ? sound : "";
  playSoundEvent(mCurrentSound.c_str());
}

}  // namespace Quill::Farlane

namespace {
void addVariable(VisVariableList_cl* list, std::string name, VisVariable_cl::Kind kind, const char* value,
                 const char* description, const char* hint) {
  auto variable = std::make_unique<VisVariable_cl>();
  variable->mName = std::move(name);
  variable->mKind = kind;
  variable->mDefault = value;
  variable->mDescription = description;
  // A null hint clears mHasHint, while an empty hint string still counts as having one.
  variable->mHasHint = hint != nullptr;
  variable->mHint = hint ? hint : "";
  list->Add(std::move(variable));
}
}  // namespace

void RandomAnimationComponent_BuildVarList(VisVariableList_cl* list) {
  if (!list) return;
  using Kind = VisVariable_cl::Kind;
  constexpr const char* SoundDescription = "The sound effect to play with this animation";
  // Three override properties come first, then four per slot, 83 entries in all. Their names match
  // what SetVariable parses.
  addVariable(list, "OverrideAnim", Kind::Text, "",
              "Editor only: Test override animation for special events. Press G to play.", "dropdownlist(Animation)");
  addVariable(list, "OverrideRepetitions", Kind::Integer, "1", "Repetitions of the override animation", nullptr);
  addVariable(list, "OverrideSFX", Kind::Text, "", SoundDescription, "");
  for (int i = 0; i < Quill::Farlane::RandomAnimationComponent::Slots; ++i) {
    const std::string index = "[" + std::to_string(i) + "]";
    addVariable(list, "Animation" + index, Kind::Text, "", "Name of the animation", "dropdownlist(Animation)");
    addVariable(list, "Chance" + index, Kind::Float, "0", "Chance of the animation", nullptr);
    addVariable(list, "Repetitions" + index, Kind::Integer, "1", "Repetitions of the animation", nullptr);
    addVariable(list, "SFX" + index, Kind::Text, "", SoundDescription, "");
  }
}

void RandomAnimationComponent_DeInitVarList(VisVariableList_cl* list) {
  using Quill::Farlane::RandomAnimationComponent;
  // A list passed in is only emptied; the caller keeps it. Only a null argument frees the type's
  // own sVarList and resets it to null.
  if (list) {
    list->Clear();
    return;
  }
  if (!RandomAnimationComponent::sVarList) return;
  RandomAnimationComponent::sVarList->Clear();
  delete RandomAnimationComponent::sVarList;
  RandomAnimationComponent::sVarList = nullptr;
}
