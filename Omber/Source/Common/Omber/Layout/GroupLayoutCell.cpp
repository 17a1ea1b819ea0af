/*
 * Keeps the child list of a layout group and computes the group's size as a row, a column, a
 * wrapping row or column, or a stack. ComputeSize starts the work when the size is dirty:
 * ComputeInternalSize picks the routine for the layout type, which takes the size of each
 * displayed child from ComputeCellSize and leaves the total in internalSize_. The list elements_,
 * the map index_ from a cell to its first entry, and insertionPoint_ describe the same children,
 * so they must be changed together. Setters of layout properties return early on an equal value
 * and otherwise call _RecomputeOnChange.
 */
#include <Omber/Containers/StdIterator.h>
#include <Omber/Layout/GroupLayoutCell.h>

#include <algorithm>
#include <iterator>

namespace Omber::Layout {

using Core::C2DSize;
using Core::RoundDoubleToInt;

// ---------------------------------------------------------------------------
// CBaseGroupLayoutCell

CBaseGroupLayoutCell::CBaseGroupLayoutCell(int xMargin, int yMargin)
    : optionsChangedCommand_(this, &CBaseGroupLayoutCell::OnOptionsChanged),
      xMargin_(xMargin),
      yMargin_(yMargin) {}

// Measures the children first and only then replaces the axes that do not size themselves. With a
// content of 120 by 40, a fixed size of 200 by 100 and auto size on in x only, the group becomes
// 120 by 100, while internalSize_ keeps 120 by 40.
void CBaseGroupLayoutCell::ComputeSize() {
  if (!sizeDirty_.IsDirty()) return;
  ComputeInternalSize(true);
  C2DSize size = internalSize_;
  if (!autoSizeX_) size.width = fixedSize_.width;
  if (!autoSizeY_) size.height = fixedSize_.height;
  SetSize(size);
  sizeDirty_.UnDirty();
}

// Sets both axes before recomputing, so a change of both costs one recompute where the two single
// setters would cost two.
void CBaseGroupLayoutCell::SetInternalAlign(Core::C2DAlignment const& alignment) {
  if (alignment.horizontal == xInternalAlign_ && alignment.vertical == yInternalAlign_) return;
  xInternalAlign_ = alignment.horizontal;
  yInternalAlign_ = alignment.vertical;
  _RecomputeOnChange();
}

void CBaseGroupLayoutCell::SetXInternalAlign(Core::Align::EHAlign align) {
  if (align == xInternalAlign_) return;
  xInternalAlign_ = align;
  _RecomputeOnChange();
}

void CBaseGroupLayoutCell::SetYInternalAlign(Core::Align::EVAlign align) {
  if (align == yInternalAlign_) return;
  yInternalAlign_ = align;
  _RecomputeOnChange();
}

void CBaseGroupLayoutCell::SetAutoSizeX(bool on) {
  if (on == autoSizeX_) return;
  autoSizeX_ = on;
  _RecomputeOnChange();
}

void CBaseGroupLayoutCell::SetAutoSizeY(bool on) {
  if (on == autoSizeY_) return;
  autoSizeY_ = on;
  _RecomputeOnChange();
}

void CBaseGroupLayoutCell::SetAutoSize(bool on) {
  if (on == autoSizeX_ && on == autoSizeY_) return;
  autoSizeX_ = on;
  autoSizeY_ = on;
  _RecomputeOnChange();
}

// Recomputes even when both axes size themselves and the fixed size has no effect on the result.
void CBaseGroupLayoutCell::SetFixedSize(C2DSize const& size) {
  if (size == fixedSize_) return;
  fixedSize_ = size;
  _RecomputeOnChange();
}

void CBaseGroupLayoutCell::SetXMargin(int margin) {
  if (margin == xMargin_) return;
  xMargin_ = margin;
  _RecomputeOnChange();
}

void CBaseGroupLayoutCell::SetYMargin(int margin) {
  if (margin == yMargin_) return;
  yMargin_ = margin;
  _RecomputeOnChange();
}

// Returns the child's size in the group's units, that is, multiplied by the child's own scale
// factor. With computeSize the child is measured first; without it, the size it has now is taken
// as it is.
C2DSize CBaseGroupLayoutCell::ComputeCellSize(CLayoutElement& element, bool computeSize) {
  ILayoutCell& cell = *element.cell;
  if (computeSize) cell.ComputeSize();
  C2DSize size = cell.GetSize();
  if (computeSize) {
    const C2DSize minimum = cell.GetMinSize();
    // A relative size of zero or more means the child takes a share of the group, so only its
    // minimum counts here; a negative one means none is set. A child measured 120 wide with a
    // minimum of 30, a relative width and a scale of 2 counts as 60, not 240.
    if (element.options.GetRelSizeX() >= 0) size.width = std::max(minimum.width, 0);
    if (element.options.GetRelSizeY() >= 0) size.height = std::max(minimum.height, 0);
  }
  const double k = cell.GetScaleFactor();
  return C2DSize(RoundDoubleToInt(size.width * k), RoundDoubleToInt(size.height * k));
}

C2DSize CBaseGroupLayoutCell::GetExternalCellSize(ILayoutCell const* cell) {
  if (cell == nullptr) return C2DSize(0, 0);
  const C2DSize size = cell->GetSize();
  const double k = cell->GetScaleFactor();
  return C2DSize(RoundDoubleToInt(size.width * k), RoundDoubleToInt(size.height * k));
}

// The reverse of GetExternalCellSize: an outer width of 100 at scale 0.5 sets an inner width of
// 200. Both directions round, so a size written and read back can differ slightly.
void CBaseGroupLayoutCell::SetExternalCellSize(ILayoutCell* cell, C2DSize const& size) {
  if (cell == nullptr) return;
  const double k = cell->GetScaleFactor();
  // A scale of zero has no inverse, so such a cell gets an empty size instead of a division by
  // zero.
  if (k > 0) {
    cell->SetSize(C2DSize(RoundDoubleToInt(size.width * (1 / k)), RoundDoubleToInt(size.height * (1 / k))));
  } else {
    cell->SetSize(C2DSize(0, 0));
  }
}

Core::C2DFloatPoint CBaseGroupLayoutCell::ToAbsPosition(Core::C2DFloatPoint const& origin,
                                                        Core::C2DPoint const& position, double scale) const {
  // The offset is scaled with the group's own factor taken out. With scale 3, factor 1.5, margin
  // 10, position 20 and offset 4 the result is origin + 30 * 3 + 4 * 2, or origin + 98. A factor
  // of zero leaves the offset unscaled.
  const double factor = GetScaleFactor();
  const double ratio = factor != 0.0 ? scale / factor : 1.0;
  // In double: a position saturated at the int range plus a margin must not wrap.
  return Core::C2DFloatPoint(origin.x + (double(xMargin_) + position.x) * scale + offset_.x * ratio,
                             origin.y + (double(yMargin_) + position.y) * scale + offset_.y * ratio);
}

// ---------------------------------------------------------------------------
// CGroupLayoutCell: the child list and the size computation

CGroupLayoutCell::CGroupLayoutCell(int width, int height, int xMargin, int yMargin, int spacing,
                                   ELayoutType type)
    : CBaseGroupLayoutCell(xMargin, yMargin),
      insertionPoint_(elements_.end()),
      spacing_(spacing),
      effectiveSpacing_(spacing),
      layoutType_(type) {
  // A base class member cannot be named in this constructor's initialiser list, so it is assigned
  // here. It sets the group's size only on an axis whose auto size is off.
  fixedSize_ = C2DSize(width, height);
}

CGroupLayoutCell::CGroupLayoutCell(C2DSize const& size, int xMargin, int yMargin, int spacing,
                                   ELayoutType type)
    : CGroupLayoutCell(size.width, size.height, xMargin, yMargin, spacing, type) {}

CGroupLayoutCell::~CGroupLayoutCell() {
  for (CLayoutElement& element : elements_) {
    element.options.GetLayoutOptionsChangedEvent().RemoveListener(optionsChangedCommand_);
    if (element.ownership == Core::kOwned) {
      delete element.cell;
    } else {
      // A cell that outlives the group must not reach it any more.
      element.cell->SetParent(nullptr, nullptr);
    }
  }
}

// The caller must delete the iterator. Flipping reverses only the walk; elements_ keeps its order.
Containers::IIterator<CLayoutCell::CLayoutElement>* CGroupLayoutCell::BuildIterator() {
  if (flipped_) return new Containers::TStdReverseIterator<CLayoutElement, Elements>(elements_);
  return new Containers::TStdIterator<CLayoutElement, Elements>(elements_);
}

// Puts the cell at the insertion point, so cells added one after another keep their order. Returns
// the options stored in the new entry, which can be changed there until the entry is removed, or
// null for a null cell.
ILayoutOptions* CGroupLayoutCell::AddCell(ILayoutCell* cell, CLayoutOptions const& options,
                                          Core::EOwnership ownership) {
  if (cell == nullptr) return nullptr;
  // Inserting before the insertion point leaves it just after the new entry.
  auto added = elements_.emplace(insertionPoint_, cell, options, ownership);
  // The lookup creates an entry with count zero for a new cell. For a cell already present, only
  // the part of the list before the new entry is searched: with A B in the list, adding A at the
  // front must move first to the new entry, while adding it at the end must not.
  CEntries& entries = index_[cell];
  // A further entry of a cell (rare) is its first when none lies before it.
  if (entries.count++ == 0 || std::find_if(elements_.begin(), added, [cell](CLayoutElement const& element) {
                                return element.cell == cell;
                              }) == added) {
    entries.first = added;
  }
  // The cell keeps a pointer into the list entry, so entries must not move in memory while they
  // are in the list.
  cell->SetParent(this, &added->options);
  _RecomputeOnChange();
  // Listening starts after the recompute, so a change to these options during it does not come
  // back through optionsChangedCommand_.
  added->options.GetLayoutOptionsChangedEvent().AddListener(optionsChangedCommand_);
  return &added->options;
}

// Uses the index instead of walking the list, and gives elements_.end() for a cell that is not a
// child.
CGroupLayoutCell::Elements::iterator CGroupLayoutCell::FindFirst(ILayoutCell const* cell) {
  const auto found = index_.find(cell);
  return found == index_.end() ? elements_.end() : found->second.first;
}

// Removes only the first entry of the cell. With deleteIfOwned false an owned cell stays alive and
// becomes the caller's to delete.
void CGroupLayoutCell::RemoveCell(ILayoutCell* cell, bool deleteIfOwned) {
  auto found = FindFirst(cell);
  if (found == elements_.end()) {
    // Even a failed removal moves the insertion point to the end, so the next AddCell appends.
    insertionPoint_ = elements_.end();
    return;
  }
  const auto entries = index_.find(cell);
  if (--entries->second.count == 0) {
    index_.erase(entries);
  } else {
    // The removed entry was the earliest, so the next one can only lie after it. For A B A,
    // removing A leaves count 1 and first at the last entry.
    entries->second.first =
        std::find_if(std::next(found), elements_.end(),
                     [cell](CLayoutElement const& element) { return element.cell == cell; });
  }
  // The options and the cell pointer live in the entry, so the listener and the cell must be dealt
  // with before the erase.
  found->options.GetLayoutOptionsChangedEvent().RemoveListener(optionsChangedCommand_);
  if (deleteIfOwned && found->ownership == Core::kOwned) delete found->cell;
  elements_.erase(found);
  // The insertion point may have referred to the erased entry, so it must be set anew before
  // anything uses it.
  insertionPoint_ = elements_.end();
  _RecomputeOnChange();
}

// Makes the next AddCell insert right after this cell: with A B C and B current, adding X gives A
// B X C and X becomes current. Null selects the front, a cell that is not a child the end.
void CGroupLayoutCell::SetCurrentCell(ILayoutCell* cell) {
  // Matters for a cell with several entries: if the insertion point already follows a later one,
  // it stays there and does not jump back to the first.
  if (cell == GetCurrentCell()) return;
  if (cell == nullptr || elements_.empty()) {
    insertionPoint_ = elements_.begin();
    return;
  }
  const auto found = FindFirst(cell);
  insertionPoint_ = found == elements_.end() ? elements_.end() : std::next(found);
}

// The current cell is not stored but read as the one just before the insertion point; null means
// the front, which includes an empty list.
ILayoutCell* CGroupLayoutCell::GetCurrentCell() const {
  if (insertionPoint_ == elements_.begin()) return nullptr;
  return std::prev(Elements::const_iterator(insertionPoint_))->cell;
}

// Clears the children too, borrowed ones included, and does so before the owned ones are deleted.
void CGroupLayoutCell::Clear() {
  for (CLayoutElement& element : elements_) {
    element.options.GetLayoutOptionsChangedEvent().RemoveListener(optionsChangedCommand_);
    element.cell->Clear();
    if (element.ownership == Core::kOwned) delete element.cell;
  }
  elements_.clear();
  index_.clear();
  insertionPoint_ = elements_.end();
  _RecomputeOnChange();
}

void CGroupLayoutCell::SetSpacing(int spacing) {
  if (spacing == spacing_) return;
  spacing_ = spacing;
  _RecomputeOnChange();
}

// Written with two comparisons, so a flex that is not a number counts as unchanged and is ignored.
void CGroupLayoutCell::SetSpacingFlex(double flex) {
  if (!(flex < spacingFlex_) && !(spacingFlex_ < flex)) return;
  spacingFlex_ = flex;
  _RecomputeOnChange();
}

void CGroupLayoutCell::SetLayoutType(ELayoutType type) {
  if (type == layoutType_) return;
  layoutType_ = type;
  _RecomputeOnChange();
}

void CGroupLayoutCell::SetReflowable(bool reflowable) {
  if (reflowable == reflowable_) return;
  reflowable_ = reflowable;
  _RecomputeOnChange();
}

void CGroupLayoutCell::SetFlipped(bool flipped) {
  if (flipped == flipped_) return;
  flipped_ = flipped;
  _RecomputeOnChange();
}

// The children are told not to recompute now, so that recomputeNow is acted on once, by the group
// itself.
void CGroupLayoutCell::SetAutoRecompute(bool on, bool recomputeNow) {
  for (CLayoutElement& element : elements_) element.cell->SetAutoRecompute(on, false);
  CLayoutCell::SetAutoRecompute(on, recomputeNow);
}

// The children's results are dropped; the return value speaks for the group alone.
bool CGroupLayoutCell::EnableEvents(bool enable) {
  for (CLayoutElement& element : elements_) element.cell->EnableEvents(enable);
  return CLayoutCell::EnableEvents(enable);
}

void CGroupLayoutCell::AutoSetVisibility() {
  for (CLayoutElement& element : elements_) element.cell->AutoSetVisibility();
}

namespace {

// The main axis of a line (a row's width, a column's height) and the axis
// across it; a row is computed with vertical false, a column with true.
int& Along(C2DSize& size, bool vertical) {
  return vertical ? size.height : size.width;
}
int& Across(C2DSize& size, bool vertical) {
  return vertical ? size.width : size.height;
}
int Along(C2DSize const& size, bool vertical) {
  return vertical ? size.height : size.width;
}
int Across(C2DSize const& size, bool vertical) {
  return vertical ? size.width : size.height;
}

// These helpers swap x and y for a column, so that line and reflow sizes are each computed by one
// routine for both directions.
bool PositionSetAlong(CLayoutOptions const& options, bool vertical) {
  return vertical ? options.IsYPositionSet() : options.IsXPositionSet();
}
bool PositionSetAcross(CLayoutOptions const& options, bool vertical) {
  return vertical ? options.IsXPositionSet() : options.IsYPositionSet();
}
int PositionAlong(CLayoutOptions const& options, bool vertical) {
  return vertical ? options.GetYPosition() : options.GetXPosition();
}
int PositionAcross(CLayoutOptions const& options, bool vertical) {
  return vertical ? options.GetXPosition() : options.GetYPosition();
}

}  // namespace

void CGroupLayoutCell::ComputeInternalSize(bool computeChildren) {
  // Only a measuring pass goes back to the set spacing; a pass without it keeps the effective
  // spacing as it stands.
  if (computeChildren) effectiveSpacing_ = spacing_;
  switch (layoutType_) {
    case kHorizontal:
    case kVertical:
      if (reflowable_) {
        ComputeReflowSize(layoutType_ == kVertical, computeChildren);
      } else {
        ComputeLineSize(layoutType_ == kVertical, computeChildren);
      }
      break;
    case kStack:
      ComputeStackSize(computeChildren);
      break;
    default:
      break;
  }
}

// Children lie over each other, so the size is the largest extent on each axis and not a sum.
// Without displayed children it is 0 by 0, with no margins.
void CGroupLayoutCell::ComputeStackSize(bool computeChildren) {
  C2DSize internal(0, 0);
  ForEachElement([&](CLayoutElement& element) {
    if (!element.cell->GetDisplay()) return;
    const C2DSize s = ComputeCellSize(element, computeChildren);
    const CLayoutOptions& options = element.options;
    // A set position takes the place of the leading margin. With a margin of 10, a child 50 wide
    // needs 70, and the same child placed at 40 needs 40 + 50 + 10 = 100.
    const int width =
        SaturateToInt(options.IsXPositionSet() ? 0LL + options.GetXPosition() + s.width + xMargin_
                                               : 0LL + s.width + 2LL * xMargin_);
    const int height =
        SaturateToInt(options.IsYPositionSet() ? 0LL + options.GetYPosition() + s.height + yMargin_
                                               : 0LL + s.height + 2LL * yMargin_);
    internal.width = std::max(internal.width, width);
    internal.height = std::max(internal.height, height);
  });
  internalSize_ = internal;
}

// Adds the children up along the line and takes the largest across it. With margin 10, spacing 5
// and widths 50 and 30, along runs 10, 65, 100; taking off the last gap and adding the end margin
// gives 105.
void CGroupLayoutCell::ComputeLineSize(bool vertical, bool computeChildren) {
  const int alongMargin = vertical ? yMargin_ : xMargin_;
  const int acrossMargin = vertical ? xMargin_ : yMargin_;
  C2DSize internal(xMargin_, yMargin_);
  if (elements_.empty()) {
    Along(internal, vertical) = SaturateToInt(2LL * alongMargin);
    Across(internal, vertical) = 0;
    internalSize_ = internal;
    return;
  }
  // Summed in 64 bits: children of huge sizes add up past the int range.
  long long along = Along(internal, vertical);
  long long maxAcross = 0;
  int count = 0;
  int lastGap = 0;
  double carry = 0.0;
  ForEachElement([&](CLayoutElement& element) {
    if (!element.cell->GetDisplay()) return;
    const C2DSize s = ComputeCellSize(element, computeChildren);
    const CLayoutOptions& options = element.options;
    // A set position replaces the running coordinate, and the children after it continue from its
    // end.
    const long long start = PositionSetAlong(options, vertical) ? PositionAlong(options, vertical) : along;
    // The carry spreads a fractional spacing over the gaps (2.5 gives 3, 2, 3...).
    const double f = carry + effectiveSpacing_;
    lastGap = RoundDoubleToInt(f);
    along = start + Along(s, vertical) + lastGap;
    const long long across =
        PositionSetAcross(options, vertical)
            ? 0LL + PositionAcross(options, vertical) + Across(s, vertical) + acrossMargin
            : 0LL + Across(s, vertical) + 2LL * acrossMargin;
    maxAcross = std::max(maxAcross, across);
    carry = f - lastGap;
    ++count;
  });
  Across(internal, vertical) = SaturateToInt(maxAcross);
  // Each child added a gap behind itself, so the one after the last child is taken off again.
  Along(internal, vertical) = SaturateToInt(along + (count > 0 ? -lastGap : 0) + alongMargin);
  internalSize_ = internal;
}

// Breaks the children into lines and adds up the lines' thicknesses. With line thicknesses of 25
// and 15 and an across margin of 10, the group measures 25 + 10 + 15 + 2 * 10 = 70 across.
void CGroupLayoutCell::ComputeReflowSize(bool vertical, bool computeChildren) {
  const int alongMargin = vertical ? yMargin_ : xMargin_;
  const int acrossMargin = vertical ? xMargin_ : yMargin_;
  const bool autoAlong = vertical ? autoSizeY_ : autoSizeX_;
  const bool forcedAlong = vertical ? forcedHeight_ : forcedWidth_;
  // The length a line may take: the fixed size when the group does not size
  // itself, else its maximum, else its current size.
  int avail;
  if (!autoAlong && !forcedAlong) {
    avail = Along(fixedSize_, vertical);
  } else if (Along(maxSize_, vertical) >= 0) {
    avail = Along(maxSize_, vertical);
  } else {
    // With no maximum set, the current size decides where lines break, so the result depends on
    // the size the group had before.
    avail = Along(size_, vertical);
  }
  // Summed in 64 bits: children of huge sizes add up past the int range.
  long long maxLength = 0;
  long long thicknessSum = 0;
  long long lineLength = 0;
  long long lineThickness = 0;
  int inLine = 0;
  int lastGap = 0;
  double carry = 0.0;
  ForEachElement([&](CLayoutElement& element) {
    if (!element.cell->GetDisplay()) return;
    const C2DSize s = ComputeCellSize(element, computeChildren);
    const CLayoutOptions& options = element.options;
    const bool positioned = PositionSetAlong(options, vertical);
    long long length;
    // The first displayed child opens a line whatever its length, so a child longer than the space
    // is still placed. With avail 100, margin 10 and spacing 5, 80 is usable: lengths 40 and 30
    // share a line since 30 + 45 fits, and a following 20 wraps because 20 + 80 does not.
    if (inLine == 0 || 0LL + avail - 2LL * alongMargin < Along(s, vertical) + lineLength) {
      // A new line; the gap between lines is the margin across them.
      maxLength = std::max(maxLength, lineLength);
      thicknessSum += lineThickness + (inLine > 0 ? acrossMargin : 0);
      length = 0LL + Along(s, vertical) + (positioned ? PositionAlong(options, vertical) : 0);
      inLine = 0;
      lineThickness = 0;
    } else {
      length = Along(s, vertical) + (positioned ? PositionAlong(options, vertical) : lineLength);
    }
    // The line length includes the gap behind the child, so the next fit test already counts it.
    // The carry runs on across line breaks.
    const double f = carry + effectiveSpacing_;
    lastGap = RoundDoubleToInt(f);
    carry = f - lastGap;
    lineLength = length + lastGap;
    const long long thickness =
        PositionSetAcross(options, vertical)
            ? 0LL + Across(s, vertical) + PositionAcross(options, vertical) + acrossMargin
            : Across(s, vertical);
    lineThickness = std::max(lineThickness, thickness);
    ++inLine;
  });
  if (inLine > 0) lineLength -= lastGap;
  C2DSize internal(0, 0);
  Along(internal, vertical) = SaturateToInt(std::max(maxLength, lineLength) + 2LL * alongMargin);
  Across(internal, vertical) = SaturateToInt(thicknessSum + lineThickness + 2LL * acrossMargin);
  internalSize_ = internal;
}

}  // namespace Omber::Layout
