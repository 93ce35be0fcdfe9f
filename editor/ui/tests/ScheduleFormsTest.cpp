// The schedule, brightness and automatic-send dialogs, offscreen and never modal: they are shown
// as plain windows and driven with clicks and keys.
#include "editor/ui/ScheduleForms.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>
#include <set>

#include "editor/core/tests/CardRig.h"
#include "editor/core/tests/Fakes.h"
#include "editor/ui/tests/ProgramOptions.h"

#include "editor/ui/AutoSendForms.h"
#include "editor/ui/Corvane.h"
#include "editor/ui/ErrorGuard.h"
#include "editor/ui/GridTable.h"
#include "editor/ui/Main.h"
#include "editor/ui/ParamSet.h"
#include "model/FormConstructEx.h"
#include "model/ScreenStatus.h"
#include "platform/base/ByteOrder.h"
#include "platform/base/GbkText.h"

namespace editor::ui {
namespace {

using platform::Utf8ToGbk;

// Converts a UTF-8 literal to a QString, since widget captions compare as Unicode, while the
// brightness controller's cells and the message boxes compare as GBK bytes through Utf8ToGbk.
QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

// Stands in for the card operations. Each override only appends its name to Calls, so a test can
// check which operations a button triggered, and in what order, without any card.
class TFakeOperations : public TScheduleOperations {
 public:
  void ReadPowerSchedule(model::TLEDScreen&) override { Calls.push_back("ReadPowerSchedule"); }
  void WritePowerSchedule(model::TLEDScreen&, std::span<const uint8_t, PowerScheduleSize>) override {
    Calls.push_back("WritePowerSchedule");
  }
  void ReadBrightSchedule(model::TLEDScreen&) override { Calls.push_back("ReadBrightSchedule"); }
  void WriteBrightSchedule(model::TLEDScreen&, std::span<const uint8_t, BrightScheduleSize>) override {
    Calls.push_back("WriteBrightSchedule");
  }
  // The level is appended to the name, so a spin value of 5 is recorded as "SetBright 5".
  void SetBright(model::TLEDScreen&, int32_t level) override { Calls.push_back("SetBright " + std::to_string(level)); }
  // Filled in call order; an empty list means the dialog sent nothing.
  std::vector<std::string> Calls;
};

// Gives each test a fresh project root, fake dialogs and fake operations, plus helpers to find
// buttons by caption and to click grid cells.
class ScheduleDialogs : public ::testing::Test {
 protected:
  // The screen is fetched through a lambda at each use, so the forms act on screen 0 of root_ as
  // it stands then; the trailing braces leave the context's last member at its default.
  TScheduleFormContext Context() { return {&dialogs_, &operations_, [this] { return root_.GetScreen(0); }, {}}; }
  // Matches the caption exactly, inner spaces included.
  QPushButton* Button(QWidget* form, const char* caption) {
    for (auto* button : form->findChildren<QPushButton*>())
      if (button->text() == Text(caption)) return button;
    // A missing caption records a nonfatal failure naming it, and the helper returns null.
    ADD_FAILURE() << caption;
    return nullptr;
  }
  // Reads the header's captions left to right; the heading row is the header, not a table row.
  std::vector<QString> Headings(TGridTable* grid) {
    std::vector<QString> headings;
    for (int col = 0; col < grid->columnCount(); ++col) headings.push_back(grid->horizontalHeaderItem(col)->text());
    return headings;
  }
  // CellRect counts the header as row 0, so gridRow 3 hits table item row 2; the click lands on
  // the cell's centre in viewport coordinates.
  void Click(TGridTable* grid, int col, int gridRow) {
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(col, gridRow).center());
  }

