/*
 * Shows a TTableReport in a scroll area. The report paints into a bitmap canvas in table
 * coordinates, and the view shifts those by the scroll-bar offsets. Mouse and key events are
 * turned into the report's calls in table coordinates, and AfterInput then updates the cursor and
 * the XOR drag line. Through SetHost(this) the report reaches the Host methods to repaint, resize
 * the scroll range, scroll and open or close editing. A QPlainTextEdit on the viewport is the
 * inline editor, kept over the editor's TextRect and synced both ways under the syncing_ guard.
 * Tab walks the cells in reading order, and a timer scrolls while a selection drag nears an edge.
 */
#include "TableView.h"

#include <QApplication>
#include <QFocusEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <vector>
#include <cstdlib>

#include "editor/ui/QtText.h"
#include "editor/ui/Skinning.h"
#include "platform/gfx/Canvas.h"

namespace editor::ui {

namespace {

// TRect's Right and Bottom lie outside it, QRect's corner points inside, hence the -1: {0,0,10,5}
// gives QRect (0,0)-(9,4), which is 10 by 5.
QRect ToQRect(const platform::TRect& r) { return QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1)); }

// Only Shift and Ctrl reach the table; Alt and Meta are dropped.
model::TTableShift ShiftOf(Qt::KeyboardModifiers m) {
  model::TTableShift s = 0;
  if (m & Qt::ShiftModifier) s |= model::tsShift;
  if (m & Qt::ControlModifier) s |= model::tsCtrl;
  return s;
}

// Other buttons give nullopt, and the press and release handlers then ignore the event.
std::optional<model::TTableButton> ButtonOf(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton: return model::TTableButton::Left;
    case Qt::RightButton: return model::TTableButton::Right;
    case Qt::MiddleButton: return model::TTableButton::Middle;
    default: return std::nullopt;
  }
}

// The key codes the table's engine looks at; 0 for the others.
uint16_t KeyOf(int key) {
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return model::vkReturn;
    case Qt::Key_Escape: return model::vkEscape;
    case Qt::Key_Left: return model::vkLeft;
    case Qt::Key_Up: return model::vkUp;
    case Qt::Key_Right: return model::vkRight;
    case Qt::Key_Down: return model::vkDown;
    default: return 0;
  }
}

// Arrow, and any value not listed, gives the arrow cursor.
Qt::CursorShape CursorOf(model::TTableCursor c) {
  switch (c) {
    case model::TTableCursor::Text: return Qt::IBeamCursor;
    case model::TTableCursor::SizeLeftRight: return Qt::SizeHorCursor;
    case model::TTableCursor::SizeUpDown: return Qt::SizeVerCursor;
    case model::TTableCursor::Arrow: break;
  }
  return Qt::ArrowCursor;
}

// Cell text (GBK, CR LF) to the edit's text and back.
QString EditText(const std::string& gbk) {
  // CR LF is replaced before lone CR; the other order would turn each CR LF into two line breaks.
  QString s = QStringFromGbk(gbk);
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  s.replace(QChar('\r'), QChar('\n'));
  return s;
}

std::string CellText(QString text) {
  // CellText undoes EditText: "a\r\nb" is shown as "a\nb" and stored again as "a\r\nb", while a
  // lone CR comes back as CR LF.
  text.replace(QChar::ParagraphSeparator, QChar('\n'));
  text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  return GbkFromQString(text);
}

// The cell's font as the table draws it: the same face, without anti-aliasing, so the edit
// breaks and spaces its lines as the cell does.
QFont FontOf(const platform::TLogFont& lf) {
  QFont f(DrawingFamily(platform::TFontDescription::FromLogFont(lf)));
  f.setStyleStrategy(QFont::NoAntialias);
  // A negative height is the character height, a positive one the cell's; both near enough.
  f.setPixelSize(std::clamp(lf.Height == 0 ? 16 : std::abs(lf.Height), 1, 2048));
  f.setBold(lf.Weight >= platform::TLogFont::kWeightBold);
  f.setItalic(lf.Italic != 0);
  f.setUnderline(lf.Underline != 0);
  f.setStrikeOut(lf.StrikeOut != 0);
  return f;
}

Qt::Alignment AlignmentOf(uint32_t horz) {
  if (horz == model::chaCenter) return Qt::AlignHCenter;
  if (horz == model::chaRight) return Qt::AlignRight;
  // Any value other than centre or right aligns left.
  return Qt::AlignLeft;
}

}  // namespace

