/*
 * Builds the station form and keeps it in step with a TStationModel. The list shows the model's
 * items, and selecting a row copies that item into the fields (ShowItem). The buttons read the
 * fields back (ReadForm), checking text, font and coordinates before the model adds, modifies,
 * deletes or sends. A one-second timer drives the model's Tick, and a socket notifier on the
 * library's message descriptor dispatches its notifications from the event loop. The selecting_
 * flag marks selection changes the view makes itself, so they are not taken as the user's.
 */
#include "QuaysideView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFont>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QEvent>
#include <QKeyEvent>
#include <QSocketNotifier>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "clients/quayside/FieldChecks.h"
#include "clients/quayside/ItemIcons.h"
#include "clients/quayside/QtText.h"
#include "panelcast.h"

namespace quayside {

namespace {

constexpr int kTickMs = 1000;

// The list's column order; lcColumns is the column count.
enum TListColumn { lcCard, lcTime, lcText, lcColumns };

// Out-of-range fields give an invalid QDateTime, which ShowItem checks before using it.
QDateTime PickerTime(const TLocalTime& t) {
  return QDateTime(QDate(t.Year, t.Month, t.Day), QTime(t.Hour, t.Minute, t.Second));
}

// Picks `text` in a drop-down list, adding it first when the list lacks it, so that reading the
// form back keeps it. Empty text picks nothing.
void PickOrAdd(QComboBox* box, const QString& text) {
  if (text.isEmpty()) {
    box->setCurrentIndex(-1);
    return;
  }
  // An exact, case-sensitive match, so a name that differs only in case is added as its own entry.
  int index = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (index < 0) {
    box->addItem(text);
    index = box->count() - 1;
  }
  box->setCurrentIndex(index);
}

int32_t NumberOf(const QString& text) { return ReadNumber(ToGbk(text)); }

// Hands the focus to the field at fault, its text selected so typing replaces it.
void FocusField(QWidget* field) {
  field->setFocus(Qt::OtherFocusReason);
  if (auto* edit = qobject_cast<QLineEdit*>(field)) edit->selectAll();
}

}  // namespace

// The picked index is stored as DisplayMethod, so the order matters: position 0 is value 0, and so
// on through 20.
const QStringList& TQuaysideView::EffectNames() {
  static const QStringList names = {
      QStringLiteral("立即显示"),     QStringLiteral("左滚显示"),       QStringLiteral("连续左滚"),
      QStringLiteral("上滚显示"),     QStringLiteral("中间向上下展开"), QStringLiteral("中间向两边展开"),
      QStringLiteral("中间向四周展开"), QStringLiteral("向左移入"),     QStringLiteral("向右移入"),
      QStringLiteral("从左向右展开"), QStringLiteral("从右向左展开"),   QStringLiteral("右上角移入"),
      QStringLiteral("右下角移入"),   QStringLiteral("左上角移入"),     QStringLiteral("左下角移入"),
      QStringLiteral("从上向下移入"), QStringLiteral("从下向上移入"),   QStringLiteral("闪  烁"),
      QStringLiteral("从上向下滚动"), QStringLiteral("从左向右滚动"),   QStringLiteral("连续上滚")};
  return names;
}

// Likewise, the picked index, 0 to 6, is stored as DisplaySpeed.
const QStringList& TQuaysideView::SpeedNames() {
  static const QStringList names = {QStringLiteral("一级速度"), QStringLiteral("二级速度"),
                                    QStringLiteral("三级速度"), QStringLiteral("四级速度"),
                                    QStringLiteral("五级速度"), QStringLiteral("六级速度"),
                                    QStringLiteral("七级速度")};
  return names;
}

TQuaysideView::TQuaysideView(const std::string& folder, const TSecondsClock& clock,
                             TMessageBoxes& boxes, TQuaysideDialogs& dialogs,
                             TStationModel::TStatusSink status, QWidget* parent)
    : QWidget(parent), boxes_(boxes), dialogs_(dialogs) {
  BuildForm();
  // The picker starts on a fixed day and shows only the time of day. ShowItem replaces this value
  // when an item carries a readable send time.
  time_->setDateTime(QDateTime(QDate(2006, 3, 21), QTime(0, 0, 0)));

  // The timer is connected before the model exists but started only after Start, so Tick never
  // runs on a null model.
  timer_ = new QTimer(this);
  timer_->setInterval(kTickMs);
  connect(timer_, &QTimer::timeout, this, [this] { model_->Tick(); });

  model_ = std::make_unique<TStationModel>(folder, clock, std::move(status));
  model_->Start(&boxes_);
  // The library queues its notifications for this thread; the event loop dispatches them.
  notifier_ = new QSocketNotifier(LED_GetMessageFd(), QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [] { LED_DispatchMessages(); });
  timer_->start();

  FillCardNames();
  RefreshList();
  // If the model starts with an item selected, that row is highlighted and its fields are shown.
  if (model_->Selected() >= 0) {
    SelectRow(model_->Selected());
    ShowItem(model_->Current());
  }
}

TQuaysideView::~TQuaysideView() {
  // The timer stops first, so no Tick reaches a model that is being destroyed.
  timer_->stop();
  // Closing the link may still deliver notifications; nothing is shown from here on.
  model_->SetStatusSink(nullptr);
  // The model is destroyed here, after its sink is cleared, rather than later with the other
  // members.
  model_.reset();
}

void TQuaysideView::BuildForm() {
  auto* title = new QLabel(QStringLiteral("车站LED控制系统 Ver1.0"), this);
  QFont titleFont = title->font();
  titleFont.setPointSize(titleFont.pointSize() * 2);
  titleFont.setBold(true);
  title->setFont(titleFont);
  title->setAlignment(Qt::AlignCenter);

  list_ = new QTableWidget(0, lcColumns, this);
  list_->setHorizontalHeaderLabels(
      {QStringLiteral("卡号"), QStringLiteral("时间"), QStringLiteral("文本")});
  list_->setShowGrid(true);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->verticalHeader()->setVisible(false);
  list_->setIconSize(QSize(16, 16));
  // Tab leaves the list for the next control instead of walking its cells.
  list_->setTabKeyNavigation(false);
  connect(list_, &QTableWidget::itemSelectionChanged, this, &TQuaysideView::ListSelectionChanged);
  // The viewport's resizes reach eventFilter, which resets the column widths.
  list_->viewport()->installEventFilter(this);

  text_ = new QPlainTextEdit(this);
  // Tab moves on to the next control; a tab character is no part of a card's text.
  text_->setTabChangesFocus(true);
  card_ = new QComboBox(this);
  effect_ = new QComboBox(this);
  effect_->addItems(EffectNames());
  speed_ = new QComboBox(this);
  speed_->addItems(SpeedNames());
  font_ = new QComboBox(this);
  font_->addItems(QFontDatabase::families());
  // Qt would start from the first family it found, which changes with what is installed; the
  // form starts from the Song face the items are drawn in.
  PickOrAdd(font_, QStringLiteral("宋体"));
  size_ = new QComboBox(this);
  // Even sizes from 8 through 72, 33 entries in all. ShowItem adds any other stored size.
  for (int size = 8; size <= 72; size += 2) size_->addItem(QString::number(size));
  // The position an item starts from when none is shown yet.
  x_ = new QLineEdit(QStringLiteral("0"), this);
  y_ = new QLineEdit(QStringLiteral("0"), this);
  autoSend_ = new QCheckBox(QStringLiteral("定时发送"), this);
  time_ = new QDateTimeEdit(this);
  time_->setDisplayFormat(QStringLiteral("HH:mm:ss"));
  // Enabled only while the auto-send box is checked, by the connection below and by ShowItem.
  time_->setEnabled(false);
  // Tab leaves the picker instead of stepping through its hour, minute and second.
  time_->installEventFilter(this);
  connect(autoSend_, &QCheckBox::toggled, time_, &QWidget::setEnabled);

  add_ = new QPushButton(QStringLiteral("添加"), this);
  modify_ = new QPushButton(QStringLiteral("修改"), this);
  save_ = new QPushButton(QStringLiteral("保存"), this);
  delete_ = new QPushButton(QStringLiteral("删除"), this);
  send_ = new QPushButton(QStringLiteral("立即发送"), this);
  configure_ = new QPushButton(QStringLiteral("配置"), this);
  connect(add_, &QPushButton::clicked, this, &TQuaysideView::Add);
  // Modify and Save do the same thing: each stores the form into the selected item, and the
  // lambdas drop Modify's outcome.
  connect(modify_, &QPushButton::clicked, this, [this] { Modify(); });
  connect(save_, &QPushButton::clicked, this, [this] { Modify(); });
  connect(delete_, &QPushButton::clicked, this, &TQuaysideView::Delete);
  connect(send_, &QPushButton::clicked, this, &TQuaysideView::SendNow);
  connect(configure_, &QPushButton::clicked, this, &TQuaysideView::Configure);

  auto label = [this](const char* text) { return new QLabel(QString::fromUtf8(text), this); };
  auto* form = new QGridLayout;
  form->addWidget(label("显示内容"), 0, 0);
  // The text box spans all seven field columns of the grid.
  form->addWidget(text_, 0, 1, 1, 7);
  form->addWidget(label("显示卡号"), 1, 0);
  form->addWidget(card_, 1, 1);
  form->addWidget(label("显示方式"), 1, 2);
  form->addWidget(effect_, 1, 3);
  form->addWidget(label("显示速度"), 1, 4);
  form->addWidget(speed_, 1, 5);
  form->addWidget(label("字体名"), 2, 0);
  form->addWidget(font_, 2, 1);
  form->addWidget(label("字体大小"), 2, 2);
  form->addWidget(size_, 2, 3);
  form->addWidget(label("坐标X"), 2, 4);
  form->addWidget(x_, 2, 5);
  form->addWidget(label("坐标Y"), 2, 6);
  form->addWidget(y_, 2, 7);
  form->addWidget(autoSend_, 3, 1);
  form->addWidget(label("时间"), 3, 2);
  form->addWidget(time_, 3, 3);

  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {add_, modify_, save_, delete_, send_, configure_}) buttons->addWidget(b);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(title);
  layout->addWidget(list_, 1);
  layout->addLayout(form);
  layout->addLayout(buttons);
}

