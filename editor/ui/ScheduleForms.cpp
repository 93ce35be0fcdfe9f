/*
 * Builds the Qt windows for the power schedule, the brightness schedule and manual brightness, and
 * ties each to the controller it owns. TScheduleGridForm lays out a grid, a check box and a button
 * row; each subclass adds a picker (a time edit or a drop-down) as a child of the grid's viewport.
 * Clicks and edit keys on the grid reach the controller as CellClick, with the controller's rows
 * counted from 1, and the controller decides whether a picker shows. The controller calls Changed
 * to refresh the widgets, and the updating flag keeps the signals those refreshes raise from
 * coming back as edits. TScheduleForms passes the program's commands to whichever forms start-up
 * has made.
 */
#include "ScheduleForms.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "editor/ui/AutoSendForms.h"
#include "editor/ui/ErrorGuard.h"
#include "editor/ui/GridTable.h"
#include "editor/ui/QtText.h"
#include "editor/ui/Skinning.h"

namespace editor::ui {

namespace {

// Literals in this file are UTF-8; text that comes from the controllers goes through
// QStringFromGbk instead.
QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

// A dialog button whose click runs `action` under the error guard.
template <typename F>
QPushButton* AddDialogButton(QBoxLayout* row, QWidget* parent, const char* name, const char* caption, F action) {
  auto* button = NewButton(Text(caption), parent);
  button->setObjectName(name);
  // Without auto-default, a focused button does not become the dialog's default and take Enter.
  button->setAutoDefault(false);
  // The lambda holds its own copy of `action`, so the callable outlives this call.
  QObject::connect(button, &QPushButton::clicked, parent, [action] { TErrorGuard::Run(action); });
  row->addWidget(button);
  return button;
}

// The keys that edit a grid's cell: Enter, Space, F2, Alt+Down, F4 and the digits.
bool EditsCell(const QKeyEvent& key) {
  // The keypad flag is masked off, so a keypad "5" or keypad Enter counts as the plain key.
  const Qt::KeyboardModifiers mods = key.modifiers() & ~Qt::KeypadModifier;
  switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_F2:
    case Qt::Key_F4: return mods == Qt::NoModifier;
    case Qt::Key_Down: return mods == Qt::AltModifier;
    default: return mods == Qt::NoModifier && key.key() >= Qt::Key_0 && key.key() <= Qt::Key_9;
  }
}

bool DropsDown(const QKeyEvent& key) {
  // Unlike EditsCell, F4 counts here with any modifiers, and Down counts whenever Alt is among
  // them.
  return key.key() == Qt::Key_F4 || (key.key() == Qt::Key_Down && (key.modifiers() & Qt::AltModifier));
}

// A picker that floats over a cell of the grid's viewport: it scrolls with the cells.
void PlaceOver(QWidget* picker, TGridTable* grid, const TCellPicker& at) {
  if (!at.Visible) {
    picker->hide();
    return;
  }
  // The picker is a child of the viewport, so this geometry is in viewport coordinates; raise
  // keeps it above the viewport's other children.
  picker->setGeometry(grid->CellRect(at.Col, at.Row));
  picker->show();
  picker->raise();
}

}  // namespace

// ---- What both schedule dialogs share -------------------------------------------------------

