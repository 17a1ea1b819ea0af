// The "WINDOW" and "OUIML_WINDOW" elements and the window controller.
#include <Omber/AppEngine/SkinAttributes/NamedAttributesUtils.h>
#include <Omber/AppEngine/SkinUI/GUISkinUIFactory.h>
#include <Omber/AppEngine/SkinUI/GUISkinWindows.h>
#include <Omber/DataModel/CaptureValueWrapper.h>
#include <Omber/DataModel/Objects/EnumToText.h>
#include <Omber/DataModel/Objects/ParamInfo.h>
#include <Omber/DataModel/Objects/ParamValueToText.h>
#include <Omber/DataModel/Objects/StringInfo.h>
#include <Omber/GUI/Native/GenericWindow.h>
#include <Omber/GUI/Native/OSUtils.h>
#include <Omber/GUI/Native/WidgetUtils.h>
#include <Omber/Layout/GroupLayoutCell.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

namespace Omber::AppEngine {

namespace Utils = NamedAttributesUtils;
using Containers::IConstNamedAttributes;
namespace Objects = DataModel::Objects;

// ---------------------------------------------------------------- CWindowController

CWindowController::CWindowController(GUI::IWindow& window) : window_(&window) {
  window.GetDestroyEvent().AddListener(destroyedListener_);
  window.GetShowEvent().AddListener(showListener_);
  window.GetMovedEvent().AddListener(movedListener_);
  openList_.Enable(false);
}

CWindowController::~CWindowController() {
  Disconnect();
  openList_.Clear();
}

void CWindowController::Disconnect() {
  if (window_ == nullptr) return;
  window_->GetDestroyEvent().RemoveListener(destroyedListener_);
  window_->GetShowEvent().RemoveListener(showListener_);
  window_->GetMovedEvent().RemoveListener(movedListener_);
  window_ = nullptr;
}

namespace {
// Halves away from zero.
int RoundCoordinate(double value) {
  return static_cast<int>(
      std::clamp(std::round(value), static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}
}  // namespace

void CWindowController::Place(bool keepOnScreen) {
  if (x_ >= kMaxWindowPos || y_ >= kMaxWindowPos) GUI::WidgetUtils::CenterWindow(*window_);
  Core::C2DPoint at = window_->GetPosition();
  if (x_ < kMaxWindowPos) at.x = RoundCoordinate(x_);
  if (y_ < kMaxWindowPos) at.y = RoundCoordinate(y_);
  window_->MoveTo(at);
  if (keepOnScreen) {
    const Core::C2DSize size = window_->GetSize();
    window_->MoveTo(
        GUI::OSUtils::MoveWindowFrameToScreen(Core::C2DRectangle(at.x, at.y, size.width, size.height)));
  }
}

void CWindowController::SetVisible(bool visible) {
  if (window_ == nullptr) return;
  if (visible && mayOpen_) {
    if (!window_->IsOpened()) {
      // Hidden until it is placed: the hide is no change the skin sees.
      reportVisibility_ = false;
      window_->Show(false);
      reportVisibility_ = true;
    }
    openList_.Enable(true);
    openList_.ExecuteNext();
    if (window_->IsOpened()) {
      openList_.Execute();
      tracking_ = true;
      Place(true);
    }
  }
  if (window_->IsOpened()) window_->SetModalMode(visible && modal_);
  window_->Show(visible);
  OnShowState();
}

bool CWindowController::GetVisible() const {
  return window_ != nullptr && window_->GetShow();
}

void CWindowController::SetModal(bool modal) {
  if (modal == modal_) return;
  modal_ = modal;
  if (window_ != nullptr && window_->IsOpened()) window_->SetModalMode(window_->GetShow() && modal_);
}

bool CWindowController::EnableWindowOpenAndShowIfVisible() {
  mayOpen_ = true;
  if (window_ == nullptr) return false;
  SetVisible(window_->GetShow());
  return window_->IsOpened();
}

bool CWindowController::UpdateVisibleWindowPosition() {
  if (window_ == nullptr || !mayOpen_ || !window_->IsOpened() || !window_->GetShow()) return false;
  Place(false);
  return true;
}

void CWindowController::SetXPosition(double x) {
  if (x == x_) return;
  x_ = x;
  if (!UpdateVisibleWindowPosition()) xChanged_.Notify();
}

void CWindowController::SetYPosition(double y) {
  if (y == y_) return;
  y_ = y;
  if (!UpdateVisibleWindowPosition()) yChanged_.Notify();
}

void CWindowController::ResetPosition() {
  if (x_ != kMaxWindowPos) {
    x_ = kMaxWindowPos;
    xChanged_.Notify();
  }
  if (y_ != kMaxWindowPos) {
    y_ = kMaxWindowPos;
    yChanged_.Notify();
  }
}

// Only a window that was shown and is hidden now counts as closed: hiding a
// hidden window (before its first showing) keeps the requested position.
void CWindowController::OnShowState() {
  const bool shown = window_ != nullptr && window_->GetShow();
  if (wasShown_ && !shown && resetOnClose_) ResetPosition();
  wasShown_ = shown;
}

void CWindowController::OnShowChanged() {
  if (!reportVisibility_) return;
  OnShowState();
  visibilityChanged_.Notify();
}

void CWindowController::OnMoved() {
  if (!tracking_ || window_ == nullptr) return;
  const Core::C2DPoint at = window_->GetPosition();
  if (at.x != x_) {
    x_ = at.x;
    xChanged_.Notify();
  }
  if (at.y != y_) {
    y_ = at.y;
    yChanged_.Notify();
  }
}

void CWindowController::OnDestroyed() {
  openList_.ResetExecutedFlag();
  openList_.Enable(false);
  mayOpen_ = false;
  tracking_ = false;
}

// ---------------------------------------------------------------- elements

namespace {

// A window property published through functions; the model destroys it
// with its objects.
class CWindowProperty : public virtual Core::IDestroy {
 public:
  CWindowProperty(std::function<double()> get, std::function<void(double)> set)
      : get_(std::move(get)), set_(std::move(set)) {}
  double Get() const { return get_(); }
  void Set(double value) { set_(value); }

 private:
  std::function<double()> get_;
  std::function<void(double)> set_;
};

using CWindowParam = DataModel::TCaptureValueWrapper<CWindowProperty, Objects::IConstParamInfo,
                                                     Objects::CParamInfo, double, double>;

class CWindowTitle : public virtual Core::IDestroy {
 public:
  explicit CWindowTitle(GUI::IWindow& window) : window_(window) {}
  char const* Get() const {
    char const* title = window_.GetTitle();
    return title != nullptr ? title : "";
  }
  void Set(char const* title) { window_.SetTitle(title); }

 private:
  GUI::IWindow& window_;
};

using CWindowTitleString = DataModel::TCaptureValueWrapper<CWindowTitle, Objects::IConstStringInfo,
                                                           Objects::CStringInfo, char const*, char const*>;

// An opacity: a number, a percentage ("50%"), "true" (1) or "false" (0),
// clamped to 0..1.
bool ReadOpacity(char const* text, double& value) {
  if (text == nullptr || *text == '\0') return false;
  const std::string s = text;
  if (s == "true") {
    value = 1.0;
  } else if (s == "false") {
    value = 0.0;
  } else {
    char* end = nullptr;
    const double read = std::strtod(text, &end);
    if (end == text) return false;
    value = s.find('%') != std::string::npos ? read * 0.01 : read;
  }
  value = std::clamp(value, 0.0, 1.0);
  return true;
}

double ReadPosition(IConstNamedAttributes const& attributes, char const* name) {
  if (attributes.GetAttribute(name) == nullptr) return CWindowController::kMaxWindowPos;
  return Utils::GetParamFloatAttribute(attributes, name, CWindowController::kMaxWindowPos);
}

int WindowStyle(IConstNamedAttributes const& attributes) {
  using W = GUI::CWindow;
  int style = 0;
  if (!Utils::IsAttributeFalse(attributes, "enable_close")) style |= W::kClose;
  if (!Utils::IsAttributeFalse(attributes, "enable_minimize")) style |= W::kMinimize;
  if (!Utils::IsAttributeFalse(attributes, "enable_maximize")) style |= W::kMaximize;
  if (Utils::IsAttributeTrue(attributes, "borderless")) style |= W::kBorderless;
  if (!Utils::IsAttributeFalse(attributes, "enable_sys_menu")) style |= W::kSystemMenu;
  if (!Utils::IsAttributeFalse(attributes, "enable_titlebar")) style |= W::kTitleBar;
  if (Utils::IsAttributeTrue(attributes, "floating")) style |= W::kFloating;
  if (Utils::IsAttributeTrue(attributes, "enable_resize")) style |= W::kResize;
  return style;
}

// The attributes a window element hands to the widget inside it.
void MakeContentWidgetAttributes(Containers::CNamedAttributes& output, IConstNamedAttributes const& input,
                                 bool noBuffering) {
  output = input;
  if (char const* id = input.GetAttribute("id"); id != nullptr && *id != '\0')
    output.SetAttribute("id", (std::string(id) + ".content").c_str());
  for (char const* name : {"display", "visible", "opacity", "h_position", "v_position"})
    output.RemoveAttribute(name);
  output.SetAttribute("mouse_sensitive", "true");
  if (noBuffering) {
    if (input.GetAttribute("anti_flicker") == nullptr) output.SetAttribute("anti_flicker", "false");
    if (input.GetAttribute("buffered") == nullptr) output.SetAttribute("buffered", "false");
  }
}

// Creates a skin window in its parent (T: ILightWidget, IWidget or IWindow).
template <class T>
class COpenSkinWindow : public virtual Core::TIReturnCommand<bool> {
 public:
  COpenSkinWindow(GUI::ICreatableWindow& window, T& parent) : window_(window), parent_(parent) {}
  bool Execute() override { return window_.Create(parent_); }

 private:
  GUI::ICreatableWindow& window_;
  T& parent_;
};

}  // namespace

void CSkinUIElementsHandler::RegisterWindowTags(bool prePass) {
  using H = CSkinUIElementsHandler;
  using CStart = Core::TArgReturnCommand<H, bool, IConstNamedAttributes const&>;
  if (prePass) {
    parser_.RegisterStartTag("WINDOW", *new CStart(this, &H::PreProWidget));
    parser_.RegisterStartTag("OUIML_WINDOW", *new CStart(this, &H::PreProOUIMLWindow));
    return;
  }
  parser_.RegisterStartTag("WINDOW", *new CStart(this, &H::StartWindow));
  RegisterEnd("WINDOW", &H::EndWindow);
  parser_.RegisterStartTag("OUIML_WINDOW", *new CStart(this, &H::StartOUIMLWindow));
  RegisterEnd("OUIML_WINDOW", &H::EndWindow);
}

bool CSkinUIElementsHandler::AddSkinWindow(GUI::CGenericWindow& window,
                                           IConstNamedAttributes const& attributes) {
  // The skin owns the window before its set-up may stop the load.
  skinUI_.AddGUIWindow(window);
  window.SetHideOnClose(true);
  window.style = WindowStyle(attributes);
  // Hidden unless "visible" asks otherwise.
  window.Show(false);
  bool result = SetupSkinWindow(window, attributes);
  // The window's own layout: a root cell, so the window wraps its content.
  auto* cell = new Layout::CGroupLayoutCell(0, 0, 0, 0, 0, Layout::kVertical);
  cell->SetAutoSizeX(true);
  cell->SetAutoSizeY(true);
  skinUI_.AddTopLevelCell(*cell);
  cell->SetScaleFactor(cell->GetScaleFactor() * skinUI_.GetZoomFactor());
  AddRootCell(*cell);
  cells_.push_back(cell);
  // The window opens in the place the element was declared in, as the first
  // request of its own open list.
  if (window.GetOSRef() == nullptr && !IsPreCompiling()) {
    Core::TIReturnCommand<bool>* open = nullptr;
    if (GUI::ILightWidget* light = GetCurrentLightWidget()) {
      open = new COpenSkinWindow<GUI::ILightWidget>(window, *light);
    } else if (GUI::IWidget* native = GetCurrentWidget()) {
      open = new COpenSkinWindow<GUI::IWidget>(window, *native);
    } else if (GUI::IWindow* parent = GetCurrentWindow()) {
      open = new COpenSkinWindow<GUI::IWindow>(window, *parent);
    }
    if (open != nullptr) GetCurrentOpenList()->AddOpenRequest(*open);
  }
  CWidgetStackElement element;
  element.window = &window;
  CWidgetStackElement sibling;
  sibling.window = &window;
  PushWidget(element, sibling);
  return result;
}

bool CSkinUIElementsHandler::SetupSkinWindow(GUI::IWindow& window, IConstNamedAttributes const& attributes) {
  ISkinModel& model = modelFactory_.GetModel();
  auto* controller = new CWindowController(window);
  model.AttachIDisconnect(*controller, Core::kOwned);
  if (attributes.GetAttribute("visible") != nullptr)
    controller->SetVisible(!Utils::IsAttributeFalse(attributes, "visible"));
  if (attributes.GetAttribute("modal") != nullptr) {
    if (Utils::IsAttributeTrue(attributes, "modal")) {
      controller->SetVisible(false);
      controller->SetModal(true);
    } else {
      controller->SetModal(false);
    }
  }
  modelFactory_.SetupAndRegisterIEnable(window, attributes, nullptr);
  double opacity = 1.0;
  if (ReadOpacity(attributes.GetAttribute("opacity"), opacity))
    window.SetOpacity(static_cast<float>(opacity));
  window.SetTitle(attributes.GetAttribute("title"));
  if (!IsPreCompiling())
    GetCurrentOpenList()->AddOpenRequest(*new Core::TReturnCommand<CWindowController, bool>(
        controller, &CWindowController::EnableWindowOpenAndShowIfVisible));
  controller->SetXPosition(ReadPosition(attributes, "h_position"));
  controller->SetYPosition(ReadPosition(attributes, "v_position"));
  controller->SetResetPositionOnClose(Utils::IsAttributeTrue(attributes, "reset_position_on_close"));
  if (!IsPreCompiling()) PushWidgetOpenList(&controller->GetOpenList());

  char const* id = attributes.GetAttribute("id");
  if (id == nullptr || *id == '\0') return true;
  ISkinModelExposure& exposure = modelFactory_.GetModelExposure();
  struct CRow {
    char const* suffix;
    char const* name;
    Objects::EParamType type;
    double maximum;
    double defaultValue;
    char const* enumeration;
    std::function<double()> get;
    std::function<void(double)> set;
    Core::IEventProvider* changed;
  };
  CWindowController* c = controller;
  GUI::IWindow* w = &window;
  const CRow rows[] = {
      {"focus", "Focus", Objects::kParamTypeBoolean, 1.0, 0.0, "false;true",
       [w] { return w->HasFocus() ? 1.0 : 0.0; }, [w](double v) { w->SetFocus(v >= 0.5); },
       &window.GetFocusEvent()},
      {"opacity", "Opacity", Objects::kParamTypeReal, 1.0, window.GetOpacity(), nullptr,
       [w] { return static_cast<double>(w->GetOpacity()); },
       [w](double v) { w->SetOpacity(static_cast<float>(std::clamp(v, 0.0, 1.0))); },
       &window.GetOpacityChangedEvent()},
      {"visible", "Visible", Objects::kParamTypeBoolean, 1.0, window.GetShow() ? 1.0 : 0.0, "false;true",
       [c] { return c->GetVisible() ? 1.0 : 0.0; }, [c](double v) { c->SetVisible(v >= 0.5); },
       &controller->GetVisibilityEvent()},
      {"modal", "Modal", Objects::kParamTypeBoolean, 1.0, controller->IsModal() ? 1.0 : 0.0, "false;true",
       [c] { return c->IsModal() ? 1.0 : 0.0; }, [c](double v) { c->SetModal(v >= 0.5); }, nullptr},
      {"h_position", "H Position", Objects::kParamTypeInteger, INT_MAX, controller->GetXPosition(), nullptr,
       [c] { return c->GetXPosition(); }, [c](double v) { c->SetXPosition(v); },
       &controller->GetXPositionEvent()},
      {"v_position", "V Position", Objects::kParamTypeInteger, INT_MAX, controller->GetYPosition(), nullptr,
       [c] { return c->GetYPosition(); }, [c](double v) { c->SetYPosition(v); },
       &controller->GetYPositionEvent()},
  };
  bool result = true;
  for (CRow const& row : rows) {
    const std::string full = std::string(id) + "." + row.suffix;
    if (!exposure.IsObjectExpected(full.c_str())) continue;
    auto* access = new CWindowProperty(row.get, row.set);
    model.AttachObject(*access);
    auto* param =
        new CWindowParam(*access, &CWindowProperty::Get, &CWindowProperty::Set, row.changed, nullptr);
    Objects::CParamInfo& info = param->GetWritableInfo();
    info.SetName(row.name);
    info.SetType(row.type);
    info.SetMin(0.0);
    info.SetMax(row.maximum);
    info.SetDefault(std::min(row.defaultValue, row.maximum));
    if (row.enumeration != nullptr) {
      info.SetTextValueBuilder(*new Objects::CEnumToText(row.enumeration, 0), Core::kOwned);
    } else {
      info.SetTextValueBuilder(*new Objects::CParamValueToText(
                                   row.type == Objects::kParamTypeReal ? "%.2f" : "%.0f", false, "{value}"),
                               Core::kOwned);
    }
    result = model.AddWrappedParam(full.c_str(), *param, &exposure, Core::kOwned) && result;
    if (!result) return false;
  }
  const std::string titleId = std::string(id) + ".title";
  if (exposure.IsObjectExpected(titleId.c_str())) {
    auto* access = new CWindowTitle(window);
    model.AttachObject(*access);
    auto* title = new CWindowTitleString(*access, &CWindowTitle::Get, &CWindowTitle::Set, nullptr, nullptr);
    title->GetWritableInfo().SetName(titleId.c_str());
    title->GetWritableInfo().SetDefault(access->Get());
    result = model.AddString(titleId.c_str(), *title, &exposure, Core::kOwned) && result;
  }
  return result;
}

bool CSkinUIElementsHandler::StartWindow(IConstNamedAttributes const& attributes) {
  UpdateDefaultTextStacks(attributes, true);
  auto* window = new GUI::CGenericWindow;
  bool result = AddSkinWindow(*window, attributes);
  Containers::CNamedAttributes content;
  MakeContentWidgetAttributes(content, attributes, true);
  return StartEmptyWidget(content) && result;
}

bool CSkinUIElementsHandler::EndWindow() {
  if (!IsPreCompiling()) PopWidgetOpenList();
  PopWidget();
  PopCell();
  PopWidget();
  PopCell();
  return true;
}

bool CSkinUIElementsHandler::StartOUIMLWindow(IConstNamedAttributes const& attributes) {
  UpdateDefaultTextStacks(attributes, true);
  auto* window = new GUI::CGenericWindow;
  bool result = AddSkinWindow(*window, attributes);
  Containers::CNamedAttributes content;
  MakeContentWidgetAttributes(content, attributes, false);
  return StartOUIMLWidget(content) && result;
}

bool CSkinUIElementsHandler::PreProOUIMLWindow(IConstNamedAttributes const& attributes) {
  Containers::CNamedAttributes content;
  MakeContentWidgetAttributes(content, attributes, false);
  return PreProOUIMLWidget(content);
}

}  // namespace Omber::AppEngine
