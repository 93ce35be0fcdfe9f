// The main window offscreen, on a temporary folder with the two files: the first item shown,
// the buttons, closing, the configuration through the password, sending through the window to
// the simulated card, and a link that cannot open.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTableWidget>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>

#include "FileSizeLimit.h"
#include "GuiTestSupport.h"
#include "RunAddress.h"
#include "clients/quayside/CardDialog.h"
#include "clients/quayside/ItemSender.h"
#include "clients/quayside/QtMessageBoxes.h"
#include "clients/quayside/QuaysideFrame.h"
#include "clients/quayside/QtText.h"
#include "clients/quayside/StationFiles.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/ByteOrder.h"
#include "platform/base/GbkText.h"
#include "platform/qt/KeyboardFocus.h"
#include "tools/cardsim/CardSim.h"

namespace quayside {
namespace {

using platform::Utf8ToGbk;
using test::TRecordingBoxes;

// The dialogs as a user would answer them: the password dialog by its answer, the card dialog
// (the real one, driven through its buttons) by an edit.
class TScriptedDialogs final : public TQuaysideDialogs {
 public:
  // Counts each call so a test can tell whether the password step was reached, and answers with
  // passwordRight without showing anything.
  bool AskPassword(QWidget*) override {
    ++passwordAsked;
    return passwordRight;
  }
  // Builds a real TCardDialog over the caller's cards and lets the test's edit callback change its
  // fields. It then presses OK or rejects. Only an accepted dialog copies its cards back and
  // returns true, so a rejected or refused edit leaves cards exactly as passed in.
  bool EditCards(QWidget*, std::vector<TStationCard>& cards) override {
    TCardDialog dialog(cards, cardBoxes, nullptr);
    if (edit) edit(dialog);
    // OK is pressed through its button, as a user would press it. The result is read back below
    // rather than assumed, since the tests expect a press that the dialog refuses (reported
    // through cardBoxes) to store nothing.
    if (ok)
      dialog.OkButton()->click();
    else
      dialog.reject();
    if (dialog.result() != QDialog::Accepted) return false;
    cards = dialog.Cards();
    return true;
  }
  // The answer AskPassword gives. False keeps the card dialog from ever being built.
  bool passwordRight = true;
  // Chooses between pressing OK and rejecting, after edit has run.
  bool ok = true;
  // Incremented once per AskPassword call and never reset, so a test reads it as a running total.
  int passwordAsked = 0;
  // May be empty, in which case the dialog is confirmed or rejected with the cards unchanged.
  std::function<void(TCardDialog&)> edit;
  TRecordingBoxes cardBoxes;  // the card dialog's own
};

// Builds an item with the given card, text, send-time string and auto-send flag, and fixed values
// for the rest, so whole items can be compared after a round trip through the form. Text and font
// name are stored as GBK bytes, which is how Utf8ToGbk is used throughout these tests.
TDisplayItem Item(int card, const char* text, const char* sendTime, int autoSend) {
  TDisplayItem item;
  item.CardNo = card;
  item.DisplayText = Utf8ToGbk(text);
  // FrameAndFirstItemShown expects method 3 to show as "上滚显示" and speed 2 as "三级速度" in the form's
  // boxes.
  item.DisplayMethod = 3;
  item.DisplaySpeed = 2;
  item.FontName = Utf8ToGbk("宋体");
  item.FontSize = 12;
  // The send time is a string of seconds. The three fixture items are 3600 apart, and the first
  // test expects them to show as 08:00:00 and 09:00:00.
  item.SendTime = sendTime;
  item.AutoSend = autoSend;
  item.XCOOR = 2;
  item.YCOOR = 4;
  // AddAppendsAndSelectsWithoutSaving expects this 10 to be carried into an item added from the
  // form.
  item.DispalyTime = 10;
  return item;
}

class View : public ::testing::Test {
 protected:
  // The previous TZ is saved so TearDown can put it back. TZ is then forced to the POSIX zone
  // CST-8, eight hours east of UTC, and applied with tzset, so the times the form shows do not
  // depend on the machine.
  void SetUp() override {
    test::App();
    if (const char* tz = getenv("TZ")) savedTz = tz;
    setenv("TZ", "CST-8", 1);
    tzset();
    // Both cards take test::RunAddress() as their address, so the run address is set up before
    // they are built.
    test::UseRunAddress();
    // Two cards, indices 0 and 1, which the items name through CardNo.
    // RefusedSendSaysWhyInTheFirstPane treats the 128 of card 0 as its width.
    cards = {{test::RunAddress(), 128, 32, 1, Utf8ToGbk("站台"), 0},
             {test::RunAddress(), 64, 16, 1, Utf8ToGbk("候车室"), 1}};
    // Two items are on card 0 and one on card 1. Only the first sends daily, which is why the time
    // picker is enabled for row 0 and disabled for row 1.
    items = {Item(0, "欢迎乘车", "1142899200", 1), Item(1, "检票", "1142902800", 0),
             Item(0, "晚点", "1142906400", 0)};
    // Both files exist before any test opens the frame. A test that wants other contents rewrites
    // or removes them before calling Open.
    ASSERT_TRUE(SaveCards(home.File(CardFileName), cards));
    ASSERT_TRUE(SaveItems(home.File(ItemFileName), items));
  }
  // The frame goes first, so the window is gone before the socket closes and TZ changes back.
  void TearDown() override {
    frame.reset();
    // Only LinkThatCannotOpen sets holder, and it resets it to -1 itself once closed, so a
    // descriptor is never closed twice.
    if (holder >= 0) ::close(holder);
    // An empty savedTz means TZ was unset (or empty) beforehand, so it is unset again rather than
    // set to "".
    if (savedTz.empty())
      unsetenv("TZ");
    else
      setenv("TZ", savedTz.c_str(), 1);
    tzset();
  }

