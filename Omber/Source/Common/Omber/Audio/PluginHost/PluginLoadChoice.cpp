#include <Omber/Audio/PluginHost/HostingFlavour.h>
#include <Omber/Audio/PluginHost/PluginLoadChoice.h>

#include <atomic>
#include <cstdio>
#include <memory>

namespace Omber::Audio::PluginHost {

namespace {

std::atomic<IPluginLoadPresenter*> gPresenter{nullptr};

}  // namespace

IPluginLoadPresenter* SetPluginLoadPresenter(IPluginLoadPresenter* presenter) {
  return gPresenter.exchange(presenter);
}

IAudioPluginPropertyValueFactory* InteractiveBuildPluginFactory(GUI::IWidget* parent,
                                                                PluginFactoryIterator& iterator,
                                                                const char* kind) {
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
  for (const auto& factory : factories)
    names.emplace_back(factory->GetName() != nullptr ? factory->GetName() : "");
  const std::string title = std::string(kind != nullptr ? kind : "") + " Plug-In Shell - Select";
  const int index =
      presenter->ChoosePlugin(parent, title.c_str(), "Please select the plug-in to insert:", names);
  if (index < 0 || static_cast<size_t>(index) >= factories.size()) return nullptr;
  return factories[static_cast<size_t>(index)].release();
}

std::string PluginLoadErrorText(const char* name, const char* kind) {
  return std::string("Could not load \"") + (name != nullptr ? name : "") +
         "\"\n\nPlease check that this is a compatible " + GetProcessorWidthPrefix() +
         (kind != nullptr ? kind : "") + " plug-in.";
}

void DisplayPluginLoadError(GUI::IWidget* parent, const char* name, const char* kind) {
  const std::string text = PluginLoadErrorText(name, kind);
  if (IPluginLoadPresenter* presenter = gPresenter.load()) {
    presenter->ShowError(parent, "Error Loading the Plug-In", text.c_str());
    return;
  }
  std::fprintf(stderr, "Error Loading the Plug-In: %s\n", text.c_str());
}

}  // namespace Omber::Audio::PluginHost