  // Built with a null owner; Context() reads its screen 0 lazily.
  model::TConstructer root_{nullptr};
  test::TFakeDialogs dialogs_;
  TFakeOperations operations_;
};

TEST_F(ScheduleDialogs, PowerScheduleDialogAsDesigned) {
  TAutoCloseForm form(Context());
  form.show();
  EXPECT_EQ(form.objectName(), "AutoCloseForm");
  // The title ends with the card number of the context's screen, 0 here.
  EXPECT_EQ(form.windowTitle(), Text("自动开关屏设置-->控制卡0"));
  TGridTable* grid = form.Grid();
  EXPECT_EQ(grid->objectName(), "StringGrid1");
  EXPECT_EQ(grid->columnCount(), 3);
  // Seven day rows plus the header row, so the table itself has seven rows.
  EXPECT_EQ(grid->rowCount() + 1, 8) << "the heading row is the header";
  EXPECT_EQ(Headings(grid), (std::vector<QString>{Text("日期"), Text("开屏时间"), Text("关屏时间")}));
  EXPECT_EQ(grid->item(0, 0)->text(), Text("星期日"));
  EXPECT_EQ(grid->item(6, 0)->text(), Text("星期六"));
  // With nothing read from a card, the time cells start at 00:00:00.
  EXPECT_EQ(grid->item(6, 2)->text(), "00:00:00");
  EXPECT_EQ(form.AutoPower()->objectName(), "blAutoPower");
  EXPECT_EQ(form.AutoPower()->text(), Text(" 是否自动开关屏"));
  EXPECT_EQ(form.TimePicker()->objectName(), "TimePicker");
  EXPECT_EQ(form.TimePicker()->displayFormat(), "HH:mm:ss");
  // The picker exists from the start but stays hidden until a time cell is chosen.
  EXPECT_FALSE(form.TimePicker()->isVisible());
  for (const char* caption : {"下  载", "刷  新", "导  入", "导  出", "返  回"}) EXPECT_TRUE(Button(&form, caption));
}

TEST_F(ScheduleDialogs, ThePickerCoversTheClickedCellAndWritesItsTime) {
  TAutoCloseForm form(Context());
  form.show();
  // The controller counts the header as row 0 and item() does not, so controller cell (2, 3) is
  // table item (2, 2), the off time of the third day row.
  form.Controller().SetCell(2, 3, "21:56:33");
  Click(form.Grid(), 2, 3);
  QTimeEdit* picker = form.TimePicker();
  ASSERT_TRUE(picker->isVisible());
  // The picker is placed exactly over the clicked cell and loads that cell's time.
  EXPECT_EQ(picker->geometry(), form.Grid()->CellRect(2, 3));
  EXPECT_EQ(picker->time(), QTime(21, 56, 33));
  // A new picker time writes through at once to both the table item and the controller, with no
  // Enter needed.
  picker->setTime(QTime(8, 7, 6));
  EXPECT_EQ(form.Grid()->item(2, 2)->text(), "08:07:06");
  EXPECT_EQ(form.Controller().Cell(2, 3), "08:07:06");

  // A click on the names' column, which has no picker, hides it.
  Click(form.Grid(), 0, 5);
  EXPECT_FALSE(picker->isVisible());
}

TEST_F(ScheduleDialogs, AReadScheduleFillsTheVisibleDialogAndDownloadSendsIt) {
  TAutoCloseForm form(Context());
  form.show();
  model::TLEDScreen* screen = root_.GetScreen(0);
  // The block holds ScheduleMarker in its first 4 bytes, then 8 bytes per day from Sunday. Day 2
  // at offset 4 + 8 * 2 is Tuesday, whose on time is stored in milliseconds: 9 * 3600000 is 09:00.
  uint8_t* block = screen->PowerSchedule().data();
  platform::StoreU32(block, ScheduleMarker);
  platform::StoreU32(block + 4 + 8 * 2, 9 * 3600000);  // Tuesday on at 09:00
  screen->SetStatus(model::ssPowerScheduleRead);
  // Called directly here, the same way a status change from a card read would reach the dialog.
  form.Controller().StatusChanged(*screen);
  EXPECT_TRUE(form.AutoPower()->isChecked());
  // Table row 2 and column 1 are Tuesday's on time, matching day 2 of the block.
  EXPECT_EQ(form.Grid()->item(2, 1)->text(), "09:00:00");

  // Unchecking the box reaches the controller's Auto flag straight away.
  form.AutoPower()->setChecked(false);
  EXPECT_FALSE(form.Controller().Auto());
  // Download writes the power schedule once and reads nothing.
  Button(&form, "下  载")->click();
  EXPECT_EQ(operations_.Calls, std::vector<std::string>{"WritePowerSchedule"});
}

TEST_F(ScheduleDialogs, AnInvalidCellIsReportedAndNothingIsSent) {
  // Routes errors raised inside the dialog to the fake dialogs, so the message box is recorded
  // rather than shown.
  TErrorGuard::SetDialogs(&dialogs_);
  TAutoCloseForm form(Context());
  form.show();
  // The invalid time sits in the on-time column of the second day row (controller row 2 is table
  // row 1).
  form.Controller().SetCell(1, 2, "25:00:00");
  Button(&form, "下  载")->click();
  // Reset before the assertions, so a failing ASSERT cannot skip it and leave the guard pointing
  // at this test's fakes.
  TErrorGuard::SetDialogs(nullptr);
  // The bad cell stops the download before any write is called.
  EXPECT_TRUE(operations_.Calls.empty());
  ASSERT_EQ(dialogs_.Boxes.size(), 1u);
  // Exactly one box. Its GBK text names the day and the column and quotes the rejected text.
  EXPECT_EQ(dialogs_.Boxes[0].Text, Utf8ToGbk("星期一开屏时间 \"25:00:00\" 不是有效的时间，请重新设置"));
}

TEST_F(ScheduleDialogs, BrightnessScheduleDialogAndItsDropDown) {
  // One level byte per hour follows a 4-byte header, so index 4 + 13 is hour 13. It is set to
  // level 3 before the form reads the block.
  root_.GetScreen(0)->BrightSchedule()[4 + 13] = 3;  // hour 13
  TAutoBrightForm form(Context());
  form.show();
  EXPECT_EQ(form.objectName(), "AutoBrightForm");
  EXPECT_EQ(form.windowTitle(), Text("自动亮度调节设置-->控制卡0"));
  TGridTable* grid = form.Grid();
  EXPECT_EQ(grid->objectName(), "BrightTable");
  EXPECT_EQ(grid->columnCount(), 4);
  // Twelve table rows: hours 0 to 11 fill columns 0 and 1, and hours 12 to 23 fill columns 2 and
  // 3. Hour h sits in row h % 12 of pair h / 12, so hour 13 is row 1, columns 2 and 3.
  EXPECT_EQ(grid->rowCount() + 1, 13);
  EXPECT_EQ(Headings(grid), (std::vector<QString>{Text("          时间段"), Text("      亮度等级"),
                                                  Text("          时间段"), Text("      亮度等级")}));
  EXPECT_EQ(grid->item(1, 2)->text(), "13:00 --- 13:59");
  EXPECT_EQ(grid->item(1, 3)->text(), Text("3级亮度"));
  EXPECT_EQ(form.AutoBright()->text(), Text(" 是否自动进行亮度调节"));
  QComboBox* picker = form.BrightPicker();
  EXPECT_EQ(picker->objectName(), "BrightPicker");
  // Eight levels from 0 to 7 in index order, so an item's index is its level.
  ASSERT_EQ(picker->count(), 8);
  EXPECT_EQ(picker->itemText(7), Text("7级亮度"));
  EXPECT_FALSE(picker->isVisible());

  // CellRect row 2 is table row 1, hour 13's level. The drop-down covers that cell and starts at
  // its level, 3.
  Click(grid, 3, 2);
  ASSERT_TRUE(picker->isVisible());
  EXPECT_EQ(picker->geometry(), grid->CellRect(3, 2));
  EXPECT_EQ(picker->currentIndex(), 3);
  // Down moves the choice to level 4. The level is written at once to the table and, as GBK text,
  // to the controller.
  QTest::keyClick(picker, Qt::Key_Down);
  EXPECT_EQ(grid->item(1, 3)->text(), Text("4级亮度"));
  EXPECT_EQ(form.Controller().Cell(3, 2), Utf8ToGbk("4级亮度"));

  // The time-range column has no picker, so clicking it hides the drop-down.
  Click(grid, 0, 2);
  EXPECT_FALSE(picker->isVisible());
  for (const char* caption : {"刷  新", "下  载", "导  出", "导  入", "返  回"}) EXPECT_TRUE(Button(&form, caption));
  // Refresh only reads the brightness schedule and sends nothing.
  Button(&form, "刷  新")->click();
  EXPECT_EQ(operations_.Calls, std::vector<std::string>{"ReadBrightSchedule"});
}

// By keys alone on the power grid: Enter, Space, F2, Alt+Down and F4 open the current cell's
// time picker with the focus; Enter or Escape there give the focus back to the grid and leave
// the dialog open; a digit is the first of the time, typed on into the picker; Tab leaves the
// grid.
TEST_F(ScheduleDialogs, KeysOpenAndTypeThePowerGridsTimes) {
  TAutoCloseForm form(Context());
  form.show();
  // Makes the offscreen form the active window so that focus moves and hasFocus checks take
  // effect.
  QApplication::setActiveWindow(&form);
  TGridTable* grid = form.Grid();
  QTimeEdit* picker = form.TimePicker();
  // Each opening key is tried on its own table row, 0 to 4, in the on-time column.
  const struct {
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
  } opening[] = {{Qt::Key_Return, Qt::NoModifier},
                 {Qt::Key_Space, Qt::NoModifier},
                 {Qt::Key_F2, Qt::NoModifier},
                 {Qt::Key_Down, Qt::AltModifier},
                 {Qt::Key_F4, Qt::NoModifier}};
  int row = 0;
  for (const auto& key : opening) {
    SCOPED_TRACE(row);
    grid->setFocus();
    // setCurrentCell counts table rows, so CellRect needs row + 1 for the same cell.
    grid->setCurrentCell(row, 1);
    QTest::keyClick(grid, key.Key, key.Modifiers);
    ASSERT_TRUE(picker->isVisible());
    EXPECT_EQ(picker->geometry(), grid->CellRect(1, row + 1));
    EXPECT_TRUE(picker->hasFocus());
    // Odd rows close with Escape and even rows with Return, so both ways back to the grid are
    // covered.
    QTest::keyClick(picker, row % 2 ? Qt::Key_Escape : Qt::Key_Return);
    EXPECT_TRUE(grid->hasFocus());
    // The dialog stays open, so neither key reaches it as a close or as a default-button press.
    EXPECT_TRUE(form.isVisible());
    ++row;
  }
  // Table row 5, column 2 is the sixth day's off time; the controller names this cell (2, 6).
  grid->setCurrentCell(5, 2);
  // The digit opens the picker and becomes the first hour digit. The rest is typed into the
  // picker, so "0" followed by "73015" gives 07:30:15.
  QTest::keyClick(grid, Qt::Key_0, Qt::NoModifier);
  ASSERT_TRUE(picker->hasFocus());
  QTest::keyClicks(picker, "73015");
  QTest::keyClick(picker, Qt::Key_Return);
  EXPECT_EQ(grid->item(5, 2)->text(), "07:30:15");
  EXPECT_EQ(form.Controller().Cell(2, 6), "07:30:15");

  // The names' column has no picker: its keys stay the grid's.
  grid->setCurrentCell(3, 0);
  // Return on the names' column opens nothing, and the focus stays on the grid.
  QTest::keyClick(grid, Qt::Key_Return);
  EXPECT_FALSE(picker->isVisible());
  EXPECT_TRUE(grid->hasFocus());
  // The grid does not take Tab to move between cells, and the current row stays 3.
  QTest::keyClick(grid, Qt::Key_Tab);
  EXPECT_FALSE(grid->hasFocus()) << "Tab goes on to the next control";
  EXPECT_EQ(grid->currentRow(), 3);
}

// The brightness grid: a digit chooses its level in the current cell, Alt+Down drops the list.
TEST_F(ScheduleDialogs, KeysChooseTheBrightnessGridsLevels) {
  TAutoBrightForm form(Context());
  form.show();
  QApplication::setActiveWindow(&form);
  TGridTable* grid = form.Grid();
  QComboBox* picker = form.BrightPicker();
  grid->setFocus();
  // Table row 1, column 3 is hour 13's level, which CellRect addresses as (3, 2).
  grid->setCurrentCell(1, 3);  // hour 13
  // A digit picks that level directly. It opens the drop-down over the cell with the focus and
  // writes the level through at once.
  QTest::keyClick(grid, '5');
  ASSERT_TRUE(picker->isVisible());
  EXPECT_EQ(picker->geometry(), grid->CellRect(3, 2));
  EXPECT_TRUE(picker->hasFocus());
  EXPECT_EQ(grid->item(1, 3)->text(), Text("5级亮度"));
  EXPECT_EQ(form.Controller().Cell(3, 2), Utf8ToGbk("5级亮度"));
  // Return in the drop-down hands the focus back to the grid.
  QTest::keyClick(picker, Qt::Key_Return);
  EXPECT_TRUE(grid->hasFocus());

  // Table row 0, column 1 is hour 0's level, which CellRect counts as row 1.
  grid->setCurrentCell(0, 1);
  QTest::keyClick(grid, Qt::Key_Down, Qt::AltModifier);
  EXPECT_EQ(picker->geometry(), grid->CellRect(1, 1));
  EXPECT_TRUE(picker->view()->isVisible()) << "the list is dropped";
  // Closes the dropped list before the form goes away.
  picker->hidePopup();
}

TEST_F(ScheduleDialogs, ManualBrightnessSendsTheSpinsValue) {
  TBrightAdjustForm form(Context());
  form.show();
  EXPECT_EQ(form.windowTitle(), Text("显示屏亮度调节"));
  EXPECT_EQ(form.Spin()->objectName(), "SpinEdit1");
  EXPECT_EQ(form.Spin()->minimum(), 0);
  // The spin range matches the eight brightness levels.
  EXPECT_EQ(form.Spin()->maximum(), 7);
  bool hint = false;
  // The hint may be on any label; the test only needs one label to carry it.
  for (auto* label : form.findChildren<QLabel*>())
    hint = hint || label->text() == Text("(亮度值在 0 - 7 之间, 0最暗 7最亮)");
  EXPECT_TRUE(hint);
  // A value set through the controller shows in the spin box.
  form.Controller().SetValue(2);
  EXPECT_EQ(form.Spin()->value(), 2);
  // The button sends the spin's current value, 5, not the controller's earlier 2.
  form.Spin()->setValue(5);
  Button(&form, "调  节")->click();
  EXPECT_EQ(operations_.Calls, std::vector<std::string>{"SetBright 5"});
}

// Enter after typing a level applies it, as a click on "调  节" does: it is the default button of
// both brightness dialogs, the screen's and the card dialog's.
TEST_F(ScheduleDialogs, EnterInTheBrightnessDialogsApplies) {
  TBrightAdjustForm screen(Context());
  screen.show();
  // Selecting all makes the typed digit replace the spin's text instead of being appended to it.
  screen.Spin()->selectAll();
  QTest::keyClicks(screen.Spin(), "3");
  QTest::keyClick(screen.Spin(), Qt::Key_Return);
  EXPECT_EQ(operations_.Calls, std::vector<std::string>{"SetBright 3"});
  // Applying leaves the dialog open.
  EXPECT_TRUE(screen.isVisible());

  // The card dialog takes no context; its adjust action reports through the OnAdjust callback
  // instead of an operations object.
  TBrightSetForm card;
  std::vector<int> adjusted;
  card.OnAdjust = [&](int value) { adjusted.push_back(value); };
  card.show();
  card.Spin()->selectAll();
  QTest::keyClicks(card.Spin(), "6");
  // The keypad Enter key applies the value just as Return does.
  QTest::keyClick(card.Spin(), Qt::Key_Enter);
  EXPECT_EQ(adjusted, std::vector<int>{6});
}

// ---- Automatic sending ---------------------------------------------------------------------

class AutoSendDialog : public ::testing::Test {
 protected:
  // Points the sender's list file into a fresh temporary folder and gives it a fake clock, so
  // tests neither read a real list nor wait on real time.
  AutoSendDialog() {
    options_.ListPath = dir_.File("AutoSend.Lst");
    options_.Clock = &clock_;
  }
  // Declared first, so it is destroyed last and outlives everything that writes into it.
  test::TTempFolder dir_;
  test::TFakeDialogs dialogs_;
  platform::TFakeClock clock_;
  TAutoSendOptions options_;
};

TEST_F(AutoSendDialog, CaptionsHeadingsAndTheMark) {
  TAutoSend sender(dialogs_, options_);
  TAutoSendForm form(sender);
  form.show();
  EXPECT_EQ(form.windowTitle(), Text("自动发送设置"));
  TGridTable* grid = form.Grid();
  EXPECT_EQ(grid->objectName(), "ItemGrid");
  EXPECT_EQ(grid->columnCount(), 2);
  // Nineteen file rows plus the header.
  EXPECT_EQ(grid->rowCount() + 1, 20);
  EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), Text("是否发送"));
  EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), Text("文件名"));
  std::vector<QString> actions;
  // Only actions that have a caption are collected.
  for (QAction* action : form.findChildren<QAction*>())
    if (!action->text().isEmpty()) actions.push_back(action->text());
  for (const char* caption : {"保 存", "设定间隔时间", "启 动", "返 回"})
    EXPECT_NE(std::find(actions.begin(), actions.end(), Text(caption)), actions.end()) << caption;

  // The tick toggles on mouse press, not on release, in the first column. CellRect row 4 is table
  // row 3.
  QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(0, 4).center());
  EXPECT_EQ(grid->item(3, 0)->text(), Text("   √"));
  QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(0, 4).center());
  // A second press clears the tick.
  QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(0, 4).center());
  EXPECT_EQ(grid->item(3, 0)->text(), "");
  // A press on the file column leaves the tick alone.
  QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(1, 4).center());
  EXPECT_EQ(grid->item(3, 0)->text(), "");

  // Start toggles: the action's caption switches and the sender starts running.
  form.StartAction()->trigger();
  EXPECT_EQ(form.StartAction()->text(), Text("停 止"));
  EXPECT_TRUE(sender.Running());
  form.close();
  EXPECT_TRUE(sender.Running()) << "closing the dialog leaves sending running";
  form.show();
  // After reopening, triggering the same action again stops sending and restores the start
  // caption.
  form.StartAction()->trigger();
  EXPECT_EQ(form.StartAction()->text(), Text("启 动"));
}

