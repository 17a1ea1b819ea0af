#pragma once
// CTooltipBase: hover texts over a native widget, or over light widgets
// inside one. Each text lives in an area; every area becomes a tool-tip
// rectangle of the native view that hosts it, placed again whenever the
// widgets move, resize or change visibility. A text is read only when the
// system asks for it, so a changing text needs no notification; the delay,
// duration and look of the tips are the system's own.
//
// Lifecycle: detached (constructed, or after Destroy) -> attached to a native
// widget by a Create, with every area registered -> detached again by Destroy
// or by the next Create. The widgets of the areas must outlive the tooltip or
// its Destroy.
//
// Thread safety: the thread that runs the native widgets only.

#include <Omber/Core/Color.h>
#include <Omber/Core/Command.h>
#include <Omber/Core/Ownership.h>
#include <Omber/Core/Value.h>
#include <Omber/GUI/ChildCreate.h>
#include <Omber/GUI/LightWidget.h>
#include <Omber/GUI/WidgetBase.h>
#include <Omber/Graphics/Font.h>

#include <vector>

struct objc_object;
typedef const struct __CFString* CFStringRef;

namespace Omber::GUI::Widgets {

// Accepted by the constructor and not kept: the system draws its own tips.
enum ETooltipStyle : int { kTooltipPlain = 0, kTooltipBalloon = 1 };

class CTooltipBase : public virtual IChildCreate, public virtual ISystemObjectDestroy {
 public:
  // `text` is the default text of the areas that Create makes (may be null).
  CTooltipBase(Core::TIConstValue<const char*>* text, ETooltipStyle style, Core::EOwnership ownership);
  CTooltipBase(CTooltipBase const&) = delete;
  CTooltipBase& operator=(CTooltipBase const&) = delete;

  // Makes the light widget mouse-sensitive and gives it an area with the
  // default text unless one matches it (IsInList); false when the light
  // widget is in no native widget, else attaches to that native widget.
  bool Create(ILightWidget& widget) override;
  // The same for a whole native widget (an area without light widget).
  bool Create(IWidget& widget) override;
  // The widget form on the window's content widget; false without one.
  bool Create(IWindow& window) override;
  ~CTooltipBase() override;
  // Unregisters every area (their texts are kept) and detaches.
  void Destroy() override;

  // Detaches, attaches to `widget` and registers every area.
  bool DoCreate(IWidget& widget);
  // A further area over the light widget with its own text; registered at
  // once when the tooltip is attached.
  void AddLightWidgetArea(ILightWidget& widget, Core::TIConstValue<const char*>* text,
                          Core::EOwnership ownership);
  // Whether an area covers that light widget, or an area covers a whole
  // native widget.
  bool IsInList(IWidgetBase const& widget) const;

  // Kept for the callers; the system's tips do not use them.
  void SetFont(Graphics::IFont const& font);
  Graphics::IFont const& GetFont() const { return *font_; }
  static Core::CColor GetDefaultBgColor() { return Core::CColor(0, 0, 0); }
  static Core::CColor GetDefaultTextColor() { return Core::CColor(0, 0, 0); }
  void SetBgColor(Core::CColor const&) {}
  void SetTextColor(Core::CColor const&) {}
  void SetPreDelayTime(int) {}
  void SetDisplayTime(int) {}
  void SetShowOnClick(bool) {}

  // With true every area goes (its text released when owned); with false the
  // areas are only unregistered.
  void CleanUp(bool deleteAreas);

  // One hover region (defined with the tooltip's code).
  class TTArea;

 private:
  friend class TTArea;
  // The string shown for an area at a point of the widget's coordinates, or
  // null; the tooltip keeps it until the next answer.
  CFStringRef AnswerFor(TTArea const& area, Core::C2DPoint const& point);

  Core::TOwnership<Core::TIConstValue<const char*>> defaultText_;
  Graphics::IFont* font_;
  CFStringRef lastString_ = nullptr;
  IWidget* widget_ = nullptr;
  std::vector<TTArea*> areas_;
};

}  // namespace Omber::GUI::Widgets
