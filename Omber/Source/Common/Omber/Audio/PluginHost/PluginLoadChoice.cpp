/*
 * Narrows the factories a plug-in file offers down to at most one, and words and shows load
 * failures. Both tasks share one process-wide presenter pointer. The choice clones the entries
 * into a local list and asks the presenter only when two or more remain. The error functions build
 * their text first and then go through DisplayPluginLoadProblem, which picks the presenter or the
 * standard error stream.
 */
#include <Omber/Audio/PluginHost/HostingFlavour.h>
#include <Omber/Audio/PluginHost/PluginLoadChoice.h>

#include <atomic>
#include <cstdio>
#include <memory>

namespace Omber::Audio::PluginHost {

namespace {

// Being atomic makes the swap and the reads whole, but does not keep the presenter alive: it must
// outlast any call that has already loaded the pointer.
std::atomic<IPluginLoadPresenter*> gPresenter{nullptr};

}  // namespace

IPluginLoadPresenter* SetPluginLoadPresenter(IPluginLoadPresenter* presenter) {
  return gPresenter.exchange(presenter);
}

IAudioPluginPropertyValueFactory* InteractiveBuildPluginFactory(GUI::IWidget* parent,
                                                                PluginFactoryIterator& iterator,
                                                                const char* kind) {
  // The list owns the clones, so each return frees those not released to the caller.
  std::vector<std::unique_ptr<IAudioPluginPropertyValueFactory>> factories;
  for (iterator.First(); !iterator.IsNull(); iterator.Next()) {
    const IAudioPluginPropertyValueFactory* item = iterator.Item();
    if (item != nullptr) factories.emplace_back(item->Clone());
  }
  if (factories.empty()) return nullptr;
  if (factories.size() == 1) return factories.front().release();
  IPluginLoadPresenter* presenter = gPresenter.load();
  if (presenter == nullptr) return nullptr;
  std::vector<std::string> names;
  names.reserve(factories.size());
  // A factory without a name still adds an entry, an empty one, because the index chosen in
  // `names` is used directly in `factories`.
  for (const auto& factory : factories)
    names.emplace_back(factory->GetName() != nullptr ? factory->GetName() : "");
  const std::string title = std::string(kind != nullptr ? kind : "") + " Plug-In Shell - Select";
  const int index =
      presenter->ChoosePlugin(parent, title.c_str(), "Please select the plug-in to insert:", names);
  // Catches a cancel (-1) as well as an index past the end: with three factories, 3 gives null and
  // the three clones are freed.
  if (index < 0 || static_cast<size_t>(index) >= factories.size()) return nullptr;
  return factories[static_cast<size_t>(index)].release();
}

namespace {

std::string Advice(const char* kind) {
  return std::string("\n\nPlease check that this is a compatible ") + GetProcessorWidthPrefix() +
         (kind != nullptr ? kind : "") + " plug-in.";
}

}  // namespace

std::string PluginLoadErrorText(const char* name, const char* kind) {
  return std::string("Could not load \"") + (name != nullptr ? name : "") + "\"" + Advice(kind);
}

std::string PluginLoadErrorText(const char* name, const char* kind, const char* reason) {
  // Without this, an empty reason would leave a bare colon and full stop after the name.
  if (reason == nullptr || *reason == '\0') return PluginLoadErrorText(name, kind);
  return std::string("Could not load \"") + (name != nullptr ? name : "") + "\": " + reason + "." +
         Advice(kind);
}

void DisplayPluginLoadProblem(GUI::IWidget* parent, const char* text) {
  if (IPluginLoadPresenter* presenter = gPresenter.load()) {
    presenter->ShowError(parent, "Error Loading the Plug-In", text != nullptr ? text : "");
    return;
  }
  std::fprintf(stderr, "Error Loading the Plug-In: %s\n", text != nullptr ? text : "");
}

void DisplayPluginLoadError(GUI::IWidget* parent, const char* name, const char* kind) {
  DisplayPluginLoadProblem(parent, PluginLoadErrorText(name, kind).c_str());
}

void DisplayPluginLoadError(GUI::IWidget* parent, const char* name, const char* kind, const char* reason) {
  DisplayPluginLoadProblem(parent, PluginLoadErrorText(name, kind, reason).c_str());
}

}  // namespace Omber::Audio::PluginHost
