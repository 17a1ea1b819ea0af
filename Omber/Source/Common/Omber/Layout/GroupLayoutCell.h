#pragma once
// Group layout cells: a row (children side by side), a column (top to
// bottom) or a layer stack (on top of each other), with margins, spacing,
// automatic or fixed size, internal alignment, reflow into several lines and
// flipped order. Free space on the main axis is shared by the children's flex
// values and the spacing's own flex.
//
// A child's size in the group's units is its size times its scale factor,
// rounded half away from zero; relative sizes truncate. Positions given by a
// child's options are measured from the group's edge, not from its margin.
//
// Ownership: a child added with kOwned is deleted by the group when it is
// removed with deleteIfOwned, when the group is cleared or destroyed.
//
// Thread safety: main thread only; no locks.

#include <Omber/Containers/Iterator.h>
#include <Omber/Core/Alignment.h>
#include <Omber/Core/Command.h>
#include <Omber/Layout/LayoutCell.h>

#include <list>
#include <unordered_map>

namespace Omber::Layout {

enum ELayoutType : int {
  kHorizontal = 0,  // a row
  kVertical = 1,    // a column
  kStack = 2,       // a layer stack
};

class IGroupLayoutCell : public virtual ILayoutCell {
 public:
  // Adds the cell at the insertion point with a copy of `options` and returns
  // the group's copy, through which later changes lay the group out again.
  // Null (and nothing done) for a null cell.
  virtual ILayoutOptions* AddCell(ILayoutCell* cell, CLayoutOptions const& options,
                                  Core::EOwnership ownership) = 0;
  // Removes the first entry of the cell; deletes it when owned and asked to.
  // The cell's own parent link is left alone.
  virtual void RemoveCell(ILayoutCell* cell, bool deleteIfOwned) = 0;
  // Moves the insertion point just after the cell (to the front for null).
  virtual void SetCurrentCell(ILayoutCell* cell) = 0;
  // The cell just before the insertion point, or null.
  virtual ILayoutCell* GetCurrentCell() const = 0;
  virtual void SetAutoSizeX(bool on) = 0;
  virtual void SetAutoSizeY(bool on) = 0;
  // The size on an axis whose automatic size is off.
  virtual void SetFixedSize(Core::C2DSize const& size) = 0;
  virtual void SetInternalAlign(Core::C2DAlignment const& alignment) = 0;
  virtual void SetXInternalAlign(Core::Align::EHAlign align) = 0;
  virtual Core::Align::EHAlign GetXInternalAlign() const = 0;
  virtual void SetYInternalAlign(Core::Align::EVAlign align) = 0;
  virtual Core::Align::EVAlign GetYInternalAlign() const = 0;
  virtual void SetXMargin(int margin) = 0;
  virtual int GetXMargin() const = 0;
  virtual void SetYMargin(int margin) = 0;
  virtual int GetYMargin() const = 0;
};

// Margins, fixed size, automatic size, internal alignment and the internal
// size (what the content needs, margins included) of every group.
class CBaseGroupLayoutCell : public CLayoutCell, public virtual IGroupLayoutCell {
 public:
  CBaseGroupLayoutCell(int xMargin, int yMargin);
  ~CBaseGroupLayoutCell() override = default;

  // Computes the internal size (children first) when the size is marked,
  // and takes it, or the fixed size on an axis without automatic size.
  void ComputeSize() override;

  virtual void SetInternalAlign(Core::C2DAlignment const& alignment) override;
  virtual void SetXInternalAlign(Core::Align::EHAlign align) override;
  virtual Core::Align::EHAlign GetXInternalAlign() const override { return xInternalAlign_; }
  virtual void SetYInternalAlign(Core::Align::EVAlign align) override;
  virtual Core::Align::EVAlign GetYInternalAlign() const override { return yInternalAlign_; }
  virtual void SetAutoSizeX(bool on) override;
  virtual void SetAutoSize(bool on);
  virtual void SetAutoSizeY(bool on) override;
  virtual void SetFixedSize(Core::C2DSize const& size) override;
  virtual void SetXMargin(int margin) override;
  virtual int GetXMargin() const override { return xMargin_; }
  virtual void SetYMargin(int margin) override;
  virtual int GetYMargin() const override { return yMargin_; }
  // Stores the size the content needs in `internalSize_`; with
  // `computeChildren` the displayed children compute their sizes first.
  virtual void ComputeInternalSize(bool computeChildren) = 0;
  // The size a child takes in the group's units. With `computeSize` the
  // child computes its size first, and an axis that its options size
  // relatively counts with the child's minimum (0 when it has none): the
  // group sets that axis while positioning.
  virtual Core::C2DSize ComputeCellSize(CLayoutElement& element, bool computeSize);

