/*
 * Qt half of the property inspector; editor/core's TPropertyEditor decides everything. TPropEdit
 * turns keys and clicks into TEditAction values for the core, and TQtPropertyChooser maps platform
 * fonts and colours to and from Qt's modal dialogs. TPropertyEditorView implements
 * TPropertyEditorWindow: it forwards paint, resize, mouse and scroll events to the core, and moves
 * its edit, button, pop-up list and scroll bar as the core asks. The constructor wires the
 * widgets' callbacks to the core, and the destructor cuts them before the core goes, because the
 * child widgets outlive it.
 */
#include "PropertyEditor.h"

#include <QApplication>
#include <QColorDialog>
#include <QFontDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>

#include "editor/ui/Button.h"
#include "editor/ui/ErrorGuard.h"
#include "editor/ui/PropertySelect.h"
#include "editor/ui/QtText.h"
#include "platform/gfx/Canvas.h"
#include "skin/SkinPublic.h"

namespace editor::ui {

namespace {

// Shared by the in-place edit so its text matches the grid's drawing.
QFont InspectorQFont() {
  QFont font(QString::fromUtf8("宋体"));
  font.setPointSize(9);
  return font;
}

}  // namespace

// ---- TPropEdit --------------------------------------------------------------------------------

TPropEdit::TPropEdit(QWidget* parent) : QLineEdit(parent) {
  // No frame, so the edit sits flush inside the grid cell the core gives it.
  setFrame(false);
  setFont(InspectorQFont());
}

void TPropEdit::Act(TEditAction action) {
  // Without a handler nothing happens; the handler runs inside TErrorGuard::Run, like the view's
  // other callbacks.
  if (OnAction) TErrorGuard::Run([&] { OnAction(action); });
}

void TPropEdit::keyPressEvent(QKeyEvent* event) {
  // While the pop-up shows, keys it handles never reach the edit, so Up and Down move in the list
  // rather than along the grid.
  if (List && List->isVisible() && List->HandleKey(event)) {
    event->accept();
    return;
  }
  // The keys that open a row's dialog or list come first: Alt+Down is no step to the next row.
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  // Tested before the base handling and the switch, so Alt+Down opens the list instead of also
  // becoming eaDown.
  if (event->key() == Qt::Key_F4 || (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))) {
    Act(eaDropDown);
    event->accept();
    return;
  }
  // Ctrl+Enter is caught here, so it never becomes the plain eaEnter below.
  if (event->key() == Qt::Key_F2 || (enter && (event->modifiers() & Qt::ControlModifier))) {
    Act(eaOpenEditor);
    event->accept();
    return;
  }
  // QLineEdit handles the key first (caret, text). Only the listed navigation keys then become
  // grid actions; any other key returns with QLineEdit's own accept state.
  QLineEdit::keyPressEvent(event);
  switch (event->key()) {
    case Qt::Key_Up: Act(eaUp); break;
    case Qt::Key_Down: Act(eaDown); break;
    case Qt::Key_PageUp: Act(eaPageUp); break;
    case Qt::Key_PageDown: Act(eaPageDown); break;
    case Qt::Key_Return:
    case Qt::Key_Enter: Act(eaEnter); break;
    default: return;
  }
  event->accept();
}

void TPropEdit::mousePressEvent(QMouseEvent* event) {
  QLineEdit::mousePressEvent(event);
  // The base press runs first to place the caret. OnPress lets the core compare this press's time
  // with an earlier one in the value column, so two single presses can make a double click.
  if (event->button() == Qt::LeftButton && OnPress && OnPress(int64_t(event->timestamp()))) Act(eaDblClick);
}

void TPropEdit::mouseDoubleClickEvent(QMouseEvent* event) {
  QLineEdit::mouseDoubleClickEvent(event);
  // Qt's own double click becomes the same action.
  if (event->button() == Qt::LeftButton) Act(eaDblClick);
}

void TPropEdit::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  // The view's paintEvent draws the focus rectangle only while the edit has focus, so focus
  // changes must repaint the grid.
  if (QWidget* grid = parentWidget()) grid->update();  // the focus shows on the grid
}

void TPropEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  // Losing the focus also closes the pop-up list.
  if (List) List->hide();
  if (QWidget* grid = parentWidget()) grid->update();
}

// ---- TQtPropertyChooser -----------------------------------------------------------------------

