#pragma once
// What the editor's code-built dialogs share: the value wrappers over MIDI
// controller and trigger settings, the names of the response curves, and a
// page builder that creates labels and parameter controls on a light-widget
// adapter and hands back their layout cells.
//
// Thread safety: GUI thread only.

#include <Omber/Audio/Plugin/MIDICCSetting.h>
#include <Omber/Core/Capture.h>
#include <Omber/Core/Command.h>
#include <Omber/DataModel/CaptureValueWrapper.h>
#include <Omber/DataModel/GUIWidgets/ParamTextControl.h>
#include <Omber/DataModel/GUIWidgets/SysParamControls.h>
#include <Omber/GUI/Native/LightWidgetAdapter.h>
#include <Omber/Graphics/Font.h>
#include <Omber/Layout/LayoutCell.h>
#include <Omber/System/ThreadInvoker.h>

#include <memory>
#include <vector>

namespace Omber::Audio::Plugin {

namespace SetupControls {

using DataModel::Objects::CParamInfo;
using DataModel::Objects::IConstParamInfo;

constexpr int kCurvesCount = 13;
// The user names of the response curves 0 to 12.
extern const char* const kCurveNames[kCurvesCount];

template <class TOwner, class TGet, class TSet>
using TWrapper = DataModel::TCaptureValueWrapper<TOwner, IConstParamInfo, CParamInfo, TGet, TSet>;
using CBoolWrapper = TWrapper<IMIDICCSetting, bool, bool>;
using CIntWrapper = TWrapper<IMIDICCSetting, int, int>;
using CCurveWrapper =
    TWrapper<IMIDICCSetting, DataModel::Objects::EParamValueCurve, DataModel::Objects::EParamValueCurve>;
using CRealWrapper = TWrapper<IMIDICCSetting, double, double>;
using CTriggerBoolWrapper = TWrapper<IMIDIActionTriggerSetting, bool, bool>;
using CTriggerIntWrapper = TWrapper<IMIDIActionTriggerSetting, int, int>;

// An enable state (a control's, a link's, a learner's) as a boolean
// parameter object that reports the state's own changes.
class CEnableAccess {
 public:
  explicit CEnableAccess(Core::IEnable& enable) : enable_(enable) {}
  bool IsEnabled() const { return enable_.IsEnabled(); }
  void Enable(bool enable) { enable_.Enable(enable); }
  Core::IEnable& GetEnable() const { return enable_; }

 private:
  Core::IEnable& enable_;
};
class CEnableParam : private CEnableAccess, public TWrapper<CEnableAccess, bool, bool> {
 public:
  explicit CEnableParam(Core::IEnable& enable);
};

// Type, range and default of an info; name unchanged.
void SetRange(CParamInfo& info, DataModel::Objects::EParamType type, double minimum, double maximum,
              double defaultValue);
// A copy of the controlled parameter's info with the given name and default.
void CopyParamInfo(CParamInfo& info, const IConstParamInfo& param, const char* name, double defaultValue);

// An event that repeats another one on the thread of `invoker`: at once when
// the source is raised there, else through a post. Posts still pending when
// the relay dies are dropped.
class CThreadRelayEvent : public Core::CEventProvider {
 public:
  CThreadRelayEvent(Core::IEventProvider& source, System::IThreadInvoker& invoker);
  ~CThreadRelayEvent() override;
  CThreadRelayEvent(const CThreadRelayEvent&) = delete;
  CThreadRelayEvent& operator=(const CThreadRelayEvent&) = delete;

 private:
  struct SAlive {
    CThreadRelayEvent* relay;
  };
  void OnSource();

  Core::IEventProvider& source_;
  System::IThreadInvoker& invoker_;
  std::shared_ptr<SAlive> alive_;
  Core::TCommand<CThreadRelayEvent> listener_;
};

// Builds the controls of a page on an adapter. Native controls are created
// as children of the adapter and appended to `widgets` (a caller that wants
// them hidden while building hides the adapter); light widgets are added to the adapter's light widget,
// owned. Each maker answers a new layout cell for the control; the caller gives the cell to a container that
// owns it.
class CPageBuilder {
 public:
  CPageBuilder(GUI::CLightWidgetAdapter& adapter, std::vector<GUI::CWidget*>& widgets);

  Graphics::IFont& Regular() { return *regular_; }
  Graphics::IFont& Bold() { return *bold_; }
  Graphics::IFont& BoldItalic() { return *boldItalic_; }

  Layout::ILayoutCell* Label(const char* text, const Graphics::IFont* font);
  // A column group of two labels, each centred.
  Layout::ILayoutCell* Header(const char* first, const Graphics::IFont& firstFont, const char* second,
                              const Graphics::IFont& secondFont);
  // A column group with no content.
  static Layout::ILayoutCell* Empty();
  Layout::ILayoutCell* Native(GUI::CWidget& widget);

  DataModel::GUIWidgets::CGUISysParamCheckBox& CheckBox(DataModel::Controls::ICaptureParam& param,
                                                        const char* buttonTitle, Layout::ILayoutCell*& cell);
  DataModel::GUIWidgets::CGUISysParamTextEditBox& EditBox(DataModel::Controls::ICaptureParam& param,
                                                          Layout::ILayoutCell*& cell);
  // The 13 curve names, reversed for an output; the item index is the curve.
  DataModel::GUIWidgets::CGUISysParamDropDownList& CurveList(DataModel::Controls::ICaptureParam& param,
                                                             bool output, Layout::ILayoutCell*& cell);
  DataModel::GUIWidgets::CGUIParamTextControl& ValueText(DataModel::Controls::ICaptureParam& param,
                                                         const IConstParamInfo& info, bool transparent,
                                                         Layout::ILayoutCell*& cell);

 private:
  GUI::CLightWidgetAdapter& adapter_;
  std::vector<GUI::CWidget*>& widgets_;
  std::unique_ptr<Graphics::IFont> regular_;
  std::unique_ptr<Graphics::IFont> bold_;
  std::unique_ptr<Graphics::IFont> boldItalic_;
};

}  // namespace SetupControls

}  // namespace Omber::Audio::Plugin
