/*
 * Builds a read-only skin grid whose heading row becomes the table header, so grid row r is table
 * row r - 1. The constructor creates one item for every cell. ShowTexts then refreshes the header
 * and the items from GBK texts, and the sizing methods give the width and height a dialog needs to
 * show the grid.
 */
#include "GridTable.h"

#include <QHeaderView>
#include <QScrollBar>

#include "editor/ui/QtText.h"

namespace editor::ui {

TGridTable::TGridTable(QWidget* parent, const char* name, int cols, int gridRows, bool fixedFirstColumn)
    : skin::TskStringGrid(gridRows - 1, cols, parent), gridRows_(gridRows), fixedFirstColumn_(fixedFirstColumn) {
  setObjectName(name);
  verticalHeader()->hide();
  verticalHeader()->setDefaultSectionSize(DefaultRowHeight);
  horizontalHeader()->setSectionsClickable(false);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Tab leaves the grid for the dialog's next control; the arrows move between the cells.
  setTabKeyNavigation(false);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  // Every cell gets an item here, so ShowTexts can call item(row - 1, col) without meeting a null
  // item.
  for (int row = 0; row < rowCount(); ++row) {
    for (int col = 0; col < cols; ++col) {
      auto* item = new QTableWidgetItem;
      // A fixed first column is enabled but not selectable, and takes the button colour so it
      // reads as row headings.
      if (fixedFirstColumn_ && col == 0) {
        item->setFlags(Qt::ItemIsEnabled);
        item->setBackground(palette().button());
      } else {
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      }
      setItem(row, col, item);
    }
  }
}

void TGridTable::ShowTexts(const std::function<const std::string&(int col, int row)>& cell) {
  for (int col = 0; col < columnCount(); ++col) {
    const QString heading = QStringFromGbk(cell(col, 0));
    QTableWidgetItem* header = horizontalHeaderItem(col);
    if (!header) setHorizontalHeaderItem(col, header = new QTableWidgetItem);
    // Texts are set only where they differ, so an unchanged header or cell is left as it is.
    if (header->text() != heading) header->setText(heading);
    // Grid row 0 went to the header above, so grid rows 1 to gridRows - 1 fill table rows 0 to
    // gridRows - 2.
    for (int row = 1; row < gridRows_; ++row) {
      const QString text = QStringFromGbk(cell(col, row));
      if (item(row - 1, col)->text() != text) item(row - 1, col)->setText(text);
    }
  }
}

QRect TGridTable::CellRect(int col, int gridRow) const { return visualRect(model()->index(gridRow - 1, col)); }

int TGridTable::ColumnsWidth() const {
  // The vertical scroll bar's width is always reserved, whether the bar shows or not, plus the
  // frame on both sides.
  int width = 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
  for (int col = 0; col < columnCount(); ++col) width += columnWidth(col);
  return width;
}

int TGridTable::RowsHeight(int rows) const {
  // For example, with a frame of 1, a header of 26 and 5 rows: 2 + 26 + 5 * 24 = 148.
  return 2 * frameWidth() + horizontalHeader()->sizeHint().height() + rows * DefaultRowHeight;
}

}  // namespace editor::ui
