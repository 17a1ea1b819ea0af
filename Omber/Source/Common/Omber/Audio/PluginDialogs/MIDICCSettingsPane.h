#pragma once
// The scrollable page of the settings dialog that edits the MIDI controller
// settings of a list of parameters: one table row per parameter (automation
// switch for outputs, MIDI switch, channel, controller number, "Learn",
// response curve, value range), an "All Parameters " row that sets one field
// of every row at once, and an optional "Use global setting" check box that
// greys the page out while the preset follows the global defaults.
//
// Each control writes to its setting at once; the page keeps no copy. The
// settings, parameters, last message and flag belong to the opener, which
// hands working copies and commits them when the dialog is accepted.
//
// "Learn" in a row copies channel and controller number of the last message
// into the row's setting, at once and at each later message, until released;
// one row learns at a time.
//
// The page is built when its widget is created and torn down when it is
// destroyed, so each opening shows the settings' current values.
//
// Thread safety: GUI thread only; the last message must change on it too (a
// timer-refreshed proxy of the real one).

#include <Omber/Audio/Plugin/MIDICCMessage.h>
#include <Omber/Audio/Plugin/MIDICCSetting.h>
#include <Omber/Audio/PluginDialogs/SetupControls.h>
#include <Omber/Containers/Vector.h>
#include <Omber/Core/Value.h>
#include <Omber/DataModel/Objects/CaptureParam.h>
#include <Omber/DataModel/Objects/CaptureParamLink.h>
#include <Omber/DataModel/Objects/MultipleCaptureParamLink.h>
#include <Omber/GUI/Native/ScrollablePane.h>
#include <Omber/GUI/WidgetEventsTarget.h>
#include <Omber/Layout/GroupLayoutCell.h>
#include <Omber/Layout/TableLayoutCell.h>

#include <memory>
#include <vector>

namespace Omber::Audio::Plugin {

class CMIDICCSettingsPane : public GUI::Widgets::CScrollablePane, private GUI::CWidgetEventsTarget {
 public:
  using TParam = DataModel::TIConstCaptureObject<double, DataModel::Objects::IConstParamInfo>;

  // Nothing is owned; `useDefault` may be null (the global settings).
  CMIDICCSettingsPane(IConstMIDICCMessage& lastMessage, Containers::IVector<TParam>& parameters,
                      Containers::IVector<IMIDICCSetting>& settings, Core::TValue<bool>* useDefault);
  ~CMIDICCSettingsPane() override;
  CMIDICCSettingsPane(const CMIDICCSettingsPane&) = delete;
  CMIDICCSettingsPane& operator=(const CMIDICCSettingsPane&) = delete;

  // Set before the widget is created: an output page.
  void SetOutput(bool output) { output_ = output; }
  bool IsOutput() const { return output_; }

  GUI::IWidgetEventsTarget& GetWidgetEventsHandler() override { return *this; }
  bool OnWidgetCreate(GUI::IWindowCreateEvent const& event) override;
  void OnWidgetDestroy(GUI::IEvent const& event) override;
  void CleanUp();

  // The page as built: the native controls in the order they were made, the
  // adapter hosting them and the labels.
  const std::vector<GUI::CWidget*>& GetControls() const { return widgets_; }
  GUI::CLightWidgetAdapter& GetRootAdapter() { return root_; }

 private:
  using CMultiLink = DataModel::Objects::CMultipleCaptureParamLink;
  using CSingleLink = DataModel::Objects::CCaptureParamLink;

  // Keeps the enable state of `control` in step with the use-default link.
  void LinkToUseDefault(Core::IEnable& control, CMultiLink& link);
  template <class T>
  T* Keep(T* object) {
    values_.emplace_back(object);
    return object;
  }
  CMultiLink& NewMultiLink(bool modifyOnly);
  DataModel::Objects::CCaptureParam& NewInternalParam(DataModel::Objects::EParamType type, double minimum,
                                                      double maximum, double defaultValue);
  void BuildRow(Layout::CTableLayoutCell& table, SetupControls::CPageBuilder& builder, int index);

  IConstMIDICCMessage& lastMessage_;
  Containers::IVector<TParam>& parameters_;
  Containers::IVector<IMIDICCSetting>& settings_;
  Core::TValue<bool>* useDefault_;
  bool output_ = false;
  GUI::CLightWidgetAdapter root_;
  std::vector<GUI::CWidget*> widgets_;
  std::vector<std::unique_ptr<TParam>> values_;
  std::vector<std::unique_ptr<CSingleLink>> singleLinks_;
  std::vector<std::unique_ptr<CMultiLink>> multiLinks_;
  std::unique_ptr<Layout::CGroupLayoutCell> column_;

  // Built with the page.
  CMultiLink* useDefaultLink_ = nullptr;
  CMultiLink* exclusiveLearn_ = nullptr;
  CMultiLink* allAutomation_ = nullptr;
  CMultiLink* allMIDI_ = nullptr;
  CMultiLink* allChannels_ = nullptr;
  CMultiLink* allCurves_ = nullptr;
  TParam* messageChannel_ = nullptr;
  TParam* messageNumber_ = nullptr;
};

}  // namespace Omber::Audio::Plugin