TEST_F(AutoSendDialog, ThePickerSitsAtTheRightEndOfTheCurrentRowAndFollowsScrolling) {
  TAutoSend sender(dialogs_, options_);
  TAutoSendForm form(sender);
  // At 260 pixels high, not all 19 rows fit, so the grid can scroll.
  form.resize(600, 260);  // some rows out of view
  form.show();
  TGridTable* grid = form.Grid();
  QToolButton* picker = form.FilePicker();
  EXPECT_EQ(picker->objectName(), "FilePicker");
  // CellRect row 3 is table row 2. CurrentRow counts with the header, so it reads 3.
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(1, 3).center());
  ASSERT_EQ(form.CurrentRow(), 3);
  ASSERT_TRUE(picker->isVisible());
  // Where the picker sits on the grid, whatever widget of the skinned window holds it: at the
  // right end of the row's file cell, inside the cell and clear of the scroll bar.
  auto onGrid = [&] { return QRect(grid->viewport()->mapFromGlobal(picker->mapToGlobal(QPoint(0, 0))), picker->size()); };
  // The right edge of the file column, in viewport coordinates.
  const int cellEnd = grid->columnViewportPosition(1) + grid->columnWidth(1);
  EXPECT_EQ(onGrid().right(), cellEnd);
  // The picker sits 2 pixels below the top of the current row.
  EXPECT_EQ(onGrid().top(), grid->rowViewportPosition(2) + 2);
  EXPECT_TRUE(grid->viewport()->rect().contains(onGrid())) << "not over the scroll bar";

  // Scrolling the current row away hides the picker along with it, instead of leaving it over
  // another row.
  grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
  EXPECT_FALSE(picker->isVisible()) << "row 3 is scrolled out of view";
  // Table row 18, the last one, is in view after the scroll, and the picker returns at the same
  // right edge.
  grid->setCurrentCell(18, 1);
  ASSERT_TRUE(picker->isVisible());
  EXPECT_EQ(onGrid().right(), cellEnd);
  EXPECT_EQ(onGrid().top(), grid->rowViewportPosition(18) + 2);

  // The fake file dialog returns this queued name when the picker asks for a file.
  dialogs_.Files.push_back("/show/one.fmt");
  picker->click();
  EXPECT_EQ(grid->item(18, 1)->text(), "/show/one.fmt");
  // The sender holds the name at (1, 19), counting the header row.
  EXPECT_EQ(sender.Cell(1, 19), "/show/one.fmt");
}

