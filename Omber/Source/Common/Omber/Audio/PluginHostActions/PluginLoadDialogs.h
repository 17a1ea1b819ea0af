#pragma once
// The dialogs of the hosted plug-in loaders on the toolkit: the list that
// lets the user pick one plug-in of a file that offers several (a drop-down
// dialog) and the load error box.
//
// Threads: the main thread; both run modal loops.

#include <Omber/Audio/PluginHost/PluginLoadChoice.h>

namespace Omber::Audio::PluginHost {

class CGUIPluginLoadPresenter : public IPluginLoadPresenter {
 public:
  int ChoosePlugin(GUI::IWidget* parent, const char* title, const char* welcome,
                   const std::vector<std::string>& items) override;
  void ShowError(GUI::IWidget* parent, const char* title, const char* text) override;
};

// Installs the toolkit's presenter, once per process, unless another one is
// installed already.
void InstallPluginLoadDialogs();

}  // namespace Omber::Audio::PluginHost