  // Loads the two files from the temporary folder through the frame. The clock, boxes and dialogs
  // handed over are fixture members declared before frame, so they outlive it. Tests that reopen
  // reset frame first, so only one window exists at a time.
  void Open() {
    frame = std::make_unique<TQuaysideFrame>(home.Path(), clock, boxes, dialogs);
    frame->show();
  }
  // Valid only after Open, since it dereferences frame.
  TQuaysideView& view() { return *frame->View(); }
  std::string ItemFileText() const { return FileText(ItemFileName); }
  // The read's result is ignored; text starts empty.
  std::string FileText(const std::string& name) const {
    std::string text;
    platform::ReadWholeFile(home.File(name), text);
    return text;
  }
  // An ASSERT inside a void helper ends only this helper, not the calling test. A failed write is
  // still recorded as a fatal failure.
  void Write(const std::string& name, const std::string& bytes) {
    ASSERT_TRUE(platform::SaveFileAtomic(home.File(name), bytes.data(), bytes.size()));
  }
  // Reads the table's selection model rather than the model's Selected(), so tests can check that
  // the two agree. Returns -1 when no row is selected and the first selected row otherwise.
  int SelectedRow() {
    const auto rows = view().ItemList()->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
  }
  // Keeps the fixture's items and the file in step for later comparisons. A frame opened before
  // the call keeps what it loaded.
  void Rewrite(std::vector<TDisplayItem> list) {
    items = std::move(list);
    ASSERT_TRUE(SaveItems(home.File(ItemFileName), items));
  }

