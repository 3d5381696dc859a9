#pragma once
// What the player ship's scene needs of objects that other parts of the presentation own: the
// station it docks at, the camera it follows, the figures it lights and the passenger figures it
// dresses. Each owner implements its view; the ship keeps working (without that piece) while a
// view is absent.

#include "framework/Signal.h"

#include "Platform/engine/Vision.h"

#include <cstdint>

namespace Quill::FarlaneBase {
class Passenger;
class PlanetaryObject;
}  // namespace Quill::FarlaneBase

namespace Quill::Farlane {

// The space-station manager's anchors for a docked ship.
class StationAnchors {
public:
  // The root object of the station (or cataport) shown now; null when none.
  virtual VisObject3D_cl* currentStationRoot() = 0;
  // The planetary object of that station; null when none.
  virtual FarlaneBase::PlanetaryObject* currentStationPlanet() = 0;
  // The ship yard's placement object ("shippos"); null when none.
  virtual VisObject3D_cl* shipYardObject() = 0;

protected:
  ~StationAnchors() = default;
};

// The game-state camera as the ship's scene follows it.
class ShipCameraView {
public:
  // (previous preset, current preset, progress 0..1) while a preset blends in and when it is in.
  using PresetSignal = QuillBase::Signal<void (*)(std::int32_t, std::int32_t, float)>;
  virtual PresetSignal& presetTransitionSignal() = 0;
  virtual std::int32_t currentPreset() const = 0;
  // World position of the camera's object.
  virtual hkvVec3 cameraObjectPosition() const = 0;

protected:
  ~ShipCameraView() = default;
};

// A crew or passenger figure that stands in the ship's light (its character component).
class ShipLitFigure {
public:
  using DestroyedSignal = QuillBase::Signal<void (*)(ShipLitFigure*)>;
  // The object whose local position places the figure in the ship model; null while it has none.
  virtual VisObject3D_cl* litObject() const = 0;
  // The diffuse and the lightmap multiplier of the figure's shading.
  virtual void setShipLight(std::uint32_t diffuse, std::uint32_t lightmap) = 0;
  // Crew slot 0..7; -1 for a figure outside the crew.
  virtual std::int32_t crewSlotIndex() const = 0;
  // Flashes in the highlight colours and fades back.
  virtual void highlight() = 0;
  virtual DestroyedSignal& destroyedSignal() = 0;

protected:
  ~ShipLitFigure() = default;
};

// Turns a spawned passenger body into the passenger's figure (character component, look, mood
// bubble) and back; the crew figures' side implements it.
class PassengerFigureDresser {
public:
  virtual void dressPassenger(VisBaseEntity_cl* body, FarlaneBase::Passenger& passenger, unsigned int visibleMask) = 0;
  virtual void setPassengerMask(VisBaseEntity_cl* body, unsigned int visibleMask) = 0;
  // Before the figure goes.
  virtual void undressPassenger(VisBaseEntity_cl* body) = 0;

protected:
  ~PassengerFigureDresser() = default;
};

// The crew figures of the ship (the crew character manager).
class CrewFigureHolder {
public:
  virtual void attachCharactersToShip(VisBaseEntity_cl* model) = 0;

protected:
  ~CrewFigureHolder() = default;
};

}  // namespace Quill::Farlane
