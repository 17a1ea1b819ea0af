#pragma once
// What the VST 2 and VST3 file loaders ask of the user: which plug-in of a
// file that offers several to load, and the box that says a file could not
// be loaded.
//
// The dialogs belong to the editor's GUI, which lies above the hosting
// layer: it installs a presenter (SetPluginLoadPresenter) that shows them.
// Without a presenter, a choice among several plug-ins is cancelled and the
// load error is written to the standard error stream.
//
// Threads: the thread that loads plug-ins (the main thread); the presenter
// runs modal loops on it.

#include <Omber/Audio/PluginHost/AudioPluginPropertyValue.h>
#include <Omber/Containers/Iterator.h>

#include <string>
#include <vector>

namespace Omber::GUI {
class IWidget;
}

namespace Omber::Audio::PluginHost {

using PluginFactoryIterator = Containers::IConstIterator<IAudioPluginPropertyValueFactory>;

class IPluginLoadPresenter {
 public:
  // Runs a modal list of `items` (the first selected) titled `title` with the
  // text `welcome`; the index the user confirmed, or -1 when cancelled.
  virtual int ChoosePlugin(GUI::IWidget* parent, const char* title, const char* welcome,
                           const std::vector<std::string>& items) = 0;
  // Shows an error box attached to the parent's window (the active window
  // without a parent).
  virtual void ShowError(GUI::IWidget* parent, const char* title, const char* text) = 0;
  virtual ~IPluginLoadPresenter() = default;
};

// Installs the presenter (not owned; null removes it) and returns the one
// installed before.
IPluginLoadPresenter* SetPluginLoadPresenter(IPluginLoadPresenter* presenter);

// Walks the iterator from First and returns one factory, new and owned by
// the caller: none when the file offers no plug-in; the only one; or the one
// the user picks among several ("<kind> Plug-In Shell - Select"), null when
// the user cancels.
IAudioPluginPropertyValueFactory* InteractiveBuildPluginFactory(GUI::IWidget* parent,
                                                                PluginFactoryIterator& iterator,
                                                                const char* kind);

// "Error Loading the Plug-In": `Could not load "<name>"`, two line breaks and
// "Please check that this is a compatible <width>-bit <kind> plug-in.".
void DisplayPluginLoadError(GUI::IWidget* parent, const char* name, const char* kind);
std::string PluginLoadErrorText(const char* name, const char* kind);
// The same box saying why: `Could not load "<name>": <reason>.`, two line
// breaks and the same advice.
void DisplayPluginLoadError(GUI::IWidget* parent, const char* name, const char* kind, const char* reason);
std::string PluginLoadErrorText(const char* name, const char* kind, const char* reason);
// "Error Loading the Plug-In" with a text of the caller's.
void DisplayPluginLoadProblem(GUI::IWidget* parent, const char* text);

}  // namespace Omber::Audio::PluginHost
