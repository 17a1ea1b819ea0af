#pragma once
// The skin-based editor that a slot shows for a hosted plug-in without an
// editor of its own. The skin editor lives above the slot actions, so the
// actions reach it through this interface and a builder that whoever
// registers the actions hands to their factory.
//
// Threads: the skin model's thread (the main thread for the editor's skin).

#include <Omber/Audio/Plugin/AudioPlugin.h>

#include <functional>
#include <memory>

namespace Omber::Audio::PluginHost {

class IGenericPluginEditor {
 public:
  // The skin file the editor opens (loaded when the editor opens).
  virtual void SetSkinFilePath(const char* path) = 0;
  // The editor that the editor window shows; lives as long as this object.
  virtual Plugin::IPluginEditor& GetEditor() = 0;
  virtual ~IGenericPluginEditor() = default;
};

// Builds a generic editor over the plug-in, which outlives it.
using GenericPluginEditorBuilder =
    std::function<std::unique_ptr<IGenericPluginEditor>(Plugin::IAudioPlugin&)>;

}  // namespace Omber::Audio::PluginHost