template <class TController>
TScheduleGridForm<TController>::TScheduleGridForm(const TScheduleFormContext& context, const TLook& look,
                                                  QWidget* parent)
    : QDialog(parent), runModal_(context.RunModal) {
  setObjectName(look.FormName);
  setWindowTitle(Text(look.Title));
  // The controller gets this form as its view, so it can call Changed back from here on.
  controller_ = std::make_unique<TController>(*this, *context.Dialogs, *context.Operations, context.CurrentScreen);
  auto* column = new QVBoxLayout(this);
  grid_ = new TGridTable(this, look.GridName, TController::Cols, TController::Rows, true);
  int col = 0;
  // Widths go to columns in order; any columns past the list keep the grid's default width.
  for (int width : look.ColumnWidths) grid_->setColumnWidth(col++, width);
  // The minimum size fits every column and every row.
  grid_->setMinimumSize(grid_->ColumnsWidth(), grid_->RowsHeight(grid_->rowCount()));
  column->addWidget(grid_);
  connect(grid_, &QTableWidget::cellClicked, this, [this](int row, int col) {
    // Grid row 0 becomes controller row 1; a click on grid row 2 calls CellClick(col, 3).
    TErrorGuard::Run([&] { controller_->CellClick(col, row + 1); });
  });
  // A resized column moves the picker onto its cell's new rectangle, quietly, so re-setting the
  // picker's value is not sent on.
  connect(grid_->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { Quietly([this] { PlacePicker(); }); });
  // The filter sees the grid's keys before the grid acts on them.
  grid_->installEventFilter(this);

  check_ = NewCheckBox(Text(look.CheckCaption), this);
  check_->setObjectName(look.CheckName);
  connect(check_, &QAbstractButton::toggled, this, [this](bool checked) {
    // Toggles caused by setChecked in Changed are dropped here.
    if (!updating_) controller_->SetAuto(checked);
  });
  column->addWidget(check_);
  buttons_ = new QHBoxLayout;
  column->addLayout(buttons_);
}

template <class TController>
TScheduleGridForm<TController>::~TScheduleGridForm() = default;

template <class TController>
bool TScheduleGridForm<TController>::eventFilter(QObject* watched, QEvent* event) {
  // Only key presses are handled; every other event keeps the dialog's filtering.
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  QWidget* picker = PickerWidget();
  // A key that edits needs a current cell; with none, the grid handles the key itself.
  if (watched == grid_ && EditsCell(*key) && grid_->currentRow() >= 0 && grid_->currentColumn() >= 0) {
    const int col = grid_->currentColumn(), row = grid_->currentRow() + 1;
    TErrorGuard::Run([&] { controller_->CellClick(col, row); });
    if (!picker->isVisible()) return false;  // a cell without a picker: the grid's own key
    // The key is consumed, so the grid does not also act on it.
    picker->setFocus(Qt::TabFocusReason);
    PickerOpened(key);
    return true;
  }
  if (watched == picker && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                            key->key() == Qt::Key_Escape)) {
    // The edit ends where it began, on the grid; the dialog is not closed by it.
    TErrorGuard::Run([this] { CommitPicker(); });
    grid_->setFocus(Qt::OtherFocusReason);
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

template <class TController>
void TScheduleGridForm<TController>::AddButton(const char* name, const char* caption, std::function<void()> action) {
  AddDialogButton(buttons_, this, name, caption, std::move(action));
}

template <class TController>
void TScheduleGridForm<TController>::Quietly(const std::function<void()>& change) {
  // The previous value is restored rather than cleared, so a Quietly nested inside Changed's own
  // Quietly leaves the flag set for the rest of the outer change.
  const bool was = updating_;
  updating_ = true;
  change();
  updating_ = was;
}

template <class TController>
void TScheduleGridForm<TController>::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // BeforeShow runs quietly because refilling a widget can change its current value.
  Quietly([this] { BeforeShow(); });
  TErrorGuard::Run([this] { controller_->Show(); });
}

template <class TController>
void TScheduleGridForm<TController>::Changed() {
  Quietly([this] {
    // Title, cells, check box and picker are all refreshed under one Quietly, so none of their
    // signals reach the controller.
    setWindowTitle(QStringFromGbk(controller_->Caption()));
    // Each cell's text is read by reference from the controller as the grid fills.
    grid_->ShowTexts([this](int col, int row) -> const std::string& { return controller_->Cell(col, row); });
    check_->setChecked(controller_->Auto());
    PlacePicker();
  });
}

// The member definitions exist only in this file, so the two forms' instantiations are made here.
template class TScheduleGridForm<TAutoCloseController>;
template class TScheduleGridForm<TAutoBrightController>;

// ---- Power schedule ------------------------------------------------------------------------

