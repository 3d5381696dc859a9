/*
 * Create requires the registry's world and game states; portraits are optional, and without them
 * no photos appear. Opening the bar screen finds the orbited planet's job board, sends labels once
 * and the applicant list, and listens for board changes that resend the list. The movie's calls
 * select an applicant (asking the portrait builder for a figure), hire one, price and run skill
 * searches, or ask for the searchable skills. mSelectedId ties the selection to the asynchronous
 * photo: only a photo whose character id matches it is shown, and closing, reopening or a new list
 * resets it to -1. KitPortraitBuilder relays the construction kit's finished figures, passing on
 * only those it was asked for.
 */
#include "interface/EmplomentUISync.h"

#include "host/Game.h"
#include "interface/TraitPairs.h"

#include "presentation/CharacterEntityConstructionKit.h"

#include "framework/QuillLog.h"
#include "framework/TransactionType.h"
#include "simulation/crew/PresentedCharacter.h"
#include "simulation/crew/TaskCatalogue.h"
#include "simulation/planets/EmploymentOffice.h"
#include "simulation/planets/Planet.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/Player.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <string>

namespace Quill::Farlane {

using FarlaneBase::CharacterProfile;
using FarlaneBase::TaskCatalogue;

namespace {
// A paid search takes at most three skills as criteria.
constexpr std::int32_t CriteriaSlots = 3;
}  // namespace

EmplomentUISync::EmplomentUISync(VScaleformMovieInstance* movie, const EmplomentUISyncLinks& links)
    : ScreenUISync(movie, links.states, {QuillBase::GameState::SpaceBar}), mLinks(links) {
  // This image resource receives each shown pass photo; the applicants callback is bound here but
  // connected only while a market is open.
  mPassPhoto.loadImageResource("scaleform/jobmarket.swf", "passphoto");
  mMovieCallback.bind<&EmplomentUISync::onMovieCall>(this);
  mApplicantsCallback.bind<&EmplomentUISync::sendApplicants>(this);
  mPortraitCallback.bind<&EmplomentUISync::onCharacterBuilt>(this);
  Game::ScaleformSignal.connect(mMovieCallback);
  if (mLinks.portraits) mLinks.portraits->mPortraitBuiltSignal.connect(mPortraitCallback);
}

EmplomentUISync::~EmplomentUISync() {
  mMovieCallback.disconnectAll();
  mApplicantsCallback.disconnectAll();
  mPortraitCallback.disconnectAll();
  mPassPhoto.release();
}

UISync* EmplomentUISync::Create(VScaleformMovieInstance* movie) {
  const UISyncGameLinks& game = mRegistry.game;
  if (!game.world || !game.states) {
    QuillBase::quillLog(QuillBase::LogLevel::Warning, "EmplomentUISync: no world or game states");
    return nullptr;
  }
  // The portraits link may be null; the screen then shows no photos.
  return new (std::nothrow) EmplomentUISync(movie, EmplomentUISyncLinks{game.world, game.states, game.portraits});
}

float EmplomentUISync::HireCost(const CharacterProfile& applicant) {
  const float level = static_cast<float>(applicant.mLevel);
  // Equals 0.01 × level² × base pay: level 3 with base pay 1000 costs 5 × 9 × 0.002 × 1000 = 90.
  return 5.0f * level * level * 0.002f * applicant.mIdentity.mBasePay;
}

float EmplomentUISync::SearchFee(std::int32_t points) {
  if (points == 0) return 0.0f;
  const float t = static_cast<float>(points);
  // For 2 points: 5 × 4 × 0.002 × 40000 + 1000 = 2600.
  return 5.0f * t * t * 0.002f * 40000.0f + 1000.0f;
}

void EmplomentUISync::onScreenStateChanged(int value) {
  if (value == 1) {
    openJobMarket();
  } else {
    // Closing also stops the board's list updates and lets the builder free the figures made for
    // this market.
    mOffice = nullptr;
    mApplicantsCallback.disconnectAll();
    // A photo still on its way belongs to a market nobody looks at any more.
    mSelectedId = -1;
    if (mLinks.portraits) mLinks.portraits->releasePortraits();
  }
}

void EmplomentUISync::openJobMarket() {
  FarlaneBase::PlanetaryObject* planet = mLinks.world ? mLinks.world->mPlayerShip.getOrbitedPlanet() : nullptr;
  // Only a planet with a space station has a bar with a job market.
  if (!planet || !mMovie || planet->isCataport() || !planet->tradingStation()) {
    // Without a market the same state as on closing is set, so later hires, selections and
    // searches find no office.
    mOffice = nullptr;
    mApplicantsCallback.disconnectAll();
    mSelectedId = -1;
    return;
  }
  mOffice = &planet->getJobBoard();
  // From here on every change of the board's applicants resends the whole list through
  // sendApplicants.
  mOffice->mApplicantsChangedSignal.connect(mApplicantsCallback);
  sendLabels();
  sendApplicants(mOffice->applicants().data(), mOffice->applicantCount());
  mSelectedId = -1;
}

void EmplomentUISync::sendLabels() {
  // Labels go once per screen object; reopening the market does not send them again.
  if (mLabelsSent || !mMovie) return;
  // Each localized text is copied into a std::string before a value is built from it.
  auto text = [](int id) { return VScaleformValue(std::string(LocalizedText(id)).c_str()); };
  // The five identity labels form a nested array placed at index 1 of the labels array.
  VScaleformValue identity = createArray();
  identity.SetArraySize(5);
  identity.SetArrayElement(0, text(3298));
  identity.SetArrayElement(1, text(3299));
  identity.SetArrayElement(2, text(3300));
  identity.SetArrayElement(3, VScaleformValue("Religion"));
  identity.SetArrayElement(4, text(3301));
  VScaleformValue labels = createArray();
  labels.SetArraySize(5);
  labels.SetArrayElement(0, text(3302));
  labels.SetArrayElement(1, identity);
  labels.SetArrayElement(2, text(3303));
  labels.SetArrayElement(3, text(3304));
  labels.SetArrayElement(4, text(3305));
  invokeMovieMethod("_root.guiManager.jobmarketInitData_labelTexts", &labels);
  VScaleformValue stats = createArray();
  stats.SetArraySize(2);
  stats.SetArrayElement(0, VScaleformValue(500.0f));
  stats.SetArrayElement(1, VScaleformValue(true));
  invokeMovieMethod("_root.guiManager.jobmarketInitData_playerStats", &stats);
  mLabelsSent = true;
}

// Twelve elements: name, race, gender, religion, level, hire cost rounded up, daily wage, whether
// a request is set, skills, specials, quote and trait pairs; mLinks.world must not be null.
VScaleformValue EmplomentUISync::applicantRecord(const CharacterProfile& applicant) const {
  const TaskCatalogue& catalogue = mLinks.world->mTaskCatalogue;
  const FarlaneBase::CharacterIdentity& identity = applicant.mIdentity;
  VScaleformValue record = createArray();
  record.SetArraySize(12);
  record.SetArrayElement(0, VScaleformValue(identity.mName.c_str()));
  record.SetArrayElement(1, VScaleformValue(identity.mRace.mText.c_str()));
  record.SetArrayElement(2, VScaleformValue(identity.mGender.mText.c_str()));
  record.SetArrayElement(3, VScaleformValue(identity.mReligion.mText.c_str()));
  record.SetArrayElement(4, VScaleformValue(static_cast<int>(applicant.mLevel)));
  record.SetArrayElement(5, VScaleformValue(std::ceil(HireCost(applicant))));
  record.SetArrayElement(6, VScaleformValue(static_cast<int>(identity.mDailyWage)));
  record.SetArrayElement(7, VScaleformValue(identity.mRequest.mRequestFlag != 0));

  // The rated skills' groups of four, moved up past unrated ones.
  VScaleformValue skills = createArray();
  unsigned next = 0;
  for (const FarlaneBase::ProfileSkill& skill : applicant.mSkills) {
    // The negated test also skips a NaN level; shown levels are scaled by five, so 0.6 appears as
    // 3.
    if (!(skill.mLevel > 0.0f)) continue;
    skills.SetArrayElement(next++, VScaleformValue(static_cast<int>(skill.mDefinition.mSkillId)));
    skills.SetArrayElement(next++, VScaleformValue(std::string(LocalizedText(skill.mDefinition.mNameTextId)).c_str()));
    skills.SetArrayElement(next++, VScaleformValue(skill.mLevel * 5.0f));
    skills.SetArrayElement(next++, VScaleformValue(static_cast<unsigned>(skill.mDefinition.mTooltipKey)));
  }
  record.SetArrayElement(8, skills);

  VScaleformValue specials = createArray();
  next = 0;
  // Only as many promotion slots as the applicant has levels are read, capped at the slot count:
  // level 2 reads slots 0 and 1. Empty or out-of-range ids are skipped, and each kept special adds
  // three entries.
  const int promotions = std::min<int>(applicant.mLevel, FarlaneBase::CharacterIdentity::PromotionSlotCount);
  for (int k = 0; k < promotions; ++k) {
    const std::uint32_t id = identity.mPromotionSpecials[k];
    if (id == NoSpecial || id >= static_cast<std::uint32_t>(TaskCatalogue::SpecialCount)) continue;
    const FarlaneBase::SpecialDefinition& special = catalogue.special(static_cast<std::int32_t>(id));
    specials.SetArrayElement(next++, VScaleformValue(SpecialLabel));
    specials.SetArrayElement(next++, VScaleformValue(std::string(LocalizedText(special.mNameTextId)).c_str()));
    specials.SetArrayElement(next++, VScaleformValue(static_cast<unsigned>(special.mTooltipKey)));
  }
  record.SetArrayElement(9, specials);
  record.SetArrayElement(10, VScaleformValue(std::string(OptionalText(identity.mQuoteTextId)).c_str()));

  VScaleformValue pairs = createArray();
  setTraitPairs(pairs, catalogue, identity, static_cast<std::int32_t>(applicant.mLevel));
  record.SetArrayElement(11, pairs);
  return record;
}

void EmplomentUISync::sendApplicants(const CharacterProfile* applicants, std::int32_t count) {
  // A new list voids the selection, so a photo arriving for an applicant of the old list is
  // ignored.
  mSelectedId = -1;
  setLoadingState(false);
  if (!mMovie || !mLinks.world) return;
  VScaleformValue workers = createArray();
  // A negative count gives an empty array.
  workers.SetArraySize(static_cast<unsigned>(std::max(count, 0)));
  for (std::int32_t i = 0; applicants && i < count; ++i)
    workers.SetArrayElement(static_cast<unsigned>(i), applicantRecord(applicants[i]));
  invokeMovieMethod("_root.guiManager.jobmarketInitData_Workers", &workers);
  invokeMovie("_root.guiManager.jobmarketInitData_Complete");
}

void EmplomentUISync::setLoadingState(bool shown) { invokeMovie("_root.guiManager.jobmarket_setLoadingState", shown); }

void EmplomentUISync::onMovieCall(VOnExternalInterfaceCall& call) {
  int value = 0;
  if (IsCall(call, "WorkerHired")) {
    if (IntArgument(call, 0, value)) hire(value);
  } else if (IsCall(call, "SelectedWorker")) {
    if (IntArgument(call, 0, value)) select(value);
  } else if (IsCall(call, "jobmarket_searchWorker")) {
    // The search call must carry an array of points per skill; the price call answers the fee for
    // a point total without charging it.
    if (call.m_iArgCount >= 1 && call.m_pArgs[0].IsArray()) search(call.m_pArgs[0]);
  } else if (IsCall(call, "jobmarket_newSearchParameters")) {
    if (IntArgument(call, 0, value)) invokeMovie("_root.guiManager.return_employer_price", SearchFee(value));
  } else if (IsCall(call, "get_jobmarket_properties_for_search")) {
    sendSearchProperties();
  }
}

void EmplomentUISync::hire(std::int32_t index) {
  if (!mOffice || index < 0 || index >= mOffice->applicantCount()) return;
  FarlaneBase::Player& player = mLinks.world->mPlayer;
  // Checks run as crew cap, money, then employment, and only then is the player charged and the
  // applicant removed, so a failure at any step leaves money and board unchanged.
  if (player.getNumberOfCrewMembers() >= MaximumCrew) return;
  // Removing the applicant moves the board's entries, so the profile is taken first.
  const CharacterProfile applicant = mOffice->applicant(index);
  const float cost = HireCost(applicant);
  if (player.getMoney() < cost) return;
  // No crew slot to take the applicant: nothing is charged and the applicant stays.
  if (!player.employCrewMember(applicant)) return;
  player.addMoney(-cost, FarlaneBase::TransactionType::Crew);
  mOffice->removeApplicant(index, true);
}

void EmplomentUISync::select(std::int32_t index) {
  if (!mOffice || index < 0 || index >= mOffice->applicantCount()) return;
  const FarlaneBase::CharacterIdentity& identity = mOffice->applicant(index).mIdentity;
  // The id is stored before the None check, so a photo still due for the previous selection no
  // longer matches.
  mSelectedId = identity.mCharacterId;
  if (identity.mCharacterId == static_cast<std::uint32_t>(QuillBase::None)) return;
  // The loading state is set false when a figure is asked for and true in onCharacterBuilt when
  // the matching photo arrives.
  setLoadingState(false);
  if (mLinks.portraits) mLinks.portraits->constructCharacter(identity);
}

void EmplomentUISync::onCharacterBuilt(std::uint32_t characterId, VTextureObject* passPhoto) {
  // Widening to 64 bits makes -1, meaning no selection, unequal to every character id.
  if (static_cast<std::int64_t>(characterId) != mSelectedId) return;
  mPassPhoto.assignTexture(passPhoto, mMovie);
  setLoadingState(true);
}

void EmplomentUISync::search(const VScaleformValue& points) {
  if (!mOffice) return;
  std::array<std::uint32_t, CriteriaSlots> skills;
  std::array<std::int32_t, CriteriaSlots> levels{};
  skills.fill(static_cast<std::uint32_t>(QuillBase::None));
  std::int32_t total = 0;
  std::int32_t used = 0;
  // The movie offers three criteria; a further positive entry would be a search nobody priced.
  for (unsigned position = 0; position < points.GetArraySize() && used < CriteriaSlots; ++position) {
    const int value = points.GetArrayElement(position).GetInt();
    if (value <= 0) continue;
    total += value;
    skills[static_cast<std::size_t>(used)] = position;
    levels[static_cast<std::size_t>(used)] = value;
    ++used;
  }
  FarlaneBase::Player& player = mLinks.world->mPlayer;
  // The fee is truncated to a whole amount before it is checked and charged.
  const float fee = std::trunc(SearchFee(total));
  // The movie showed the fee; a search the player cannot pay is not run on credit.
  if (player.getMoney() < fee) return;
  // With no positive entries the fee is 0, nothing is charged, and the search still runs with
  // every criterion None.
  if (fee != 0.0f) player.addMoney(-fee, FarlaneBase::TransactionType::Crew);
  mOffice->addSearchedApplicants(skills, levels);
}

void EmplomentUISync::sendSearchProperties() {
  if (!mMovie || !mLinks.world) return;
  const TaskCatalogue& catalogue = mLinks.world->mTaskCatalogue;
  VScaleformValue arrays[3] = {createArray(), createArray(), createArray()};
  // The catalogue's first eight skills, in its order, each with its search property id, localized
  // name and tooltip key, go out as three parallel arrays passed as three arguments.
  for (unsigned i = 0; i < 8; ++i) {
    const FarlaneBase::SkillDefinition& skill = catalogue.skill(static_cast<std::int32_t>(i));
    arrays[0].SetArrayElement(i, VScaleformValue(SearchPropertyIds[i]));
    arrays[1].SetArrayElement(i, VScaleformValue(std::string(LocalizedText(skill.mNameTextId)).c_str()));
    arrays[2].SetArrayElement(i, VScaleformValue(static_cast<unsigned>(skill.mTooltipKey)));
  }
  invokeMovieMethod("_root.guiManager.jobmarket_return_properties", arrays, 3);
}

// ---- applicants' portraits from the construction kit ----

KitPortraitBuilder::KitPortraitBuilder(CharacterEntityConstructionKit& kit) : mKit(kit) {
  // The kit's signal is heard for the builder's whole life; onCharacterBuilt drops every figure
  // the market did not ask for.
  mBuiltCallback.bind<&KitPortraitBuilder::onCharacterBuilt>(this);
  mKit.mCharacterBuiltSignal.connect(mBuiltCallback);
}

KitPortraitBuilder::~KitPortraitBuilder() { mBuiltCallback.disconnectAll(); }

void KitPortraitBuilder::constructCharacter(const FarlaneBase::CharacterIdentity& identity) {
  // The kit reads the same appearance fields a hired crew member presents.
  const FarlaneBase::FigureIdentity figure{identity.mCharacterId,
                                           identity.mLeaning,
                                           identity.mProfileSeed,
                                           static_cast<std::int32_t>(identity.mRace.mId),
                                           static_cast<std::int32_t>(identity.mGender.mId),
                                           identity.mUniqueIndex};
  // Each id is recorded once however often the applicant is selected, and stays until
  // releasePortraits.
  if (std::find(mAsked.begin(), mAsked.end(), identity.mCharacterId) == mAsked.end())
    mAsked.push_back(identity.mCharacterId);
  mKit.constructCharacter(figure);
}

void KitPortraitBuilder::releasePortraits() {
  mKit.releaseCachedCharacters(true);
  // Clearing the list makes later builds of these characters, such as the crew screens', no longer
  // reach the market.
  mAsked.clear();
  mPhoto = nullptr;
}

void KitPortraitBuilder::onCharacterBuilt(BuiltCharacter* record) {
  if (!record || !record->mPassPhoto) return;
  // The crew screens' figures come through the same signal.
  if (std::find(mAsked.begin(), mAsked.end(), record->mId) == mAsked.end()) return;
  // The photo is shown through a texture of the renderable target's name and size.
  const VisRenderableTexture_cl& photo = *record->mPassPhoto.get();
  // mPhoto keeps the new texture, replacing the one before, while listeners receive it as a raw
  // pointer.
  mPhoto = new VTextureObject(photo.GetName(), photo.GetTextureWidth(), photo.GetTextureHeight());
  mPortraitBuiltSignal.emit(record->mId, mPhoto.get());
}

}  // namespace Quill::Farlane
