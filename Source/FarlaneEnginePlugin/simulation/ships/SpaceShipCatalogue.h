#pragma once
// The fixed design table of every ship model and room type. Filled once with the world and
// read-only afterwards; ships, rooms, shipyards and pirates point into it or copy its records.

#include "framework/Signal.h"
#include "simulation/ships/ShipCatalogueTypes.h"
#include "simulation/ships/TechnologyResearchState.h"
#include "simulation/world/TooltipRegistry.h"

#include <array>
#include <string>
#include <vector>

namespace Quill::FarlaneBase {

// Localised text by text id (the localisation database's look-up).
using LocalizedTextLookup = TextLookup;

class SpaceShipCatalogue {
public:
  static constexpr int ShipModelCount = TempShips::NumberOfTempShips;
  static constexpr int RoomKindCount = TempRooms::NumberOfTempRooms;
  static constexpr int VariantsPerKind = 4;
  static constexpr int StartRoomSlots = 10;

  SpaceShipCatalogue();
  SpaceShipCatalogue(const SpaceShipCatalogue&) = delete;
  SpaceShipCatalogue& operator=(const SpaceShipCatalogue&) = delete;

  // Registers the name provider with the tooltip requests (once), hands out the text keys from
  // the registry's counter (ship models 0..14, then room kinds 0..26) and fills every record.
  // `research` is read by the current-variant look-ups for the life of the catalogue; null
  // means nothing is researched.
  void fill(int& tooltipKeyCounter, TooltipRequestSignal* tooltipRequests,
            const TechnologyResearchState* research, LocalizedTextLookup localizedText);

  // Name and localised description of the ship model or room kind with this key. Leaves both
  // untouched when either already holds text or no record has the key.
  void getNameAndDescription(int key, std::string* name, std::string* description) const;

  // The variant of a room kind that the research state allows now; null for an unknown kind.
  const RoomType* getCurrentRoomType(int kind) const;
  // Appends the room types that technology `technologyId` has just unlocked (at most one per kind).
  void getRoomTypesOfResearch(int technologyId, std::vector<const RoomType*>& out) const;
  // Combat rooms for a ship of the model that is not the player's; empty for an unknown model.
  std::vector<StartRoomPlacement> generateStartConfig(int shipModel, float turretFactor, float cannonFactor,
                                                      float torpedoFactor, float hackingFactor,
                                                      float shieldFactor) const;

  // Null outside the tables.
  const ShipModel* getShipModel(int id) const;
  const RoomType* getRoomType(int kind, int variant) const;
  const std::array<ShipModel, ShipModelCount>& shipModels() const { return mShipModels; }
  const std::array<RoomType, RoomKindCount * VariantsPerKind>& roomTypes() const { return mRoomTypes; }
  // Slot `slot` (0..9) of the model's preinstalled rooms.
  const StartRoomPlacement& startRoom(int shipModel, int slot) const;

  // A ship that has not yet taken a model points here.
  static const ShipModel& DefaultShipModel();

private:
  void assignTextKeys(int& tooltipKeyCounter);
  void fillShipModels();  // data in ShipModelTable.cpp
  void fillRoomTypes();   // data in RoomTypeTable.cpp
  bool isResearched(int technologyId) const;
  RoomType& roomType(int kind, int variant) { return mRoomTypes[static_cast<std::size_t>(kind * VariantsPerKind + variant)]; }

  TooltipRequestCallback mNameProvider;
  std::array<ShipModel, ShipModelCount> mShipModels{};
  std::array<RoomType, RoomKindCount * VariantsPerKind> mRoomTypes{};
  std::array<StartRoomPlacement, ShipModelCount * StartRoomSlots> mStartRooms{};
  const TechnologyResearchState* mResearch = nullptr;
  LocalizedTextLookup mLocalizedText;
};

}  // namespace Quill::FarlaneBase
