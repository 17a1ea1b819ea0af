#pragma once
// CAudioPluginIOWindow: the modal window in which the user edits a hosted
// plug-in slot's audio input and output map: how many of the plug-in's input
// and output pins are used ("Automatic" or a count), which slot channel each
// used pin is connected to ("None" or "Channel 1" to "Channel C"), and
// whether unused channels are muted. It edits the caller's copy of the map
// in place; OpenModal tells whether the user closed it with "Ok". "Cancel",
// Esc and the close box count as "Cancel".
//
// The "Ok" and "Cancel" clicks act after the button's own notification: the
// window posts the work to its thread and is destroyed from there.
//
// Thread safety: the GUI thread only. The map and the processor belong to
// the caller and outlive the window.

#include <Omber/Audio/Plugin/AudioProcessor.h>
#include <Omber/Audio/Plugin/ProcessorIOMap.h>
#include <Omber/Core/Command.h>
#include <Omber/DataModel/CaptureValueWrapper.h>
#include <Omber/DataModel/Objects/ParamInfo.h>
#include <Omber/GUI/Native/DropDownList.h>
#include <Omber/GUI/Native/LightWidgetAdapter.h>
#include <Omber/GUI/Native/NativeControls.h>
#include <Omber/GUI/Native/NativeWindow.h>
#include <Omber/GUI/WidgetEventsTarget.h>

#include <memory>
#include <vector>

namespace Omber::GUI {
class CWidgetLayoutCell;
}
namespace Omber::Layout {
class ILayoutCell;
class CGroupLayoutCell;
}  // namespace Omber::Layout
namespace Omber::DataModel::GUIWidgets {
class CGUISysParamDropDownList;
}

namespace Omber::Audio::PluginHost {

class CAudioPluginIOWindow : public GUI::CWindow, public GUI::CWidgetEventsTarget {
 public:
  // The pin lists offer `inputChannels` and `outputChannels` channels.
  CAudioPluginIOWindow(DSP::CProcessorIOMap& map, const Plugin::IAudioProcessor& processor, int inputChannels,
                       int outputChannels);
  CAudioPluginIOWindow(const CAudioPluginIOWindow&) = delete;
  CAudioPluginIOWindow& operator=(const CAudioPluginIOWindow&) = delete;
  ~CAudioPluginIOWindow() override;

  // Creates the window over the parent widget's window (none: a window of
  // its own), centres, shows and runs it until it closes; true after "Ok".
  // False at once when the parent has no native window.
  bool OpenModal(GUI::IWidget* parent);

  bool CreateWithOSRef(objc_object* owner) override;
  GUI::IWidgetEventsTarget& GetWindowEventsHandler() override { return *this; }
  bool OnWidgetCreate(const GUI::IWindowCreateEvent& event) override;
  void OnWidgetDestroy(const GUI::IEvent& event) override;

  // What the open window shows, for scripts and tests.
  int GetInputPinsCount() const { return static_cast<int>(inputLists_.size()); }
  int GetOutputPinsCount() const { return static_cast<int>(outputLists_.size()); }
  GUI::Widgets::CDropDownList& GetInputPinList(int pin) { return *inputLists_[static_cast<size_t>(pin)]; }
  GUI::Widgets::CDropDownList& GetOutputPinList(int pin) { return *outputLists_[static_cast<size_t>(pin)]; }
  // Null while the window is closed.
  DataModel::GUIWidgets::CGUISysParamDropDownList* GetInputsCountList() const { return inputsCountList_; }
  DataModel::GUIWidgets::CGUISysParamDropDownList* GetOutputsCountList() const { return outputsCountList_; }
  bool IsInputRowDisplayed(int pin) const;
  bool IsInputTitleDisplayed() const;
  GUI::Widgets::CButton& GetOkButton() { return okButton_; }
  GUI::Widgets::CButton& GetCancelButton() { return cancelButton_; }

 private:
  using CIntWrapper =
      DataModel::TCaptureValueWrapper<DSP::CProcessorIOMap, DataModel::Objects::IConstParamInfo,
                                      DataModel::Objects::CParamInfo, int, int>;
  using CBoolWrapper =
      DataModel::TCaptureValueWrapper<DSP::CProcessorIOMap, DataModel::Objects::IConstParamInfo,
                                      DataModel::Objects::CParamInfo, bool, bool>;
  class CPinCommand;
  class CDeferred;

  void CleanUp();
  void SetupAudioIOSelectors();
  void SetupAudioIOVisibility();
  void SetupAudioIOLists();
  void OnInputsCountChanged() { SetupAudioIOSelectors(); }
  void OnOutputsCountChanged() { SetupAudioIOSelectors(); }
  void OnInputMappingChanged(int pin);
  void OnOutputMappingChanged(int pin);
  void OnOkButton();
  void OnCancelButton();
  void PostOk();
  void PostCancel();

  // Builders of the content (children of the root adapter).
  Layout::ILayoutCell* Label(const char* text);
  Layout::ILayoutCell* Native(GUI::CWidget& widget, bool owned);
  DataModel::GUIWidgets::CGUISysParamDropDownList* CountList(CIntWrapper& wrapper);
  Layout::ILayoutCell* PinColumn(const char* title, bool inputs);

  DSP::CProcessorIOMap& map_;
  const Plugin::IAudioProcessor& processor_;
  int inputChannels_;
  int outputChannels_;
  std::unique_ptr<GUI::CWidgetLayoutCell> rootCell_;
  std::unique_ptr<GUI::CLightWidgetAdapter> root_;
  std::vector<GUI::CWidget*> widgets_;
  CIntWrapper inputsCount_;
  CIntWrapper outputsCount_;
  CBoolWrapper mute_;
  Core::TCommand<CAudioPluginIOWindow> inputsCountChanged_{this, &CAudioPluginIOWindow::OnInputsCountChanged};
  Core::TCommand<CAudioPluginIOWindow> outputsCountChanged_{this,
                                                            &CAudioPluginIOWindow::OnOutputsCountChanged};
  std::vector<std::unique_ptr<CPinCommand>> inputPinCommands_, outputPinCommands_;
  Core::TCommand<CAudioPluginIOWindow> okClicked_{this, &CAudioPluginIOWindow::PostOk};
  Core::TCommand<CAudioPluginIOWindow> cancelClicked_{this, &CAudioPluginIOWindow::PostCancel};
  // Posted work finds no window once it is gone.
  std::shared_ptr<CAudioPluginIOWindow*> self_;
  GUI::Widgets::CButton okButton_;
  GUI::Widgets::CButton cancelButton_;
  bool result_ = false;
  bool filling_ = false;
  Layout::ILayoutCell* inputTitle_ = nullptr;
  Layout::ILayoutCell* outputTitle_ = nullptr;
  std::vector<Layout::ILayoutCell*> inputRows_, outputRows_;
  std::vector<std::unique_ptr<GUI::Widgets::CDropDownList>> inputLists_, outputLists_;
  DataModel::GUIWidgets::CGUISysParamDropDownList* inputsCountList_ = nullptr;
  DataModel::GUIWidgets::CGUISysParamDropDownList* outputsCountList_ = nullptr;
};

}  // namespace Omber::Audio::PluginHost