bool TQtPropertyChooser::ChooseFont(platform::TFontDescription& font) {
  QFont initial(QStringFromGbk(font.Name));
  // A non-positive size leaves Qt's default point size in the dialog.
  if (font.Size() > 0) initial.setPointSize(font.Size());
  initial.setBold(font.Style & platform::FontStyleBit(platform::fsBold));
  initial.setItalic(font.Style & platform::FontStyleBit(platform::fsItalic));
  initial.setUnderline(font.Style & platform::FontStyleBit(platform::fsUnderline));
  initial.setStrikeOut(font.Style & platform::FontStyleBit(platform::fsStrikeOut));
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, initial, QApplication::activeWindow());
  // Cancelled: the description is left as it was.
  if (!ok) return false;
  font.Name = GbkFromQString(chosen.family());
  // QFont::pointSize is -1 for pixel-sized fonts, in which case the old size stays.
  if (chosen.pointSize() > 0) font.SetSize(chosen.pointSize());
  // The style is rebuilt from the four flags alone, so any other bits the description held are
  // cleared.
  platform::TFontStyles style = 0;
  if (chosen.bold()) style |= platform::FontStyleBit(platform::fsBold);
  if (chosen.italic()) style |= platform::FontStyleBit(platform::fsItalic);
  if (chosen.underline()) style |= platform::FontStyleBit(platform::fsUnderline);
  if (chosen.strikeOut()) style |= platform::FontStyleBit(platform::fsStrikeOut);
  font.Style = style;
  return true;
}

bool TQtPropertyChooser::ChooseColor(platform::TColor& color) {
  const QColor chosen = QColorDialog::getColor(QColorFromColorRef(color), QApplication::activeWindow());
  // QColorDialog returns an invalid colour on cancel.
  if (!chosen.isValid()) return false;
  // Only red, green and blue are kept; the chosen alpha is dropped.
  color = platform::RGB(uint8_t(chosen.red()), uint8_t(chosen.green()), uint8_t(chosen.blue()));
  return true;
}

// ---- TPropertyEditorView ----------------------------------------------------------------------

TPropertyEditorView::TPropertyEditorView(TDialogs& dialogs, TPropertyChooser& chooser, QWidget* parent,
                                         const TPropertyDescription& editors)
    : QAbstractScrollArea(parent), select_(std::make_unique<TPropertySelect>()) {
  setObjectName("PropertyEditor");
  setFrameShape(QFrame::NoFrame);
  // Both bars start off; SetScrollBar turns the vertical one on when the core asks.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // paintEvent paints the viewport from its own bitmap, so Qt skips erasing it first.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  // Moves arrive without a button held, so the core can show the column-split cursor.
  viewport()->setMouseTracking(true);
  resize(InspectorDefaultWidth, InspectorDefaultHeight);

  // The edit and the button are viewport children, hidden until the core places them.
  edit_ = new TPropEdit(viewport());
  edit_->setObjectName("PropEdit");
  // Lets the edit pass keys to the pop-up while it shows.
  edit_->List = select_.get();
  edit_->hide();
  // Tab and a focus given to the inspector reach the edit, which answers the keys.
  setFocusProxy(edit_);
  button_ = new TSimpleButton(viewport());
  button_->hide();
  // Created only after the edit, button and list exist, because the window methods the core can
  // call use them.
  editor_ = std::make_unique<TPropertyEditor>(static_cast<TPropertyEditorWindow&>(*this), dialogs, chooser, editors);
  edit_->OnAction = [this](TEditAction action) { editor_->EditAction(action); };
  edit_->OnPress = [this](int64_t timeMs) { return editor_->EditPressed(timeMs); };
  button_->OnClick = [this] { editor_->ButtonClick(); };
  select_->OnSelected = [this](int index) { editor_->ListChosen(index); };

  // Dragging past the grid keeps stepping through the rows.
  dragScroll_.setInterval(40);
  // Every 40 ms the last mouse position is fed to the core again, so holding the pointer still
  // past the grid keeps scrolling. Move starts and stops the timer.
  connect(&dragScroll_, &QTimer::timeout, this, [this] { TErrorGuard::Run([this] { Move(lastMouse_); }); });
}

TPropertyEditorView::~TPropertyEditorView() {
  // The widgets outlive this part of the view a little; they must call nothing of it.
  dragScroll_.stop();
  edit_->List = nullptr;
  edit_->OnAction = nullptr;
  edit_->OnPress = nullptr;
  button_->OnClick = nullptr;
  select_->OnSelected = nullptr;
  editor_.reset();
}

// The viewport's size, so a shown scroll bar is excluded from the client area.
int TPropertyEditorView::ClientWidth() const { return viewport()->width(); }
int TPropertyEditorView::ClientHeight() const { return viewport()->height(); }
void TPropertyEditorView::Invalidate() { viewport()->update(); }
// The platform's double-click interval, used by the core to pair presses.
int TPropertyEditorView::DoubleClickTime() const { return QGuiApplication::styleHints()->mouseDoubleClickInterval(); }

void TPropertyEditorView::SetEditVisible(bool visible) { edit_->setVisible(visible); }

void TPropertyEditorView::SetEditBounds(const platform::TRect& r) {
  edit_->setGeometry(r.Left, r.Top, r.Width(), r.Height());
}

void TPropertyEditorView::SetEditReadOnly(bool readOnly) { edit_->setReadOnly(readOnly); }

std::string TPropertyEditorView::EditText() const { return GbkFromQString(edit_->text()); }

