#pragma once
// The attributes every widget element accepts, and what the element handler's
// common widget step (CSkinUIElementsHandler::SetupGUIWidgetBase) publishes
// under the element's "id".
//
// Attributes: "cursor" (a file, or "system::" and a system cursor name),
// "visible", "auto_focus", "accept_focus", "mouse_sensitive" (on by default
// for mouse-sensitive elements and drag sources), "enabled", "opacity" (0 to
// 1, or a percentage when the text holds "%"), "handled_keys" (key names
// separated by ";", or "all"); light widgets also take "blend_mode". Drag
// sources and drop targets ("drag_source_ids", "drag_operations",
// "drop_target_ids" and the attributes GUISkinDragDrop.h lists) are built
// here and connected to the model in its link step.
//
// Published, each only when the skin refers to it: "<id>.enabled",
// ".mouse_over", ".mouse_position.x/.y" (skin units), ".mouse_screen_position
// .x/.y" (screen pixels), ".mouse_down" (1 left, 2 middle, 4 right),
// ".mouse_wheel_up", ".mouse_wheel_down", ".key_pressed" and ".key_released"
// (events, each with ".characters" and ".key"), ".focus" and ".opacity";
// for a drag source ".drag_enabled", ".dragging" and ".drag_operation", for
// a drop target ".drop_enabled", ".dropping" and ".drop_operation".
//
// Thread safety: the thread that loads the skin and owns the widgets.
#include <Omber/AppEngine/SkinUI/GUISkinUIFactory.h>
#include <Omber/Core/ArgEventProvider.h>
#include <Omber/GUI/Native/OSUtils.h>
#include <Omber/GUI/Native/Widget.h>
#include <Omber/Graphics/2DGraphics.h>
#include <Omber/Graphics/DrawSurface.h>

namespace Omber::AppEngine {

// The compositing operator a "blend_mode" name selects, compared with case
// ("clear", "src", "src_over", ... "value"); any other name, null included,
// gives source over. Saturate has no name.
Graphics::BlendMode GetBlendMode(char const* name);

// The system cursor of a name ("normal", "hand", ... "open_hand", compared
// exactly); false for an unknown name.
bool GetSystemCursor(char const* name, GUI::Cursors::ESystemCursor& cursor);

// The operations a "drag_operations" list allows: items separated by ";",
// compared without case, 1 for "copy", 2 for "move", 4 for "link"; unknown
// items add nothing.
int GetDragOperations(char const* list);

// The drag image of a native widget: its drawing with its children.
class CRecursiveWidgetGraphics : public virtual Graphics::I2DGraphics {
 public:
  // The widget is not owned and must outlive the graphics.
  explicit CRecursiveWidgetGraphics(GUI::IWidget& widget) : widget_(widget) {}

  void Draw(Graphics::IDrawSurface& surface) const override;
  bool ContainsPoint(Core::C2DPoint const& point) const override;
  // With children the drawer gets 1 and answers; without, it gets the
  // widget's own opacity times `opacity`, and the answer is false.
  bool HandleOpacity(double opacity) override;
  Core::TIArgEventProvider<Core::C2DRectangle const&>& GetGraphicsChangedEvent() override { return changed_; }
  bool IsTransparent() const override { return widget_.IsTransparent(); }
  void SetSize(Core::C2DSize const& size) override { widget_.SetSize(size); }
  Core::C2DSize GetSize() const override { return widget_.GetSize(); }
  Core::IEventProvider& GetSizeChangedEvent() override { return widget_.GetSizeChangedEvent(); }

 private:
  GUI::IWidget& widget_;
  // Never raised: the widget repaints itself.
  Core::TArgEventProvider<Core::C2DRectangle const&> changed_;
};

}  // namespace Omber::AppEngine