// By keys alone: Tab reaches the bar's four buttons, which show the focus and are pressed by
// Space; on the grid Space ticks the current row and Enter chooses its file.
TEST_F(AutoSendDialog, TabReachesTheBarSpaceTicksEnterChoosesTheFile) {
  TAutoSend sender(dialogs_, options_);
  TAutoSendForm form(sender);
  form.show();
  QApplication::setActiveWindow(&form);
  TGridTable* grid = form.Grid();
  grid->setFocus(Qt::TabFocusReason);
  std::set<QString> reached;
  QWidget* start = nullptr;
  // Eight Tabs from the grid are enough to pass all four bar buttons. Each focused tool button is
  // identified by its default action's object name.
  for (int i = 0; i < 8; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    if (auto* button = qobject_cast<QToolButton*>(QApplication::focusWidget()); button && button->defaultAction()) {
      reached.insert(button->defaultAction()->objectName());
      if (button->defaultAction() == form.StartAction()) start = button;
    }
  }
  EXPECT_EQ(reached, (std::set<QString>{"SaveBtn", "IntervalBtn", "StartBtn", "ReturnBtn"}));
  ASSERT_TRUE(start);
  grid->setFocus(Qt::TabFocusReason);
  // A snapshot of the button without focus, compared below with the focused button to show that a
  // focus mark is drawn.
  const QImage away = start->grab().toImage();
  start->setFocus(Qt::TabFocusReason);
  EXPECT_NE(start->grab().toImage(), away) << "the focused button shows it";
  // Space presses the start button: the first press starts sending and the second stops it.
  QTest::keyClick(start, Qt::Key_Space);
  EXPECT_TRUE(sender.Running());
  QTest::keyClick(start, Qt::Key_Space);
  EXPECT_FALSE(sender.Running());

  grid->setFocus(Qt::TabFocusReason);
  grid->setCurrentCell(2, 1);
  // Space in the file column still toggles the row's tick in column 0.
  QTest::keyClick(grid, Qt::Key_Space);
  EXPECT_EQ(grid->item(2, 0)->text(), Text("   √"));
  QTest::keyClick(grid, Qt::Key_Space);
  EXPECT_EQ(grid->item(2, 0)->text(), "");
  dialogs_.Files.push_back("/show/two.fmt");
  // Return asks the fake dialogs for one file with the filter below, then writes the chosen name
  // into the row.
  QTest::keyClick(grid, Qt::Key_Return);
  ASSERT_EQ(dialogs_.FileRequests.size(), 1u);
  EXPECT_EQ(dialogs_.FileRequests[0].Filter, Utf8ToGbk("显示描述文件|*.Fmt"));
  EXPECT_EQ(grid->item(2, 1)->text(), "/show/two.fmt");
  // Choosing the file leaves the dialog open.
  EXPECT_TRUE(form.isVisible());
}