TTableView::TTableView(QWidget* parent) : QAbstractScrollArea(parent) {
  setObjectName("scbMain");
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setMouseTracking(true);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);

  // As a child of the viewport, the edit shares the viewport coordinates that PlaceEditor
  // computes. It stays hidden until the report opens an editor.
  edit_ = new QPlainTextEdit(viewport());
  edit_->setObjectName("TableInlineEditor");
  edit_->setFrameShape(QFrame::NoFrame);
  edit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);  // the edit still follows its caret
  edit_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  edit_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  // With no margin, the text starts at the TextRect's edge, as the cell's own text does.
  edit_->document()->setDocumentMargin(0);
  edit_->hide();
  edit_->installEventFilter(this);
  connect(edit_->document(), &QTextDocument::contentsChange,
          [this](int position, int, int) { changeAt_ = position; });
  connect(edit_, &QPlainTextEdit::textChanged, [this] { EditorTextChanged(); });

  autoScroll_ = new QTimer(this);
  autoScroll_->setInterval(AutoScrollMs);
  connect(autoScroll_, &QTimer::timeout, [this] { AutoScrollTick(); });
}

// Detaches the report so it is no longer hosted by a destroyed view.
TTableView::~TTableView() { SetTable(nullptr); }

void TTableView::SetTable(model::TTableReport* table) {
  // The host is cleared only if it is still this view; a report that another host has taken keeps
  // it.
  if (table_ && table_->Host() == this) table_->SetHost(nullptr);
  table_ = table;
  if (table_) table_->SetHost(this);
  // A new table drops the old drag line and refreshes the scroll range, the editor and the
  // picture.
  shownDragLine_.reset();
  UpdateScrollBars();
  EditorChanged();
  viewport()->update();
}

