#pragma once
// The plug-in's editor in an AAX host: a view container of type NSView that
// the host hands to the editor object (SetViewContainer), sized by the
// plug-in through SetViewSize. Removing the container (SetViewContainer
// null, DeleteViewContainer in the plug-in) closes the editor.
//
// Thread safety: the main thread only.

#include <Platform/SDK/AAX/AAX.h>
#include <Platform/SDK/AAX/AAX_CEffectGUI.h>

#include <string>

struct objc_object;

namespace AAXHost {

class CEditorContainer : public AAX_IViewContainer {
 public:
  CEditorContainer();
  ~CEditorContainer() override;
  CEditorContainer(const CEditorContainer&) = delete;
  CEditorContainer& operator=(const CEditorContainer&) = delete;

  // Gives the container to the editor object; false with `error` when the
  // plug-in has none or its editor gave the container no size.
  bool Open(AAX_CEffectGUI* gui, std::string& error);
  // Takes the container back (the plug-in closes its editor).
  void Close();
  objc_object* GetView() const { return view_; }

  std::int32_t GetType() override { return AAX_eViewContainer_Type_NSView; }
  void* GetPtr() override { return view_; }
  AAX_Result SetViewSize(AAX_Point& size) override;

 private:
  objc_object* view_ = nullptr;
  AAX_CEffectGUI* gui_ = nullptr;
};

}  // namespace AAXHost
