#pragma once
// What the crew and passenger figures need of the player's 3-D ship: the ship model they stand
// in, its plane for clicks, the room objects their activities use, and its list of figures that
// take the rooms' light. The player ship implements it.

#include "framework/Signal.h"

#include "Platform/engine/Vision.h"

#include <cstdint>

namespace Quill::FarlaneBase {
class Room;
}

namespace Quill::Farlane {

class CharacterComponent;

class ShipFigureHost {
public:
  // (x, y in the ship's plane, grid column and row or -1 outside, handled flag shared by listeners).
  using ClickSignal = QuillBase::Signal<void (*)(float, float, std::int32_t, std::int32_t, std::uint8_t*)>;

  virtual ~ShipFigureHost() = default;
  // The loaded ship model's root object; null while none is loaded.
  virtual VisObject3D_cl* shipModelObject() const = 0;
  // A world point in the ship's plane, as clicks are given.
  virtual hkvVec2 toShipPlane(const hkvVec3& world) const = 0;
  virtual ClickSignal& figureClickSignal() = 0;
  // The room object of the first active room slot holding the room; null when none or not loaded.
  virtual VisObject3D_cl* roomObjectOf(const FarlaneBase::Room* room) const = 0;
  // The figure takes the light of the room it stands in at every clock update until it goes.
  virtual void registerCharacter(CharacterComponent* character) = 0;
  // The figure's body was placed anew or is another one: its light is sampled again. Between
  // such calls (and changes of the ship's light) a figure keeps the light it has.
  virtual void characterPlaced(CharacterComponent* character) = 0;
};

}  // namespace Quill::Farlane