QPoint TTableView::TablePoint(const QPoint& p) const {
  // Viewport coordinates plus the scroll offsets give table coordinates: with the scroll bars at
  // (100, 50), the viewport point (10, 20) is table point (110, 70).
  return p + QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

// ---- Host ----------------------------------------------------------------------------------

void TTableView::InvalidateTableRect(const platform::TRect& rect) {
  const QPoint s = TablePoint({0, 0});
  const platform::TRect shown{s.x(), s.y(), s.x() + viewport()->width(), s.y() + viewport()->height()};
  // Only the part of `rect` inside the visible area is repainted, moved back into viewport
  // coordinates; a rectangle wholly off screen is ignored.
  const platform::TRect r = platform::Intersect(rect, shown);
  if (r.IsEmpty()) return;
  viewport()->update(ToQRect(r.Offset(-s.x(), -s.y())));
}

void TTableView::ExtentChanged() {
  UpdateScrollBars();
  viewport()->update();
}

void TTableView::ScrollTo(int x, int y) {
  horizontalScrollBar()->setValue(x);
  verticalScrollBar()->setValue(y);
}

platform::TSize TTableView::ViewportSize() const { return {viewport()->width(), viewport()->height()}; }

void TTableView::UpdateScrollBars() {
  const platform::TSize extent = table_ ? table_->Extent() : platform::TSize{};
  const QSize view = viewport()->size();
  // The range ends at extent minus view, never below 0. An extent 1000 wide in a 400 px viewport
  // scrolls 0..600; a table narrower than the view gets 0..0.
  horizontalScrollBar()->setRange(0, std::max(0, extent.cx - view.width()));
  horizontalScrollBar()->setPageStep(view.width());
  horizontalScrollBar()->setSingleStep(AutoScrollStep);
  verticalScrollBar()->setRange(0, std::max(0, extent.cy - view.height()));
  verticalScrollBar()->setPageStep(view.height());
  verticalScrollBar()->setSingleStep(AutoScrollStep);
}

// ---- The inline editor ---------------------------------------------------------------------

void TTableView::EditorChanged() {
  const model::TInlineEditor* e = table_ ? &table_->Editor() : nullptr;
  // With no table or no open editor, the edit hides and shownText_ empties, so the next open loads
  // the cell text afresh. The view takes the focus back if the edit had it, so keys keep reaching
  // the table.
  if (!e || !e->Open) {
    const bool hadFocus = edit_->hasFocus();
    edit_->hide();
    shownText_.clear();
    if (hadFocus) setFocus(Qt::OtherFocusReason);
    return;
  }
  // Marks the changes below as the view's own, so EditorTextChanged does not send them back to the
  // report.
  syncing_ = true;
  edit_->setFont(FontOf(e->Font));
  QPalette palette = edit_->palette();
  palette.setColor(QPalette::Base, QColorFromColorRef(e->BackColor));
  palette.setColor(QPalette::Text, QColorFromColorRef(e->TextColor));
  edit_->setPalette(palette);
  QTextOption option = edit_->document()->defaultTextOption();
  option.setAlignment(AlignmentOf(e->HorzAlign));
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  edit_->document()->setDefaultTextOption(option);
  // The text is reloaded only when the edit first shows or the report's text differs from what it
  // last held. A call made while typing, with equal text, leaves the caret alone.
  if (!edit_->isVisible() || e->Text != shownText_) {
    edit_->setPlainText(EditText(e->Text));
    edit_->moveCursor(QTextCursor::End);
    shownText_ = e->Text;
  }
  syncing_ = false;
  PlaceEditor();
  // The focus moves into the edit only when it first appears.
  if (!edit_->isVisible()) {
    edit_->show();
    edit_->setFocus(Qt::OtherFocusReason);
  }
}

void TTableView::PlaceEditor() {
  if (!table_ || !table_->Editor().Open) return;
  const platform::TRect& r = table_->Editor().TextRect;
  const QPoint s = TablePoint({0, 0});
  // Table coordinates become viewport coordinates. The size is at least 1 by 1, even for an empty
  // TextRect.
  edit_->setGeometry(r.Left - s.x(), r.Top - s.y(), std::max(1, r.Width()), std::max(1, r.Height()));
}

void TTableView::EditorTextChanged() {
  // Ignores changes the view makes itself and any made while no editor is open.
  if (syncing_ || !table_ || !table_->Editor().Open) return;
  const std::string text = CellText(edit_->toPlainText());
  if (table_->SetEditorText(text)) {
    // The accepted text is recorded, so the next EditorChanged finds it equal and keeps the caret.
    shownText_ = text;
    return;
  }
  // Too long: the edit goes back to what the cell holds, the caret to where the change began.
  const int at = changeAt_;
  syncing_ = true;
  edit_->setPlainText(EditText(shownText_));
  QTextCursor cursor = edit_->textCursor();
  // characterCount counts the closing paragraph separator, so count - 1 is the last caret
  // position. The min keeps the remembered position inside the shorter restored text.
  cursor.setPosition(std::min(at, edit_->document()->characterCount() - 1));
  edit_->setTextCursor(cursor);
  syncing_ = false;
}

// ---- Painting and scrolling ----------------------------------------------------------------

void TTableView::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  const QRect area = event->rect();
  // With no table, or nothing to repaint, the area is filled with the window colour.
  if (!table_ || area.isEmpty()) {
    painter.fillRect(area, palette().color(QPalette::Window));
    return;
  }
  const QPoint s = TablePoint({0, 0});
  platform::TBitmap bitmap(area.width(), area.height());
  platform::TCanvas canvas(bitmap);
  // The bitmap covers only the exposed area, and the origin puts the report's table coordinates at
  // its top left. With the area at (10, 20) and scrolling (100, 50), table point (110, 70) lands
  // on bitmap pixel (0, 0).
  canvas.SetOrigin(-(area.x() + s.x()), -(area.y() + s.y()));
  const platform::TRect tableArea =
      platform::Bounds(area.x() + s.x(), area.y() + s.y(), area.width(), area.height());
  table_->PaintArea(canvas, tableArea);
  // The QImage reads the bitmap's bytes as 3-byte BGR rows of the bitmap's stride; the bitmap
  // lives until the end of this function, past drawImage.
  const QImage image(bitmap.Bits(), bitmap.Width(), bitmap.Height(), qsizetype(bitmap.Stride()),
                     QImage::Format_BGR888);
  painter.drawImage(area.topLeft(), image);
  if (const auto line = table_->DragLine()) {
    // The drag line is XORed over the picture; repainting its region from the bitmap removes it.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.setPen(QPen(Qt::white, 1));
    painter.drawLine(QPoint(line->From.X, line->From.Y) - s, QPoint(line->To.X, line->To.Y) - s);
  }
}

void TTableView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBars();
}

// The offsets are not used: the whole viewport is repainted from the new scroll values, and the
// edit moves with its cell.
void TTableView::scrollContentsBy(int, int) {
  viewport()->update();
  PlaceEditor();
}

// ---- Mouse, keys and focus -----------------------------------------------------------------

