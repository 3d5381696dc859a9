/*
 * Attaches figures to passenger bodies and keeps a list pairing each body with its
 * CharacterComponent. dressPassenger adds the component, the style texture and, when a tick signal
 * exists, a bubble, then records the pair; setPassengerMask and undressPassenger look the body up
 * in that list. A component's destroyed signal removes its entry, so the list lists only live
 * figures.
 */
#include "presentation/PassengerFigures.h"

#include "presentation/AnimationComponents.h"
#include "presentation/AppearanceCatalogue.h"
#include "presentation/BubbleComponent.h"
#include "presentation/CharacterEntityConstructionKit.h"
#include "simulation/crew/Passenger.h"

#include <algorithm>

namespace Quill::Farlane {

// mSignals is a copy, so clearing needLevel leaves the caller's signals untouched.
PassengerFigures::PassengerFigures(const AppearanceCatalogue& catalogue, const FigureSignals& signals)
    : mCatalogue(catalogue), mSignals(signals) {
  // Passengers have no crew slot: the crew's need-level signal is not theirs.
  mSignals.needLevel = nullptr;
  mFigureGoneCallback.bind<&PassengerFigures::onFigureDestroyed>(this);
}

PassengerFigures::~PassengerFigures() { mFigureGoneCallback.disconnectAll(); }

// A null passenger counts as not female.
bool PassengerFigures::isFemale(const FarlaneBase::Passenger* passenger) { return passenger && passenger->isFemale(); }

const char* PassengerFigures::styleTexture(std::uint32_t style) const {
  const AppearanceCategory* category = mCatalogue.getCategory(AppearanceCatalogue::PassengerCategory);
  if (!category) return nullptr;
  const auto& list = category->mTextures[AppearancePart::Body];
  // Styles beyond the list fall back to entry 0: with three textures, style 7 uses the first.
  const char* path = list[style < list.size() ? style : 0];
  // An empty path counts as no texture, so no texture is applied.
  return path && *path ? path : nullptr;
}

CharacterComponent* PassengerFigures::figureOf(const VisBaseEntity_cl* body) const {
  auto it = std::find_if(mFigures.begin(), mFigures.end(), [&](const Figure& f) { return f.body == body; });
  return it == mFigures.end() ? nullptr : it->component;
}

void PassengerFigures::dressPassenger(VisBaseEntity_cl* body, FarlaneBase::Passenger& passenger,
                                      unsigned int visibleMask) {
  // Null bodies and bodies already dressed are left alone, so dressing twice adds nothing.
  if (!body || figureOf(body)) return;
  auto* figure = new CharacterComponent();
  // A component the body refuses is deleted here, as nothing else holds it.
  if (!body->AddComponent(figure)) {
    delete figure;
    return;
  }
  figure->setShipBody(body);
  figure->bodyPlayer().addTarget(AnimationManagementComponent::GetOrCreate(body));
  figure->attachToCharacter(passenger.presentedNeeds(), passenger.presentedWalker(), mSignals);
  if (const char* texture = styleTexture(passenger.style()))
    CharacterEntityConstructionKit::applyTexture(body, texture);
  if (mSignals.tick) {
    auto* bubble = new BubbleComponent();
    if (body->AddComponent(bubble)) bubble->initForPassenger(*mSignals.tick, &passenger, mSignals.ship);
    else delete bubble;
  }
  figure->setVisibleMask(visibleMask);
  mFigures.push_back({body, figure});
  // The connection lets onFigureDestroyed drop the entry when the component goes away.
  mFigureGoneCallback.connect(figure->destroyedSignal());
}

void PassengerFigures::setPassengerMask(VisBaseEntity_cl* body, unsigned int visibleMask) {
  if (CharacterComponent* figure = figureOf(body)) figure->setVisibleMask(visibleMask);
}

// Unknown bodies are ignored; the entry is erased before the component is detached.
void PassengerFigures::undressPassenger(VisBaseEntity_cl* body) {
  auto it = std::find_if(mFigures.begin(), mFigures.end(), [&](const Figure& f) { return f.body == body; });
  if (it == mFigures.end()) return;
  CharacterComponent* figure = it->component;
  mFigures.erase(it);
  figure->detach();
}

void PassengerFigures::onFigureDestroyed(ShipLitFigure* figure) {
  // Entries are matched by component through its ShipLitFigure base, and every match is removed.
  std::erase_if(mFigures, [&](const Figure& f) { return static_cast<ShipLitFigure*>(f.component) == figure; });
}

}  // namespace Quill::Farlane
