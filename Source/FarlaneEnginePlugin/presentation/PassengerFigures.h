#pragma once
// Turns the player ship's spawned passenger bodies into passengers' figures: a character
// component that walks and animates the body with the passenger's needs and walk, the uniform
// texture of the passenger's style and a mood bubble. Shown or hidden with the ship's passengers.

#include "presentation/CharacterComponent.h"
#include "presentation/ShipSceneViews.h"

#include <vector>

namespace Quill::FarlaneBase {
class Passenger;
}

namespace Quill::Farlane {

class AppearanceCatalogue;

class PassengerFigures final : public PassengerFigureDresser {
public:
  // The catalogue gives the style textures; the signals' ship may come later (setShip).
  PassengerFigures(const AppearanceCatalogue& catalogue, const FigureSignals& signals);
  ~PassengerFigures();
  PassengerFigures(const PassengerFigures&) = delete;
  PassengerFigures& operator=(const PassengerFigures&) = delete;

  void setShip(ShipFigureHost* ship) { mSignals.ship = ship; }

  void dressPassenger(VisBaseEntity_cl* body, FarlaneBase::Passenger& passenger, unsigned int visibleMask) override;
  void setPassengerMask(VisBaseEntity_cl* body, unsigned int visibleMask) override;
  void undressPassenger(VisBaseEntity_cl* body) override;

  // The texture of a passenger style: the passenger category's body list, unknown styles entry 0;
  // null when the list has none there.
  const char* styleTexture(std::uint32_t style) const;
  CharacterComponent* figureOf(const VisBaseEntity_cl* body) const;
  static bool isFemale(const FarlaneBase::Passenger* passenger);

private:
  struct Figure {
    VisBaseEntity_cl* body;
    CharacterComponent* component;
  };
  void onFigureDestroyed(ShipLitFigure* figure);

  const AppearanceCatalogue& mCatalogue;
  FigureSignals mSignals;
  std::vector<Figure> mFigures;
  QuillBase::Callback<void (*)(ShipLitFigure*)> mFigureGoneCallback{0};
};

}  // namespace Quill::Farlane
