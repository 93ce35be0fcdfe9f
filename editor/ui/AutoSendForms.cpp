/*
 * Builds the interval dialog and the automatic-send dialog. The latter is a TAutoSendView over a
 * TAutoSend it does not own. Toolbar actions, grid presses, keys and the file picker each forward
 * to sender_ through TErrorGuard::Run. The sender calls back Changed to refill the grid and the
 * start caption, and RunIntervalDialog to ask for an interval through the TAutoSendTimeForm set
 * after construction. A small picker button floats over the current row's file cell and is placed
 * again after every scroll, resize, column resize, cell change and mouse event.
 */
#include "AutoSendForms.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "editor/ui/ErrorGuard.h"
#include "editor/ui/GridTable.h"
#include "editor/ui/QtText.h"
#include "editor/ui/Skinning.h"
#include "skin/SkinToolBar.h"

namespace editor::ui {

namespace {

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

// The picker is 4 px shorter than a default row, so with the 2 px top offset in PlacePicker it
// sits inside the row.
constexpr int PickerSize = TGridTable::DefaultRowHeight - 4;

// The picker's "Dot" glyph: three dots, as a "choose a file" button shows.
QIcon DotGlyph() {
  // A 12×12 transparent pixmap with three 2×2 squares at x = 1, 5 and 9, near the bottom, like an
  // ellipsis.
  QPixmap pixmap(12, 12);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::black);
  for (int x : {1, 5, 9}) painter.drawRect(x, 8, 2, 2);
  return QIcon(pixmap);
}

}  // namespace

// ---- Interval dialog -----------------------------------------------------------------------

TAutoSendTimeForm::TAutoSendTimeForm(QWidget* parent) : QDialog(parent) {
  setObjectName("AutoSendTimeForm");
  setWindowTitle(Text("自动发送时间间隔"));
  auto* column = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  auto* label = new QLabel(Text("时间间隔："), this);
  label->setObjectName("Label1");
  row->addWidget(label);
  spin_ = new QSpinBox(this);
  spin_->setObjectName("SpinEdit1");
  // The limits come from AutoSend.h. The initial DefaultValue is replaced by RunIntervalDialog
  // each time the dialog runs.
  spin_->setRange(int(AutoSendMinInterval), int(AutoSendMaxInterval));
  spin_->setValue(DefaultValue);
  row->addWidget(spin_);
  column->addLayout(row);
  auto* buttons = new QHBoxLayout;
  // Either button closes it; the caller takes the spin's value in both cases.
  for (auto [name, caption] : {std::pair{"OkBtn", "确  定"}, std::pair{"ReturnBtn", "返  回"}}) {
    auto* button = NewButton(Text(caption), this);
    button->setObjectName(name);
    // A focused button does not become the dialog's default.
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(button);
  }
  column->addLayout(buttons);
  Skinning(this);
}

// ---- Automatic-send dialog -----------------------------------------------------------------

TAutoSendForm::TAutoSendForm(TAutoSend& sender, QWidget* parent) : QDialog(parent), sender_(sender) {
  setObjectName("AutoSendForm");
  setWindowTitle(Text("自动发送设置"));
  auto* column = new QVBoxLayout(this);

  auto* bar = new skin::TskToolBar(this);
  bar->setObjectName("ToolBar1");
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  // The helper makes a text-only bar action whose handler runs through TErrorGuard::Run. It
  // returns the action so the start action can be kept and relabelled.
  auto addAction = [&](const char* name, const char* caption, auto action) {
    QAction* item = bar->addAction(Text(caption));
    item->setObjectName(name);
    connect(item, &QAction::triggered, this, [action] { TErrorGuard::Run(action); });
    return item;
  };
  addAction("SaveBtn", "保 存", [this] { sender_.Save(); });
  addAction("IntervalBtn", "设定间隔时间", [this] { sender_.SetInterval(); });
  // Changed sets this action's text from sender_.StartCaption().
  start_ = addAction("StartBtn", "启 动", [this] { sender_.StartStop(); });
  addAction("ReturnBtn", "返 回", [this] { accept(); });
  // The bar's buttons are Tab stops of the dialog (Space presses them).
  for (QAction* action : bar->actions())
    if (QWidget* button = bar->widgetForAction(action)) button->setFocusPolicy(Qt::TabFocus);
  column->addWidget(bar);

  grid_ = new TGridTable(this, "ItemGrid", TAutoSend::Cols, TAutoSend::Rows, false);
  grid_->setColumnWidth(0, 70);
  grid_->setColumnWidth(1, 460);
  // The grid's minimum size fits all its columns and eight rows.
  grid_->setMinimumSize(grid_->ColumnsWidth(), grid_->RowsHeight(8));
  column->addWidget(grid_);
  connect(grid_, &QTableWidget::cellPressed, this, [this](int row, int col) {
    // Grid rows are 0-based but the sender's are 1-based, and the column comes first: a press on
    // grid row 0, column 1 calls MouseDown(1, 1).
    TErrorGuard::Run([&] { sender_.MouseDown(col, row + 1); });
  });
  connect(grid_, &QTableWidget::currentCellChanged, this, [this] { PlacePicker(); });
  connect(grid_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { PlacePicker(); });
  connect(grid_->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { PlacePicker(); });
  connect(grid_->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { PlacePicker(); });
  // The viewport receives the mouse and resize events the picker follows; the grid itself receives
  // the keys.
  grid_->viewport()->installEventFilter(this);
  grid_->installEventFilter(this);

  picker_ = new QToolButton(this);
  picker_->setObjectName("FilePicker");
  picker_->setIcon(DotGlyph());
  picker_->setFixedSize(PickerSize, PickerSize);
  connect(picker_, &QToolButton::clicked, this, [this] { TErrorGuard::Run([this] { sender_.PickFile(CurrentRow()); }); });

  // The dialog starts on the first row's file column, so the picker has a row to follow.
  grid_->setCurrentCell(0, 1);
  // The view is registered before Changed fills the grid and the caption for the first time.
  sender_.SetView(this);
  Changed();
  Skinning(this);
}