bool TQuaysideView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_->viewport() && event->type() == QEvent::Resize) SetColumnWidths();
  // Tab without Ctrl or Alt moves the focus on, and Backtab moves it back. The filter returns
  // whether the focus moved, so a Tab that finds nowhere to go still reaches the picker, as every
  // other key does.
  if (watched == time_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (plain && key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier))
      return focusNextChild();
    if (plain && key->key() == Qt::Key_Backtab) return focusPreviousChild();
  }
  return QWidget::eventFilter(watched, event);
}

// 3/20, 5/20 and 12/20 of what the list shows, so the columns fill it without scrolling.
void TQuaysideView::SetColumnWidths() {
  // With a 400-pixel viewport the widths are 60, 100 and 240. Integer division can leave a pixel
  // unused: 410 gives 61, 102 and 246, which total 409.
  const int width = list_->viewport()->width();
  list_->setColumnWidth(lcCard, width * 3 / 20);
  list_->setColumnWidth(lcTime, width * 5 / 20);
  list_->setColumnWidth(lcText, width * 12 / 20);
}

void TQuaysideView::FillCardNames() {
  // The selected index survives a refill only while it is still inside the new list; otherwise
  // nothing is selected.
  const int index = card_->currentIndex();
  card_->clear();
  for (const std::string& name : model_->CardNames()) card_->addItem(FromGbk(name));
  card_->setCurrentIndex(index < card_->count() ? index : -1);
}

