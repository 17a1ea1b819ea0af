#pragma once
// The editor object of an AAX plug-in in the library stand-in.
//
// AAX_IEffectGUI is what the host calls; AAX_CEffectGUI keeps the instance's
// effect parameters and the host's view container and leaves the view
// operations to the plug-in. All calls come from the host's main thread.

#include <Platform/SDK/AAX/AAX_CEffectParameters.h>

class AAX_IEffectGUI {
 public:
  virtual ~AAX_IEffectGUI() = default;
  virtual AAX_Result Initialize(AAX_IEffectParameters* parameters) = 0;
  virtual AAX_Result Uninitialize() = 0;
  // A container opens the editor in it; null closes it.
  virtual AAX_Result SetViewContainer(AAX_IViewContainer* container) = 0;
  virtual AAX_Result GetViewSize(AAX_Point* size) const = 0;
};

class AAX_CEffectGUI : public AAX_IEffectGUI {
 public:
  AAX_Result Initialize(AAX_IEffectParameters* parameters) override;
  AAX_Result Uninitialize() override;
  AAX_Result SetViewContainer(AAX_IViewContainer* container) override;

 protected:
  virtual void CreateViewContainer() = 0;
  virtual void DeleteViewContainer() = 0;
  virtual void CreateViewContents() = 0;

  AAX_IEffectParameters* GetEffectParameters() const { return parameters_; }
  AAX_IViewContainer* GetViewContainer() const { return container_; }
  std::int32_t GetViewContainerType() const {
    return container_ != nullptr ? container_->GetType() : AAX_eViewContainer_Type_NULL;
  }
  void* GetViewContainerPtr() const { return container_ != nullptr ? container_->GetPtr() : nullptr; }

 private:
  AAX_IEffectParameters* parameters_ = nullptr;
  AAX_IViewContainer* container_ = nullptr;
};
