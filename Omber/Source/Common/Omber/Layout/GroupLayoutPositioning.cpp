// How a row, column or layer stack, once its own size is known, sizes its
// children by relative size and flex, shares free space between children and
// gaps, and places every child; each child then positions its own subtree.

#include <Omber/Layout/GroupLayoutCell.h>

#include <algorithm>
#include <memory>
#include <tuple>
#include <vector>

namespace Omber::Layout {

using Core::C2DFloatPoint;
using Core::C2DPoint;
using Core::C2DSize;
using Core::RoundDoubleToInt;

namespace {

// Along is the main axis (height and y for a column, width and x for a row) and Across the other,
// so one routine serves both directions.
int& Along(C2DSize& size, bool vertical) {
  return vertical ? size.height : size.width;
}
int Along(C2DSize const& size, bool vertical) {
  return vertical ? size.height : size.width;
}
int& Along(C2DPoint& point, bool vertical) {
  return vertical ? point.y : point.x;
}
int& Across(C2DPoint& point, bool vertical) {
  return vertical ? point.x : point.y;
}

}  // namespace

// The group must already have its size. Child sizes are settled first (relative, then flex),
// because alignment and gaps depend on the final internal size. A hidden group passes zeros down
// and keeps its own stored origin and position.
void CGroupLayoutCell::AutoPosition(C2DFloatPoint const& origin, C2DPoint const& position) {
  if (!IsDisplayed()) {
    ForEachElement(
        [](CLayoutElement& element) { element.cell->AutoPosition(C2DFloatPoint(0.0, 0.0), C2DPoint(0, 0)); });
    return;
  }
  layoutOrigin_ = origin;
  StoreCellPositionAttribute(position, true);

  // Children report their final size and position once, after the group.
  std::vector<bool> eventsWereOn;
  eventsWereOn.reserve(elements_.size());
  // The states are kept in layout order and the closing loop walks the same order, so a child
  // whose events were already off stays off.
  ForEachElement([&](CLayoutElement& element) { eventsWereOn.push_back(element.cell->EnableEvents(false)); });

  const C2DSize size = GetSize();
  double totalFlex = spacingFlex_;
  bool changed = false;
  ForEachElement([&](CLayoutElement& element) {
    if (!element.cell->GetDisplay()) return;
    const double flex = element.options.GetFlex();
    // In a line the flex values add up; layers overlap, so each is measured against the largest.
    // Flexes 1 and 3 give 4 in a row and 3 in a stack when the spacing has no flex.
    totalFlex = layoutType_ == kStack ? std::max(totalFlex, flex) : totalFlex + flex;
    const C2DSize external = GetExternalCellSize(element.cell);
    C2DSize wanted = external;
    // Relative sizes truncate toward zero.
    if (element.options.GetRelSizeX() >= 0) {
      // The share is of the content box: a width of 121 with margins of 10 leaves 101, and half of
      // that, 50.5, becomes 50.
      wanted.width = static_cast<int>((size.width - 2 * xMargin_) * element.options.GetRelSizeXValue());
    }
    if (element.options.GetRelSizeY() >= 0) {
      wanted.height = static_cast<int>((size.height - 2 * yMargin_) * element.options.GetRelSizeYValue());
    }
    if (wanted != external) {
      SetExternalCellSize(element.cell, wanted);
      changed = true;
    }
  });
  // Free space is measured from the internal size, so it must follow the new child sizes first.
  // False keeps the children from computing their sizes again.
  if (changed) ComputeInternalSize(false);

  // In a reflowable group each line shares its own free space instead, in PlaceReflow.
  if (totalFlex != 0.0 && !reflowable_) ShareFreeSpace(totalFlex);

  const double scale = GetAbsoluteScaleFactor();
  switch (layoutType_) {
    case kHorizontal:
    case kVertical:
      if (reflowable_) {
        PlaceReflow(origin, scale, layoutType_ == kVertical);
      } else {
        PlaceLine(origin, scale, layoutType_ == kVertical);
      }
      break;
    case kStack:
      PlaceStack(origin, scale);
      break;
    default:
      break;
  }

  std::size_t index = 0;
  ForEachElement([&](CLayoutElement& element) {
    if (index < eventsWereOn.size() && eventsWereOn[index]) element.cell->EnableEvents(true);
    ++index;
  });
}

void CGroupLayoutCell::ShareFreeSpace(double totalFlex) {
  const C2DSize size = GetSize();
  if (layoutType_ == kStack) {
    // Every flexible child gains (or loses) its share of the free space on
    // both axes; the child with the largest flex fills the content box.
    const int availWidth = SaturateToInt(0LL + size.width - 2LL * xMargin_);
    const int availHeight = SaturateToInt(0LL + size.height - 2LL * yMargin_);
    const double k = 1.0 / totalFlex;
    bool changed = false;
    ForEachElement([&](CLayoutElement& element) {
      const double flex = element.options.GetFlex();
      if (!element.cell->GetDisplay() || flex == 0.0) return;
      const C2DSize external = GetExternalCellSize(element.cell);
      const double q = flex * k;
      const C2DSize wanted(external.width + RoundDoubleToInt((availWidth - external.width) * q),
                           external.height + RoundDoubleToInt((availHeight - external.height) * q));
      if (wanted != external) {
        SetExternalCellSize(element.cell, wanted);
        changed = true;
      }
    });
    if (changed) ComputeInternalSize(false);
    return;
  }
  if (layoutType_ != kHorizontal && layoutType_ != kVertical) return;
  const bool vertical = layoutType_ == kVertical;
  if (Along(internalSize_, vertical) == Along(size, vertical)) return;
  // Free space per unit of flex; negative when the content is too long, so flexible children then
  // shrink.
  const double extra = (Along(size, vertical) - Along(internalSize_, vertical)) / totalFlex;
  double count = 0.0;
  double carry = 0.0;
  bool changed = false;
  ForEachElement([&](CLayoutElement& element) {
    if (!element.cell->GetDisplay()) return;
    count += 1.0;
    const double flex = element.options.GetFlex();
    if (flex == 0.0) return;
    // The carry passes each rounding remainder on, so the shares add up.
    const C2DSize external = GetExternalCellSize(element.cell);
    // With 10 units free and three children of flex 1, the carry is 3.33, 3.67 and 3, giving
    // shares of 3, 4 and 3.
    carry = flex * extra + carry;
    const int share = RoundDoubleToInt(carry);
    C2DSize wanted = external;
    Along(wanted, vertical) += share;
    if (wanted != external) {
      SetExternalCellSize(element.cell, wanted);
      changed = true;
    }
    // The full share is taken off even if the child's limits held it back; the rest is not offered
    // to the other children.
    carry -= share;
  });
  if (count - 1 > 0 && spacingFlex_ != 0.0) {
    // The spacing's share (with what the children left over) widens every
    // gap. A row adds it to the gaps it has (free space measured after an
    // earlier share is what remains); a column to the spacing setting.
    const double base = vertical ? spacing_ : effectiveSpacing_;
    // With 10 units free, a spacing flex of 1, no flexible child and a base of 4, three children
    // get two gaps of 10 / 2 + 4 = 9. The test above also keeps the divisor from being zero.
    effectiveSpacing_ = (spacingFlex_ * extra + carry) / (count - 1) + base;
    ComputeInternalSize(false);
  } else if (changed) {
    ComputeInternalSize(false);
  }
}

// The result is relative to the content box, so the margin is taken off: in a width of 100 with
// margins of 10, a child of 40 lies at 40 when right-aligned and at 30 - 10 = 20 when centred. A
// child larger than the box gets a negative position from these two. PlaceStack calls this once
// per axis.
int CGroupLayoutCell::CrossPosition(CLayoutElement const& element, C2DSize const& external,
                                    bool vertical) const {
  const CLayoutOptions& options = element.options;
  const C2DSize size = GetSize();
  if (vertical) {
    if (options.IsXPositionSet()) return options.GetXPosition() - xMargin_;
    switch (options.GetHAlign()) {
      case Core::Align::kRight:
        return size.width - external.width - 2 * xMargin_;
      case Core::Align::kHCenter:
        return (size.width - external.width) / 2 - xMargin_;
      default:
        return 0;
    }
  }
  if (options.IsYPositionSet()) return options.GetYPosition() - yMargin_;
  switch (options.GetVAlign()) {
    case Core::Align::kBottom:
      return size.height - external.height - 2 * yMargin_;
    case Core::Align::kVCenter:
      return (size.height - external.height) / 2 - yMargin_;
    default:
      return 0;
  }
}

void CGroupLayoutCell::PlaceLine(C2DFloatPoint const& origin, double scale, bool vertical) {
  const C2DSize size = GetSize();
  // What sharing left over; it is negative when the content overflows, and a centred line then
  // sticks out at both ends.
  const int free = SaturateToInt(0LL + Along(size, vertical) - Along(internalSize_, vertical));
  const int align = vertical ? static_cast<int>(yInternalAlign_) : static_cast<int>(xInternalAlign_);
  int along = 0;
  if (free != 0) {
    // Both alignment enums are compared as plain numbers, so 1 and 2 must mean the middle and the
    // end on either axis.
    if (align == 2) {
      along = free;
    } else if (align == 1) {
      along = free / 2;
    }
  }
  double carry = 0.0;
  ForEachElement([&](CLayoutElement& element) {
    if (!element.cell->GetDisplay()) {
      element.cell->AutoPosition(C2DFloatPoint(0.0, 0.0), C2DPoint(0, 0));
      return;
    }
    const CLayoutOptions& options = element.options;
    // A set position is measured from the group's edge; the following
    // children continue after it.
    if (vertical ? options.IsYPositionSet() : options.IsXPositionSet()) {
      along = (vertical ? options.GetYPosition() : options.GetXPosition()) - (vertical ? yMargin_ : xMargin_);
    }
    const C2DSize external = GetExternalCellSize(element.cell);
    C2DPoint p(0, 0);
    Along(p, vertical) = along;
    Across(p, vertical) = CrossPosition(element, external, vertical);
    element.cell->AutoPosition(ToAbsPosition(origin, p, scale), p);
    // The gap may be fractional, and the carry keeps the line from drifting: a spacing of 3.4
    // gives gaps of 3, 4, 3 and 4.
    carry += effectiveSpacing_;
    const int gap = RoundDoubleToInt(carry);
    carry -= gap;
    along = SaturateToInt(0LL + Along(p, vertical) + Along(external, vertical) + gap);
  });
}

void CGroupLayoutCell::PlaceStack(C2DFloatPoint const& origin, double scale) {
  ForEachElement([&](CLayoutElement& element) {
    const C2DSize external = GetExternalCellSize(element.cell);
    const C2DPoint p(CrossPosition(element, external, true), CrossPosition(element, external, false));
    element.cell->AutoPosition(ToAbsPosition(origin, p, scale), p);
  });
}

void CGroupLayoutCell::PlaceReflow(C2DFloatPoint const& origin, double scale, bool vertical) {
  // The lines are laid out as ordinary groups of placeholders of the
  // children's sizes: a column of rows (a row of columns for a column), the
  // gap between lines being the margin across them. The results are then
  // copied back to the children, which are never added to the temporary
  // groups.
  const C2DSize size = GetSize();
  const ELayoutType outerType = vertical ? kHorizontal : kVertical;
  const int lineGap = vertical ? xMargin_ : yMargin_;
  CGroupLayoutCell outer(size, xMargin_, yMargin_, lineGap, outerType);
  outer.SetSize(size);
  // The constructor leaves automatic size on; without this the outer group would take its
  // content's size and leave no free space for alignment.
  outer.SetAutoSize(false);
  outer.SetInternalAlign(Core::C2DAlignment(xInternalAlign_, yInternalAlign_));

  const int lineAvail = vertical ? size.height - 2 * yMargin_ : size.width - 2 * xMargin_;
  // The line and placeholder pointers are borrowed: the outer group owns the lines and they own
  // the placeholders, so they stay valid until the outer group is destroyed on return.
  struct CPlaced {
    ILayoutCell* child;
    CGroupLayoutCell* line;
    CGroupLayoutCell* placeholder;
  };
  std::vector<CPlaced> placed;
  CGroupLayoutCell* line = nullptr;
  int lineLength = 0;
  double carry = 0.0;
  ForEachElement([&](CLayoutElement& element) {
    if (!element.cell->GetDisplay()) {
      element.cell->AutoPosition(C2DFloatPoint(0.0, 0.0), C2DPoint(0, 0));
      return;
    }
    const C2DSize external = GetExternalCellSize(element.cell);
    auto placeholder = std::make_unique<CGroupLayoutCell>(external, 0, 0, 0, kVertical);
    // The placeholder has no content, so only a fixed size makes it keep the child's size.
    placeholder->SetAutoSize(false);
    // The running length already includes the gap before this child. With 100 available, children
    // of 40 and gaps of 5, the third would end at 130 and starts a new line; a child ending
    // exactly at 100 stays.
    if (line == nullptr || lineAvail < 0LL + lineLength + Along(external, vertical)) {
      // The line is fixed along its direction, so flex and alignment have the full length to work
      // with; across it, automatic size makes it fit its content.
      auto fresh = std::make_unique<CGroupLayoutCell>(
          vertical ? C2DSize(0, lineAvail) : C2DSize(lineAvail, 0), 0, 0, spacing_, layoutType_);
      fresh->SetSpacingFlex(spacingFlex_);
      fresh->SetInternalAlign(Core::C2DAlignment(xInternalAlign_, yInternalAlign_));
      if (vertical) {
        fresh->SetAutoSizeY(false);
      } else {
        fresh->SetAutoSizeX(false);
      }
      line = fresh.release();
      outer.AddCell(line, CLayoutOptions(), Core::kOwned);
      lineLength = 0;
    }
    // The copied options make flex, relative size and alignment take effect within the line.
    line->AddCell(placeholder.get(), element.options, Core::kOwned);
    placed.push_back(CPlaced{element.cell, line, placeholder.release()});
    const CLayoutOptions& options = element.options;
    if (vertical ? options.IsYPositionSet() : options.IsXPositionSet()) {
      // This comes after the break test, so a set position affects where later children wrap, not
      // this one.
      lineLength = vertical ? options.GetYPosition() : options.GetXPosition();
    }
    carry += effectiveSpacing_;
    const int gap = RoundDoubleToInt(carry);
    carry -= gap;
    lineLength = SaturateToInt(0LL + lineLength + Along(external, vertical) + gap);
  });
  outer.AutoLayout();
  for (const CPlaced& entry : placed) {
    // The size goes first because AutoPosition lays out the child's subtree from it.
    SetExternalCellSize(entry.child, GetExternalCellSize(entry.placeholder));
    C2DPoint p = entry.placeholder->GetPosition();
    const C2DPoint linePosition = entry.line->GetPosition();
    // Lines have no margins, so the positions simply add up: a line at (0, 45) and a placeholder
    // at (50, 0) give (50, 45) in this group's content box.
    p.x += linePosition.x;
    p.y += linePosition.y;
    entry.child->AutoPosition(ToAbsPosition(origin, p, scale), p);
  }
}

}  // namespace Omber::Layout