void TQuaysideView::RefreshList() {
  // Clearing and refilling the table can emit selection changes, and the raised flag keeps them
  // from reaching the model.
  selecting_ = true;
  const auto& items = model_->Items();
  const auto& cards = model_->Cards();
  list_->clearContents();
  list_->setRowCount(int(items.size()));
  for (size_t row = 0; row < items.size(); ++row) {
    const TDisplayItem& item = items[row];
    // A CardNo outside the card list leaves the card cell blank, though ItemIcon still gets the
    // number.
    const bool known = item.CardNo >= 0 && size_t(item.CardNo) < cards.size();
    auto* card = new QTableWidgetItem(known ? FromGbk(cards[size_t(item.CardNo)].Name) : QString());
    card->setIcon(ItemIcon(item.CardNo));
    list_->setItem(int(row), lcCard, card);
    list_->setItem(int(row), lcTime, new QTableWidgetItem(FromUtf8(SendTimeOfDay(item.SendTime))));
    list_->setItem(int(row), lcText, new QTableWidgetItem(FromGbk(item.DisplayText)));
  }
  selecting_ = false;
}

void TQuaysideView::SelectRow(int row) {
  // The flag stops a selection the view sets to the model's own index from being fed back to
  // Select.
  selecting_ = true;
  if (row < 0)
    list_->clearSelection();
  else
    list_->selectRow(row);
  selecting_ = false;
}