TAutoCloseForm::TAutoCloseForm(const TScheduleFormContext& context, QWidget* parent)
    : TScheduleGridForm(context,
                        {"AutoCloseForm", "自动开关屏设置", "StringGrid1", {90, 130, 130}, "blAutoPower",
                         " 是否自动开关屏"},
                        parent) {
  // As a child of the viewport, the time edit scrolls with the cells.
  picker_ = new QTimeEdit(grid_->viewport());
  picker_->setObjectName("TimePicker");
  picker_->setDisplayFormat("HH:mm:ss");
  picker_->hide();
  // Enter and Escape typed in the picker reach eventFilter through this.
  picker_->installEventFilter(this);
  connect(picker_, &QTimeEdit::timeChanged, this, [this](QTime time) {
    // The controller takes the time as milliseconds since midnight; 01:00:00 arrives as 3600000.
    if (!Updating()) TErrorGuard::Run([&] { controller_->PickerChanged(time.msecsSinceStartOfDay()); });
  });
  AddButton("DownLoadBtn", "下  载", [this] { controller_->Download(); });
  AddButton("RefreshBtn", "刷  新", [this] { controller_->Refresh(); });
  AddButton("ImportBtn", "导  入", [this] { controller_->Import(); });
  AddButton("ExportBtn", "导  出", [this] { controller_->Export(); });
  // Return only accepts the dialog; it sends nothing to the controller.
  AddButton("ReturnBtn", "返  回", [this] { accept(); });
  Skinning(this);
}

void TAutoCloseForm::PlacePicker() {
  const QTime time = QTime::fromMSecsSinceStartOfDay(controller_->PickerTime());
  // The time is only set when it differs; PlacePicker runs inside Quietly, so the resulting
  // timeChanged is ignored.
  if (picker_->time() != time) picker_->setTime(time);
  PlaceOver(picker_, grid_, controller_->Picker());
}

QWidget* TAutoCloseForm::PickerWidget() const { return picker_; }

// A digit is the first of the time typed over the hours.
void TAutoCloseForm::PickerOpened(QKeyEvent* key) {
  // Other opening keys are not forwarded; they have already done their work by opening the picker.
  if (key->key() >= Qt::Key_0 && key->key() <= Qt::Key_9) QApplication::sendEvent(picker_, key);
}

// Text typed into the time that the picker has not taken yet (it takes it as the focus leaves).
void TAutoCloseForm::CommitPicker() {
  // A hidden picker has nothing typed that needs committing.
  if (picker_->isVisible()) picker_->interpretText();
}

// ---- Brightness schedule -------------------------------------------------------------------

TAutoBrightForm::TAutoBrightForm(const TScheduleFormContext& context, QWidget* parent)
    : TScheduleGridForm(context,
                        {"AutoBrightForm", "自动亮度调节设置", "BrightTable", {130, 130, 130, 130}, "blAutoBright",
                         " 是否自动进行亮度调节"},
                        parent) {
  picker_ = new QComboBox(grid_->viewport());
  picker_->setObjectName("BrightPicker");
  picker_->hide();
  picker_->installEventFilter(this);
  // activated is raised only by a user's choice, not by setCurrentIndex; the Updating check guards
  // it as well.
  connect(picker_, &QComboBox::activated, this, [this](int index) {
    if (!Updating()) TErrorGuard::Run([&] { controller_->PickerChosen(index); });
  });
  AddButton("RefreshBtn", "刷  新", [this] { controller_->Refresh(); });
  AddButton("DownLoadBtn", "下  载", [this] { controller_->Download(); });
  AddButton("ExportBtn", "导  出", [this] { controller_->Export(); });
  AddButton("ImportBtn", "导  入", [this] { controller_->Import(); });
  AddButton("ReturnBtn", "返  回", [this] { accept(); });
  Skinning(this);
}

// The drop-down's items are the eight level names, replaced at every show.
void TAutoBrightForm::BeforeShow() {
  // Clearing first keeps repeated shows from adding the names twice.
  picker_->clear();
  for (int level = 0; level < BrightLevels; ++level) picker_->addItem(QStringFromGbk(BrightLevelName(level)));
}

