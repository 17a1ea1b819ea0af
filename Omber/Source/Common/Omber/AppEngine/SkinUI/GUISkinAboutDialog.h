#pragma once
// CGUISkinAboutDialog: the plug-in's about box drawn by a skin of its own.
// A utility window (titled, closable, no minimise or zoom button) whose whole
// look and size come from the skin file; the dialog hands the skin the
// product's texts as the build-time variables "SOFTWARE_NAME",
// "SOFTWARE_VERSION", "SOFTWARE_COPYRIGHT" and "SOFTWARE_COMMENT" (empty when
// no product was given) and the action "CloseWindow", which closes the
// window after the skin's own action returned.
//
//   CGUISkinAboutDialog about(path, zoom);
//   about.Show(false);
//   about.SetProductInfo(product);
//   about.SetSkinVariable("SKIN_NAME", name);
//   if (about.Create(editorWidget)) { CenterWindow(about); about.Show(true); about.DoModal(); }
//
// Create fails (and DoModal returns at once) when the skin does not load;
// the loading report is the skin widget's. The modal run ends when the
// window closes: close box, Esc or "CloseWindow".
//
// Thread safety: the main thread only.

#include <Omber/AppEngine/SkinUI/GUISkinWidget.h>
#include <Omber/Core/CharString.h>
#include <Omber/Core/Command.h>
#include <Omber/DataModel/Objects/ProductInfo.h>
#include <Omber/GUI/Native/NativeWindow.h>
#include <Omber/GUI/WidgetEventsTarget.h>

namespace Omber::AppEngine {

class CGUISkinAboutDialog : public GUI::CWindow, public GUI::CWidgetEventsTarget {
 public:
  // Copies the path; creates no window.
  CGUISkinAboutDialog(char const* skinPath, double zoom);
  ~CGUISkinAboutDialog() override;
  CGUISkinAboutDialog(CGUISkinAboutDialog const&) = delete;
  CGUISkinAboutDialog& operator=(CGUISkinAboutDialog const&) = delete;

  void SetProductInfo(DataModel::Objects::IConstProductInfo const& info) {
    productInfo_ = CProductCopy(info);
  }
  // A build-time variable the skin sees when it loads.
  void SetSkinVariable(char const* name, char const* value);
  // Runs the window modally until it closes.
  void DoModal();

  // The widget that shows the skin (its factories may be set before Create).
  CGUISkinWidget& GetSkinWidget() { return skin_; }

  bool CreateWithOSRef(objc_object* owner) override;
  GUI::IWidgetEventsTarget& GetWindowEventsHandler() override { return *this; }
  bool OnWidgetCreate(GUI::IWindowCreateEvent const& event) override;
  void OnSkinResize();

 private:
  using CProductCopy = DataModel::Objects::CProductInfo;
  void CloseFromSkin();

  Core::CCharString skinPath_;
  double zoom_;
  CProductCopy productInfo_;
  Core::TCommand<CGUISkinAboutDialog> resizeCommand_{this, &CGUISkinAboutDialog::OnSkinResize};
  CGUISkinWidget skin_{nullptr};
};

}  // namespace Omber::AppEngine
