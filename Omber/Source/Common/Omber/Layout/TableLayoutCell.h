#pragma once
// A table: child cells in rows, columns formed by position. The first
// displayed cell of every row is in column 0, the second in column 1, and so
// on; a column is as wide as its widest cell, an automatic row as high as its
// highest cell. Rows may instead have a fixed height or a height relative to
// the table's inner height; spare or missing space goes to rows and cells by
// their flex values.
//
// The table is built with a cursor: AddRow opens a row after the current
// one, AddCell inserts after the current cell of the current row.
//
// Thread safety: main thread only; no locks.

#include <Omber/Core/DynamicVector.h>
#include <Omber/Layout/GroupLayoutCell.h>

#include <list>
#include <memory>

namespace Omber::Layout {

// How a row gets its height: fixed when height >= 0, else relative to the
// table's height inside its margins when relativeHeight >= 0, else
// automatic (its highest cell).
struct CTableRowOptions {
  double relativeHeight = -1.0;
  int height = -1;
  double flex = 0.0;
};

class ITableLayoutRow {
 public:
  // The table removes and deletes the row.
  virtual void RemoveFromParent() = 0;
  virtual ~ITableLayoutRow() = default;
};

class CTableLayoutCell : public CBaseGroupLayoutCell {
 public:
  // Automatic size is on; the fixed size matters once it is switched off.
  CTableLayoutCell(int width, int height, int xMargin, int yMargin, int xSpacing, int ySpacing);
  CTableLayoutCell(Core::C2DSize const& fixedSize, int xMargin, int yMargin, int xSpacing, int ySpacing);
  // Stops recomputing, then deletes the rows and the owned cells.
  ~CTableLayoutCell() override;

  void Clear() override;
  void AutoSetVisibility() override;
  void AutoPosition(Core::C2DFloatPoint const& origin, Core::C2DPoint const& position) override;
  void SetAutoRecompute(bool on, bool recomputeNow) override;
  // This cell first, then every child; returns this cell's previous state.
  bool EnableEvents(bool enable) override;
  void ComputeInternalSize(bool recompute) override;

  // Removes and deletes the row (with its owned cells); the cursor then
  // goes to the end of the last row, whether or not the row was found.
  virtual void RemoveRow(ITableLayoutRow* row);
  // The row position goes just after `row`; null or a foreign row puts it
  // before the first row, so that the next AddRow inserts at the front.
  virtual void SetCurrentRow(ITableLayoutRow* row);
  virtual ITableLayoutRow* GetCurrentRow() const;
  // Null (nothing done) for a null cell or when no row exists.
  ILayoutOptions* AddCell(ILayoutCell* cell, CLayoutOptions const& options,
                          Core::EOwnership ownership) override;
  void RemoveCell(ILayoutCell* cell, bool deleteIt) override;
  // Null puts the cell position at the start of the current row; a cell of
  // the table moves the cursor just after it; a foreign cell to the end.
  void SetCurrentCell(ILayoutCell* cell) override;
  ILayoutCell* GetCurrentCell() const override;

  // Inserts a row just after the current row and makes it current.
  ITableLayoutRow* AddRow(CTableRowOptions const& options);
  void SetXSpacing(int spacing);
  void SetYSpacing(int spacing);
  int GetXSpacing() const { return xSpacing_; }
  int GetYSpacing() const { return ySpacing_; }
  int GetColumnCount() const { return columnCount_; }
  int GetRowCount() const { return rowCount_; }

 private:
  class CRow : public ITableLayoutRow {
   public:
    CRow(CTableLayoutCell& table, CTableRowOptions const& options) : options(options), table(table) {}
    CRow(const CRow&) = delete;
    CRow& operator=(const CRow&) = delete;
    // Deletes the owned cells; the others lose their link to the table.
    ~CRow() override;
    void RemoveFromParent() override { table.RemoveRow(this); }

    bool IsFixed() const { return options.height >= 0; }
    bool IsRelative() const { return options.height < 0 && options.relativeHeight >= 0; }
    bool IsAutomatic() const { return options.height < 0 && options.relativeHeight < 0; }
    double Flex() const { return options.flex > 0.0 ? options.flex : 0.0; }

    std::list<CLayoutElement> cells;
    CTableRowOptions options;
    int cellCount = 0;
    CTableLayoutCell& table;
  };
  using Rows = std::list<std::unique_ptr<CRow>>;
  using Cells = std::list<CLayoutElement>;

  CRow* CurrentRow() const;
  int LargestCellCount() const;
  template <class F>
  void ForEachChild(F&& action);
  // (0.0, 0.0) and (0, 0) to every child: the table is not displayed.
  void HideChildren();

  int xSpacing_;
  int ySpacing_;
  int columnCount_ = 0;
  int rowCount_ = 0;
  Core::TDynamicVector<int> columnWidths_;
  Core::TDynamicVector<int> rowHeights_;
  Rows rows_;
  Rows::iterator rowCursor_;
  Cells::iterator cellCursor_;
};

}  // namespace Omber::Layout