void TAutoBrightForm::PlacePicker() {
  // Items are added in level order, so the combo index is the level itself.
  if (picker_->currentIndex() != controller_->PickerLevel()) picker_->setCurrentIndex(controller_->PickerLevel());
  PlaceOver(picker_, grid_, controller_->Picker());
}

QWidget* TAutoBrightForm::PickerWidget() const { return picker_; }

// A digit chooses its level ("3" the "3级亮度"), as typing in the open box does; Space, Alt+Down
// and F4 drop the list.
void TAutoBrightForm::PickerOpened(QKeyEvent* key) {
  // A digit is forwarded so the box's keyboard search picks the matching name.
  if (key->key() >= Qt::Key_0 && key->key() <= Qt::Key_9) QApplication::sendEvent(picker_, key);
  else if (key->key() == Qt::Key_Space || DropsDown(*key)) picker_->showPopup();
}

// ---- Manual brightness ---------------------------------------------------------------------

TBrightAdjustForm::TBrightAdjustForm(const TScheduleFormContext& context, QWidget* parent)
    : QDialog(parent), runModal_(context.RunModal) {
  setObjectName("BrightAdjustForm");
  setWindowTitle(Text("显示屏亮度调节"));
  // Unlike the schedule forms, this controller is given no dialogs.
  controller_ = std::make_unique<TBrightAdjustController>(*this, *context.Operations, context.CurrentScreen);
  auto* column = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  auto* label = new QLabel(Text("请输入亮度值:"), this);
  label->setObjectName("Label1");
  row->addWidget(label);
  spin_ = new QSpinBox(this);
  spin_->setObjectName("SpinEdit1");
  // The spin box's range is the controller's own, so no value outside it can be sent.
  spin_->setRange(TBrightAdjustController::MinValue, TBrightAdjustController::MaxValue);
  connect(spin_, &QSpinBox::valueChanged, this, [this](int value) {
    // Values set by Changed are not sent back.
    if (!updating_) controller_->SetValue(value);
  });
  row->addWidget(spin_);
  column->addLayout(row);
  auto* hint = new QLabel(Text("(亮度值在 0 - 7 之间, 0最暗 7最亮)"), this);
  hint->setObjectName("Label2");
  column->addWidget(hint);
  auto* buttons = new QHBoxLayout;
  // Enter after typing a level applies it.
  AddDialogButton(buttons, this, "AdjustBtn", "调  节", [this] { controller_->Adjust(); })->setDefault(true);
  AddDialogButton(buttons, this, "ReturnBtn", "返  回", [this] { accept(); });
  column->addLayout(buttons);
  Skinning(this);
}

TBrightAdjustForm::~TBrightAdjustForm() = default;

void TBrightAdjustForm::Changed() {
  // A plain flag suffices because nothing here nests; setValue raises valueChanged only when the
  // value actually changes.
  updating_ = true;
  spin_->setValue(controller_->Value());
  updating_ = false;
}

// ---- Commands -----------------------------------------------------------------------------

void TScheduleForms::AutoClose() {
  // Each command does nothing until start-up has made its form; otherwise the controller's Execute
  // decides what happens.
  if (AutoCloseForm) AutoCloseForm->Controller().Execute();
}

void TScheduleForms::AutoBright() {
  if (AutoBrightForm) AutoBrightForm->Controller().Execute();
}

void TScheduleForms::BrightAdjust() {
  if (BrightAdjustForm) BrightAdjustForm->Controller().Execute();
}

void TScheduleForms::AutoSend() {
  // The automatic-send form has no controller here; it is simply run modally with this object's
  // RunModal.
  if (AutoSendForm) ui::RunModal(*AutoSendForm, RunModal);
}

void TScheduleForms::ScreenStatusChanged(const model::TLEDScreen& screen) {
  // Screen status goes only to the two schedule forms, not to manual brightness.
  if (AutoCloseForm) AutoCloseForm->Controller().StatusChanged(screen);
  if (AutoBrightForm) AutoBrightForm->Controller().StatusChanged(screen);
}

}  // namespace editor::ui