TEST_F(AutoSendDialog, TheIntervalDialogSetsTheInterval) {
  // Built on its own and never shown; the spin starts at its minimum of 10.
  TAutoSendTimeForm time;
  EXPECT_EQ(time.windowTitle(), Text("自动发送时间间隔"));
  EXPECT_EQ(time.Spin()->objectName(), "SpinEdit1");
  EXPECT_EQ(time.Spin()->minimum(), 10);
  EXPECT_EQ(time.Spin()->maximum(), 65535);
  EXPECT_EQ(time.Spin()->value(), 10);
  // Counts the buttons that carry either caption; both captions must be present.
  int buttons = 0;
  for (auto* button : time.findChildren<QPushButton*>())
    buttons += button->text() == Text("确  定") || button->text() == Text("返  回");
  EXPECT_EQ(buttons, 2);
}

TEST_F(AutoSendDialog, TheProgramKeepsTheSenderFromStartUpToTheEnd) {
  {
    // A list with interval 25 and one ticked entry is encoded and written where the program looks
    // for AutoSend.Lst, before the program starts.
    TAutoSendList list;
    list.Interval = 25;
    list.Entries[0] = {true, "/show/one.fmt"};
    const auto block = EncodeAutoSendList(list);
    dir_.Write("AutoSend.Lst", std::string(block.begin(), block.end()));
  }
  test::TFakeClipboard clipboard;
  // The program's options point at the same folder, so it loads that list at start.
  TStartupOptions options = test::ProgramOptions(dir_.Path(), dialogs_, clipboard);
  options.AutoSend.Clock = &clock_;
  TCorvane program(std::move(options));
  ASSERT_TRUE(program.Start());
  TAutoSend* sender = program.Application().AutoSend();
  ASSERT_TRUE(sender);
  EXPECT_EQ(sender->ListPath(), dir_.File("AutoSend.Lst"));
  // The sender keeps its own project root with no owner and no status handler.
  EXPECT_EQ(sender->Root().Owner(), nullptr) << "a project root of its own";
  EXPECT_FALSE(sender->Root().OnStatusChanged) << "its outcomes are not shown";
  // The program creates this dialog and the interval dialog at start.
  TAutoSendForm* form = program.AutoSendForm();
  ASSERT_TRUE(form);
  EXPECT_TRUE(program.Form("TAutoSendTimeForm"));
  form->show();
  // Showing the form fills the grid from the loaded list: the file name and the tick are in row 0.
  EXPECT_EQ(form->Grid()->item(0, 1)->text(), "/show/one.fmt");
  EXPECT_EQ(form->Grid()->item(0, 0)->text(), Text("   √"));
  // The interval from the list file becomes the sender's time value.
  EXPECT_EQ(sender->TimeValue(), 25);
  form->close();
}