  test::TTempHome home;
  // A fixed start, so any time the frame takes from the clock is the same on each run.
  TFakeSecondsClock clock{1714521600};
  TRecordingBoxes boxes;
  TScriptedDialogs dialogs;
  std::vector<TStationCard> cards;
  std::vector<TDisplayItem> items;
  std::unique_ptr<TQuaysideFrame> frame;
  std::string savedTz;
  // Descriptor of the socket that occupies the view's port, or -1 when none is open.
  int holder = -1;
};

TEST_F(View, FrameAndFirstItemShown) {
  Open();
  EXPECT_EQ(QStringLiteral("车站LED控制系统"), frame->windowTitle());
  EXPECT_EQ(QSize(800, 600), frame->size());
  EXPECT_FALSE(frame->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_EQ(nullptr, frame->menuWidget());
  // A non-negative device is expected once the frame opens; LinkThatCannotOpen expects -1 when the
  // port is taken.
  EXPECT_GE(view().Model().Device(), 0);
  EXPECT_TRUE(view().SendTimer()->isActive());
  EXPECT_EQ(1000, view().SendTimer()->interval());

  QTableWidget* list = view().ItemList();
  ASSERT_EQ(3, list->rowCount());
  EXPECT_EQ(QStringLiteral("站台"), list->item(0, 0)->text());
  EXPECT_FALSE(list->item(0, 0)->icon().isNull());
  // Under the CST-8 zone set in SetUp, the first send time reads 08:00:00, and the second, 3600
  // seconds later, reads 09:00:00.
  EXPECT_EQ(QStringLiteral("08:00:00"), list->item(0, 1)->text());
  EXPECT_EQ(QStringLiteral("09:00:00"), list->item(1, 1)->text());
  EXPECT_EQ(QStringLiteral("检票"), list->item(1, 2)->text());
  // Opening selects row 0 both in the table and in the model.
  EXPECT_EQ(0, SelectedRow());
  EXPECT_EQ(0, view().Model().Selected());

  EXPECT_EQ(QStringLiteral("欢迎乘车"), view().TextEdit()->toPlainText());
  EXPECT_EQ(0, view().CardBox()->currentIndex());
  EXPECT_EQ(2, view().CardBox()->count());
  // The DisplayMethod 3 and DisplaySpeed 2 set by Item() show as these entries.
  EXPECT_EQ(QStringLiteral("上滚显示"), view().EffectBox()->currentText());
  EXPECT_EQ(QStringLiteral("三级速度"), view().SpeedBox()->currentText());
  EXPECT_EQ(QStringLiteral("宋体"), view().FontBox()->currentText());
  EXPECT_EQ(QStringLiteral("12"), view().SizeBox()->currentText());
  EXPECT_EQ(QStringLiteral("2"), view().XEdit()->text());
  // AutoSend 1 checks the box and enables the time picker; row 1 below, with AutoSend 0, disables
  // it.
  EXPECT_TRUE(view().AutoSendBox()->isChecked());
  EXPECT_TRUE(view().TimeEdit()->isEnabled());
  EXPECT_EQ(QStringLiteral("08:00:00"), view().TimeEdit()->text());
  // What the form shows reads back as the item.
  EXPECT_EQ(items[0], view().ReadForm());

  // Selecting another row shows it; a time picker of an item not sent daily is disabled.
  list->selectRow(1);
  // Selecting a row in the table moves the model's selection with it, with no button pressed.
  EXPECT_EQ(1, view().Model().Selected());
  EXPECT_EQ(QStringLiteral("检票"), view().TextEdit()->toPlainText());
  EXPECT_FALSE(view().TimeEdit()->isEnabled());
  EXPECT_EQ(items[1], view().ReadForm());
  // A click that leaves nothing selected selects the current item again.
  list->clearSelection();
  // clearSelection is expected to leave row 1 selected again rather than none.
  EXPECT_EQ(1, SelectedRow());
}

// Font name and size are read back from the boxes' current text, so values the lists lack must
// survive a load followed by ReadForm.
TEST_F(View, FontsAndSizesTheListsLackAreKept) {
  items[0].FontName = Utf8ToGbk("没有这种字体");
  items[0].FontSize = 9;
  Rewrite(items);
  Open();
  // The name is not in the font list, yet it is shown as the current text instead of being
  // replaced by the first family.
  EXPECT_EQ(QStringLiteral("没有这种字体"), view().FontBox()->currentText());
  EXPECT_EQ(QStringLiteral("9"), view().SizeBox()->currentText());
  EXPECT_EQ(items[0], view().ReadForm());
  // The size list runs from 8 at index 0 to 72 at index 32, so a size of 9 is shown without being
  // one of the entries checked here.
  EXPECT_EQ(QStringLiteral("8"), view().SizeBox()->itemText(0));
  EXPECT_EQ(QStringLiteral("72"), view().SizeBox()->itemText(32));
  EXPECT_EQ(21, view().EffectBox()->count() - 0);
  EXPECT_EQ(7, view().SpeedBox()->count());
}

// With neither file present the frame starts with no cards, no items and the model's selection at
// -1.
TEST_F(View, EmptyFolderStartsEmpty) {
  std::filesystem::remove(home.File(ItemFileName));
  std::filesystem::remove(home.File(CardFileName));
  Open();
  EXPECT_EQ(0, view().ItemList()->rowCount());
  EXPECT_EQ(-1, view().Model().Selected());
  EXPECT_EQ(0, view().CardBox()->count());
  // With no item to show, the time picker starts at midnight of the fixed day checked next.
  EXPECT_EQ(QStringLiteral("00:00:00"), view().TimeEdit()->text());
  EXPECT_EQ(QDate(2006, 3, 21), view().TimeEdit()->date());
  // The font starts from the Song face, not from whichever family the machine lists first.
  EXPECT_EQ(QStringLiteral("宋体"), view().FontBox()->currentText());
  // Nothing selected: modify, delete and send do nothing.
  view().ModifyButton()->click();
  view().DeleteButton()->click();
  view().SendButton()->click();
  EXPECT_TRUE(boxes.asked.empty());
  EXPECT_FALSE(std::filesystem::exists(home.File(ItemFileName)));
}

// Add appends the form's contents as a new last item and selects it, but leaves saving to later.
TEST_F(View, AddAppendsAndSelectsWithoutSaving) {
  Open();
  const std::string before = ItemFileText();
  view().TextEdit()->setPlainText(QStringLiteral("新的通知\n第二行"));
  view().CardBox()->setCurrentIndex(1);
  view().AutoSendBox()->setChecked(false);
  view().AddButton()->click();
  ASSERT_EQ(4, view().ItemList()->rowCount());
  EXPECT_EQ(3, SelectedRow());
  EXPECT_EQ(3, view().Model().Selected());
  // The model's fourth item is the one added; row 3 is also the selected row.
  const TDisplayItem& added = view().Model().Items()[3];
  EXPECT_EQ(Utf8ToGbk("新的通知\n第二行"), added.DisplayText);
  EXPECT_EQ(1, added.CardNo);
  EXPECT_EQ(0, added.AutoSend);
  // Fields the form leaves unchanged come from the item it showed, so the send time is that of
  // items[0].
  EXPECT_EQ(items[0].SendTime, added.SendTime);
  EXPECT_EQ(10, added.DispalyTime);  // kept from the item the form showed
  // The file is byte-identical to before: adding alone does not write.
  EXPECT_EQ(before, ItemFileText());
}

// Modify and Save are run alike. Each pass selects row 1 again, edits its text and X, and expects
// the file to be rewritten with only that item changed and a status naming the file.
TEST_F(View, ModifyAndSaveWriteTheFile) {
  Open();
  for (QPushButton* button : {view().ModifyButton(), view().SaveButton()}) {
    view().ItemList()->selectRow(1);
    // The button's own text is put into the item, so the two passes write different texts and the
    // second cannot pass on the first's result.
    const QString text = QStringLiteral("改：") + button->text();
    view().TextEdit()->setPlainText(text);
    view().XEdit()->setText(QStringLiteral("17"));
    button->click();
    EXPECT_EQ(1, SelectedRow());
    EXPECT_EQ(text, view().ItemList()->item(1, 2)->text());
    const auto saved = LoadItems(home.File(ItemFileName));
    ASSERT_EQ(3u, saved.size());
    EXPECT_EQ(Utf8ToGbk(text.toStdString()), saved[1].DisplayText);
    EXPECT_EQ(17, saved[1].XCOOR);
    EXPECT_EQ(QStringLiteral("数据文件QuaynetData.xml已保存"), frame->StatusText());
    // Checking items[0] confirms that the untouched item is written back unchanged.
    EXPECT_EQ(items[0], saved[0]);
  }
}

// Each case gives the item count, the row deleted, the answer to the question, the rows left and
// the selection expected after.
TEST_F(View, DeleteAsksAndMovesTheSelection) {
  struct TCase {
    int Count;
    int Row;
    TAnswer Answer;
    int Left;
    int SelectedAfter;
  };
  // Deleting row 2 of 3 with a yes leaves 2 rows and selects row 1, the one before. Deleting row 0
  // selects the new row 0, since there is none before.
  const TCase cases[] = {
      {3, 0, anYes, 2, 0},    // the first: the new first
      {3, 1, anYes, 2, 0},    // the middle: the one before
      {3, 2, anYes, 2, 1},    // the last: the one before
      {1, 0, anYes, 0, -1},   // the only one: none, and an empty file
      {3, 1, anNo, 3, 1},     {3, 1, anCancel, 3, 1},
  };
  // Each pass writes three items, cuts the list to Count, opens a fresh frame and resets it at the
  // end, so no pass sees another's changes.
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Count << " items, row " << c.Row << ", answer "
                                    << c.Answer);
    Rewrite({Item(0, "一", "1142899200", 0), Item(1, "二", "1142899200", 0),
             Item(0, "三", "1142899200", 0)});
    // For the single-item case this leaves only "一", so deleting row 0 empties the list.
    items.resize(size_t(c.Count));
    Rewrite(items);
    const std::string before = ItemFileText();
    Open();
    view().ItemList()->selectRow(c.Row);
    boxes.answers = {c.Answer};
    boxes.asked.clear();
    view().DeleteButton()->click();
    // The question is asked exactly once whatever the answer.
    ASSERT_EQ(1u, boxes.asked.size());
    EXPECT_EQ("确定要删除该条记录吗!", boxes.asked[0]);
    EXPECT_EQ(c.Left, view().ItemList()->rowCount());
    EXPECT_EQ(c.SelectedAfter, view().Model().Selected());
    EXPECT_EQ(c.SelectedAfter, SelectedRow());
    const auto saved = LoadItems(home.File(ItemFileName));
    EXPECT_EQ(size_t(c.Left), saved.size());
    // Answering no or cancel leaves the file byte-identical, not merely equal in content.
    if (c.Answer != anYes) {
      EXPECT_EQ(before, ItemFileText());
    }
    // Deleting the last item writes an empty file rather than removing it.
    if (c.Left == 0) {
      EXPECT_EQ("", ItemFileText());
    }
    // When a row stays selected, the form shows that row's text.
    if (c.SelectedAfter >= 0) {
      EXPECT_EQ(view().ItemList()->item(c.SelectedAfter, 2)->text(),
                view().TextEdit()->toPlainText());
      if (c.Answer == anYes) {
        std::vector<TDisplayItem> left = items;
        // The saved list is the fixture list without the deleted row, in the same order.
        left.erase(left.begin() + c.Row);
        EXPECT_EQ(left, saved);
      }
    }
    frame.reset();
  }
}

// 400 characters of "长" take 800 bytes in GBK, far beyond the 64 of the limit, so the save under
// the limit fails. The limit is scoped to the inner block, and the Save after it is expected to
// work.
TEST_F(View, FailedSaveKeepsTheFileAndSaysWhy) {
  Open();
  const std::string before = ItemFileText();
  view().ItemList()->selectRow(1);
  view().TextEdit()->setPlainText(QString(400, QChar(u'长')));
  {
    test::TFileSizeLimit limit(64);
    view().ModifyButton()->click();
  }
  EXPECT_EQ(before, ItemFileText());
  // The failure message starts with a fixed prefix and names the file, as the next check requires.
  EXPECT_TRUE(frame->StatusText().startsWith(QStringLiteral("保存数据文件失败: ")))
      << frame->StatusText().toStdString();
  EXPECT_TRUE(frame->StatusText().contains(QStringLiteral("QuaynetData.xml")));
  // The list keeps the change; the next save that works writes it.
  EXPECT_EQ(QString(400, QChar(u'长')), view().ItemList()->item(1, 2)->text());
  view().SaveButton()->click();
  EXPECT_EQ(Utf8ToGbk(QString(400, QChar(u'长')).toStdString()),
            LoadItems(home.File(ItemFileName))[1].DisplayText);
}

// Closing applies and saves the form as Modify would, without asking anything when the save works.
TEST_F(View, ClosingSavesAsModify) {
  Open();
  view().ItemList()->selectRow(2);
  view().TextEdit()->setPlainText(QStringLiteral("关闭前的修改"));
  frame->close();
  EXPECT_FALSE(frame->isVisible());
  EXPECT_TRUE(boxes.asked.empty());
  const auto saved = LoadItems(home.File(ItemFileName));
  ASSERT_EQ(3u, saved.size());
  EXPECT_EQ(Utf8ToGbk("关闭前的修改"), saved[2].DisplayText);
}

TEST_F(View, ClosingAfterAFailedSaveAsks) {
  Open();
  const std::string before = ItemFileText();
  view().ItemList()->selectRow(2);
  view().TextEdit()->setPlainText(QString(400, QChar(u'长')));
  // No runs first, so the window is still open when the yes pass closes it. Each pass fails under
  // the limit and asks once, and the file stays as it was either way.
  for (TAnswer answer : {anNo, anYes}) {
    boxes.answers = {answer};
    boxes.asked.clear();
    {
      test::TFileSizeLimit limit(64);
      frame->close();
    }
    ASSERT_EQ(1u, boxes.asked.size());
    EXPECT_EQ(0u, boxes.asked[0].find("保存数据文件失败: ")) << boxes.asked[0];
    EXPECT_NE(std::string::npos, boxes.asked[0].find("QuaynetData.xml")) << boxes.asked[0];
    EXPECT_NE(std::string::npos, boxes.asked[0].find("\n仍然关闭吗？")) << boxes.asked[0];
    EXPECT_EQ(answer == anNo, frame->isVisible());
    EXPECT_EQ(before, ItemFileText());
  }
}

// Files that do not read whole: refused with a message naming them, moved aside before anything
// is saved in their place, and left alone from then on.
TEST_F(View, DamagedFilesAreKeptAside) {
  // A fixed seed gives the same 1500 bytes of noise on each run.
  std::mt19937 random(64);
  std::string noise(1500, '\0');
  for (char& c : noise) c = char(random());
  std::vector<TDisplayItem> four = items;
  four.push_back(Item(1, "末班车", "1142910000", 0));
  const std::string fourItems = ItemsToXml(four);
  const std::string twoCards = CardsToXml(cards);
  struct TCase {
    const char* Name;
    const char* File;
    std::string Bytes;
  };
  const TCase cases[] = {
      {"items cut inside the third", ItemFileName, fourItems.substr(0, 700)},
      {"items of random bytes", ItemFileName, noise},
      {"cards cut inside the second", CardFileName,
       twoCards.substr(0, twoCards.find("<Card1>") + 20)},
      {"cards of random bytes", CardFileName, noise},
      {"an empty card file", CardFileName, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Both files are written whole again each pass before one of them is replaced by the case's
    // bytes.
    ASSERT_TRUE(SaveCards(home.File(CardFileName), cards));
    ASSERT_TRUE(SaveItems(home.File(ItemFileName), items));
    Write(c.File, c.Bytes);
    // The damaged file is expected to be renamed to its own name plus ".damaged".
    const std::string aside = std::string(c.File) + ".damaged";
    const bool itemFile = c.File == std::string(ItemFileName);
    boxes.shown.clear();
    Open();

    // Opening shows exactly one stop box, whose text starts with the kind of file and its name.
    ASSERT_EQ(1u, boxes.shown.size());
    const std::string& message = boxes.shown[0].first;
    EXPECT_EQ(biStop, boxes.shown[0].second);
    EXPECT_EQ(0u, message.find(std::string(itemFile ? "数据文件" : "显示卡配置文件") + c.File +
                               "已损坏或无法读取（"))
        << message;
    EXPECT_NE(std::string::npos, message.find("原文件已改名为" + aside + "保存")) << message;
    EXPECT_EQ(c.Bytes, FileText(aside));
    EXPECT_FALSE(std::filesystem::exists(home.File(c.File)));
    // A damaged item file leaves no rows but both cards; a damaged card file leaves all three rows
    // and no cards.
    EXPECT_EQ(itemFile ? 0 : 3, view().ItemList()->rowCount());
    EXPECT_EQ(itemFile ? 2 : 0, view().CardBox()->count());

    // What is saved next takes the file's place; the damaged one stays as it was.
    if (itemFile) {
      view().TextEdit()->setPlainText(QStringLiteral("新的"));
      view().AddButton()->click();
      frame->close();
      ASSERT_EQ(1u, LoadItems(home.File(ItemFileName)).size());
    } else {
      view().ConfigureButton()->click();
      EXPECT_EQ(CardsToXml({}), FileText(CardFileName));
    }
    // The renamed file is still byte-identical after the save that took its place.
    EXPECT_EQ(c.Bytes, FileText(aside));
    // And once aside, it is no longer spoken of.
    frame.reset();
    // On reopening, no further box is shown, so boxes.shown still holds only the first.
    Open();
    EXPECT_EQ(1u, boxes.shown.size());
    frame.reset();
    // Removing the renamed file lets the next case use the ".damaged" name again.
    std::filesystem::remove(home.File(aside));
  }
}

TEST_F(View, DamagedFileThatCannotBeMovedIsNeverWritten) {
  const std::string noise = "\x01<\x02 not a station file";
  Write(ItemFileName, noise);
  // Every name it could be moved to is taken.
  Write(std::string(ItemFileName) + ".damaged", "one before");
  // The parentheses build a std::string before ItemFileName is added; adding the two character
  // strings directly would not compile. Together with ".damaged" above, this takes every name up
  // to ".damaged99".
  for (int n = 2; n <= 99; ++n) Write(ItemFileName + (".damaged" + std::to_string(n)), "");
  Open();
  ASSERT_EQ(1u, boxes.shown.size());
  EXPECT_NE(std::string::npos,
            boxes.shown[0].first.find("也无法把它改名保存（已有99个改名保存的损坏文件），"
                                      "在它被移走之前不会写入这个文件。"))
      << boxes.shown[0].first;

  // With no name free, both the Add and the Save that follows are refused, and the damaged bytes
  // stay at the file's name.
  view().TextEdit()->setPlainText(QStringLiteral("新的"));
  view().AddButton()->click();
  view().SaveButton()->click();
  const QString refusal = QStringLiteral(
      "数据文件QuaynetData.xml已损坏且无法改名保存（已有99个改名保存的损坏文件），没有写入它");
  EXPECT_EQ(refusal, frame->StatusText());
  EXPECT_EQ(noise, ItemFileText());
  // Closing asks, as for any save that fails.
  boxes.answers = {anNo};
  frame->close();
  ASSERT_EQ(1u, boxes.asked.size());
  // The close question is the refusal followed by the question, and answering no keeps the window.
  EXPECT_EQ(refusal.toStdString() + "\n仍然关闭吗？没有保存的修改将会丢失。", boxes.asked[0]);
  EXPECT_TRUE(frame->isVisible());
  EXPECT_EQ(noise, ItemFileText());

  // A name freed, the next save moves the file aside first.
  std::filesystem::remove(home.File(std::string(ItemFileName) + ".damaged2"));
  view().SaveButton()->click();
  EXPECT_EQ(noise, FileText(std::string(ItemFileName) + ".damaged2"));
  EXPECT_EQ("one before", FileText(std::string(ItemFileName) + ".damaged"));
  const auto saved = LoadItems(home.File(ItemFileName));
  // Only the added item is saved, since the damaged file loaded nothing.
  ASSERT_EQ(1u, saved.size());
  EXPECT_EQ(Utf8ToGbk("新的"), saved[0].DisplayText);
  // The status bar says what is true now: no longer the refusal.
  EXPECT_EQ(QStringLiteral("数据文件QuaynetData.xml已保存"), frame->StatusText());
}

// A damaged file whose message would quote its bytes: printable characters of the file's
// encoding, escapes for the rest, never a replacement mark.
TEST_F(View, DamagedFileMessageShowsPrintableTextOnly) {
  // The expected message shows the first two bytes after "<" as escapes and the last pair as one
  // character of the file's encoding.
  Write(ItemFileName, std::string("<ROOT>\r\n<\xFF\x01ta\xD5\xBE>x</ROOT>\r\n"));
  Open();
  ASSERT_EQ(1u, boxes.shown.size());
  const std::string& message = boxes.shown[0].first;
  EXPECT_NE(std::string::npos,
            message.find("（End tag does not correspond to \\xFF\\x01ta站）"))
      << message;
  // The status bar carries the same message as the box.
  EXPECT_EQ(QString::fromStdString(message), frame->StatusText());
  EXPECT_FALSE(frame->StatusText().contains(QChar(QChar::ReplacementCharacter)));
}

// No card file (a first start, or a damaged one set aside): the card list is empty, and every
// text keeps its card through selecting, adding and the save on closing.
TEST_F(View, TextsKeepTheirCardsWhileTheCardListCannotShowThem) {
  // With no card file the card box is empty, yet ReadForm still returns card 1 for row 1, so the
  // card is kept outside the box.
  std::filesystem::remove(home.File(CardFileName));
  Open();
  ASSERT_EQ(0, view().CardBox()->count());
  view().ItemList()->selectRow(1);  // card 1
  EXPECT_EQ(1, view().ReadForm()->CardNo);
  view().TextEdit()->setPlainText(QStringLiteral("候车室的新通知"));
  view().AddButton()->click();
  view().ItemList()->selectRow(0);
  frame->close();
  const auto saved = LoadItems(home.File(ItemFileName));
  ASSERT_EQ(4u, saved.size());
  // The added fourth item took card 1 from row 1, the item the form showed when Add was pressed.
  const int32_t expected[] = {0, 1, 0, 1};
  for (size_t i = 0; i < saved.size(); ++i) EXPECT_EQ(expected[i], saved[i].CardNo) << i;

  // With the cards back, a card picked in the list is the text's card.
  frame.reset();
  ASSERT_TRUE(SaveCards(home.File(CardFileName), cards));
  Open();
  // With the cards back, row 3 shows card index 1. Picking index 0 and saving stores card 0.
  view().ItemList()->selectRow(3);
  EXPECT_EQ(1, view().CardBox()->currentIndex());
  view().CardBox()->setCurrentIndex(0);
  view().SaveButton()->click();
  EXPECT_EQ(0, LoadItems(home.File(ItemFileName))[3].CardNo);
}

// A card number the list has no card for (an item file edited by hand) is kept as well.
TEST_F(View, CardNumberBeyondTheListIsKept) {
  // No card has number 7, so the box shows no entry (-1), and Modify still writes 7 back.
  items[2].CardNo = 7;
  Rewrite(items);
  Open();
  view().ItemList()->selectRow(2);
  EXPECT_EQ(-1, view().CardBox()->currentIndex());
  view().ModifyButton()->click();
  EXPECT_EQ(7, LoadItems(home.File(ItemFileName))[2].CardNo);
}

// What the files cannot keep and coordinates that are no pixel of a card are refused at the
// form, by "添加", "修改", "保存", "立即发送" and closing, naming the field and showing what was
// typed; the field gets the focus and nothing changes.
TEST_F(View, FieldsTheItemCannotKeepAreRefused) {
  // Each case sets a bad value, names the widget that should receive the focus, and gives the
  // exact status text expected.
  struct TCase {
    std::function<void(TQuaysideView&)> Type;
    std::function<QWidget*(TQuaysideView&)> Field;
    std::string Refusal;
  };
  const auto text = [](const char* t) {
    return [t](TQuaysideView& v) { v.TextEdit()->setPlainText(QString::fromUtf8(t)); };
  };
  const auto x = [](const char* t) {
    return [t](TQuaysideView& v) { v.XEdit()->setText(QString::fromUtf8(t)); };
  };
  const auto y = [](const char* t) {
    return [t](TQuaysideView& v) { v.YEdit()->setText(QString::fromUtf8(t)); };
  };
  const auto textField = [](TQuaysideView& v) -> QWidget* { return v.TextEdit(); };
  const auto xField = [](TQuaysideView& v) -> QWidget* { return v.XEdit(); };
  const auto yField = [](TQuaysideView& v) -> QWidget* { return v.YEdit(); };
  // Shared by every coordinate case: letters, full-width digits, an overflowing number, a negative
  // number and an empty field are all refused with it.
  const std::string range = "必须是0至65534之间的整数";
  const TCase cases[] = {
      {text("Seoul 서울 ✓ ok"), textField,
       "显示内容中有GBK编码无法保存的字符：서(U+C11C) 울(U+C6B8) ✓(U+2713)，请删去或换掉它们"},
      {[](TQuaysideView& v) {
         v.FontBox()->addItem(QStringLiteral("나눔고딕"));
         v.FontBox()->setCurrentIndex(v.FontBox()->count() - 1);
       },
       [](TQuaysideView& v) -> QWidget* { return v.FontBox(); },
       "字体名中有GBK编码无法保存的字符：나(U+B098) 눔(U+B214) 고(U+ACE0) 딕(U+B515)，请删去或换掉它们"},
      {x("abc"), xField, "坐标X“abc”" + range},
      {x("１２"), xField, "坐标X“１２”" + range},
      {x("99999999999"), xField, "坐标X“99999999999”" + range},
      {x("-1"), xField, "坐标X“-1”" + range},
      {x(""), xField, "坐标X“”" + range},
      {y("4y"), yField, "坐标Y“4y”" + range},
  };
  Open();
  // Focus is checked below, so the window is made active first.
  frame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
  const std::string before = ItemFileText();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Refusal);
    for (QPushButton* button : {view().AddButton(), view().ModifyButton(), view().SaveButton(),
                                view().SendButton()}) {
      SCOPED_TRACE(button->text().toStdString());
      // Each pass starts from row 1 shown afresh, with the focus moved away to the Configure
      // button and the status set to "-". A refusal is therefore seen as a new status and a real
      // focus move.
      view().ItemList()->selectRow(1);
      // ShowItem reloads the form from the current item, undoing the previous case's bad value.
      view().ShowItem(view().Model().Current());
      view().ConfigureButton()->setFocus();
      c.Type(view());
      frame->View()->Model().Status("-");
      button->click();
      EXPECT_EQ(QString::fromStdString(c.Refusal), frame->StatusText());
      EXPECT_TRUE(c.Field(view())->hasFocus());
      // No row is added and the file is unchanged, whichever button was pressed.
      EXPECT_EQ(3, view().ItemList()->rowCount());
      EXPECT_EQ(before, ItemFileText());
    }
  }
  // Closing asks, as when a save fails; no closes the window without a change to the file.
  view().ShowItem(view().Model().Current());
  // A bad X is left in the form so that closing goes through the same check.
  view().XEdit()->setText(QStringLiteral("abc"));
  boxes.answers = {anNo};
  frame->close();
  ASSERT_EQ(1u, boxes.asked.size());
  EXPECT_EQ("坐标X“abc”" + range + "\n仍然关闭吗？没有保存的修改将会丢失。", boxes.asked[0]);
  EXPECT_TRUE(frame->isVisible());
  EXPECT_EQ(before, ItemFileText());
  // Mended, it saves.
  view().XEdit()->setText(QStringLiteral(" 12 "));
  view().SaveButton()->click();
  EXPECT_EQ(12, LoadItems(home.File(ItemFileName))[1].XCOOR);
}

