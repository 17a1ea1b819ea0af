/*
 * Keeps a grid of child cells as a list of rows, measures it and places the children. A change to
 * rows, cells or spacing ends in _RecomputeOnChange. ComputeInternalSize measures columns and rows
 * into columnWidths_, rowHeights_ and internalSize_; AutoPosition compares that with the size the
 * table really has, hands out relative and flex space, measures again and positions each child.
 * The two vectors are indexed by displayed column and by row, so their counts have to match
 * columnCount_ and rowCount_ before they are used.
 */
#include <Omber/Layout/TableLayoutCell.h>

#include <algorithm>
#include <vector>

namespace Omber::Layout {

using Core::C2DFloatPoint;
using Core::C2DPoint;
using Core::C2DSize;
using Core::RoundDoubleToInt;

namespace {

// The table's rounding: half away from zero.
int TableClosestInt(double value) {
  return RoundDoubleToInt(value);
}

}  // namespace

CTableLayoutCell::CRow::~CRow() {
  for (CLayoutElement& element : cells) {
    element.options.GetLayoutOptionsChangedEvent().RemoveListener(table.optionsChangedCommand_);
    if (element.ownership == Core::kOwned) {
      delete element.cell;
    } else {
      // This cell outlives the row, while the options its link points at are destroyed with the
      // row's list.
      element.cell->SetParent(nullptr, nullptr);
    }
  }
}

// The cell cursor gets no value here: it belongs to a row's list and means something only while
// CurrentRow() is not null, which is why the methods test the row first.
CTableLayoutCell::CTableLayoutCell(int width, int height, int xMargin, int yMargin, int xSpacing,
                                   int ySpacing)
    : CBaseGroupLayoutCell(xMargin, yMargin),
      xSpacing_(xSpacing),
      ySpacing_(ySpacing),
      rowCursor_(rows_.end()) {
  fixedSize_ = C2DSize(width, height);
}

CTableLayoutCell::CTableLayoutCell(C2DSize const& fixedSize, int xMargin, int yMargin, int xSpacing,
                                   int ySpacing)
    : CTableLayoutCell(fixedSize.width, fixedSize.height, xMargin, yMargin, xSpacing, ySpacing) {}

CTableLayoutCell::~CTableLayoutCell() {
  // Clear() ends in _RecomputeOnChange, which must not start a layout from a table being
  // destroyed.
  SetAutoRecompute(false, false);
  Clear();
}

template <class F>
void CTableLayoutCell::ForEachChild(F&& action) {
  for (auto& row : rows_) {
    for (CLayoutElement& element : row->cells) action(element);
  }
}

// The cursor stands one past the current row. At begin() there is no current row, either because
// the table is empty or because the next row is to go to the front.
CTableLayoutCell::CRow* CTableLayoutCell::CurrentRow() const {
  if (rowCursor_ == rows_.begin()) return nullptr;
  return std::prev(rowCursor_)->get();
}

// Counts hidden cells too, so the result is an upper bound for the displayed columns and a column
// index stays inside the vectors sized by it.
int CTableLayoutCell::LargestCellCount() const {
  int largest = 0;
  for (const auto& row : rows_) largest = std::max(largest, row->cellCount);
  return largest;
}

ITableLayoutRow* CTableLayoutCell::AddRow(CTableRowOptions const& options) {
  // The insertion leaves the cursor just after the new row, which thereby becomes current: with
  // rows A, B and A current, adding N gives A, N, B with N current.
  auto added = rows_.insert(rowCursor_, std::make_unique<CRow>(*this, options));
  cellCursor_ = (*added)->cells.end();
  ++rowCount_;
  _RecomputeOnChange();
  return added->get();
}

void CTableLayoutCell::RemoveRow(ITableLayoutRow* row) {
  auto found =
      std::find_if(rows_.begin(), rows_.end(), [row](const auto& entry) { return entry.get() == row; });
  const bool held = found != rows_.end();
  if (held) {
    // Only a row as wide as the table can lower the column count, so the other rows are scanned
    // again in that case alone.
    const bool widest = (*found)->cellCount == columnCount_;
    // Taken out of the list first, so that the table never reaches a row
    // that is being destroyed.
    std::unique_ptr<CRow> removed = std::move(*found);
    rows_.erase(found);
    --rowCount_;
    if (widest) columnCount_ = LargestCellCount();
    removed.reset();
  }
  // Either cursor may have pointed into what was removed: the row cursor if the row after the
  // current one went, the cell cursor if the current row itself did.
  rowCursor_ = rows_.end();
  if (!rows_.empty()) cellCursor_ = rows_.back()->cells.end();
  if (held) _RecomputeOnChange();
}

void CTableLayoutCell::SetCurrentRow(ITableLayoutRow* row) {
  // Choosing the current row again keeps the cell position, whereas choosing another row moves it
  // to that row's end.
  if (row != nullptr && row == GetCurrentRow()) return;
  auto found =
      std::find_if(rows_.begin(), rows_.end(), [row](const auto& entry) { return entry.get() == row; });
  if (row == nullptr || found == rows_.end()) {
    rowCursor_ = rows_.begin();
    return;
  }
  rowCursor_ = std::next(found);
  cellCursor_ = (*found)->cells.end();
}

ITableLayoutRow* CTableLayoutCell::GetCurrentRow() const {
  return CurrentRow();
}

ILayoutOptions* CTableLayoutCell::AddCell(ILayoutCell* cell, CLayoutOptions const& options,
                                          Core::EOwnership ownership) {
  CRow* row = CurrentRow();
  if (cell == nullptr || row == nullptr) return nullptr;
  // Inserting before the cell position leaves it just after the new entry.
  auto added = row->cells.emplace(cellCursor_, cell, options, ownership);
  // List nodes do not move, so this pointer and the one returned stay valid until the cell's entry
  // is erased.
  cell->SetParent(this, &added->options);
  ++row->cellCount;
  columnCount_ = std::max(columnCount_, row->cellCount);
  _RecomputeOnChange();
  added->options.GetLayoutOptionsChangedEvent().AddListener(optionsChangedCommand_);
  return &added->options;
}

void CTableLayoutCell::RemoveCell(ILayoutCell* cell, bool deleteIt) {
  if (cell == nullptr) return;
  for (auto& row : rows_) {
    auto found = std::find_if(row->cells.begin(), row->cells.end(),
                              [cell](CLayoutElement const& element) { return element.cell == cell; });
    if (found == row->cells.end()) continue;
    found->options.GetLayoutOptionsChangedEvent().RemoveListener(optionsChangedCommand_);
    if (deleteIt && found->ownership == Core::kOwned) delete found->cell;
    row->cells.erase(found);
    --row->cellCount;
    columnCount_ = LargestCellCount();
    // The cursor may stand on the erased node. A cursor in another row is left alone, since
    // erasing from one list does not disturb another.
    if (row.get() == CurrentRow()) cellCursor_ = row->cells.end();
    _RecomputeOnChange();
    return;
  }
}

void CTableLayoutCell::SetCurrentCell(ILayoutCell* cell) {
  if (cell == GetCurrentCell()) return;
  if (cell == nullptr) {
    if (CRow* row = CurrentRow()) cellCursor_ = row->cells.begin();
    return;
  }
  // The search covers all rows, so choosing a cell can change the current row as well.
  for (auto rowIt = rows_.begin(); rowIt != rows_.end(); ++rowIt) {
    Cells& cells = (*rowIt)->cells;
    auto found = std::find_if(cells.begin(), cells.end(),
                              [cell](CLayoutElement const& element) { return element.cell == cell; });
    if (found == cells.end()) continue;
    rowCursor_ = std::next(rowIt);
    cellCursor_ = std::next(found);
    return;
  }
  rowCursor_ = rows_.end();
  if (!rows_.empty()) cellCursor_ = rows_.back()->cells.end();
}

ILayoutCell* CTableLayoutCell::GetCurrentCell() const {
  CRow* row = CurrentRow();
  if (row == nullptr || cellCursor_ == row->cells.begin()) return nullptr;
  return std::prev(cellCursor_)->cell;
}

void CTableLayoutCell::Clear() {
  rows_.clear();
  columnCount_ = 0;
  rowCount_ = 0;
  columnWidths_.SetCount(0);
  rowHeights_.SetCount(0);
  // On the empty list end() equals begin(), so CurrentRow() is null and the old cell cursor is not
  // touched again.
  rowCursor_ = rows_.end();
  _RecomputeOnChange();
}

void CTableLayoutCell::SetXSpacing(int spacing) {
  if (spacing == xSpacing_) return;
  xSpacing_ = spacing;
  _RecomputeOnChange();
}

void CTableLayoutCell::SetYSpacing(int spacing) {
  if (spacing == ySpacing_) return;
  ySpacing_ = spacing;
  _RecomputeOnChange();
}

bool CTableLayoutCell::EnableEvents(bool enable) {
  const bool previous = CLayoutCell::EnableEvents(enable);
  ForEachChild([enable](CLayoutElement& element) { element.cell->EnableEvents(enable); });
  return previous;
}

void CTableLayoutCell::SetAutoRecompute(bool on, bool recomputeNow) {
  // The children switch without recomputing, so that at most one recompute starts, from this
  // table, once the whole subtree has the new setting.
  ForEachChild([on](CLayoutElement& element) { element.cell->SetAutoRecompute(on, false); });
  CLayoutCell::SetAutoRecompute(on, recomputeNow);
}

void CTableLayoutCell::AutoSetVisibility() {
  ForEachChild([](CLayoutElement& element) { element.cell->AutoSetVisibility(); });
}

void CTableLayoutCell::HideChildren() {
  ForEachChild(
      [](CLayoutElement& element) { element.cell->AutoPosition(C2DFloatPoint(0.0, 0.0), C2DPoint(0, 0)); });
}

// Runs in two modes. With `recompute` the grid is measured from its cells and relative rows count
// as 0, because their height depends on a table height not yet known. Without it, AutoPosition has
// already set the relative rows, and their heights are kept and added.
void CTableLayoutCell::ComputeInternalSize(bool recompute) {
  if (columnCount_ == 0) return;
  columnWidths_.SetCount(columnCount_);
  for (int c = 0; c < columnCount_; ++c) columnWidths_[c] = 0;
  // Resized only on a different count, since the relative rows' heights must survive a call
  // without `recompute`.
  if (rowHeights_.GetCount() != rowCount_) rowHeights_.SetCount(rowCount_);
  int i = 0;
  for (auto& row : rows_) {
    if (row->IsAutomatic()) rowHeights_[i] = 0;
    int c = 0;
    for (CLayoutElement& element : row->cells) {
      // A hidden cell does not advance the column: if the second of three is hidden, the third
      // falls into column 1. The loops in AutoPosition must skip in the same way, or their indexes
      // would no longer match these widths.
      if (!element.cell->GetDisplay()) continue;
      const C2DSize s = ComputeCellSize(element, recompute);
      columnWidths_[c] = std::max(columnWidths_[c], s.width);
      if (row->IsAutomatic()) rowHeights_[i] = std::max(rowHeights_[i], s.height);
      ++c;
    }
    if (row->IsFixed()) {
      rowHeights_[i] = row->options.height;
    } else if (recompute && row->IsRelative()) {
      rowHeights_[i] = 0;
    }
    ++i;
  }
  // Summed in 64 bits: cells of huge sizes add up past the int range.
  long long width = (columnCount_ - 1LL) * xSpacing_ + 2LL * xMargin_;
  for (int c = 0; c < columnCount_; ++c) width += columnWidths_[c];
  // For two automatic rows of 20 and 30 with spacing 5 and margin 4, the height is 5 + 8 + 50 =
  // 63.
  long long height = (rowCount_ - 1LL) * ySpacing_ + 2LL * yMargin_;
  i = 0;
  for (auto& row : rows_) {
    if (row->IsFixed()) {
      rowHeights_[i] = row->options.height;
      height += row->options.height;
    } else if (row->IsAutomatic()) {
      height += rowHeights_[i];
    } else if (!recompute && row->options.relativeHeight != 0.0) {
      height += rowHeights_[i];
    }
    ++i;
  }
  internalSize_ = C2DSize(SaturateToInt(width), SaturateToInt(height));
}

void CTableLayoutCell::AutoPosition(C2DFloatPoint const& origin, C2DPoint const& position) {
  if (!IsDisplayed()) {
    HideChildren();
    return;
  }
  layoutOrigin_ = origin;
  StoreCellPositionAttribute(position, true);

  // Children report their final size and position once, after the table.
  std::vector<bool> eventsWereOn;
  ForEachChild([&](CLayoutElement& element) { eventsWereOn.push_back(element.cell->EnableEvents(false)); });

  if (columnCount_ != columnWidths_.GetCount() || rowCount_ != rowHeights_.GetCount())
    ComputeInternalSize(true);
  // Still unequal for a table with rows but no cells, because ComputeInternalSize returns before
  // it sizes the vectors; nothing is then indexed.
  if (columnCount_ == columnWidths_.GetCount() && rowCount_ == rowHeights_.GetCount()) {
    const C2DSize size = GetSize();
    std::vector<double> columnFlex(static_cast<std::size_t>(columnCount_), 0.0);
    double rowFlex = 0.0;
    bool changed = false;

    // Relative rows and relative cell sizes.
    int i = 0;
    for (auto& row : rows_) {
      if (row->IsRelative()) {
        // Truncated, not rounded: 0.5 of a table 201 high with margin 10 is 90.5 and gives 90.
        rowHeights_[i] = static_cast<int>(row->options.relativeHeight * (size.height - 2 * yMargin_));
        changed = true;
      }
      rowFlex += row->Flex();
      int c = 0;
      for (CLayoutElement& element : row->cells) {
        if (!element.cell->GetDisplay()) continue;
        const C2DSize external = GetExternalCellSize(element.cell);
        C2DSize s = external;
        if (element.options.GetRelSizeX() >= 0) {
          s.width = static_cast<int>(element.options.GetRelSizeXValue() * (size.width - 2 * xMargin_));
        }
        if (element.options.GetRelSizeY() >= 0) {
          s.height = static_cast<int>(element.options.GetRelSizeYValue() * rowHeights_[i]);
        }
        if (s != external) {
          SetExternalCellSize(element.cell, s);
          changed = true;
        }
        columnFlex[c] = std::max(columnFlex[c], element.options.GetFlex());
        ++c;
      }
      ++i;
    }
    // The relative sizes have to be in internalSize_ before the spare space is taken from it
    // below.
    if (changed) ComputeInternalSize(false);

    // Row flex; the rounding error carries from row to row so that the
    // shares add up exactly.
    if (size.height != internalSize_.height) {
      // The space per unit of flex, negative when the grid is too high. With 10 spare and three
      // rows of flex 1, k is 3.33 and the shares come out as 3, 4 and 3.
      const double k = rowFlex != 0.0 ? (size.height - internalSize_.height) / rowFlex : 0.0;
      double carry = 0.0;
      i = 0;
      for (auto& row : rows_) {
        const double f = row->Flex();
        if (f != 0.0) {
          carry += f * k;
          const int share = TableClosestInt(carry);
          carry -= share;
          rowHeights_[i] += share;
          changed = true;
        }
        ++i;
      }
    }

    // Cell flex: a flexible cell takes its part of the column's width (by its
    // flex against the column's largest) plus its share of the spare width.
    double flexSum = 0.0;
    for (double f : columnFlex) flexSum += f;
    const double kx = flexSum != 0.0 ? (size.width - internalSize_.width) / flexSum : 0.0;
    i = 0;
    for (auto& row : rows_) {
      // Starts afresh in each row, as every row spreads the same spare width over the same
      // columns.
      double carry = 0.0;
      int c = 0;
      for (CLayoutElement& element : row->cells) {
        if (!element.cell->GetDisplay()) continue;
        const C2DSize external = GetExternalCellSize(element.cell);
        C2DSize s = external;
        const double f = element.options.GetFlex();
        if (f != 0.0) {
          carry += f * kx;
          const int share = TableClosestInt(carry);
          carry -= share;
          // The divisor is at least f, hence above 0. With kx 10 and a column 100 wide whose
          // largest flex is 2, a first cell of flex 2 gets 20 + 100 = 120, one of flex 1 gets 10 +
          // 50 = 60.
          s.width = share + TableClosestInt(columnWidths_[c] * f / columnFlex[c]);
        }
        if (element.options.GetRelSizeY() >= 0) {
          // Taken again because the row's height may have received a flex share since the first
          // pass.
          s.height = static_cast<int>(element.options.GetRelSizeYValue() * rowHeights_[i]);
        }
        if (s != external) {
          SetExternalCellSize(element.cell, s);
          changed = true;
        }
        ++c;
      }
      ++i;
    }
    // Automatic rows and all columns follow their cells again here, so the positions below use the
    // sizes the cells ended up with.
    if (changed) ComputeInternalSize(false);

    // The grid's origin inside the content box, by the internal alignment.
    int x0 = 0;
    int y0 = 0;
    if (internalSize_.height != size.height) {
      // Negative when the grid is larger than the table: a grid of 130 in a table of 100 starts at
      // -15 and sticks out equally on both sides.
      if (yInternalAlign_ == Core::Align::kVCenter) y0 += (size.height - internalSize_.height) / 2;
      if (yInternalAlign_ == Core::Align::kBottom) y0 += size.height - internalSize_.height;
    }
    if (internalSize_.width != size.width) {
      if (xInternalAlign_ == Core::Align::kHCenter) x0 += (size.width - internalSize_.width) / 2;
      if (xInternalAlign_ == Core::Align::kRight) x0 += size.width - internalSize_.width;
    }

    const double scale = GetAbsoluteScaleFactor();
    int y = y0;
    i = 0;
    for (auto& row : rows_) {
      int x = x0;
      int c = 0;
      const int rowHeight = rowHeights_[i];
      for (CLayoutElement& element : row->cells) {
        if (!element.cell->GetDisplay()) {
          element.cell->AutoPosition(C2DFloatPoint(0.0, 0.0), C2DPoint(0, 0));
          continue;
        }
        const C2DSize s = GetExternalCellSize(element.cell);
        const int columnWidth = columnWidths_[c];
        C2DPoint p(x, y);
        if (element.options.GetHAlign() == Core::Align::kHCenter) p.x += (columnWidth - s.width) / 2;
        if (element.options.GetHAlign() == Core::Align::kRight) p.x += columnWidth - s.width;
        // In a row at y 40 and 30 high, a cell 10 high lands at 50; the absolute place is derived
        // from 50, while the cell's own position gets 10.
        if (element.options.GetVAlign() == Core::Align::kVCenter) p.y += (rowHeight - s.height) / 2;
        if (element.options.GetVAlign() == Core::Align::kBottom) p.y += rowHeight - s.height;
        // The cell's position is its x in the content box and its y within its row.
        element.cell->AutoPosition(ToAbsPosition(origin, p, scale), C2DPoint(p.x, p.y - y));
        x += columnWidth + xSpacing_;
        ++c;
      }
      y += rowHeight + ySpacing_;
      ++i;
    }
  }

  std::size_t index = 0;
  ForEachChild([&](CLayoutElement& element) {
    // Relies on ForEachChild visiting the children in the same order as when the states were
    // recorded, so no child may be added or removed in between. Children whose events were already
    // off stay off.
    if (eventsWereOn[index++]) element.cell->EnableEvents(true);
  });
}

}  // namespace Omber::Layout