// The power schedule against the simulated card over loopback: after 刷  新 the picker over the
// current cell shows the card's time as the grid does, and 下  载 sends what the dialog shows,
// a time still being typed in the picker included.
TEST(PowerScheduleOnTheCard, RefreshShowsTheCardsTimesAndDownloadSendsWhatIsShown) {
  // The rig runs a simulated card. Its power block is set before connecting, so a refresh reads it
  // back.
  test::TCardRig rig;
  rig.Sim.UpdateCard(0, [](cardsim::TCardState& card) {
    // Offset 4 is Sunday's on time, stored in milliseconds.
    platform::StoreU32(card.PowerSchedule.data() + 4, 7 * 3600000 + 30 * 60000);  // Sunday on at 07:30
  });
  model::TConstructer root(nullptr);
  model::TLEDScreen& screen = *root.GetScreen(0);
  rig.Connect(screen.Communicate());
  test::TFakeDialogs dialogs;
  // Real schedule operations run through the root, and the screen lambda returns this test's
  // screen.
  TAutoCloseForm form({&dialogs, &RootScheduleOperations(), [&] { return &screen; }, {}});
  // Only status changes of this screen refresh the dialog.
  root.OnStatusChanged = [&](platform::TObject* sender) {
    if (sender == &screen) form.Controller().StatusChanged(screen);
  };
  form.show();
  QApplication::setActiveWindow(&form);
  auto button = [&](const char* caption) {
    for (auto* b : form.findChildren<QPushButton*>())
      if (b->text() == Text(caption)) return b;
    return static_cast<QPushButton*>(nullptr);
  };
  // Pumps the rig and processes Qt events on each round until the screen reaches the wanted
  // status. It returns Pump's result, so ASSERT can stop on a timeout.
  auto pumpUntil = [&](int32_t status) {
    return test::TCardRig::Pump([&] {
      QApplication::processEvents();
      return screen.Status() == status;
    });
  };
  TGridTable* grid = form.Grid();
  QTimeEdit* picker = form.TimePicker();
  // CellRect (1, 1) is table item (0, 1), Sunday's on time.
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(1, 1).center());
  ASSERT_TRUE(picker->isVisible());
  picker->setFocus(Qt::TabFocusReason);
  // Typed digits write through as they go, so the grid shows 01:00:00 before any Enter.
  QTest::keyClicks(picker, "010000");
  ASSERT_EQ(grid->item(0, 1)->text(), "01:00:00");

  button("刷  新")->click();
  ASSERT_TRUE(pumpUntil(model::ssPowerScheduleRead));
  // The refresh overwrites the typed time with the card's time.
  EXPECT_EQ(grid->item(0, 1)->text(), "07:30:00");
  EXPECT_EQ(picker->time(), QTime(7, 30, 0)) << "the picker over the cell shows the card's time too";
  EXPECT_EQ(picker->text(), "07:30:00");

  // Typed but not yet taken by the picker: "0" over the hours reads "0:30:00".
  grid->setFocus();
  // Re-entering the picker by Tab puts the cursor on its hours section, so the single digit
  // replaces the hours.
  picker->setFocus(Qt::TabFocusReason);
  QTest::keyClicks(picker, "0");
  ASSERT_EQ(picker->text(), "0:30:00");
  // Download first takes the picker's pending text, so the card receives 00:30:00 and not
  // 07:30:00.
  button("下  载")->click();
  ASSERT_TRUE(pumpUntil(model::ssPowerScheduleDone));
  // Decodes the block the simulated card holds after the write.
  const TPowerGrid sent = DecodePowerSchedule(rig.Card().PowerSchedule);
  EXPECT_EQ(sent.On[0], "00:30:00");
  EXPECT_EQ(grid->item(0, 1)->text(), "00:30:00");
  EXPECT_EQ(picker->text(), "00:30:00");
  // Clears the handler, which holds the form and the screen by reference, before they go out of
  // scope.
  root.OnStatusChanged = nullptr;
}