void TQuaysideView::ListSelectionChanged() {
  if (selecting_) return;
  const QModelIndexList rows = list_->selectionModel()->selectedRows();
  if (!rows.isEmpty()) {
    // The first selected row, which single selection makes the only one.
    model_->Select(rows.first().row());
    ShowItem(model_->Current());
  } else if (model_->Selected() >= 0) {
    // A click that leaves nothing selected selects the current item again.
    SelectRow(model_->Selected());
  }
}

// Returns the edited item only when every check passes. The first failing check, in the order
// text, font, X, Y, supplies the refusal and takes the focus, and nothing further is read.
std::optional<TDisplayItem> TQuaysideView::ReadForm(std::string* refusal) {
  struct TCheck {
    QWidget* Field;
    std::string Why;
  };
  const auto utf8 = [](const QString& text) { return text.toUtf8().toStdString(); };
  // The dereferences at the end rely on NumberRefusal accepting exactly what WholeNumber parses
  // for the same text and range.
  const auto x = WholeNumber(utf8(x_->text()), 0, MaxCoordinate);
  const auto y = WholeNumber(utf8(y_->text()), 0, MaxCoordinate);
  const TCheck checks[] = {
      {text_, GbkRefusal("显示内容", utf8(text_->toPlainText()))},
      {font_, GbkRefusal("字体名", utf8(font_->currentText()))},
      {x_, NumberRefusal("坐标X", utf8(x_->text()), 0, MaxCoordinate)},
      {y_, NumberRefusal("坐标Y", utf8(y_->text()), 0, MaxCoordinate)},
  };
  for (const TCheck& check : checks) {
    if (check.Why.empty()) continue;
    if (refusal) *refusal = check.Why;
    FocusField(check.Field);
    return std::nullopt;
  }

  // Starts from the current item, so any field the form does not show carries over unchanged.
  TDisplayItem item = model_->Current();
  item.DisplayText = ToGbk(text_->toPlainText());
  item.DisplayMethod = effect_->currentIndex();
  item.DisplaySpeed = speed_->currentIndex();
  // When no card is picked, for example because the item's CardNo is outside the list, the number
  // ShowItem last showed is kept rather than lost.
  item.CardNo = card_->currentIndex() >= 0 ? card_->currentIndex() : shownCard_;
  item.FontName = ToGbk(font_->currentText());
  item.FontSize = NumberOf(size_->currentText());
  const QDateTime picked = time_->dateTime();
  const QDate date = picked.date();
  const QTime time = picked.time();
  // If MomentOf cannot turn the picked time into a moment, the item's SendTime stays as it was.
  if (const auto moment = MomentOf({date.year(), date.month(), date.day(), time.hour(),
                                    time.minute(), time.second()}))
    item.SendTime = SendTimeText(*moment);
  item.AutoSend = autoSend_->isChecked() ? 1 : 0;
  item.XCOOR = *x;
  item.YCOOR = *y;
  return item;
}