// Card names are numbered from 1 in the message, so the name at index 0 is reported as "显示卡1".
// Nothing is written while it is refused.
TEST_F(View, CardNamesGbkCannotHoldAreRefused) {
  Open();
  const std::string before = FileText(CardFileName);
  dialogs.edit = [](TCardDialog& d) {
    d.Field(0, TCardDialog::ccName)->setText(QStringLiteral("站台한€"));
  };
  view().ConfigureButton()->click();
  ASSERT_EQ(1u, dialogs.cardBoxes.shown.size());
  EXPECT_EQ("显示卡1的显示名称中有GBK编码无法保存的字符：한(U+D55C)，请删去或换掉它们",
            dialogs.cardBoxes.shown[0].first);
  EXPECT_EQ(biStop, dialogs.cardBoxes.shown[0].second);
  EXPECT_EQ(before, FileText(CardFileName));
  // One the files can hold, the euro sign among it, is kept as typed.
  dialogs.cardBoxes.shown.clear();
  dialogs.edit = [](TCardDialog& d) {
    d.Field(0, TCardDialog::ccName)->setText(QStringLiteral("站台€"));
  };
  view().ConfigureButton()->click();
  EXPECT_TRUE(dialogs.cardBoxes.shown.empty());
  // FromGbk turns the stored bytes back into the typed text, euro sign included.
  EXPECT_EQ(QStringLiteral("站台€"), FromGbk(LoadCards(home.File(CardFileName))[0].Name));
  EXPECT_EQ(QStringLiteral("显示卡配置文件MulConf.xml已保存"), frame->StatusText());
}

