/*
 * Fills, places and drives the pop-up value list. ShowItems rebuilds the rows and shows the list
 * at screen coordinates; the edit forwards keys through HandleKey, which steps the current row or
 * chooses. Choose hides the list before telling OnSelected the row. While the list shows, it
 * filters every application event so that a press elsewhere hides it. The filter is installed on
 * each show and removed on hide and in the destructor.
 */
#include "PropertySelect.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "editor/core/PropertyEditor.h"
#include "editor/ui/ErrorGuard.h"
#include "editor/ui/QtText.h"

namespace editor::ui {

TPropertySelect::TPropertySelect() : QListWidget(nullptr) {
  setObjectName("PropertySelect1");
  // A frameless tool window that stays on top; with no activation on show and no focus policy, the
  // edit keeps the focus.
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  QFont font(QString::fromUtf8("宋体"));
  font.setPointSize(9);
  setFont(font);
  setUniformItemSizes(true);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // One plain line round the list: a sunken box would take two pixels a side from the items'
  // height the list is sized for.
  setFrameShape(QFrame::Box);
  setFrameShadow(QFrame::Plain);
  setLineWidth(1);
  resize(100, ListDefaultHeight);
  // Switching away from the application hides the list.
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    if (state != Qt::ApplicationActive) hide();
  });
}

// Also removed here in case the list is destroyed while still shown.
TPropertySelect::~TPropertySelect() { qApp->removeEventFilter(this); }

int TPropertySelect::ItemHeight() const { return ListItemHeight; }

void TPropertySelect::ShowItems(const std::vector<std::string>& items, int index, const QRect& bounds) {
  clear();
  for (const std::string& item : items) {
    auto* row = new QListWidgetItem(QStringFromGbk(item), this);
    // Every row is given ListItemHeight, matching the uniform item sizes and the height the list
    // is sized for.
    row->setSizeHint(QSize(0, ListItemHeight));
  }
  // The index is clamped: 7 among 5 items selects 4, -1 selects 0, and an empty list has no
  // current row.
  setCurrentRow(count() > 0 ? std::clamp(index, 0, count() - 1) : -1);
  setGeometry(bounds);
  show();
  // Scrolled after show, once the list has its size, so the current item is in view.
  if (currentItem()) scrollToItem(currentItem());
}

int TPropertySelect::TextWidth(const std::vector<std::string>& items) const {
  int widest = 0;
  for (const std::string& item : items)
    widest = std::max(widest, fontMetrics().horizontalAdvance(QStringFromGbk(item)));
  // The frame and the item margins.
  return widest + 2 * frameWidth() + 6;
}

void TPropertySelect::Step(int by) {
  if (count() == 0) return;
  // Clamped at both ends: Page Down at row 95 of 100 stops at 99.
  setCurrentRow(std::clamp(currentRow() + by, 0, count() - 1));
}

void TPropertySelect::Choose() {
  const int index = currentRow();
  // The row is read before hide; OnSelected runs with the list already closed. With no current
  // row, nothing is reported.
  hide();
  if (OnSelected && index >= 0) TErrorGuard::Run([&] { OnSelected(index); });
}

bool TPropertySelect::HandleKey(QKeyEvent* event) {
  // The keys that dropped the list close it on its item, as a combo box's do.
  const bool alt = event->modifiers() & Qt::AltModifier;
  if (event->key() == Qt::Key_F4 || (alt && (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up))) {
    Choose();
    return true;
  }
  switch (event->key()) {
    case Qt::Key_Up: Step(-1); return true;
    case Qt::Key_Down: Step(1); return true;
    case Qt::Key_PageUp: Step(-10); return true;
    case Qt::Key_PageDown: Step(10); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: Choose(); return true;
    case Qt::Key_Escape: hide(); return true;
    default: return false;
  }
}

void TPropertySelect::mouseReleaseEvent(QMouseEvent* event) {
  QListWidget::mouseReleaseEvent(event);
  // Only a left release inside the list chooses, so dragging out and releasing elsewhere does not.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Choose();
}

void TPropertySelect::showEvent(QShowEvent* event) {
  QListWidget::showEvent(event);
  qApp->installEventFilter(this);
}

void TPropertySelect::hideEvent(QHideEvent* event) {
  qApp->removeEventFilter(this);
  QListWidget::hideEvent(event);
}

bool TPropertySelect::eventFilter(QObject* watched, QEvent* event) {
  // A press anywhere but in the list cancels it.
  if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
    auto* widget = qobject_cast<QWidget*>(watched);
    // A press on this list or one of its children passes; any other widget hides it. The press is
    // never consumed, so it still reaches its target.
    if (widget && widget != this && !isAncestorOf(widget)) hide();
  }
  return QListWidget::eventFilter(watched, event);
}

}  // namespace editor::ui