void TQuaysideView::ShowItem(const TDisplayItem& item) {
  text_->setPlainText(FromGbk(item.DisplayText));
  effect_->setCurrentIndex(item.DisplayMethod);
  speed_->setCurrentIndex(item.DisplaySpeed);
  shownCard_ = item.CardNo;
  // A card number out of range shows as no choice, and shownCard_ keeps the number for ReadForm.
  card_->setCurrentIndex(item.CardNo >= 0 && item.CardNo < card_->count() ? item.CardNo : -1);
  PickOrAdd(font_, FromGbk(item.FontName));
  PickOrAdd(size_, QString::number(item.FontSize));
  // An unreadable send time leaves the picker showing what it showed before.
  if (const auto local = LocalTimeOf(SendTimeSeconds(item.SendTime))) {
    const QDateTime picked = PickerTime(*local);
    if (picked.isValid()) time_->setDateTime(picked);
  }
  autoSend_->setChecked(item.AutoSend != 0);
  // Set directly as well, because setChecked emits toggled only when the state changes.
  time_->setEnabled(item.AutoSend != 0);
  x_->setText(QString::number(item.XCOOR));
  y_->setText(QString::number(item.YCOOR));
}

void TQuaysideView::Add() {
  std::string refusal;
  const auto form = ReadForm(&refusal);
  // A refusal goes to the status bar, and the list is left unchanged.
  if (!form) {
    model_->Status(refusal);
    return;
  }
  model_->Add(*form);
  RefreshList();
  SelectRow(model_->Selected());
}

TStationModel::TSaveOutcome TQuaysideView::Modify(std::string* why) {
  // With no item selected there is nothing to store, and SaveOnClose lets the window close.
  if (model_->Selected() < 0) return TStationModel::soNothing;
  std::string refusal;
  const auto form = ReadForm(&refusal);
  if (!form) {
    model_->Status(refusal);
    if (why) *why = refusal;
    return TStationModel::soFailed;
  }
  const TStationModel::TSaveOutcome outcome = model_->Modify(*form);
  if (outcome == TStationModel::soNothing) return outcome;
  // On a failed save, why carries the model's SaveError for the closing question.
  if (outcome == TStationModel::soFailed && why) *why = model_->SaveError();
  RefreshList();
  SelectRow(model_->Selected());
  return outcome;
}

bool TQuaysideView::SaveOnClose(bool ask) {
  std::string why;
  // Closing goes ahead unless the save failed and someone is there to answer; without asking, a
  // failed save is dropped. For example, a bad X coordinate makes Modify fail, and the question
  // shows that refusal above the warning that unsaved changes will be lost.
  if (Modify(&why) != TStationModel::soFailed || !ask) return true;
  return boxes_.AskYesNo(why + "\n仍然关闭吗？没有保存的修改将会丢失。") == anYes;
}

void TQuaysideView::Delete() {
  // The model gets the boxes for anything it asks. When it returns false, the view changes
  // nothing.
  if (!model_->Delete(boxes_)) return;
  RefreshList();
  SelectRow(model_->Selected());
  // The item now selected, if any, fills the form.
  if (model_->Selected() >= 0) ShowItem(model_->Current());
}

void TQuaysideView::SendNow() {
  if (model_->Selected() < 0) return;
  std::string refusal;
  // The form as read, including unsaved edits, is what gets sent.
  if (const auto form = ReadForm(&refusal))
    model_->SendNow(*form);
  else
    model_->Status(refusal);
}

void TQuaysideView::Configure() {
  // Card settings open only after the password dialog accepts. The editor works on a copy, so a
  // cancelled edit leaves the model's cards untouched.
  if (!dialogs_.AskPassword(window())) return;
  std::vector<TStationCard> cards = model_->Cards();
  if (!dialogs_.EditCards(window(), cards)) return;
  model_->ReplaceCards(std::move(cards));
  // The combo box and the list both show card names, so both are rebuilt, and the model's
  // selection is highlighted again.
  FillCardNames();
  RefreshList();
  SelectRow(model_->Selected());
}

}  // namespace quayside
