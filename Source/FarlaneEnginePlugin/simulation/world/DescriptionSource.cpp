/*
 * Binds the generic answer to the request signal at construction, so every request made through
 * the desk reaches it.
 */
#include "simulation/world/DescriptionSource.h"

namespace Quill::FarlaneBase {

DescriptionSource::DescriptionSource(TextLookup localizedText) : mLocalizedText(localizedText) {
  mGenericProvider.bind<&DescriptionSource::answerGeneric>(this);
  mGenericProvider.connect(mRequestSignal);
}

void DescriptionSource::answerGeneric(TooltipKey key, std::string* title, std::string* body) {
  // Answers only key 1, and only while both texts are still empty; a missing localized text leaves
  // its half empty.
  if (key != GenericKey || !title || !body || !title->empty() || !body->empty()) return;
  const char* t = mLocalizedText(GenericTitleText);
  if (t) *title = t;
  const char* b = mLocalizedText(GenericBodyText);
  if (b) *body = b;
}

}  // namespace Quill::FarlaneBase
