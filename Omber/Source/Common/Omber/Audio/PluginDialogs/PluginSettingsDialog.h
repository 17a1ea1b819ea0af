#pragma once
// The modal dialog in which the user edits the plug-in's settings: "General"
// (skin file, use-global-skin flag, refresh rate), "Control Input" and
// "Control Output" (the MIDI controller settings of the input and output
// parameters). The same class serves the global settings and the settings of
// the current preset; only the objects given differ.
//
// The dialog edits the objects it is given in place. The opener hands it
// working copies and commits them only when DoModal answers true ("Ok");
// "Cancel", Esc and the close box answer false. The selected tab travels in
// a small state ("v" 0, "tab") that the opener keeps between openings.
//
// Thread safety: GUI thread only, inside DoModal's modal loop.

#include <Omber/Audio/PluginDialogs/GeneralSettingsPane.h>
#include <Omber/Audio/PluginDialogs/MIDICCSettingsPane.h>
#include <Omber/Core/Command.h>
#include <Omber/GUI/Native/NativeControls.h>
#include <Omber/GUI/Native/NativeWindow.h>
#include <Omber/GUI/Native/TabWidget.h>
#include <Omber/GUI/WidgetEventsTarget.h>
#include <Omber/Serialization/DataStream.h>

#include <memory>

namespace Omber::GUI {
class CWidgetLayoutCell;
}

namespace Omber::Audio::Plugin {

class CPluginSettingsDialog : public virtual Serialization::ISerializable,
                              public GUI::CWindow,
                              private GUI::CWidgetEventsTarget {
 public:
  using TParam = CMIDICCSettingsPane::TParam;

  // The size of the tab widget and of each page inside it.
  static const Core::C2DSize kPanelSize;
  static const Core::C2DSize kInsidePanelSize;

  // Nothing is owned; the rate and the three flags may be null.
  CPluginSettingsDialog(IConstMIDICCMessage& lastMessage, DataModel::TICaptureValue<const char*>& skinFile,
                        Containers::IVector<TParam>& inputParameters,
                        Containers::IVector<IMIDICCSetting>& inputSettings,
                        Containers::IVector<TParam>& outputParameters,
                        Containers::IVector<IMIDICCSetting>& outputSettings,
                        Core::TValue<double>* refreshRate, Core::TValue<bool>* useGlobalSkin,
                        Core::TValue<bool>* useDefaultInput, Core::TValue<bool>* useDefaultOutput);
  ~CPluginSettingsDialog() override;
  CPluginSettingsDialog(const CPluginSettingsDialog&) = delete;
  CPluginSettingsDialog& operator=(const CPluginSettingsDialog&) = delete;

  bool CreateWithOSRef(objc_object* owner) override;
  GUI::IWidgetEventsTarget& GetWindowEventsHandler() override { return *this; }
  // Runs the window modally; true when the user left with "Ok".
  virtual bool DoModal();
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  // After the window is created: selects the stored tab.
  bool DeSerializeFrom(Serialization::IReadDataStream const& stream) override;
  bool OnWidgetCreate(GUI::IWindowCreateEvent const& event) override;
  void OnWidgetDestroy(GUI::IEvent const& event) override;

  // Before the window is created: shows or hides the skin options.
  void EnableSkinOptions(bool enable) { generalPane_.EnableSkins(enable); }
  // A tab of the full list (0 "General", 1 "Control Input", 2 "Control
  // Output"); negative does nothing.
  void SetTabIndex(int index);
  void OnOk();
  void OnCancel();

  GUI::Widgets::CTabWidget& GetTabWidget() { return tabWidget_; }
  CGeneralSettingsPane& GetGeneralPane() { return generalPane_; }
  CMIDICCSettingsPane& GetInputPane() { return inputPane_; }
  CMIDICCSettingsPane& GetOutputPane() { return outputPane_; }
  GUI::Widgets::CButton& GetOkButton() { return okButton_; }
  GUI::Widgets::CButton& GetCancelButton() { return cancelButton_; }
  // The labels of the tabs present, in order.
  const std::vector<const char*>& GetTabLabels() const { return tabLabels_; }

 private:
  std::unique_ptr<Core::TCommand<CPluginSettingsDialog>> okCommand_;
  std::unique_ptr<Core::TCommand<CPluginSettingsDialog>> cancelCommand_;
  GUI::Widgets::CTabWidget tabWidget_;
  CGeneralSettingsPane generalPane_;
  CMIDICCSettingsPane inputPane_;
  CMIDICCSettingsPane outputPane_;
  GUI::Widgets::CButton okButton_;
  GUI::Widgets::CButton cancelButton_;
  bool result_ = false;
  Containers::IVector<IMIDICCSetting>& inputSettings_;
  Containers::IVector<IMIDICCSetting>& outputSettings_;
  std::vector<const char*> tabLabels_;
  std::unique_ptr<GUI::CWidgetLayoutCell> rootCell_;
};

}  // namespace Omber::Audio::Plugin