// Tab moves between the controls and never into the text; Enter on a focused button presses
// it; the focus shows from the start.
TEST_F(View, KeyboardMovesBetweenControls) {
  // Keyboard focus handling is set up on the application before the frame exists. The attribute is
  // expected both after opening and after activation.
  platform::UseKeyboardFocus(test::App());
  Open();
  EXPECT_TRUE(frame->testAttribute(Qt::WA_KeyboardFocusChange));
  frame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
  EXPECT_TRUE(frame->testAttribute(Qt::WA_KeyboardFocusChange));

  const QString text = view().TextEdit()->toPlainText();
  struct TCase {
    QWidget* From;
    Qt::Key Key;
    QWidget* To;
  };
  const TCase cases[] = {
      {view().TextEdit(), Qt::Key_Tab, view().CardBox()},
      {view().CardBox(), Qt::Key_Backtab, view().TextEdit()},
      {view().ItemList(), Qt::Key_Tab, view().TextEdit()},
      {view().TimeEdit(), Qt::Key_Tab, view().AddButton()},
      {view().AddButton(), Qt::Key_Backtab, view().TimeEdit()},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.From->metaObject()->className());
    c.From->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(c.From->hasFocus());
    // Backtab is sent with Shift held, as the key arrives from a keyboard.
    QTest::keyClick(c.From, c.Key, c.Key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
    EXPECT_EQ(c.To, QApplication::focusWidget())
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
  }
  // Tab into and out of the text leaves its contents unchanged, so no tab character was inserted.
  EXPECT_EQ(text, view().TextEdit()->toPlainText());

  view().AddButton()->setFocus(Qt::OtherFocusReason);
  // Return on the focused Add button adds a fourth row, as a click would.
  QTest::keyClick(view().AddButton(), Qt::Key_Return);
  EXPECT_EQ(4, view().ItemList()->rowCount());
}

