#pragma once
// The AAX plug-in's editor container: gives the editor of the instance (which
// belongs to the plug-in internals and is reached through the effect
// parameters' custom data 'igui') the host's view container, follows the
// editor's own size changes and reports its size. Only NSView containers are
// served. When the host asks for the size before it gives a container, the
// editor is opened without a parent view to measure it (the toolkit's hidden
// framework window takes that place once the toolkit has windows).
//
// Threads: every call on the host's main (GUI) thread; the resize listener
// runs from the editor's resize event on that thread.

#include <Omber/Audio/Plugin/AudioPlugin.h>
#include <Omber/Core/Command.h>
#include <Platform/SDK/AAX/AAX_CEffectGUI.h>

#include <memory>

namespace OmberExt::AAXPlugin {

class CAAXPluginGUI : public AAX_CEffectGUI {
 public:
  // The creation procedure: null when the factory refuses the instance.
  static AAX_CEffectGUI* Create();

  CAAXPluginGUI();
  ~CAAXPluginGUI() override;
  CAAXPluginGUI(const CAAXPluginGUI&) = delete;
  CAAXPluginGUI& operator=(const CAAXPluginGUI&) = delete;

  AAX_Result GetViewSize(AAX_Point* size) const override;
  // The instance's editor, or null.
  Omber::Audio::Plugin::IPluginGUI* GetGUI() const;
  bool CheckContainerType() const { return GetViewContainerType() == AAX_eViewContainer_Type_NSView; }
  void OnResize();
  bool HasResizeListener() const { return resizeListener_ != nullptr; }

 protected:
  void CreateViewContainer() override;
  void DeleteViewContainer() override;
  void CreateViewContents() override {}

 private:
  void RemoveResizeListener(Omber::Audio::Plugin::IPluginGUI& editor);

  std::unique_ptr<Omber::Core::TCommand<CAAXPluginGUI>> resizeListener_;
};

}  // namespace OmberExt::AAXPlugin