  // A cell's size in its parent's units; (0, 0) for null.
  static Core::C2DSize GetExternalCellSize(ILayoutCell const* cell);
  // Sets a cell's size from a size in its parent's units; a scale factor of
  // 0 or less gives (0, 0). The cell's forced axes and limits still apply.
  static void SetExternalCellSize(ILayoutCell* cell, Core::C2DSize const& size);

 protected:
  // The absolute origin of a child at `position` of the content box, given
  // this group's absolute origin and absolute scale; the group's own offset
  // moves every child.
  Core::C2DFloatPoint ToAbsPosition(Core::C2DFloatPoint const& origin, Core::C2DPoint const& position,
                                    double scale) const;
  void OnOptionsChanged() { _RecomputeOnChange(); }

  // Listens to each child's options; recomputes the group.
  Core::TCommand<CBaseGroupLayoutCell> optionsChangedCommand_;
  int xMargin_;
  int yMargin_;
  Core::C2DSize fixedSize_;
  Core::Align::EHAlign xInternalAlign_ = Core::Align::kLeft;
  Core::Align::EVAlign yInternalAlign_ = Core::Align::kTop;
  bool autoSizeX_ = true;
  bool autoSizeY_ = true;
  Core::C2DSize internalSize_;
};

class CGroupLayoutCell : public CBaseGroupLayoutCell {
 public:
  using Elements = std::list<CLayoutElement>;

  // The fixed size is stored but automatic size stays on for both axes.
  CGroupLayoutCell(int width, int height, int xMargin, int yMargin, int spacing, ELayoutType type);
  CGroupLayoutCell(Core::C2DSize const& size, int xMargin, int yMargin, int spacing, ELayoutType type);
  // Deletes the owned children; the others keep their parent link.
  ~CGroupLayoutCell() override;

  void Clear() override;
  void AutoSetVisibility() override;
  void AutoPosition(Core::C2DFloatPoint const& origin, Core::C2DPoint const& position) override;
  // Passes (on, false) to every child, then runs this cell's pending work.
  void SetAutoRecompute(bool on, bool recomputeNow) override;
  // The children first, then this cell; returns this cell's previous state.
  bool EnableEvents(bool enable) override;
  void ComputeInternalSize(bool computeChildren) override;

  ILayoutOptions* AddCell(ILayoutCell* cell, CLayoutOptions const& options,
                          Core::EOwnership ownership) override;
  void RemoveCell(ILayoutCell* cell, bool deleteIfOwned) override;
  void SetCurrentCell(ILayoutCell* cell) override;
  ILayoutCell* GetCurrentCell() const override;

  void SetSpacing(int spacing);
  int GetSpacing() const { return spacing_; }
  // The spacing's own share of free space on the main axis.
  void SetSpacingFlex(double flex);
  double GetSpacingFlex() const { return spacingFlex_; }
  void SetLayoutType(ELayoutType type);
  ELayoutType GetLayoutType() const { return layoutType_; }
  // A reflowable row or column wraps its children into several lines.
  void SetReflowable(bool reflowable);
  bool IsReflowable() const { return reflowable_; }
  // A flipped group measures and places its children last to first.
  void SetFlipped(bool flipped);
  bool IsFlipped() const { return flipped_; }

  // A new iterator over the elements in layout order (last to first when
  // flipped); the caller deletes it.
  Containers::IIterator<CLayoutElement>* BuildIterator();

 private:
  // Runs `action` on every element in layout order.
  template <class F>
  void ForEachElement(F&& action) {
    if (flipped_) {
      for (auto it = elements_.rbegin(); it != elements_.rend(); ++it) action(*it);
    } else {
      for (CLayoutElement& element : elements_) action(element);
    }
  }
  void ComputeLineSize(bool vertical, bool computeChildren);
  void ComputeReflowSize(bool vertical, bool computeChildren);
  void ComputeStackSize(bool computeChildren);
  void ShareFreeSpace(double totalFlex);
  void PlaceLine(Core::C2DFloatPoint const& origin, double scale, bool vertical);
  void PlaceStack(Core::C2DFloatPoint const& origin, double scale);
  void PlaceReflow(Core::C2DFloatPoint const& origin, double scale, bool vertical);
  // Where a child lies across the main axis (by its position or alignment).
  int CrossPosition(CLayoutElement const& element, Core::C2DSize const& size, bool vertical) const;

  // The first entry of each cell and how many entries it has, so that
  // finding a cell costs constant time however many children the group has.
  struct CEntries {
    Elements::iterator first;
    int count = 0;
  };
  Elements::iterator FindFirst(ILayoutCell const* cell);

  Elements elements_;
  std::unordered_map<ILayoutCell const*, CEntries> index_;
  Elements::iterator insertionPoint_;
  int spacing_;
  double spacingFlex_ = 0.0;
  double effectiveSpacing_;
  ELayoutType layoutType_;
  bool reflowable_ = false;
  bool flipped_ = false;
};

}  // namespace Omber::Layout
