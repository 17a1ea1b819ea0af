/*
 * Ties an editor to its effect parameters and the host's view container, calling the plug-in's
 * hooks as they change.
 */
#include <Platform/SDK/AAX/AAX_CEffectGUI.h>

AAX_Result AAX_CEffectGUI::Initialize(AAX_IEffectParameters* parameters) {
  if (parameters == nullptr) return AAX_ERROR_NULL_OBJECT;
  parameters_ = parameters;
  CreateViewContents();
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI::Uninitialize() {
  SetViewContainer(nullptr);
  parameters_ = nullptr;
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI::SetViewContainer(AAX_IViewContainer* container) {
  if (container_ != nullptr) {
    // Called while container_ still holds the old container, which the hook may need.
    DeleteViewContainer();
    container_ = nullptr;
  }
  container_ = container;
  if (container_ != nullptr) CreateViewContainer();
  return AAX_SUCCESS;
}