void TTableView::AfterInput() {
  if (!table_) return;
  // After each input the cursor takes the shape the report asks for.
  viewport()->setCursor(CursorOf(table_->Cursor()));
  const auto line = table_->DragLine();
  // When the drag line moved or vanished, the old and new lines' rectangles, grown by a pixel, are
  // repainted. paintEvent then draws the picture again and XORs only the current line.
  if (line != shownDragLine_) {
    const QPoint s = TablePoint({0, 0});
    for (const auto& l : {shownDragLine_, line})
      if (l)
        viewport()->update(QRect(QPoint(l->From.X, l->From.Y) - s, QPoint(l->To.X, l->To.Y) - s)
                               .normalized()
                               .adjusted(-1, -1, 1, 1));
    shownDragLine_ = line;
  }
}

void TTableView::mousePressEvent(QMouseEvent* event) {
  // The view takes the focus on any press, also for buttons the table ignores.
  setFocus(Qt::MouseFocusReason);
  const auto button = ButtonOf(event->button());
  if (!table_ || !button) return;
  // The position and modifiers are kept for AutoScrollTick, which has no mouse event of its own.
  lastMouse_ = event->position().toPoint();
  lastShift_ = ShiftOf(event->modifiers());
  const QPoint p = TablePoint(lastMouse_);
  table_->MouseDown(*button, lastShift_, p.x(), p.y());
  AfterInput();
}

void TTableView::mouseMoveEvent(QMouseEvent* event) {
  if (!table_) return;
  lastMouse_ = event->position().toPoint();
  lastShift_ = ShiftOf(event->modifiers());
  const QPoint p = TablePoint(lastMouse_);
  table_->MouseMove(lastShift_, p.x(), p.y());
  UpdateAutoScroll(lastMouse_);
  AfterInput();
}

void TTableView::mouseReleaseEvent(QMouseEvent* event) {
  // Any release stops the auto-scroll, even one the table ignores.
  autoScroll_->stop();
  const auto button = ButtonOf(event->button());
  if (!table_ || !button) return;
  lastMouse_ = event->position().toPoint();
  const QPoint p = TablePoint(lastMouse_);
  table_->MouseUp(*button, ShiftOf(event->modifiers()), p.x(), p.y());
  AfterInput();
}

void TTableView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (!table_ || event->button() != Qt::LeftButton) return;
  const QPoint p = TablePoint(event->position().toPoint());
  table_->DblClick(p.x(), p.y());
  AfterInput();
}

void TTableView::UpdateAutoScroll(const QPoint& p) {
  const QRect inner = viewport()->rect().adjusted(AutoScrollMargin, AutoScrollMargin, -AutoScrollMargin,
                                                  -AutoScrollMargin);
  // Auto-scroll runs only while the report drags a selection and the mouse is within
  // AutoScrollMargin of an edge or outside the viewport. An active timer is not restarted, so its
  // interval is not reset on each move.
  const bool near = table_ && table_->SelectionDragging() && !inner.contains(p);
  if (near && !autoScroll_->isActive()) autoScroll_->start();
  if (!near) autoScroll_->stop();
}

void TTableView::AutoScrollTick() {
  if (!table_ || !table_->SelectionDragging()) {
    autoScroll_->stop();
    return;
  }
  const QRect view = viewport()->rect();
  int dx = 0, dy = 0;
  // Each axis is checked on its own against the kept mouse position. In a viewport narrower than
  // twice the margin both tests can hold, and the later one wins. QScrollBar clamps the new value
  // to its range.
  if (lastMouse_.x() < view.left() + AutoScrollMargin) dx = -AutoScrollStep;
  if (lastMouse_.x() > view.right() - AutoScrollMargin) dx = AutoScrollStep;
  if (lastMouse_.y() < view.top() + AutoScrollMargin) dy = -AutoScrollStep;
  if (lastMouse_.y() > view.bottom() - AutoScrollMargin) dy = AutoScrollStep;
  horizontalScrollBar()->setValue(horizontalScrollBar()->value() + dx);
  verticalScrollBar()->setValue(verticalScrollBar()->value() + dy);
  // The cell now under the mouse joins the rectangle.
  const QPoint p = TablePoint(lastMouse_);
  table_->MouseMove(lastShift_, p.x(), p.y());
  AfterInput();
}

