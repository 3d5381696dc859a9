#pragma once
// The one listener on the engine's callbacks: re-raises each as a Game:: signal.

#include "Platform/engine/Vision.h"

namespace Quill::Farlane {

class VisionSignals : public IVisCallbackHandler_cl {
public:
  VisionSignals();
  ~VisionSignals() override;
  VisionSignals(const VisionSignals&) = delete;
  VisionSignals& operator=(const VisionSignals&) = delete;

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;
};

}  // namespace Quill::Farlane
