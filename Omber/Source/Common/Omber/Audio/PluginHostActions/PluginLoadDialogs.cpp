/*
 * Shows the plug-in choice list and the load error box, and hands one process-wide presenter
 * object to the plug-in loaders. Both dialogs belong to the given parent, or to the active window
 * when the parent is null.
 */
#include <Omber/Audio/PluginHostActions/PluginLoadDialogs.h>
#include <Omber/GUI/Native/DropDownDialog.h>
#include <Omber/GUI/Native/OSUtils.h>
#include <Omber/GUI/Native/Widget.h>

namespace Omber::Audio::PluginHost {

namespace {

objc_object* OwnerOf(GUI::IWidget* parent) {
  if (parent == nullptr) return GUI::OSUtils::GetActiveWindow();
  // A widget without an owner window gives null here; only a null parent falls back to the active
  // window.
  GUI::IWindow* owner = parent->GetOwner();
  return owner != nullptr ? owner->GetOSRef() : nullptr;
}

}  // namespace

int CGUIPluginLoadPresenter::ChoosePlugin(GUI::IWidget* parent, const char* title, const char* welcome,
                                          const std::vector<std::string>& items) {
  GUI::Dialogs::CDropDownDialog dialog;
  dialog.SetWelcomeText(welcome);
  for (const std::string& item : items) dialog.AddItem(item.c_str());
  const bool created = parent != nullptr ? dialog.Create(*parent) : dialog.CreateWithOSRef(OwnerOf(nullptr));
  if (!created) return -1;
  dialog.SetTitle(title);
  int index = 0;
  // A dismissed dialog and a negative index both become -1, the same result as a failed create.
  if (!dialog.DoModal(index) || index < 0) return -1;
  return index;
}

void CGUIPluginLoadPresenter::ShowError(GUI::IWidget* parent, const char* title, const char* text) {
  GUI::OSUtils::DisplayErrorMessageBox(OwnerOf(parent), text, title);
}

void InstallPluginLoadDialogs() {
  static CGUIPluginLoadPresenter presenter;
  static const bool installed = [] {
    // The setter returns the presenter it replaces, so one found here is put back at once.
    IPluginLoadPresenter* previous = SetPluginLoadPresenter(&presenter);
    if (previous != nullptr) SetPluginLoadPresenter(previous);
    return true;
  }();
  (void)installed;
}

}  // namespace Omber::Audio::PluginHost
