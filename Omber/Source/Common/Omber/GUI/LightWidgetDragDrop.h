#pragma once
// Drag and drop for light widgets. Light widgets register their sources and
// targets with themselves; the input manager of their adapter registers one
// adapter drag source and one adapter drop target on the native widget while
// any are announced. These two find, for every call, the light widget under
// the point (children from the top down; a child is entered only when it is
// shown and the point lies strictly inside its rectangle, left and top edges
// excluded; a hidden or disabled widget is skipped) and pass the call on to
// that widget's own source or target, with the mouse event moved into the
// widget's coordinates.
//
// Thread safety: the thread that runs the native widgets only.

#include <Omber/GUI/DragDrop.h>
#include <Omber/GUI/LightWidget.h>

#include <map>
#include <string>
#include <utility>

namespace Omber::GUI {

// The light widget under a point of `widget`'s coordinates that has a drag
// source (drop target) there, and that source (target); nulls when none.
std::pair<ILightWidget*, IDragDropSource*> FindDragSourceChildWidgetFromPoint(ILightWidget& widget,
                                                                              Core::C2DPoint const& point);
std::pair<ILightWidget*, IDragDropTarget*> FindDropTargetChildWidgetFromPoint(ILightWidget& widget,
                                                                              Core::C2DPoint const& point);

class CLightWidgetAdapterDragSource : public virtual IDragDropSource {
 public:
  // The root must outlive the source.
  explicit CLightWidgetAdapterDragSource(ILightWidget& root) : root_(root) {}

  // Those of the source of the running drag; nothing without one.
  TypesIterator* BuildTypesIterator() const override;
  bool SaveDataForType(System::IClipboard& clipboard, char const* type) const override;
  bool IsTypeAvailable(char const* type) const override;
  Graphics::I2DGraphics* GetItemGraphics() const override;
  // The item's position in the adapter's coordinates.
  Core::C2DPoint GetItemPosition() const override;
  bool ContainsPoint(Core::C2DPoint const& point) const override;
  // The source under the event's point becomes the current one.
  int DragStarted(IMouseEvent const& event) override;
  void DragUpdate(DragDropOperation operation) override;
  void DragEnded(DragDropOperation operation) override;
  // A widget that leaves the tree during a drag is forgotten.
  void DismissWidget(ILightWidget const* widget);

 private:
  IDragDropSource* source_ = nullptr;
  ILightWidget* widget_ = nullptr;
  ILightWidget& root_;
};

class CLightWidgetAdapterDropTarget : public virtual IDragDropTarget {
 public:
  explicit CLightWidgetAdapterDropTarget(ILightWidget& root) : root_(root) {}

  // Counts the registrations of a type; null does nothing.
  void RegisterType(char const* type, bool add);
  // The registered types, in byte order.
  TypesIterator* BuildSupportedTypesIterator() const override;
  bool ContainsPoint(Core::C2DPoint const& point) const override;
  DragDropOperation DragEnter(System::IClipboard& clipboard, IMouseEvent const& event, int allowed) override;
  // Over another widget's target: the previous one leaves, the new one enters.
  DragDropOperation DragMoved(System::IClipboard& clipboard, IMouseEvent const& event, int allowed) override;
  void DragLeave() override;
  DragDropOperation DropStarted(System::IClipboard& clipboard, IMouseEvent const& event,
                                int allowed) override;
  // Goes to the target of the last enter or move.
  DragDropOperation Drop(System::IClipboard& clipboard, IMouseEvent const& event, int allowed) override;
  // Looks the point up (again with `force`) and caches the answer.
  void UpdateTargetCache(Core::C2DPoint const& point, bool force) const;
  void CleanTargetCache() const;
  // A widget that leaves the tree during a drag is forgotten.
  void DismissWidget(ILightWidget const* widget);

 private:
  std::map<std::string, int> types_;
  ILightWidget& root_;
  IDragDropTarget* target_ = nullptr;
  ILightWidget* widget_ = nullptr;
  mutable bool cacheEnabled_ = false;
  mutable IDragDropTarget* cachedTarget_ = nullptr;
  mutable ILightWidget* cachedWidget_ = nullptr;
  mutable Core::C2DPoint cachedPoint_;
};

}  // namespace Omber::GUI