void TPropertyEditorView::SetEditText(const std::string& gbk) { edit_->setText(QStringFromGbk(gbk)); }

void TPropertyEditorView::FocusEdit(bool selectAll) {
  // A hidden edit is never focused.
  if (!edit_->isVisible()) return;
  edit_->setFocus(Qt::MouseFocusReason);
  if (selectAll) edit_->selectAll();
}

void TPropertyEditorView::SetButton(bool visible, TButtonGlyph glyph, const platform::TRect& r) {
  // Glyph and geometry are set before the visibility, so a newly shown button appears in its new
  // place.
  button_->SetGlyph(glyph);
  button_->setGeometry(r.Left, r.Top, r.Width(), r.Height());
  button_->setVisible(visible);
}

void TPropertyEditorView::SetScrollBar(bool visible, int count, int page, int position) {
  // setRange and setValue can call scrollContentsBy; the flag stops that position from going back
  // into the core. For example, count 30 and page 10 give a range of 0 to 20.
  settingBar_ = true;
  QScrollBar* bar = verticalScrollBar();
  bar->setRange(0, visible ? std::max(0, count - page) : 0);
  bar->setPageStep(std::max(1, page));
  bar->setSingleStep(1);
  bar->setValue(position);
  // Shown or hidden now (not at the next layout), so the client width is known at once.
  const Qt::ScrollBarPolicy policy = visible ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
  // The policy is changed only when it differs, which avoids a needless relayout.
  if (verticalScrollBarPolicy() != policy) setVerticalScrollBarPolicy(policy);
  settingBar_ = false;
}

void TPropertyEditorView::ShowList(const std::vector<std::string>& items, int itemIndex, const platform::TRect& r) {
  // Where the window system shows the grid: Qt's own idea of a dialog's position can be stale.
  const QPoint global = skin::ScreenPosition(*viewport()) + QPoint(r.Left, r.Top);
  // The pop-up is a top-level window, so its rectangle is in screen coordinates.
  select_->ShowItems(items, itemIndex, QRect(global, QSize(r.Width(), r.Height())));
}

void TPropertyEditorView::HideList() { select_->hide(); }

int TPropertyEditorView::ListTextWidth(const std::vector<std::string>& items) const {
  return select_->TextWidth(items);
}

void TPropertyEditorView::paintEvent(QPaintEvent*) {
  platform::TBitmap bitmap = skin::ControlBitmap(viewport());
  // Nothing is drawn when the bitmap is empty.
  if (bitmap.Empty()) return;
  platform::TCanvas canvas(bitmap);
  editor_->Paint(canvas);
  // While the edit has the focus it shows round the current row's name, as a list shows it round
  // its current item.
  if (edit_->hasFocus() && editor_->RowCount() > 0) {
    // The row's offset from the top visible row times RowHeight: current row 5 with top row 3 puts
    // the rectangle two rows down. It spans from x 2 to the name column's Border.
    const int y = (editor_->CurrentRow() - editor_->TopRow()) * RowHeight;
    canvas.DrawFocusRect({2, y + 2, editor_->Border(), y + RowHeight - 1});
  }
  skin::PaintToWidget(viewport(), bitmap);
}

void TPropertyEditorView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // The core relayouts after the base has resized, so it sees the new viewport size.
  editor_->Resized();
}

void TPropertyEditorView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint p = event->position().toPoint();
  // The timestamp lets the core treat a quick second press as a double click.
  editor_->MouseDown(p.x(), p.y(), int64_t(event->timestamp()));
}

// Qt sends the second press of a double click here instead of to mousePressEvent.
void TPropertyEditorView::mouseDoubleClickEvent(QMouseEvent* event) {
  // Taken as a second press.
  mousePressEvent(event);
}

void TPropertyEditorView::mouseMoveEvent(QMouseEvent* event) { Move(event->position().toPoint()); }

void TPropertyEditorView::Move(QPoint pos) {
  // Kept for the drag-scroll timer to replay.
  lastMouse_ = pos;
  const TPropertyEditor::TMouseResult result = editor_->MouseMove(pos.x(), pos.y());
  viewport()->setCursor(result.Cursor == TGridCursor::HSplit ? Qt::SplitHCursor : Qt::ArrowCursor);
  // The core asks to keep scrolling while the drag is past the grid; the timer starts only once
  // and stops as soon as the core no longer asks.
  if (result.KeepScrolling) {
    if (!dragScroll_.isActive()) dragScroll_.start();
  } else {
    dragScroll_.stop();
  }
}

void TPropertyEditorView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // Releasing the button ends any drag scrolling before the core finishes the drag.
  dragScroll_.stop();
  editor_->MouseUp();
}

void TPropertyEditorView::scrollContentsBy(int, int) {
  // Only user scrolling (the bar dragged or clicked) reaches the core; bar changes made in
  // SetScrollBar are skipped.
  if (!settingBar_) editor_->ScrollTo(verticalScrollBar()->value());
}

}  // namespace editor::ui
