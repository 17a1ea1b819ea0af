#pragma once
// The framework's view of a whole audio plug-in, independent of any plug-in
// format: the plug-in with its product information, processor, editor,
// presets and state (IAudioPlugin), the editor view a host window shows
// (IPluginEditor), the framework's editor object (IPluginGUI), and the
// presets (IPresetsManager, IPreset). The processor is AudioProcessor.h.
//
// Threads: IAudioPlugin, IPluginEditor, IPluginGUI, IPresetsManager and
// IPreset are used on the host's main (editor) thread; the processor says
// which of its calls come from the audio thread.

#include <Omber/Audio/Plugin/AudioProcessor.h>
#include <Omber/Containers/Folder.h>
#include <Omber/Containers/Vector.h>
#include <Omber/Core/2DGeometry.h>
#include <Omber/Core/EventProvider.h>
#include <Omber/Serialization/DataStream.h>

namespace Omber::System {
class IFileLoader;
class IFileSaver;
}  // namespace Omber::System
namespace Omber::Audio::DSP {
class IConstFilterProductInfo;
}

namespace Omber::Audio::Plugin {

class IPluginGUIConnections;

class IPreset {
 public:
  virtual const char* GetPresetName() const = 0;
  // Loads the preset into its plug-in.
  virtual void UsePreset() = 0;
  virtual ~IPreset() = default;
};

class IPresetsManager {
 public:
  virtual Containers::IVector<IPreset>& GetFactoryPresets() = 0;
  // Folders whose items are positions in the factory preset list.
  virtual Containers::IFolder<int>& GetFactoryPresetsTree() = 0;
  virtual Containers::IVector<IPreset>& GetUserPresets() = 0;
  virtual Containers::IFolder<int>& GetUserPresetsTree() = 0;
  virtual void RefreshUserPresets() = 0;
  // New[] copies that the caller frees.
  virtual char* BuildLastLoadedPresetName() const = 0;
  virtual char* BuildLastLoadedPresetFilePath() const = 0;
  // -1 when no preset was loaded.
  virtual int GetLastLoadedPresetIndex() const = 0;
  virtual bool PreviousPreset() = 0;
  virtual bool NextPreset() = 0;
  virtual Core::IEventProvider& GetPresetChangedEvent() = 0;
  virtual void SetLastLoadedPresetFilePath(const char* path) = 0;
  // `context`: the applicative context of the stream ("Preset", "Init"), or null.
  virtual bool SavePreset(const char* path, const char* context) = 0;
  virtual bool LoadPreset(const char* path, const char* context) = 0;
  virtual bool SaveAsDefaultPreset() = 0;
  virtual bool LoadDefaultPreset() = 0;
  virtual void ResetDefaultPreset() = 0;
  virtual ~IPresetsManager() = default;
};

// An editor view that a host window shows. Its size in pixels and the event
// notified after each change of it come first, as for any sized view.
class IPluginEditor {
 public:
  virtual Core::C2DSize GetSize() const = 0;
  virtual Core::IEventProvider& GetSizeChangedEvent() = 0;
  virtual ~IPluginEditor() = default;
  // Opens inside the native parent view; true when open.
  virtual bool Open(void* parent) = 0;
  // Closes; a later Open may open again.
  virtual void Close() = 0;
  virtual void SetContentScaleFactor(double factor) = 0;
  // Every tick of the window's idle timer.
  virtual void OnIdle() = 0;
};

// Left, top, right, bottom in pixels.
struct CRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// The framework's editor object.
class IPluginGUI : public virtual Serialization::ISerialize, public virtual Serialization::IDeSerialize {
 public:
  // Attaches the editor to an instance; null detaches it.
  virtual void Connect(const IPluginGUIConnections* connections) = 0;
  virtual bool Open(const void* parent) = 0;
  virtual void Close() = 0;
  virtual void SetContentScaleFactor(double factor) = 0;
  virtual void Show(bool show) = 0;
  // Moves to (left, top) and sizes to (right - left, bottom - top).
  virtual void Move(const CRect& rectangle) = 0;
  virtual void Refresh() = 0;
  virtual Core::C2DSize GetSize() = 0;
  virtual const char* GetName() = 0;
  // The native view of the open editor, null while closed.
  virtual void* GetSystemWidget() = 0;
  virtual Core::IEventProvider& GetResizeEvent() = 0;
  // Notified when the editor's own state changes.
  virtual Core::IEventProvider& GetModifiedEvent() = 0;
  virtual double GetParentOpacity() const = 0;
  virtual Core::IEventProvider& GetParentOpacityChangedEvent() = 0;
  // Bracket a state load.
  virtual void BeginDeSerialization() = 0;
  virtual void EndDeSerialization() = 0;
};

class IAudioPlugin : public virtual Serialization::ISerializable {
 public:
  virtual const DSP::IConstFilterProductInfo& GetInfo() const = 0;
  virtual IAudioProcessor& GetProcessor() = 0;
  // Null when the plug-in has no editor.
  virtual IPluginEditor* GetEditor() = 0;
  // The plug-in's own presets; empty when it has none.
  virtual Containers::IVector<IPreset>& GetPresets() = 0;
  // Null when the plug-in has no preset files.
  virtual System::IFileLoader* GetPresetFileLoader() = 0;
  virtual System::IFileSaver* GetPresetFileSaver() = 0;
  // Null when the plug-in has no presets manager.
  virtual IPresetsManager* GetPresetsManager() = 0;
};

}  // namespace Omber::Audio::Plugin