TEST_F(View, LongMessagesShowWholeInTheTooltip) {
  Open();
  std::string whole;
  // Sixty repeats make a message far wider than the window.
  for (int i = 0; i < 60; ++i) whole += "很长的一条消息" + std::to_string(i) + " ";
  view().Model().Status(whole);
  EXPECT_EQ(QString::fromStdString(whole), frame->StatusText());
  const QString shown = frame->ShownStatusText();
  // The shown text is cut and ends with an ellipsis (U+2026), while StatusText still returns the
  // whole message.
  EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
  // The whole message sits in the tooltip of the status bar's first label.
  EXPECT_EQ(QString::fromStdString(whole), frame->statusBar()->findChildren<QLabel*>()[0]->toolTip());
  EXPECT_EQ(QSize(800, 600), frame->size());  // the window did not grow for it
  // A short one is shown as it is, without a tooltip.
  view().Model().Status("发送完成!");
  EXPECT_EQ(QStringLiteral("发送完成!"), frame->ShownStatusText());
  EXPECT_TRUE(frame->statusBar()->findChildren<QLabel*>()[0]->toolTip().isEmpty());
}

TEST_F(View, ConfigureBehindThePassword) {
  Open();
  view().CardBox()->setCurrentIndex(1);
  const std::string cardsBefore = [&] {
    std::string t;
    platform::ReadWholeFile(home.File(CardFileName), t);
    return t;
  }();

  // With the wrong answer, the edit callback would fail the test if the card dialog were built.
  dialogs.passwordRight = false;
  dialogs.edit = [](TCardDialog&) { ADD_FAILURE() << "the card dialog opened"; };
  view().ConfigureButton()->click();
  EXPECT_EQ(1, dialogs.passwordAsked);

  dialogs.passwordRight = true;
  // The edit runs but the dialog is rejected, so the card file stays byte-identical.
  dialogs.ok = false;
  dialogs.edit = [](TCardDialog& d) {
    d.Field(0, TCardDialog::ccName)->setText(QStringLiteral("不保存"));
  };
  view().ConfigureButton()->click();
  std::string now;
  platform::ReadWholeFile(home.File(CardFileName), now);
  EXPECT_EQ(cardsBefore, now);

  dialogs.ok = true;
  // Accepted edits reach the file, the model and the card box, and the box keeps the index chosen
  // before configuring.
  dialogs.edit = [](TCardDialog& d) {
    d.Field(1, TCardDialog::ccName)->setText(QStringLiteral("二号候车室"));
    d.Field(0, TCardDialog::ccWidth)->setText(QStringLiteral("192"));
  };
  view().ConfigureButton()->click();
  const auto saved = LoadCards(home.File(CardFileName));
  ASSERT_EQ(2u, saved.size());
  EXPECT_EQ(Utf8ToGbk("二号候车室"), saved[1].Name);
  EXPECT_EQ(192, saved[0].Width);
  EXPECT_EQ(QStringLiteral("二号候车室"), view().CardBox()->itemText(1));
  EXPECT_EQ(1, view().CardBox()->currentIndex());
  EXPECT_EQ(saved, view().Model().Cards());
}