// Unregisters the view so the sender, held only by reference, no longer calls back into a
// destroyed dialog.
TAutoSendForm::~TAutoSendForm() { sender_.SetView(nullptr); }

// With no current cell, currentRow() is -1 and is clamped to 0, giving row 1. A current grid row
// of 2 gives 3.
int TAutoSendForm::CurrentRow() const { return std::max(grid_->currentRow(), 0) + 1; }

void TAutoSendForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  TErrorGuard::Run([this] { sender_.Show(); });
  // The picker is placed after the sender's Show, once the dialog is being shown.
  PlacePicker();
}

bool TAutoSendForm::eventFilter(QObject* watched, QEvent* event) {
  // On the grid, Space ticks or clears the current row's "是否发送" and Enter chooses its file,
  // as a click in the mark's cell and on the picker do.
  if (watched == grid_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // The keypad flag is ignored so keypad Enter counts. Any other modifier lets the key through
    // to the grid.
    if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      if (key->key() == Qt::Key_Space) {
        TErrorGuard::Run([this] { sender_.MouseDown(0, CurrentRow()); });
        // Returning true keeps the grid from handling the key as well.
        return true;
      }
      if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        TErrorGuard::Run([this] { sender_.PickFile(CurrentRow()); });
        return true;
      }
    }
  }
  // The base filter's answer is kept and returned after the picker is placed.
  const bool result = QDialog::eventFilter(watched, event);
  // The picker follows the current row while the mouse presses, drags and lets go.
  if (watched == grid_->viewport() &&
      (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove ||
       event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::Resize))
    PlacePicker();
  return result;
}

void TAutoSendForm::Changed() {
  // Each cell's text is read by reference from sender_.Cell(col, row).
  grid_->ShowTexts([this](int col, int row) -> const std::string& { return sender_.Cell(col, row); });
  start_->setText(QStringFromGbk(sender_.StartCaption()));
  PlacePicker();
}

// At the right end of the current row's file cell, while that row is in view.
void TAutoSendForm::PlacePicker() {
  const int row = CurrentRow() - 1;
  const int top = grid_->rowViewportPosition(row);
  // The picker hides unless the whole row lies inside the viewport. For example, a top of 300 with
  // height 24 in a 310-high viewport gives 324 > 310, so it hides; a negative top (a row above the
  // view) also hides it.
  if (top < 0 || top + grid_->rowHeight(row) > grid_->viewport()->height()) {
    picker_->hide();
    return;
  }
  // The skin's frame holds the dialog's content, the picker among it: place it in its own
  // parent's coordinates.
  const QPoint origin = grid_->viewport()->mapTo(picker_->parentWidget(), QPoint(0, 0));
  // The right edge of column 1 in viewport coordinates. The picker's right edge sits 1 px past it
  // and its top 2 px below the row's top.
  const int right = grid_->columnViewportPosition(1) + grid_->columnWidth(1);
  picker_->move(origin.x() + right - picker_->width() + 1, origin.y() + top + 2);
  picker_->show();
  picker_->raise();
}

int TAutoSendForm::RunIntervalDialog(int value) {
  // Without an interval dialog the value is returned unchanged and nothing is shown.
  if (!timeForm_) return value;
  timeForm_->Spin()->setValue(value);
  // The exec result is not checked, since both buttons accept; the spin's value is returned either
  // way.
  timeForm_->exec();
  return timeForm_->Spin()->value();
}

}  // namespace editor::ui