TEST_F(ScheduleDialogs, TheProgramsDialogsActOnTheMainWindowsCurrentScreen) {
  test::TTempFolder dir;
  test::TFakeClipboard clipboard;
  TStartupOptions options = test::ProgramOptions(dir.Path(), dialogs_, clipboard);
  TCorvane program(std::move(options));
  ASSERT_TRUE(program.Start());
  // The main window's project root; the new screen added next becomes index 1.
  model::TConstructer& root = *program.MainWindow()->Form().ProjectRoot();
  root.AddScreen("");
  TAutoCloseForm* power = program.AutoCloseForm();
  TAutoBrightForm* bright = program.AutoBrightForm();
  ASSERT_TRUE(power && bright && program.BrightAdjustForm() && program.AutoSendForm());
  // The dialogs fetch the screen at each use, so choosing screen 1 in the main window makes them
  // act on it, and the title ends with 1.
  program.MainWindow()->Form().SetCurrentScreen(1);
  model::TLEDScreen* second = root.GetScreen(1);

  power->show();
  EXPECT_EQ(power->windowTitle(), Text("自动开关屏设置-->控制卡1"));
  // Offset 4 is Sunday's on time, stored in milliseconds.
  platform::StoreU32(second->PowerSchedule().data() + 4, 6 * 3600000);  // Sunday on at 06:00
  second->SetStatus(model::ssPowerScheduleRead);
  // Calling the root's handler reaches the visible power dialog.
  root.OnStatusChanged(second);  // as the card operations tell it
  EXPECT_EQ(power->Grid()->item(0, 1)->text(), "06:00:00");

  second->BrightSchedule()[4] = 2;
  second->SetStatus(model::ssBrightScheduleRead);
  // The brightness dialog is still hidden; the check below shows that its show reads the current
  // schedule.
  program.ScheduleCommands().ScreenStatusChanged(*second);  // the brightness dialog is hidden
  bright->show();
  EXPECT_EQ(bright->Grid()->item(0, 1)->text(), Text("2级亮度")) << "its show fills it";
  // Once the dialog is visible, a status change refreshes it with the new level.
  second->BrightSchedule()[4] = 6;
  program.ScheduleCommands().ScreenStatusChanged(*second);
  EXPECT_EQ(bright->Grid()->item(0, 1)->text(), Text("6级亮度"));
  power->close();
  bright->close();
}

}  // namespace
}  // namespace editor::ui