TEST_F(View, CardSizesTheCardCannotTakeAreNotStored) {
  Open();
  const std::string before = [&] {
    std::string t;
    platform::ReadWholeFile(home.File(CardFileName), t);
    return t;
  }();
  dialogs.edit = [](TCardDialog& d) {
    d.Field(0, TCardDialog::ccName)->setText(QStringLiteral("改了名"));
    // A height of 0 on the second card refuses the whole edit, so the name changed on the first
    // card is dropped as well.
    d.Field(1, TCardDialog::ccHeight)->setText(QStringLiteral("0"));
  };
  view().ConfigureButton()->click();
  ASSERT_EQ(1u, dialogs.cardBoxes.shown.size());
  EXPECT_EQ("显示卡2的高度必须是1至65535之间的整数", dialogs.cardBoxes.shown[0].first);
  std::string now;
  platform::ReadWholeFile(home.File(CardFileName), now);
  EXPECT_EQ(before, now);
  EXPECT_EQ(cards, view().Model().Cards());
  EXPECT_EQ(QStringLiteral("站台"), view().CardBox()->itemText(0));
}

TEST_F(View, RefusedSendSaysWhyInTheFirstPane) {
  Open();
  // Card 0 is 128 wide, so X 128 is outside it; the 4 is the item's Y.
  view().XEdit()->setText(QStringLiteral("128"));  // one past the card's right edge
  view().SendButton()->click();
  EXPECT_EQ(QStringLiteral("坐标(128, 4)不在显示卡1“站台”之内，无法发送"), frame->StatusText());
}

