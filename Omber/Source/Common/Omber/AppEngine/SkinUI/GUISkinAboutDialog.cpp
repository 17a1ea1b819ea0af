/*
 * Builds the about window around a skin widget and keeps the two the same size. Creating the
 * window triggers OnWidgetCreate, which fills the skin's model, loads the skin and creates its
 * widget in the content area. From then on the skin's size event drives the content size through
 * the listener the constructor adds. Closing from the skin takes a posted call, so it runs later
 * than the action that asked for it.
 */
#include <Omber/AppEngine/SkinModel/SkinModel.h>
#include <Omber/AppEngine/SkinUI/GUISkinAboutDialog.h>
#include <Omber/DataModel/Objects/Action.h>
#include <Omber/System/AsyncCommand.h>

#include <string>

namespace Omber::AppEngine {

namespace {

// Adding a null pointer to a std::string is undefined, so null becomes empty text: a product
// without a name gives the title "About ".
char const* OrEmpty(char const* text) {
  return text != nullptr ? text : "";
}

}  // namespace

CGUISkinAboutDialog::CGUISkinAboutDialog(char const* skinPath, double zoom)
    : CWidgetEventsTarget(CWindow::GetWindowEventsHandler()), skinPath_(OrEmpty(skinPath)), zoom_(zoom) {
  skin_.GetSizeChangedEvent().AddListener(resizeCommand_);
}

CGUISkinAboutDialog::~CGUISkinAboutDialog() {
  // The listener goes first, so that a size change raised during the teardown cannot call back
  // into this object.
  skin_.GetSizeChangedEvent().RemoveListener(resizeCommand_);
  if (GetOSRef() != nullptr) Destroy();
  skin_.UnLoadSkin();
}

void CGUISkinAboutDialog::SetSkinVariable(char const* name, char const* value) {
  skin_.GetFactory().GetHandler().GetModelFactory().DefineBuildTimeVariable(name, OrEmpty(value));
}

void CGUISkinAboutDialog::DoModal() {
  CWindowBase::DoModal(true);
}

bool CGUISkinAboutDialog::CreateWithOSRef(objc_object* owner) {
  return CreateMiniFrameWindow(owner);
}

bool CGUISkinAboutDialog::OnWidgetCreate(GUI::IWindowCreateEvent const& event) {
  SetCloseOnEsc(true);
  CWidgetEventsTarget::OnWidgetCreate(event);
  SetTitle((std::string("About ") + OrEmpty(productInfo_.GetName())).c_str());
  GUI::IWidget* content = GetContentWidget();
  if (content == nullptr) return false;
  // The order matters: unload first, then define the variables and the action, then load, because
  // the skin reads the variables as it loads.
  skin_.UnLoadSkin();
  SetSkinVariable("SOFTWARE_NAME", productInfo_.GetName());
  SetSkinVariable("SOFTWARE_VERSION", productInfo_.GetVersion());
  SetSkinVariable("SOFTWARE_COPYRIGHT", productInfo_.GetCopyright());
  SetSkinVariable("SOFTWARE_COMMENT", productInfo_.GetComment());
  // The window goes only after the skin's action returned: the close is
  // posted to the window's thread.
  auto* close =
      new DataModel::Objects::CAction(new System::TAsyncCommand<CGUISkinAboutDialog>(
                                          *this, &CGUISkinAboutDialog::CloseFromSkin, GetThreadInvoker()),
                                      Core::kOwned);
  close->GetActionInfo().SetName("CloseWindow");
  skin_.GetSkinData().GetModel().AddConstAction("CloseWindow", *close, nullptr, Core::kOwned);
  if (!skin_.LoadSkin(skinPath_, zoom_)) return false;
  if (!skin_.Create(*content)) return false;
  // Fits the content once by hand, without relying on a size event during the load.
  OnSkinResize();
  return true;
}

void CGUISkinAboutDialog::OnSkinResize() {
  // The listener is in place before the window exists, so a size event may come with nothing to
  // resize.
  if (GetOSRef() == nullptr) return;
  if (GUI::IWidget* content = GetContentWidget()) content->SetSize(skin_.GetSize());
}

void CGUISkinAboutDialog::CloseFromSkin() {
  // The window may already be gone when the posted call arrives, for example after Esc; then this
  // does nothing.
  if (GetOSRef() != nullptr) Destroy();
}

}  // namespace Omber::AppEngine
