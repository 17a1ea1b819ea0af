#pragma once
// Layout cells: the nodes of an editor's layout tree. Every cell has a size
// and a position in integer layout units, a scale factor from its units to
// its parent's, an offset of its contents, minimum and maximum sizes, a
// display flag and two events (size changed, position changed). Groups
// (GroupLayoutCell.h, TableLayoutCell.h) hold child cells; widget cells turn
// a cell's size and position into a widget's geometry.
//
// Keeping a tree up to date: while automatic recompute is off, setters only
// mark work to do. Once it is on, a size-relevant change runs a full
// recompute, which climbs the tree only as long as sizes change; the highest
// cell whose size stayed the same positions its subtree again. Listeners see
// each cell's size and position change at most once per recompute.
//
// Thread safety: main thread only, like all layout and widget work; no locks.

#include <Omber/Core/2DGeometry.h>
#include <Omber/Core/Dirty.h>
#include <Omber/Core/EventProvider.h>
#include <Omber/Core/Ownership.h>
#include <Omber/Graphics/2DGraphics.h>
#include <Omber/Layout/LayoutOptions.h>

#include <algorithm>
#include <climits>

namespace Omber::Layout {

// A size or position summed in 64 bits, brought back to an int: sums past the
// int range stay at its end, so a size too large to draw stays too large
// instead of wrapping round to a small one.
inline int SaturateToInt(long long value) {
  return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

class IGroupLayoutCell;

class ILayoutCell : public virtual Graphics::I2DSize {
 public:
  // Empties a group's subtree; nothing for a leaf.
  virtual void Clear() = 0;
  // Computes the size, then positions the subtree with `origin` as the
  // absolute top-left (in pixels of the hosting widget).
  virtual void AutoLayout(Core::C2DFloatPoint const& origin) = 0;
  // The same at the layout origin last given.
  virtual void AutoLayout() = 0;
  // Computes the cell's size (a group: from its children, depth first).
  virtual void ComputeSize() = 0;
  // Shows or hides the widgets of the subtree by their display state.
  virtual void AutoSetVisibility() = 0;
  // Positions the cell: `origin` is its absolute top-left, `position` its
  // place inside the parent's content box.
  virtual void AutoPosition(Core::C2DFloatPoint const& origin, Core::C2DPoint const& position) = 0;
  // The parent group as a cell; null for a root.
  virtual ILayoutCell* GetParent() const = 0;
  // Called by the group that adds the cell; stores both links only.
  virtual void SetParent(IGroupLayoutCell* parent, ILayoutOptions* parentOptions) = 0;
  // Leaves the parent group, which does not delete the cell.
  virtual void RemoveFromParent() = 0;
  virtual void Display(bool display) = 0;
  // The cell's own display flag.
  virtual bool GetDisplay() const = 0;
  // The display flag of the cell and of all its ancestors.
  virtual bool IsDisplayed() const = 0;
  virtual void SetScaleFactor(double factor) = 0;
  virtual double GetScaleFactor() const = 0;
  // The product of the scale factors up to the root.
  virtual double GetAbsoluteScaleFactor() const = 0;
  // With `on` and `recomputeNow`, runs the work that waits.
  virtual void SetAutoRecompute(bool on, bool recomputeNow) = 0;
  virtual bool IsAutoRecompute() = 0;
  // The full recompute (see the file comment).
  virtual void _RecomputeOnChange() = 0;
  // Switches the size and position events on or off and returns the previous
  // state. Switching them on notifies each once when its value differs from
  // the value it had when they were switched off.
  virtual bool EnableEvents(bool enable) = 0;
  virtual Core::C2DPoint GetPosition() const = 0;
  virtual Core::IEventProvider& GetPositionChangedEvent() = 0;
  // Forced sizes stay for the cell's life: the forced axes keep the value
  // given (clamped by the minimum and maximum) whatever size is later set.
  virtual void ForceSize(Core::C2DSize const& size) = 0;
  virtual void ForceHeight(Core::C2DSize const& size) = 0;
  virtual void ForceWidth(Core::C2DSize const& size) = 0;
  // A negative side means no maximum (minimum) on that axis; the minimum
  // wins when the two contradict.
  virtual void SetMaxSize(Core::C2DSize const& size) = 0;
  virtual Core::C2DSize GetMaxSize() const = 0;
  virtual void SetMinSize(Core::C2DSize const& size) = 0;
  virtual Core::C2DSize GetMinSize() const = 0;
  // A displacement of the contents in the parent's units; changes no size.
  virtual Core::C2DVector GetOffset() const = 0;
  virtual void SetOffset(Core::C2DVector const& offset) = 0;
};

class CLayoutCell : public virtual ILayoutCell {
 public:
  // A group's entry for one child: the cell, the group's copy of its
  // options and whether the group deletes the cell.
  class CLayoutElement {
   public:
    CLayoutElement(ILayoutCell* cell, CLayoutOptions const& options, Core::EOwnership ownership)
        : cell(cell), options(options), ownership(ownership) {}
    CLayoutElement(const CLayoutElement&) = delete;
    CLayoutElement& operator=(const CLayoutElement&) = delete;
    ILayoutCell* cell;
    CLayoutOptions options;
    Core::EOwnership ownership;
  };

  CLayoutCell();
  CLayoutCell(const CLayoutCell&) = delete;
  CLayoutCell& operator=(const CLayoutCell&) = delete;
  // Does not leave the parent: a group deletes the cells it owns itself.
  ~CLayoutCell() override = default;

  Core::C2DSize GetSize() const override { return size_; }
  Core::IEventProvider& GetSizeChangedEvent() override { return sizeChanged_; }
  // Clamps to the maximum, then to the minimum; forced axes keep their value.
  void SetSize(Core::C2DSize const& size) override;
  void AutoLayout(Core::C2DFloatPoint const& origin) override;
  void AutoLayout() override;
  void AutoSetVisibility() override {}
  ILayoutCell* GetParent() const override;
  void SetParent(IGroupLayoutCell* parent, ILayoutOptions* parentOptions) override;
  void RemoveFromParent() override;
  void Display(bool display) override;
  bool GetDisplay() const override { return display_; }
  bool IsDisplayed() const override;
  void SetScaleFactor(double factor) override;
  double GetScaleFactor() const override { return scaleFactor_; }
  double GetAbsoluteScaleFactor() const override;
  void SetAutoRecompute(bool on, bool recomputeNow) override;
  bool IsAutoRecompute() override { return autoRecompute_; }
  void _RecomputeOnChange() override;
  bool EnableEvents(bool enable) override;
  Core::C2DPoint GetPosition() const override { return cellPosition_; }
  Core::IEventProvider& GetPositionChangedEvent() override { return positionChanged_; }
  void ForceSize(Core::C2DSize const& size) override;
  void ForceHeight(Core::C2DSize const& size) override;
  void ForceWidth(Core::C2DSize const& size) override;
  void SetMaxSize(Core::C2DSize const& size) override;
  Core::C2DSize GetMaxSize() const override { return maxSize_; }
  void SetMinSize(Core::C2DSize const& size) override;
  Core::C2DSize GetMinSize() const override { return minSize_; }
  Core::C2DVector GetOffset() const override { return offset_; }
  void SetOffset(Core::C2DVector const& offset) override;

  // After a forced size: the parent lays out again (a root positions only).
  virtual void _RecomputeOnForceSize();
  // After an offset change: positions the subtree again at the stored origin.
  virtual void _RecomputeOnPositionChangeOnly();

 protected:
  // Stores the position the parent gave (notifying when it changed) and,
  // with `clearPositionDirty`, marks the placement as done.
  void StoreCellPositionAttribute(Core::C2DPoint const& position, bool clearPositionDirty);
  // Runs the pending recompute: the full one when the size is marked, else
  // the position-only one when the placement is marked.
  void RunPendingRecompute();

  Core::CDirty sizeDirty_;
  Core::CDirty positionDirty_;
  Core::C2DVector offset_;
  Core::C2DFloatPoint layoutOrigin_;
  Core::C2DPoint cellPosition_;
  Core::C2DSize size_;
  Core::C2DPoint positionSnapshot_;
  Core::C2DSize sizeSnapshot_;
  IGroupLayoutCell* parent_ = nullptr;
  ILayoutOptions* parentOptions_ = nullptr;
  Core::CEventProvider sizeChanged_;
  Core::CEventProvider positionChanged_;
  bool eventsEnabled_ = true;
  bool autoRecompute_ = false;
  bool display_ = true;
  bool displayChanged_ = false;
  bool scaleChanged_ = false;
  double scaleFactor_ = 1.0;
  bool forcedWidth_ = false;
  bool forcedHeight_ = false;
  Core::C2DSize maxSize_{-1, -1};
  Core::C2DSize minSize_{-1, -1};
};

}  // namespace Omber::Layout
