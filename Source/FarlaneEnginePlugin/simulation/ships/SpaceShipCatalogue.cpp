/*
 * Implements the catalogue of ship models and room types, which are stored in flat arrays where
 * room kind k, variant v sits at k*4+v. The constructor binds the tooltip name provider, and fill
 * must then run before any look-up that needs research or text: it stores the research state and
 * text lookup, hands out tooltip keys, then fills the tables. Variant selection reads the research
 * state on each call: variant 0 is the base, variants 1 and 2 are alternative upgrades, and
 * variant 3 is used once both are researched. generateStartConfig turns weapon factors into room
 * counts and places them by scanning the model's cell layout row by row.
 */
#include "simulation/ships/SpaceShipCatalogue.h"

#include <algorithm>
#include <cmath>

namespace Quill::FarlaneBase {

// Definitions 0 and 3 share weapon 0, definitions 1 and 4 share weapon 1, and definition 2 maps to
// 2; any other value, negatives included, gives CatalogueNone.
std::int32_t RoomWeapon::weaponId() const {
  switch (mDefinition) {
    case 0:
    case 3:
      return 0;
    case 1:
    case 4:
      return 1;
    case 2:
      return 2;
    default:
      return CatalogueNone;
  }
}

// Copies every field from the source but keeps the destination's level and required technology. A
// task or activity entry is taken from the source unless the source's entry is empty, in which
// case the destination's earlier entry is put back. Both are indexed by the saved sizes, so the
// source's containers must be at least that long.
void copyFromBaseVariant(const RoomType& source, RoomType& destination) {
  const std::int32_t level = destination.mLevel;
  const std::int32_t technology = destination.mRequiredTechnology;
  // These are saved before the assignment because the assignment overwrites them.
  const auto tasks = destination.mTasks;
  const auto activities = destination.mActivities;
  destination = source;
  destination.mLevel = level;
  destination.mRequiredTechnology = technology;
  for (std::size_t i = 0; i < tasks.size(); ++i) {
    if (source.mTasks[i].empty()) destination.mTasks[i] = tasks[i];
  }
  for (std::size_t i = 0; i < activities.size(); ++i) {
    if (source.mActivities[i].empty()) destination.mActivities[i] = activities[i];
  }
}

// Only place and animation set are copied; every other field of the destination stays as it was.
void copyActivityPlacement(const RoomActivitySlot& source, RoomActivitySlot& destination) {
  destination.mPlace = source.mPlace;
  destination.mAnimationSet = source.mAnimationSet;
}

// True only when count consecutive cells starting at column in this row all have the bit set. The
// width comes from the first row, and each cell is also checked against its own row. With an empty
// layout, the row check fails first, so front() is never reached.
bool hasCellFlag(int row, int column, int bit, int count, const std::vector<std::vector<std::uint8_t>>& layout) {
  if (row < 0 || row >= static_cast<int>(layout.size()) || column < 0 || bit < 0 || bit > 7) return false;
  const int columns = static_cast<int>(layout.front().size());
  if (column + count > columns) return false;
  const auto& cells = layout[static_cast<std::size_t>(row)];
  for (int c = column; c < column + count; ++c) {
    if (static_cast<std::size_t>(c) >= cells.size() || !(cells[static_cast<std::size_t>(c)] & (1u << bit))) return false;
  }
  return true;
}

SpaceShipCatalogue::SpaceShipCatalogue() {
  // Copying is deleted, so the bound this pointer cannot be left in a copied object.
  mNameProvider.bind<&SpaceShipCatalogue::getNameAndDescription>(this);
}

const ShipModel& SpaceShipCatalogue::DefaultShipModel() {
  // Built once on first use and shared by every ship that has no model yet.
  static const ShipModel model;
  return model;
}

void SpaceShipCatalogue::fill(int& tooltipKeyCounter, TooltipRequestSignal* tooltipRequests,
                              const TechnologyResearchState* research, LocalizedTextLookup localizedText) {
  if (tooltipRequests) mNameProvider.connect(*tooltipRequests);  // refused when already connected
  mResearch = research;
  mLocalizedText = localizedText;
  // Keys continue the caller's counter: with the counter at 100, the first model gets 101 and room
  // kind 0 gets 101 + ShipModelCount.
  assignTextKeys(tooltipKeyCounter);
  fillShipModels();
  fillRoomTypes();
}

void SpaceShipCatalogue::assignTextKeys(int& tooltipKeyCounter) {
  for (ShipModel& model : mShipModels) model.mTextKey = ++tooltipKeyCounter;
  // Only variant 0 of each kind gets a key, and getNameAndDescription searches only those.
  for (int kind = 0; kind < RoomKindCount; ++kind) roomType(kind, 0).mTextKey = ++tooltipKeyCounter;
}

void SpaceShipCatalogue::getNameAndDescription(int key, std::string* name, std::string* description) const {
  // An output that already holds text ends the call with both outputs unchanged.
  if (!name || !description || !name->empty() || !description->empty()) return;
  auto describe = [&](const char* shownName, int textId) {
    *name = shownName ? shownName : "";
    // mLocalizedText is only set by fill, so this lookup needs fill to have run; a null text
    // becomes an empty description.
    const char* text = mLocalizedText(textId);
    *description = text ? text : "";
  };
  for (const ShipModel& model : mShipModels) {
    // Ship models are searched before room kinds, and the first matching key wins.
    if (model.mTextKey == key) return describe(model.mName, model.mDescriptionTextId);
  }
  for (int kind = 0; kind < RoomKindCount; ++kind) {
    const RoomType& base = mRoomTypes[static_cast<std::size_t>(kind * VariantsPerKind)];
    if (base.mTextKey == key) return describe(base.mBrandName, base.mDescriptionTextId);
  }
}

const ShipModel* SpaceShipCatalogue::getShipModel(int id) const {
  if (id < 0 || id >= ShipModelCount) return nullptr;
  return &mShipModels[static_cast<std::size_t>(id)];
}

const RoomType* SpaceShipCatalogue::getRoomType(int kind, int variant) const {
  if (kind < 0 || kind >= RoomKindCount || variant < 0 || variant >= VariantsPerKind) return nullptr;
  return &mRoomTypes[static_cast<std::size_t>(kind * VariantsPerKind + variant)];
}

const StartRoomPlacement& SpaceShipCatalogue::startRoom(int shipModel, int slot) const {
  static const StartRoomPlacement empty;
  // Out-of-range arguments get a shared, default-built placement instead of null.
  if (shipModel < 0 || shipModel >= ShipModelCount || slot < 0 || slot >= StartRoomSlots) return empty;
  return mStartRooms[static_cast<std::size_t>(shipModel * StartRoomSlots + slot)];
}

bool SpaceShipCatalogue::isResearched(int technologyId) const {
  // CatalogueNone is never researched, and without a research state nothing is.
  return technologyId != CatalogueNone && mResearch && mResearch->isResearched(technologyId);
}

const RoomType* SpaceShipCatalogue::getCurrentRoomType(int kind) const {
  const RoomType* base = getRoomType(kind, 0);
  if (!base) return nullptr;
  const RoomType& a = *getRoomType(kind, 1);
  const RoomType& b = *getRoomType(kind, 2);
  // A kind whose variant 1 needs no technology has no upgrades, so variant 2 is not consulted.
  if (a.mRequiredTechnology == CatalogueNone) return base;
  const bool aDone = isResearched(a.mRequiredTechnology);
  const bool bDone = b.mRequiredTechnology != CatalogueNone && isResearched(b.mRequiredTechnology);
  // With only variant 1 researched, variant 1 is returned; with both 1 and 2 researched, variant 3
  // is returned.
  if (!aDone && !bDone) return base;
  if (aDone && !bDone) return &a;
  if (bDone && !aDone) return &b;
  return getRoomType(kind, 3);
}

void SpaceShipCatalogue::getRoomTypesOfResearch(int technologyId, std::vector<const RoomType*>& out) const {
  if (technologyId == CatalogueNone) return;  // would match every record without a technology
  for (int kind = 0; kind < RoomKindCount; ++kind) {
    const RoomType& base = *getRoomType(kind, 0);
    const RoomType& a = *getRoomType(kind, 1);
    const RoomType& b = *getRoomType(kind, 2);
    // A base that needs this technology is reported alone, and its upgrades are not examined.
    if (base.mRequiredTechnology == technologyId) {
      out.push_back(&base);
      continue;
    }
    if (!a.used()) continue;
    const bool aDone = isResearched(a.mRequiredTechnology);
    const bool bDone = b.used() && isResearched(b.mRequiredTechnology);
    // If technology T unlocks variant 1 while variant 2 is not researched, variant 1 is reported.
    // If variant 2 is also researched, the combined variant 3 is reported instead.
    if (a.mRequiredTechnology == technologyId && !bDone) {
      out.push_back(&a);
    } else if (b.used() && b.mRequiredTechnology == technologyId && !aDone) {
      out.push_back(&b);
    } else if ((a.mRequiredTechnology == technologyId || (b.used() && b.mRequiredTechnology == technologyId)) &&
               aDone && bDone) {
      out.push_back(getRoomType(kind, 3));
    }
  }
}

namespace {

// Rounds half up: 2.5 gives 3 and -0.5 gives 0.
int roundedCount(float wanted) { return static_cast<int>(std::floor(static_cast<double>(wanted) + 0.5)); }

}  // namespace

std::vector<StartRoomPlacement> SpaceShipCatalogue::generateStartConfig(int shipModel, float turretFactor,
                                                                        float cannonFactor, float torpedoFactor,
                                                                        float hackingFactor,
                                                                        float shieldFactor) const {
  std::vector<StartRoomPlacement> placements;
  const ShipModel* model = getShipModel(shipModel);
  if (!model) return placements;

  // Base counts are 4, 3 and 2, scaled and clamped to the model's slots; for example, 0.6 gives
  // round(2.4) = 2 turrets. Hacking and shield counts are not clamped.
  int turrets = std::clamp(roundedCount(4.0f * turretFactor), 0, model->mTurretSlots);
  int cannons = std::clamp(roundedCount(3.0f * cannonFactor), 0, model->mCannonSlots);
  int torpedoBays = std::clamp(roundedCount(2.0f * torpedoFactor), 0, model->mTorpedoSlots);
  int hackers = roundedCount(4.0f * hackingFactor);
  int shields = roundedCount(3.0f * shieldFactor);

  // At most seven combat rooms: cut each count by its share of the excess, rounded up.
  const int total = turrets + cannons + torpedoBays + hackers + shields;
  // Example: turrets 4, cannons 3, hackers 2 gives total 9 and excess 2. Turrets are cut by
  // ceil(8/9) = 1 to 3, leaving excess 1. Hackers are cut by ceil(2/9) = 1 to 1, leaving excess 0,
  // so the total is 7. Earlier counts in the loop order take their cut first.
  int excess = total - 7;
  if (excess > 0) {
    for (int* count : {&turrets, &hackers, &shields, &cannons, &torpedoBays}) {
      const int numerator = *count * excess;
      const int cut = numerator > 0 ? (numerator + total - 1) / total : -((-numerator) / total);
      *count -= cut;
      excess -= cut;
    }
  }
  // These two models get 30 small ammunition rooms; every other model gets 4.
  int ammunition = (shipModel == TempShips::FenrizeAISecondEncounter || shipModel == TempShips::PunkkoreAI) ? 30 : 4;

  const auto& layout = model->mLayout;
  const int rows = model->rows();
  const int columns = model->columns();
  auto place = [&](int column, int row, int kind) { placements.push_back(StartRoomPlacement{column, row, kind, 0}); };
  auto has = [&](int row, int column, int bit, int count) { return hasCellFlag(row, column, bit, count, layout); };

  int row = 0, column = 0;
  // The scan stops at the last row or when every count is zero; rooms that find no fitting cell
  // are dropped.
  while (row < rows && (turrets > 0 || cannons > 0 || torpedoBays > 0 || hackers > 0 || shields > 0 || ammunition > 0)) {
    int advance = 1;
    // At each cell the priority is turret, cannon, torpedo bay, then the look-ahead, hacking,
    // shield and ammunition.
    if (turrets > 0 && has(row, column, CellFlag::Turret, 1)) {
      place(column, row, TempRooms::Turret);
      --turrets;
    } else if (cannons > 0 && has(row, column, CellFlag::Cannon, 1)) {
      place(column, row, TempRooms::Cannon);
      --cannons;
    } else if (torpedoBays > 0 && has(row, column, CellFlag::Torpedo, 2)) {
      place(column, row, TempRooms::TorpedoBay);
      --torpedoBays;
      advance = 2;
    } else if ((turrets > 0 && has(row, column + 1, CellFlag::Turret, 1)) ||
               (cannons > 0 && has(row, column + 1, CellFlag::Cannon, 1)) ||
               (torpedoBays > 0 && has(row, column + 1, CellFlag::Torpedo, 2))) {
      // Keep the cell before a wanted weapon cell free of two-cell rooms.
      if (ammunition > 0 && has(row, column, CellFlag::Interior, 1)) {
        // Only a one-cell room may go here, and the step advances by one, so the next column is
        // still open for the wanted weapon.
        place(column, row, TempRooms::AmmunitionSmall);
        --ammunition;
      }
    } else if (hackers > 0 && has(row, column, CellFlag::Interior, 2)) {
      // Hacking and shield rooms need two interior cells and skip both columns.
      place(column, row, TempRooms::HackingRoom);
      --hackers;
      advance = 2;
    } else if (shields > 0 && has(row, column, CellFlag::Interior, 2)) {
      place(column, row, TempRooms::ShieldRoom);  // one cell wide, two reserved
      --shields;
      advance = 2;
    } else if (ammunition > 0 && has(row, column, CellFlag::Interior, 1)) {
      place(column, row, TempRooms::AmmunitionSmall);
      --ammunition;
    }
    column += advance;
    // Two-cell rooms only pass the width check when column + 2 is at most the column count, so
    // wrapping never skips a row.
    if (column >= columns) {
      column = 0;
      ++row;
    }
  }
  return placements;
}

}  // namespace Quill::FarlaneBase