TEST_F(View, SendNowReachesTheCard) {
  cardsim::TCardSim sim;
  sim.AddCard(1);
  std::string error;
  // The simulated card listens on CardPort at the run address.
  ASSERT_TRUE(sim.StartUdp(uint16_t(CardPort), test::RunAddress(), &error)) << error;
  Open();
  view().ItemList()->selectRow(1);
  view().SendButton()->click();
  // The send completes asynchronously, so the test waits for the status rather than checking it at
  // once.
  ASSERT_TRUE(test::WaitUntil([&] { return frame->StatusText() == QStringLiteral("发送完成!"); }));
  ASSERT_EQ(1u, sim.Transfers().size());
  EXPECT_EQ(2, platform::LoadU16(&sim.Transfers()[0].Data[8]));  // the two-colour card's mode
}

TEST_F(View, LinkThatCannotOpen) {
  // Someone else holds UDP port 9999 on the address the view binds.
  holder = ::socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(holder, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // RunIp is passed through htonl, so it is taken to be in host byte order.
  address.sin_addr.s_addr = htonl(test::RunIp());
  address.sin_port = htons(9999);
  ASSERT_EQ(0, ::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address));

  cardsim::TCardSim sim;
  sim.AddCard(1);
  std::string error;
  ASSERT_TRUE(sim.StartUdp(uint16_t(CardPort), test::RunAddress(), &error)) << error;
  Open();
  EXPECT_EQ(-1, view().Model().Device());
  const QString message = QStringLiteral("无法打开端口9999: bind to port 9999: ") +
                          QString::fromUtf8(std::strerror(EADDRINUSE));
  EXPECT_EQ(message, frame->StatusText());
  // Every send that cannot go out says why, not only the first.
  for (int i = 0; i < 2; ++i) {
    // The status is reset before each send, so the second pass cannot pass on the message left by
    // the first.
    frame->View()->Model().Status("-");
    view().SendButton()->click();
    // Pending events are processed so that the send's status is set before it is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(message + QStringLiteral("，无法发送"), frame->StatusText());
  }
  EXPECT_EQ(0u, sim.CountFrames(cardsim::fdIn, cardsim::mkStart));
  EXPECT_TRUE(sim.Transfers().empty());

  // Freed, the next send opens the port and goes out.
  ::close(holder);
  holder = -1;
  view().SendButton()->click();
  ASSERT_TRUE(test::WaitUntil([&] { return frame->StatusText() == QStringLiteral("发送完成!"); }))
      << frame->StatusText().toStdString();
  EXPECT_GE(view().Model().Device(), 0);
  EXPECT_EQ(1u, sim.Transfers().size());
}

// A window manager draws the title in its own, larger font beside its buttons: a box sized for a
// short text alone had "Quayside" cut to "Q…".
TEST(MessageBoxes, WideEnoughForTheirWholeTitle) {
  test::App();
  // Both a box with an icon and one without are checked for width.
  for (QMessageBox::Icon icon : {QMessageBox::Critical, QMessageBox::NoIcon}) {
    const auto box = TQtMessageBoxes::MakeBox(icon, "密码输错误", QMessageBox::Ok);
    box->show();
    EXPECT_EQ(QStringLiteral("Quayside"), box->windowTitle());
    // The title font is estimated as the box's font made bold and 1.2 times larger.
    QFont title = box->font();
    title.setBold(true);
    title.setPointSizeF(title.pointSizeF() * 1.2);
    // Three title-bar buttons, the window's icon and their margins.
    EXPECT_GE(box->width(), QFontMetrics(title).horizontalAdvance(box->windowTitle()) + 130);
    box->close();
  }
}

}  // namespace
}  // namespace quayside