void TTableView::keyPressEvent(QKeyEvent* event) {
  if (!table_) return QAbstractScrollArea::keyPressEvent(event);
  if (!table_->Editor().Open) {
    // Copy, cut and paste act on the selection only while no editor is open.
    if (event->matches(QKeySequence::Copy)) return void(table_->CopySelection());
    if (event->matches(QKeySequence::Cut)) return void(table_->CutSelection());
    if (event->matches(QKeySequence::Paste)) return void(table_->PasteSelection());
  }
  // Navigation and editing keys go to KeyDown. A printable character the report does not take as a
  // key goes to KeyPress as GBK text, and anything left over goes to the base class.
  if (const uint16_t key = KeyOf(event->key()); key && table_->KeyDown(key, ShiftOf(event->modifiers()))) {
    AfterInput();
    return;
  }
  const QString text = event->text();
  if (!text.isEmpty() && text.at(0).isPrint() && table_->KeyPress(GbkFromQString(text))) {
    AfterInput();
    return;
  }
  QAbstractScrollArea::keyPressEvent(event);
}

bool TTableView::TabKey(QKeyEvent* key) {
  // Ctrl and Alt combinations of Tab stay with Qt.
  if (!table_ || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) return false;
  const bool backTab = key->key() == Qt::Key_Backtab || (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier));
  if (!backTab && key->key() != Qt::Key_Tab) return false;
  std::vector<model::TTableReportCell*> cells;  // reading order; a merged cell where its master is
  for (int l = 0; l < table_->GetLineCount(); ++l) {
    const model::TTableReportLine* line = table_->GetLine(l);
    for (int c = 0; c < line->CellCount(); ++c)
      if (model::TTableReportCell* cell = line->Cell(c); cell && !cell->MergedInto()) cells.push_back(cell);
  }
  if (cells.empty()) return false;
  // The focused cell comes first, else the current one. When neither is in the list, Tab starts at
  // the first cell and Backtab at the last.
  model::TTableReportCell* from = table_->FocusedCell() ? table_->FocusedCell() : table_->CurrentCell();
  const auto at = std::find(cells.begin(), cells.end(), from);
  model::TTableReportCell* to = nullptr;
  if (at == cells.end()) to = backTab ? cells.back() : cells.front();
  else if (!backTab && at + 1 != cells.end()) to = *(at + 1);
  else if (backTab && at != cells.begin()) to = *(at - 1);
  table_->CloseEditor();
  table_->ClearSelection();
  // At either end, `from` is selected again before the focus leaves the view.
  table_->SelectCell(to ? to : from);
  AfterInput();
  if (!to) return focusNextPrevChild(!backTab);  // past the ends: on to the next control
  ShowCell(to->CellRect());
  return true;
}

void TTableView::ShowCell(const platform::TRect& cell) {
  const QPoint s = TablePoint({0, 0});
  const QSize view = viewport()->size();
  int x = s.x(), y = s.y();
  // The scroll moves only as far as needed, right edge first and left edge last, so a cell wider
  // than the view shows its left side. With a 400 px view at x 0, cell 500..600 gives x = 200.
  if (cell.Right > x + view.width()) x = cell.Right - view.width();
  if (cell.Left < x) x = cell.Left;
  if (cell.Bottom > y + view.height()) y = cell.Bottom - view.height();
  if (cell.Top < y) y = cell.Top;
  if (x != s.x() || y != s.y()) ScrollTo(x, y);
}

bool TTableView::event(QEvent* event) {
  // Tab moves between the cells before Qt moves the focus with it.
  if (event->type() == QEvent::KeyPress && TabKey(static_cast<QKeyEvent*>(event))) return true;
  return QAbstractScrollArea::event(event);
}

bool TTableView::eventFilter(QObject* watched, QEvent* event) {
  // Keys reach the table before the edit: Esc and the Ctrl keys end the editing, Tab moves on.
  if (watched == edit_ && event->type() == QEvent::KeyPress && table_) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Tab and the table's keys are handled before the edit sees them. Every other key, printable
    // text included, goes on to the edit.
    if (TabKey(key)) return true;
    if (const uint16_t code = KeyOf(key->key()); code && table_->KeyDown(code, ShiftOf(key->modifiers()))) {
      AfterInput();
      return true;
    }
  }
  return QAbstractScrollArea::eventFilter(watched, event);
}

void TTableView::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  // Coming back by keyboard or window activation: the view stands where it was left. A click
  // keeps what the person scrolled to meanwhile, so the click lands where it was aimed.
  if (savedScroll_ && event->reason() != Qt::MouseFocusReason) ScrollTo(savedScroll_->x(), savedScroll_->y());
  savedScroll_.reset();
}

void TTableView::focusOutEvent(QFocusEvent* event) {
  // The inline editor is part of the view.
  if (QApplication::focusWidget() != edit_) savedScroll_ = TablePoint({0, 0});
  QAbstractScrollArea::focusOutEvent(event);
}

}  // namespace editor::ui
