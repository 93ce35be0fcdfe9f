// The password, project, sub-card, date-time, campaign and text dialogs, offscreen: their
// captions, names, buttons and icons, the rich text through Qt's document and back, and the
// dialogs answering the program's slots and the main window's commands. The user's part is played inside the run that stands
// for the modal loop, so no modal loop ever runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>

#include <QAbstractProxyModel>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QKeyEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QRegularExpression>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimeEdit>
#include <QTreeView>
#include <QTreeWidget>

#include "editor/core/Commands.h"
#include "editor/core/tests/Fakes.h"
#include "editor/core/tests/InspectorFixtures.h"
#include "editor/core/tests/Projects.h"
#include "editor/ui/Corvane.h"
#include "editor/ui/DateTimeInput.h"
#include "editor/ui/Main.h"
#include "editor/ui/ProjectForm.h"
#include "editor/ui/QtDialogs.h"
#include "editor/ui/QtText.h"
#include "editor/ui/SystemPassword.h"
#include "editor/ui/TextInput.h"
#include "editor/ui/tests/Program.h"
#include "model/CardLink.h"
#include "model/ComponentManager.h"
#include "model/FormConstructEx.h"
#include "model/LoadMode.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/FilePath.h"
#include "platform/base/GbkText.h"
#include "platform/media/RtfReader.h"
#include "tools/cardsim/CardSim.h"
#include "platform/base/MessageWindow.h"

namespace editor::ui {
namespace {

using platform::Utf8ToGbk;

// Turns a UTF-8 literal, such as a Chinese caption, into a QString.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Sorted so a test compares a dialog's set of buttons without depending on their order in the
// layout.
std::vector<QString> ButtonTexts(QWidget& dialog) {
  std::vector<QString> texts;
  for (QPushButton* b : dialog.findChildren<QPushButton*>()) texts.push_back(b->text());
  std::sort(texts.begin(), texts.end());
  return texts;
}

// The expected side of ButtonTexts, sorted in the same way.
std::vector<QString> Sorted(std::initializer_list<const char*> utf8) {
  std::vector<QString> texts;
  for (const char* t : utf8) texts.push_back(U(t));
  std::sort(texts.begin(), texts.end());
  return texts;
}

// Matches the exact text, spaces included: "确  定" with two spaces is not "确 定" with one. A miss
// records a test failure that does not stop the test, and returns null.
QPushButton* ButtonWithText(QWidget& dialog, const char* utf8) {
  for (QPushButton* b : dialog.findChildren<QPushButton*>())
    if (b->text() == U(utf8)) return b;
  ADD_FAILURE() << "no button " << utf8;
  return nullptr;
}

// Types text character by character, as a keyboard (or an input method) would.
void Type(QWidget* widget, const QString& text) {
  // Each character arrives with Key_unknown and the character as the event's text, so the widget
  // takes it as typed text with no key code. Press and release are delivered synchronously.
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &release);
  }
}

// Does nothing past the failure ButtonWithText already recorded when the button is missing.
void Click(QWidget& dialog, const char* utf8) {
  if (QPushButton* b = ButtonWithText(dialog, utf8)) QTest::mouseClick(b, Qt::LeftButton);
}

// The Qt program's dialogs with message boxes and file dialogs from a script.
class TScriptedQtDialogs : public TQtDialogs {
 public:
  // Only message boxes and file-name prompts go to the script; everything else, including the real
  // Qt dialogs the program builds, stays TQtDialogs'.
  TScriptedQtDialogs(std::string programDir, test::TFakeDialogs& script)
      : TQtDialogs(std::move(programDir)), Script(script) {}
  TMessageAnswer MessageBox(std::string_view text, std::string_view caption, TMessageIcon icon,
                            TMessageButtons buttons) override {
    return Script.MessageBox(text, caption, icon, buttons);
  }
  std::optional<std::string> OpenFileName(const TFileRequest& request) override { return Script.OpenFileName(request); }
  std::optional<std::string> SaveFileName(const TFileRequest& request) override { return Script.SaveFileName(request); }
  // A reference: the fake dialogs must outlive this object.
  test::TFakeDialogs& Script;
};

// The program with its Qt dialogs, whose boxes and file dialogs are `Dialogs`' script; each
// modal run goes to `Play` by the dialog's object name.
struct TProgram : test::TProgram {
  // Initialised after the test::TProgram base, so the base's Dir and Dialogs already exist.
  TScriptedQtDialogs QtDialogs{Dir.Path(), Dialogs};
  // Looked up by the dialog's object name; a dialog with no entry is only shown and hidden.
  std::map<QString, std::function<void(QDialog&)>> Play;
  // The object names of the modal runs in the order they began, including runs with no play.
  std::vector<QString> Runs;

  TProgram() {
    // Stands in for the modal loop: the dialog is recorded, shown so its widgets can take clicks
    // and focus, played, then hidden. No event loop is started.
    QtDialogs.RunModal = [this](QDialog& dialog) {
      Runs.push_back(dialog.objectName());
      dialog.show();
      auto play = Play.find(dialog.objectName());
      if (play != Play.end()) play->second(dialog);
      dialog.hide();
    };
  }
  bool Start() {
    // The program starts with these Qt dialogs in place of its default ones.
    return test::TProgram::Start({}, {}, [this](TStartupOptions& options) { options.Dialogs = &QtDialogs; });
  }
  ~TProgram() { Stop(); }
};

// ---- Qt's own dialogs ---------------------------------------------------------------------------

// Qt's texts are Chinese in the program, whatever the machine's language: buttons, file dialogs,
// the calendar's weekdays.
TEST(QtDialogs, StandardButtonsSpeakChinese) {
  // Ok and Cancel must come back as the program's Chinese texts.
  QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  EXPECT_EQ(buttons.button(QDialogButtonBox::Ok)->text(), U("确定"));
  EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), U("取消"));
  QFileDialog files;
  // Qt's own widget dialog, whose labels the test can read.
  files.setOption(QFileDialog::DontUseNativeDialog);
  EXPECT_EQ(files.labelText(QFileDialog::LookIn), U("查找范围："));
  QCalendarWidget calendar;
  // Day 1 is Monday in Qt's numbering.
  EXPECT_EQ(calendar.locale().dayName(1), U("星期一"));
}

// The file list of a file dialog speaks the program's language whatever the system's locale: a
// folder is a "文件夹", a file's type its extension and "文件", its size whole kilobytes rounded up
// and its date the program's "yyyy-mm-dd hh:nn:ss". Its columns are as wide as what they show;
// the name takes the rest.
TEST(QtDialogs, TheFileListSpeaksChineseInColumnsWideEnough) {
  // Sizes round up to whole kilobytes: 22 bytes give 1 KB, 2049 bytes (2.0009 KB) give 3 KB, and
  // 1234567 bytes (1205.6 KB) give "1,206 KB". The type is the extension in capitals, "big.FMT"
  // included.
  test::TTempFolder dir;
  ASSERT_TRUE(QDir(QString::fromStdString(dir.Path())).mkdir("sub"));
  dir.Write("shown.fmt", std::string(22, 'x'));
  dir.Write("big.FMT", std::string(1234567, 'x'));
  dir.Write("two.fmt", std::string(2049, 'x'));
  TQtDialogs dialogs(dir.Path());
  struct TRow {
    const char* Name;
    const char* Size;
    const char* Type;
  } rows[] = {{"sub", "", "文件夹"}, {"shown.fmt", "1 KB", "FMT 文件"}, {"two.fmt", "3 KB", "FMT 文件"},
              {"big.FMT", "1,206 KB", "FMT 文件"}};
  int checked = 0;
  // Plays inside the file dialog that OpenFileName opens; every row is checked before the dialog
  // is rejected.
  dialogs.RunModal = [&](QDialog& dialog) {
    auto& files = dynamic_cast<QFileDialog&>(dialog);
    dialog.show();
    // The rows as the dialog's detail view shows them.
    auto* model = files.findChild<QFileSystemModel*>();
    auto* view = files.findChild<QTreeView*>("treeView");
    ASSERT_TRUE(model && view);
    // The detail view shows a proxy's rows, so each source index is mapped through it before its
    // columns are read.
    auto* proxy = qobject_cast<QAbstractProxyModel*>(view->model());
    ASSERT_NE(proxy, nullptr);
    // Asking the model for each path makes it load those entries; processEvents then lets the view
    // lay them out.
    for (const TRow& r : rows) model->index(QString::fromStdString(dir.File(r.Name)));  // known now
    QCoreApplication::processEvents();  // laid out
    QHeaderView* header = view->header();
    EXPECT_EQ(header->sectionResizeMode(0), QHeaderView::Stretch);
    // Every column after the name sizes itself to its contents.
    for (int column = 1; column < 4; ++column) EXPECT_EQ(header->sectionResizeMode(column), QHeaderView::ResizeToContents);
    for (const TRow& r : rows) {
      SCOPED_TRACE(r.Name);
      const QString path = QString::fromStdString(dir.File(r.Name));
      const QModelIndex row = proxy->mapFromSource(model->index(path));
      ASSERT_TRUE(row.isValid());
      EXPECT_EQ(row.siblingAtColumn(1).data().toString(), QString::fromUtf8(r.Size));
      EXPECT_EQ(row.siblingAtColumn(2).data().toString(), QString::fromUtf8(r.Type));
      // The date column must match the file's local modification time in that format.
      EXPECT_EQ(row.siblingAtColumn(3).data().toString(),
                QFileInfo(path).lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
      for (int column = 1; column < 4; ++column)
        EXPECT_GE(header->sectionSize(column), view->sizeHintForIndex(row.siblingAtColumn(column)).width()) << column;
      ++checked;
    }
    // Rejecting makes OpenFileName return nullopt; `checked` shows that all four rows were
    // checked.
    dialog.reject();
  };
  TFileRequest request("", Utf8ToGbk("显示内容描述文件|*.fmt"), "*.fmt");
  request.InitialDir = platform::GbkPathFromOs(dir.Path());
  EXPECT_EQ(dialogs.OpenFileName(request), std::nullopt);
  EXPECT_EQ(checked, 4);

  // The card's read-back is saved through the same dialog, which asks before overwriting.
  TQtCardPrompts prompts(dialogs);
  int saves = 0;
  prompts.RunModal = [&](QDialog& dialog) {
    auto& files = dynamic_cast<QFileDialog&>(dialog);
    EXPECT_EQ(files.acceptMode(), QFileDialog::AcceptSave);
    // Overwriting needs confirmation: the option that would skip it must be off.
    EXPECT_FALSE(files.testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_NE(qobject_cast<QAbstractProxyModel*>(files.findChild<QTreeView*>("treeView")->model()), nullptr);
    ++saves;
    dialog.reject();
  };
  EXPECT_EQ(prompts.AskSaveFileName(Utf8ToGbk("显示内容描述文件|*.fmt"), "*.fmt"), std::nullopt);
  EXPECT_EQ(saves, 1);
}

// A file dialog starts in the folder of the request's file, else where the last one ended.
TEST(QtDialogs, FileDialogsStartBesideTheirFileElseWhereTheLastEnded) {
  // `first` serves as the program's folder; only `second` holds a file.
  test::TTempFolder first, second;
  second.Write("shown.fmt", "");
  TQtDialogs dialogs(first.Path());
  std::vector<QString> shownIn;
  QString choose;
  dialogs.RunModal = [&](QDialog& dialog) {
    auto& files = dynamic_cast<QFileDialog&>(dialog);
    shownIn.push_back(QDir(files.directory()).absolutePath() + "/");
    // Without a name to choose, the dialog is rejected at once.
    if (choose.isEmpty()) return dialog.reject();
    files.selectFile(choose);
    // Called directly so the dialog accepts now rather than from a queued event.
    QMetaObject::invokeMethod(&files, "accept", Qt::DirectConnection);
  };
  const auto in = [](const std::string& folder) {
    TFileRequest request("", Utf8ToGbk("显示内容描述文件|*.fmt"), "*.fmt");
    request.InitialDir = platform::GbkPathFromOs(folder);
    return request;
  };
  choose = QString::fromStdString(second.File("shown.fmt"));
  EXPECT_EQ(dialogs.OpenFileName(in(second.Path())), platform::GbkPathFromOs(second.File("shown.fmt")));
  choose.clear();
  EXPECT_EQ(dialogs.OpenFileName(in("")), std::nullopt);
  EXPECT_EQ(dialogs.SaveFileName(in(first.Path())), std::nullopt);
  EXPECT_EQ(dialogs.SaveFileName(in(first.Path() + "gone/")), std::nullopt);
  const QString firstPath = QString::fromStdString(first.Path()), secondPath = QString::fromStdString(second.Path());
  // The first dialog opens in the request's folder (`second`). The second, with no folder, opens
  // where the first ended (`second`). The third opens in `first`. The fourth asks for a folder
  // that does not exist and falls back to `second`: rejecting the third did not change the
  // remembered folder.
  EXPECT_EQ(shownIn, (std::vector<QString>{secondPath, secondPath, firstPath, secondPath}));
}

// The movie's file dialog lists what a movie object plays, AVI files and animated GIFs, whatever
// the case of their extensions, as Qt's list matches its patterns (case-sensitively on Linux).
TEST(QtDialogs, TheMovieDialogListsAviFilesAndGifs) {
  test::TTempFolder dir;
  for (const char* name : {"clip.avi", "CLIP.AVI", "loop.gif", "LOOP.GIF", "still.png", "show.fmt"}) dir.Write(name, "");
  TQtDialogs dialogs(dir.Path());
  QStringList listed;
  dialogs.RunModal = [&](QDialog& dialog) {
    auto& files = dynamic_cast<QFileDialog&>(dialog);
    // "description (pattern pattern ...)", the filter the dialog starts with.
    const QString filter = files.selectedNameFilter();
    // "description (a b)" becomes {"a", "b"}: the text after '(' without the closing ')', split at
    // spaces.
    const QStringList patterns = filter.mid(filter.indexOf('(') + 1).chopped(1).split(' ');
    // Matching case-sensitively lists both spellings only if the filter names both cases. Name
    // order puts the capitals first.
    listed = QDir(QString::fromStdString(dir.Path())).entryList(patterns, QDir::Files | QDir::CaseSensitive, QDir::Name);
    dialog.reject();
  };
  TFileRequest request = InsertFileRequest(TInsertFile::Movie);
  request.InitialDir = platform::GbkPathFromOs(dir.Path());
  EXPECT_EQ(dialogs.OpenFileName(request), std::nullopt);
  EXPECT_EQ(listed, QStringList({"CLIP.AVI", "LOOP.GIF", "clip.avi", "loop.gif"}));
}

// A name typed with a double quote is the name as typed: Qt's own dialog reads the quote as the
// start of a list of quoted names and would keep what stands between the quotes ("uote.fmt" of
// `q"uote.fmt`). Save As writes the file typed, and the open dialog opens that file, not the one
// the quotes would leave.
TEST(QtDialogs, ATypedNameWithADoubleQuoteIsTakenAsTyped) {
  test::TTempFolder dir;
  dir.Write("uote.fmt", "");
  dir.Write("quoted.fmt", "");
  TQtDialogs dialogs(dir.Path());
  QString typed;
  dialogs.RunModal = [&](QDialog& dialog) {
    auto& files = dynamic_cast<QFileDialog&>(dialog);
    dialog.show();
    // Qt's own object names for its name field and its buttons.
    auto* name = files.findChild<QLineEdit*>("fileNameEdit");
    auto* buttons = files.findChild<QDialogButtonBox*>("buttonBox");
    ASSERT_TRUE(name && buttons);
    dialog.activateWindow();
    // The dialog must be active before the edit can take the focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    name->setFocus();  // as the user types there
    name->setText(typed);
    QPushButton* ok = buttons->button(files.acceptMode() == QFileDialog::AcceptSave ? QDialogButtonBox::Save
                                                                                    : QDialogButtonBox::Open);
    ASSERT_TRUE(ok && ok->isEnabled());
    QTest::mouseClick(ok, Qt::LeftButton);
  };
  TFileRequest request("", Utf8ToGbk("显示内容描述文件|*.fmt"), "*.fmt");
  request.InitialDir = platform::GbkPathFromOs(dir.Path());
  for (const char* name : {"q\"uote.fmt", "\"quoted\".fmt", "a \"b\" c.fmt"}) {
    SCOPED_TRACE(name);
    typed = QString::fromUtf8(name);
    // Each name is saved as typed inside the folder, quotes included.
    EXPECT_EQ(dialogs.SaveFileName(request), platform::GbkPathFromOs(dir.File(name)));
  }
  // The file must exist for the open dialog to accept its name.
  dir.Write("q\"uote.fmt", "");
  typed = QString::fromUtf8("q\"uote.fmt");
  EXPECT_EQ(dialogs.OpenFileName(request), platform::GbkPathFromOs(dir.File("q\"uote.fmt")));
}

// ---- Password ---------------------------------------------------------------------------------

TEST(PasswordDialogs, CaptionsNamesAndButtons) {
  test::TTempFolder dir;
  test::TFakeDialogs dialogs;
  TInputPassWordFormView prompt(dialogs, dir.File("Service.sat"));
  EXPECT_EQ(prompt.objectName(), "InputPassWordForm");
  EXPECT_EQ(prompt.windowTitle(), U("请输入系统密码"));
  EXPECT_EQ(prompt.findChild<QLineEdit*>("Edit1")->echoMode(), QLineEdit::Password);
  EXPECT_EQ(ButtonTexts(prompt), Sorted({"确  定", "返  回"}));

  TPassFormView set(dialogs, dir.File("Service.sat"), platform::TSettingsFile(dir.File("Param.ini")));
  EXPECT_EQ(set.objectName(), "PassForm");
  for (const char* name : {"Edit1", "Edit2", "Edit3"})
    EXPECT_EQ(set.findChild<QLineEdit*>(name)->echoMode(), QLineEdit::Password) << name;
  EXPECT_EQ(set.findChild<QAbstractButton*>("CheckBox1")->text(), U("  启动软件时是否要输入密码"));
  EXPECT_EQ(set.Label(0)->text(), U("旧口令："));
  EXPECT_EQ(set.Label(1)->text(), U("新口令："));
  EXPECT_EQ(set.Label(2)->text(), U("口令确认："));
  EXPECT_EQ(ButtonTexts(set), Sorted({"确  定", "返  回"}));
}

TEST(PasswordDialogs, TheSetDialogGreysWhatCannotBeTypedAndTakes32GbkBytes) {
  test::TTempFolder dir;
  test::TFakeDialogs dialogs;
  // With a password already stored, the old one must be checked first.
  ASSERT_TRUE(WriteSystemPassword(dir.File("Service.sat"), "old"));
  TPassFormView set(dialogs, dir.File("Service.sat"), platform::TSettingsFile(dir.File("Param.ini")));
  bool played = false;
  set.Execute([&](QDialog&) {
    played = true;
    set.show();
    EXPECT_EQ(set.windowTitle(), U("口令设置(按回车键确认输入口令)"));
    EXPECT_TRUE(set.OldEdit()->isEnabled());
    // Only the old-password edit takes input at first. Its label is black and the next one grey
    // (0x80, 0x80, 0x80) until Return checks the old password.
    EXPECT_FALSE(set.NewEdit()->isEnabled());
    EXPECT_FALSE(set.OkButton()->isEnabled());
    EXPECT_FALSE(set.CheckBox()->isEnabled());
    EXPECT_EQ(set.Label(0)->palette().color(QPalette::WindowText), QColor(0, 0, 0));
    EXPECT_EQ(set.Label(1)->palette().color(QPalette::WindowText), QColor(0x80, 0x80, 0x80));
    QTest::keyClicks(set.OldEdit(), "old");
    QTest::keyClick(set.OldEdit(), Qt::Key_Return);
    EXPECT_FALSE(set.OldEdit()->isEnabled());
    EXPECT_TRUE(set.NewEdit()->isEnabled());
    EXPECT_EQ(set.Label(1)->palette().color(QPalette::WindowText), QColor(0, 0, 0));
    // 20 Chinese characters are 40 GBK bytes: the edit takes the first 16.
    Type(set.NewEdit(), U("显示屏控制卡文本文件内码测试一二三四五六"));
    // 16 characters are 32 GBK bytes; the remaining four are refused.
    EXPECT_EQ(set.NewEdit()->text(), U("显示屏控制卡文本文件内码测试一二"));
    set.ConfirmEdit()->setText(set.NewEdit()->text());
    set.CheckBox()->setChecked(false);
    QTest::mouseClick(set.OkButton(), Qt::LeftButton);
  });
  EXPECT_TRUE(played);
  EXPECT_TRUE(set.Controller().Stored());
  EXPECT_EQ(ReadSystemPassword(dir.File("Service.sat")), Utf8ToGbk("显示屏控制卡文本文件内码测试一二"));
  // Unchecking the box stores "0" under [Param] Enter.
  EXPECT_EQ(platform::TSettingsFile(dir.File("Param.ini")).ReadString("Param", "Enter", ""), "0");
  // Closing cleared the edits.
  EXPECT_TRUE(set.NewEdit()->text().isEmpty());
}

// Enter gives "确  定", as the caption says, from the new-password edits and the check box; in
// the old-password edit it checks the old password and goes no further, so it never stores the
// empty new one that the same key has just made typeable.
TEST(PasswordDialogs, EnterConfirmsAsTheCaptionSays) {
  enum TWhere { NewEdit, ConfirmEdit, Check };
  // Six cases: Enter from each of three controls, with and without a stored password.
  for (TWhere where : {NewEdit, ConfirmEdit, Check}) {
    for (bool existing : {true, false}) {
      SCOPED_TRACE(std::to_string(int(where)) + (existing ? " changing" : " first"));
      test::TTempFolder dir;
      test::TFakeDialogs dialogs;
      // Only then does the dialog start at the old-password step; without a stored password it
      // starts at the new one.
      if (existing) {
        ASSERT_TRUE(WriteSystemPassword(dir.File("Service.sat"), "old"));
      }
      TPassFormView set(dialogs, dir.File("Service.sat"), platform::TSettingsFile(dir.File("Param.ini")));
      set.Execute([&](QDialog&) {
        set.show();
        QApplication::setActiveWindow(&set);
        if (existing) {
          EXPECT_EQ(set.windowTitle(), U("口令设置(按回车键确认输入口令)"));
          QTest::keyClicks(set.OldEdit(), "old");
          QTest::keyClick(set.OldEdit(), Qt::Key_Return);
          // Return in the old edit checked the password but left the dialog open, with the focus
          // on the new-password edit.
          EXPECT_TRUE(set.isVisible());
          EXPECT_TRUE(set.NewEdit()->hasFocus());
        }
        QTest::keyClicks(set.NewEdit(), "new");
        QTest::keyClicks(set.ConfirmEdit(), "new");
        QWidget* at = where == NewEdit ? static_cast<QWidget*>(set.NewEdit())
                      : where == ConfirmEdit ? static_cast<QWidget*>(set.ConfirmEdit())
                                             : static_cast<QWidget*>(set.CheckBox());
        at->setFocus();
        QTest::keyClick(at, Qt::Key_Return);
        // Enter closed the dialog, stored "new" and showed no message box.
        EXPECT_FALSE(set.isVisible());
      });
      EXPECT_TRUE(set.Controller().Stored());
      EXPECT_EQ(ReadSystemPassword(dir.File("Service.sat")), "new");
      EXPECT_TRUE(dialogs.Boxes.empty());
    }
  }
}

TEST(PasswordDialogs, AWrongStartupPasswordIsAskedAgainAndOnlyReturnEndsTheProgram) {
  for (bool right : {false, true}) {
    TProgram program;
    // With Enter=1 the program asks for the password before it starts.
    program.Dir.Write("Param.ini", "[Param]\r\nEnter=1\r\n");
    int tries = 0;
    program.Play["InputPassWordForm"] = [&](QDialog& prompt) {
      // One wrong try is told and may be retried; then the right one, or "返  回".
      auto* edit = prompt.findChild<QLineEdit*>("Edit1");
      // This wrong password shows the single message box and leaves the prompt open.
      QTest::keyClicks(edit, "57203917");
      QTest::keyClick(edit, Qt::Key_Return);
      ++tries;
      // After the wrong try: either the accepted password with "确  定", or an empty edit with "返
      // 回".
      edit->setText(right ? "57203916" : "");
      Click(prompt, right ? "确  定" : "返  回");
      // The main window stays hidden while the prompt is up.
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == "MainForm") {
          EXPECT_FALSE(w->isVisible());
        }
      }
    };
    // The program starts only after the accepted password.
    EXPECT_EQ(program.Start(), right);
    EXPECT_EQ(tries, 1);
    ASSERT_EQ(program.Dialogs.Boxes.size(), 1u);
    EXPECT_EQ(program.Dialogs.Boxes[0].Text, Utf8ToGbk("您输入的密码错误，请重新输入!"));
    if (right) continue;
    // After "返  回" no top-level window is left showing.
    for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
  }
}

// The System menu's commands: the default password opens the guarded dialogs until a new one is
// set; the set-password dialog asks for none.
TEST(PasswordDialogs, TheSystemMenuOpensTheDialogsMadeAtStartupBehindThePassword) {
  TProgram program;
  ASSERT_TRUE(program.Start());
  // Every dialog already exists once the program has started.
  for (const char* name : {"TDateTimeInputForm", "TMultiCardForm", "TCampaignForm", "TMultiStringInputForm",
                           "TMultiInputForm", "TProjectForm", "TPassForm", "TInputPassWordForm"})
    EXPECT_NE(program.Corvane->Form(name), nullptr) << name;
  TDesignFormView& window = program.Window();
  const auto trigger = [&](TCommand command) {
    QAction* action = window.Action(command);
    EXPECT_TRUE(action->isEnabled()) << CommandInfo(command).Name;
    action->trigger();
  };
  // Builds a play that types `password` into the prompt and presses Return.
  const auto type = [](const char* password) {
    return [password](QDialog& prompt) {
      QTest::keyClicks(prompt.findChild<QLineEdit*>("Edit1"), password);
      QTest::keyClick(prompt.findChild<QLineEdit*>("Edit1"), Qt::Key_Return);
    };
  };
  program.Play["InputPassWordForm"] = type("57203916");
  trigger(TCommand::ProjectSettings);
  trigger(TCommand::CardSettings);
  // Each guarded command runs the password prompt first and then its own dialog.
  EXPECT_EQ(program.Runs, (std::vector<QString>{"InputPassWordForm", "ProjectForm", "InputPassWordForm",
                                               "ParamSetForm"}));
  program.Runs.clear();

  // The set-password dialog is played with the new password in both new edits and no old one
  // typed.
  program.Play["PassForm"] = [](QDialog& set) {
    set.findChild<QLineEdit*>("Edit2")->setText("new");
    set.findChild<QLineEdit*>("Edit3")->setText("new");
    Click(set, "确  定");
  };
  trigger(TCommand::SetPassword);
  EXPECT_EQ(ReadSystemPassword(program.Dir.File("Service.sat")), "new");
  trigger(TCommand::CardSettings);
  trigger(TCommand::ProjectSettings);
  // After the change the old password is refused, so each guarded command stops at its prompt.
  EXPECT_EQ(program.Runs, (std::vector<QString>{"PassForm", "InputPassWordForm", "InputPassWordForm"}));
  // Two boxes, one for each refused prompt.
  ASSERT_EQ(program.Dialogs.Boxes.size(), 2u);
  EXPECT_EQ(program.Dialogs.Boxes[0].Text, Utf8ToGbk("您输入的密码错误，请重新输入!"));
  program.Runs.clear();
  program.Play["InputPassWordForm"] = type("new");
  trigger(TCommand::CardSettings);
  // The new password now opens the card settings.
  EXPECT_EQ(program.Runs, (std::vector<QString>{"InputPassWordForm", "ParamSetForm"}));
}

// ---- Project and sub-card dialogs -------------------------------------------------------------

TEST(ProjectDialogs, CaptionsNamesButtonsAndIcons) {
  test::TTempFolder dir;
  test::TFakeDialogs dialogs;
  TProjectFormView project(dialogs, dir.Path());
  EXPECT_EQ(project.objectName(), "ProjectForm");
  EXPECT_EQ(project.windowTitle(), U("系统工程设置"));
  EXPECT_EQ(project.ListPanel()->Caption(), U("显示屏列表"));
  EXPECT_EQ(project.PropertyPanel()->Caption(), U("显示屏属性"));
  EXPECT_NE(project.findChild<QTreeWidget*>("LEDTreeView"), nullptr);
  EXPECT_EQ(ButtonTexts(project), Sorted({"增加显示屏[&A]", "删除选中显示屏[&D]", "导入设置[&I]", "导出设置[&O]",
                                          "设为缺省[&F]", "退出[&X]"}));

  TMultiCardFormView cards(dialogs);
  EXPECT_EQ(cards.objectName(), "MultiCardForm");
  EXPECT_EQ(cards.windowTitle(), U("子卡通讯参数设置"));
  EXPECT_EQ(cards.ListPanel()->Caption(), U("子卡列表"));
  EXPECT_EQ(cards.PropertyPanel()->Caption(), U("子卡通讯参数"));
  EXPECT_EQ(ButtonTexts(cards), Sorted({"增加子卡[&A]", "删除子卡[&D]", "返回[&X]"}));

  // Set before the constructer below is made.
  model::SetLoadMode(model::LoadModeNormal);
  model::TConstructer root(nullptr);
  bool played = false;
  cards.Execute(root.GetScreen(0)->Cards(), [&](QDialog&) {
    played = true;
    cards.show();
    QApplication::processEvents();
    QPushButton* add = cards.ButtonNamed("AddButton");
    // 32 clicks fill the list; the add button then turns off.
    for (int i = 0; i < 32; ++i) QTest::mouseClick(add, Qt::LeftButton);
    EXPECT_FALSE(add->isEnabled());
    QTreeWidget* list = cards.List();
    ASSERT_EQ(list->topLevelItemCount(), 32);
    // Names count from 0, so the 32nd card is "子卡31".
    EXPECT_EQ(list->topLevelItem(31)->text(0), U("子卡31"));
    EXPECT_FALSE(list->topLevelItem(0)->icon(0).isNull());
    EXPECT_EQ(list->currentItem(), list->topLevelItem(31));
    // A click on a node shows its card.
    list->scrollToItem(list->topLevelItem(2));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(2)).center());
    EXPECT_EQ(cards.InspectorView()->Editor().Root(), root.GetScreen(0)->Cards().SubCards()[2]);
    QTest::mouseClick(cards.ButtonNamed("DeleteButton"), Qt::LeftButton);
    EXPECT_TRUE(add->isEnabled());
    EXPECT_EQ(list->topLevelItemCount(), 31);
    QTest::mouseClick(cards.ButtonNamed("ExitButton"), Qt::LeftButton);
  });
  EXPECT_TRUE(played);
  // The dialog edits the screen's own card list, which keeps the 31 left after the deletion.
  EXPECT_EQ(root.GetScreen(0)->Cards().SubCards().size(), 31u);
  // Closed: the inspector shows nothing.
  EXPECT_EQ(cards.InspectorView()->Editor().Root(), nullptr);
}

// By keys: a new screen is selected and shown; the delete button wants a selection; the list
// tabbed into with nothing selected selects its first screen; the list and the inspector show
// which of them has the focus.
TEST(ProjectDialogs, ANewScreenIsSelectedAndTheFocusShows) {
  test::PrepareModel();
  test::TTempFolder dir;
  test::TFakeDialogs dialogs;
  TProjectFormView project(dialogs, dir.Path());
  project.Controller().Show();
  project.show();
  QApplication::setActiveWindow(&project);
  QTreeWidget* list = project.List();
  QPushButton* del = project.ButtonNamed("DeleteButton");
  QTest::mouseClick(project.ButtonNamed("AddButton"), Qt::LeftButton);
  QTest::mouseClick(project.ButtonNamed("AddButton"), Qt::LeftButton);
  // Read again at each call, so the current edit copy is used.
  const auto screens = [&] { return platform::OwnedOfClass<model::TLEDScreen>(*project.Controller().EditCopy()); };
  ASSERT_EQ(list->topLevelItemCount(), 2);
  EXPECT_EQ(list->currentItem(), list->topLevelItem(1));
  EXPECT_TRUE(list->topLevelItem(1)->isSelected());
  EXPECT_EQ(project.InspectorView()->Editor().Root(), screens()[1]);
  EXPECT_TRUE(del->isEnabled());

  // Opened on the two screens: nothing selected, nothing to delete.
  dialogs.Answers.push_back(TMessageAnswer::Yes);
  project.Controller().SetDefault();
  // Reopened on the two screens, this time with nothing current.
  project.Controller().Show();
  ASSERT_EQ(list->topLevelItemCount(), 2);
  EXPECT_EQ(list->currentItem(), nullptr);
  EXPECT_FALSE(del->isEnabled());

  // The focus goes elsewhere first so the grab shows the list without it.
  project.ButtonNamed("ExitButton")->setFocus(Qt::TabFocusReason);
  const QImage listAway = list->grab().toImage();
  list->setFocus(Qt::TabFocusReason);  // as Tab brings it
  // A list that takes the focus by Tab with nothing current makes its first screen current and
  // shows it.
  EXPECT_EQ(list->currentItem(), list->topLevelItem(0));
  EXPECT_EQ(project.InspectorView()->Editor().Root(), screens()[0]);
  EXPECT_TRUE(del->isEnabled());
  EXPECT_NE(list->grab().toImage(), listAway);
  // The same selection with the focus elsewhere and back, by the mouse this time.
  project.ButtonNamed("ExitButton")->setFocus(Qt::MouseFocusReason);
  const QImage selectedAway = list->grab().toImage();
  list->setFocus(Qt::MouseFocusReason);
  // Plainly: some pixel of the mark stands far apart from what was there.
  const QImage selectedFocused = list->grab().toImage();
  // The largest difference, over all pixels, in any one colour channel between the focused and
  // unfocused grabs.
  int contrast = 0;
  for (int y = 0; y < selectedFocused.height(); ++y)
    for (int x = 0; x < selectedFocused.width(); ++x) {
      const QRgb a = selectedFocused.pixel(x, y), b = selectedAway.pixel(x, y);
      contrast = std::max({contrast, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                           std::abs(qBlue(a) - qBlue(b))});
    }
  EXPECT_GE(contrast, 96) << "the focused list shows it";

  QWidget* grid = project.InspectorView()->viewport();
  const QImage gridAway = grid->grab().toImage();
  project.InspectorView()->setFocus(Qt::TabFocusReason);
  // Focusing the inspector passes the focus on to its edit.
  EXPECT_TRUE(project.InspectorView()->Edit()->hasFocus()) << "the inspector's focus is its edit's";
  EXPECT_NE(grid->grab().toImage(), gridAway);
  project.close();
}

TEST(ProjectDialogs, TheProjectDialogMakesTheDefaultProject) {
  TProgram program;
  ASSERT_TRUE(program.Start());
  // Answers the set-as-default confirmation.
  program.Dialogs.Answers.push_back(TMessageAnswer::Yes);
  program.Play["ProjectForm"] = [](QDialog& dialog) {
    auto& project = static_cast<TProjectFormView&>(dialog);
    // A project keeps its last screen: its delete button is off until there are two.
    QPushButton* del = project.ButtonNamed("DeleteButton");
    EXPECT_FALSE(del->isEnabled());
    // After one add the delete button is still off; only after the second, with two screens
    // listed, is it on.
    QTest::mouseClick(project.ButtonNamed("AddButton"), Qt::LeftButton);
    EXPECT_FALSE(del->isEnabled());
    QTest::mouseClick(project.ButtonNamed("AddButton"), Qt::LeftButton);
    EXPECT_TRUE(del->isEnabled());
    EXPECT_EQ(project.List()->topLevelItemCount(), 2);
    // The new screen's default name.
    EXPECT_EQ(project.List()->topLevelItem(1)->text(0), U("控制卡1"));
    QTest::mouseClick(project.ButtonNamed("DefaultButton"), Qt::LeftButton);
    QTest::mouseClick(project.ButtonNamed("ExitButton"), Qt::LeftButton);
  };
  program.QtDialogs.ProjectSettings();
  ASSERT_EQ(program.Runs.size(), 1u);
  EXPECT_EQ(program.Dialogs.Boxes.back().Text, Utf8ToGbk("您确定要将当前编辑的内容设为系统的缺省值(y/n)?"));
  const std::string written = program.Dir.Read("Default.spj");
  // Set as default, the project is written to Default.spj with the new screen's object.
  EXPECT_NE(written.find("Object LEDScreen1:TLEDScreen"), std::string::npos) << written;
}

// A button's letter works alone while the focus is on a control that takes no typing (a button,
// the screen list) and with Alt everywhere, the inspector's edit too, where a letter alone is
// typed.
TEST(ProjectDialogs, AButtonsLetterWorksAloneOnAButtonOrTheListAndWithAltAnywhere) {
  test::TTempFolder dir;
  test::TFakeDialogs dialogs;
  TProjectFormView project(dialogs, dir.Path());
  bool played = false;
  project.Execute([&](QDialog&) {
    played = true;
    project.show();
    QApplication::setActiveWindow(&project);
    QTreeWidget* list = project.List();
    const int screens = list->topLevelItemCount();
    auto press = [](QWidget* at, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
      at->setFocus();
      ASSERT_TRUE(at->hasFocus());
      QTest::keyClick(at, key, modifiers);
    };
    // "导入设置[&I]" has the focus, but A alone triggers "增加显示屏[&A]".
    press(project.ButtonNamed("ImportButton"), Qt::Key_A);
    EXPECT_EQ(list->topLevelItemCount(), screens + 1);
    press(list, Qt::Key_A);
    EXPECT_EQ(list->topLevelItemCount(), screens + 2);
    // A screen in the inspector, a row of it in the edit.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(0)).center());
    // The point falls on a row of the inspector, which opens its edit.
    QTest::mouseClick(project.InspectorView()->viewport(), Qt::LeftButton, {}, QPoint(30, 9));
    TPropEdit* edit = project.InspectorView()->Edit();
    ASSERT_TRUE(edit->isVisible());
    edit->setFocus();
    edit->selectAll();
    // In the edit A alone is typed: it replaces the selected text, and no screen is added.
    press(edit, Qt::Key_A);
    EXPECT_EQ(list->topLevelItemCount(), screens + 2);
    EXPECT_EQ(edit->text(), "a");
    // With Alt the letter reaches the button even from the edit.
    press(edit, Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(list->topLevelItemCount(), screens + 3);
    EXPECT_TRUE(dialogs.FileRequests.empty());  // "导入设置[&I]" had the focus, not the key
    // X alone in the list triggers "退出[&X]" and closes the dialog.
    press(list, Qt::Key_X);
    EXPECT_FALSE(project.isVisible());
  });
  EXPECT_TRUE(played);
}

// ---- Date-time and campaign dialogs -----------------------------------------------------------

TEST(DateTimeDialogs, CaptionsNamesAndTheChosenMoment) {
  // The clock fixes "now" at 2030-05-06 14:05:09.
  platform::TFakeWallClock clock(*platform::EncodeDateTime({2030, 5, 6, 14, 5, 9, 0}));
  platform::TScopedWallClock scoped(clock);
  TDateTimeInputFormView form;
  EXPECT_EQ(form.objectName(), "DateTimeInputForm");
  EXPECT_EQ(form.windowTitle(), U("日期、时间输入"));
  EXPECT_EQ(ButtonTexts(form), Sorted({"确  定", "取  消"}));
  ASSERT_EQ(form.MonthSelect()->count(), 12);
  EXPECT_EQ(form.MonthSelect()->itemText(0), U("一月"));
  EXPECT_EQ(form.MonthSelect()->itemText(11), U("十二月"));
  for (const char* name : {"DaySelect", "MonthSelect", "YearSelect", "TimeSelect"})
    EXPECT_NE(form.findChild<QWidget*>(name), nullptr) << name;

  // The date comes from the argument, but the time shown is the clock's 14:05:09.
  const auto answer = form.Execute(*platform::EncodeDateTime({2024, 1, 31, 0, 0, 0, 0}), [&](QDialog&) {
    EXPECT_EQ(form.DaySelect()->selectedDate(), QDate(2024, 1, 31));
    EXPECT_EQ(form.TimeSelect()->time(), QTime(14, 5, 9));
    // January 31 cannot exist in February, so the day becomes the last day of the month: 29 in
    // 2024, then 28 when the year changes to 2023.
    form.MonthSelect()->setCurrentIndex(1);
    EXPECT_EQ(form.DaySelect()->selectedDate(), QDate(2024, 2, 29));
    form.YearSelect()->setValue(2023);
    EXPECT_EQ(form.DaySelect()->selectedDate(), QDate(2023, 2, 28));
    form.DaySelect()->setSelectedDate(QDate(2023, 2, 3));
    EXPECT_EQ(form.YearSelect()->value(), 2023);
    form.TimeSelect()->setTime(QTime(23, 1, 2));
    QTest::mouseClick(form.OkButton(), Qt::LeftButton);
  });
  // The chosen moment comes back as "yyyy-mm-dd hh:nn:ss" text.
  EXPECT_EQ(answer, "2023-02-03 23:01:02");
  // Cancel answers nothing.
  EXPECT_EQ(form.Execute(0, [&](QDialog&) { QTest::mouseClick(form.CancelButton(), Qt::LeftButton); }),
            std::nullopt);
}

// "作战时间设置" on the hidden bar: the time chosen through the date-time dialog reaches the card
// when confirmed; abandoned, nothing is sent.
TEST(DateTimeDialogs, TheCampaignCommandSendsTheConfirmedTimeToTheCard) {
  platform::TFakeWallClock clock(*platform::EncodeDateTime({2024, 3, 3, 10, 20, 30, 0}));
  platform::TScopedWallClock scoped(clock);
  // Cleared so an earlier test's campaign time cannot satisfy the checks below.
  model::CampaignTime() = {};
  // A simulated card on UDP that receives what the program sends.
  cardsim::TCardSim card;
  card.AddCard(0);
  ASSERT_TRUE(card.StartUdp());
  TProgram program;
  ASSERT_TRUE(program.Start());
  QWidget* campaign = program.Corvane->Form("TCampaignForm");
  ASSERT_NE(campaign, nullptr);
  EXPECT_EQ(campaign->windowTitle(), U("作战时间设置"));
  EXPECT_EQ(campaign->findChild<QLabel*>("Label1")->text(), U("当前作战时间："));
  EXPECT_EQ(ButtonTexts(*campaign), Sorted({"修改作战时间", "确  定", "放  弃"}));
  model::TConstructer& root = *program.Form().ProjectRoot();
  ASSERT_EQ(root.ScreenCount(), 1);
  model::TCommunication& link = root.GetScreen(0)->Communicate();
  // The screen's link points at the simulated card's port; local port 0 lets the system pick one.
  link.SetCommunicationType(model::ctNetWork);
  link.SetIP("127.0.0.1");
  link.SetRemotePort(card.UdpPort());
  link.SetLocalPort(0);

  // The button the campaign dialog ends with: first "放  弃", then "确  定".
  const char* last = "放  弃";
  program.Play["CampaignForm"] = [&](QDialog& dialog) {
    Click(dialog, "修改作战时间");
    EXPECT_EQ(dialog.findChild<QLabel*>("Label1")->text(), U("当前作战时间: 2025-12-24 10:20:30"));
    Click(dialog, last);
  };
  program.Play["DateTimeInputForm"] = [](QDialog& dialog) {
    auto& form = static_cast<TDateTimeInputFormView&>(dialog);
    form.DaySelect()->setSelectedDate(QDate(2025, 12, 24));
    QTest::mouseClick(form.OkButton(), Qt::LeftButton);
  };
  QAction* action = program.Window().Action(TCommand::CampaignTime);
  ASSERT_TRUE(action->isEnabled());
  action->trigger();
  // Abandoned: no campaign time was set.
  EXPECT_EQ(model::CampaignTime(), platform::TSystemTime{});
  last = "确  定";
  action->trigger();
  EXPECT_EQ(program.Runs, (std::vector<QString>{"CampaignForm", "DateTimeInputForm", "CampaignForm",
                                               "DateTimeInputForm"}));
  // The third field is the day of the week.
  const platform::TSystemTime chosen{2025, 12, 3, 24, 10, 20, 30, 0};  // a Wednesday
  EXPECT_EQ(model::CampaignTime(), chosen);

  // Waits at most 20 seconds, pumping both Qt's events and the platform's messages, until the card
  // has the time.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!card.Card(0)->CampaignTime && std::chrono::steady_clock::now() < deadline) {
    QApplication::processEvents(QEventLoop::AllEvents, 5);
    platform::ProcessMessages();
  }
  ASSERT_TRUE(card.Card(0)->CampaignTime.has_value());
  EXPECT_EQ(*card.Card(0)->CampaignTime, chosen);
  // The abandoned one would have gone first on the same line.
  EXPECT_EQ(card.CountFrames(cardsim::fdIn, 0x1F96), 1u);
  card.Stop();
  // Cleared again so later tests start without a campaign time.
  model::CampaignTime() = {};
}

// ---- Text dialogs -----------------------------------------------------------------------------

TEST(TextDialogs, RichTextGoesThroughQtsDocumentAndBack) {
  // Each fixture read from RTF, written into Qt's document and read back must equal itself.
  for (const char* name : {"abiword_styles.rtf", "abiword_table.rtf", "golden_mixed.rtf", "pandoc_styles.rtf"}) {
    std::string content;
    ASSERT_TRUE(platform::ReadWholeFile(std::string(RTF_FIXTURES) + "/" + name, content)) << name;
    const auto document = platform::ReadRtf(content);
    ASSERT_TRUE(document) << name;
    QTextDocument qt;
    FillTextDocument(qt, *document);
    EXPECT_EQ(RichDocument(qt, platform::PlainTextFormat()), *document) << name;
  }
}

TEST(TextDialogs, TheRichTextDialogWritesWhatWasTyped) {
  test::TTempFolder dir;
  test::TFakeDialogs dialogs;
  test::TFakeChooser chooser;
  TMultiInputFormView form(dialogs, chooser);
  EXPECT_EQ(form.objectName(), "MultiInputForm");
  EXPECT_EQ(form.windowTitle(), U("文字输入"));
  EXPECT_NE(form.findChild<QTextEdit*>("Memo1"), nullptr);
  EXPECT_EQ(ButtonTexts(form), Sorted({"确 定", "字 体", "调 入", "放 弃"}));

  // The file name the script gives when the new text is saved.
  dialogs.Files.push_back(platform::GbkPathFromOs(dir.File("typed")));
  const auto answer = form.Execute("", [&](QDialog&) {
    QTest::keyClicks(form.Memo(), "LED");
    // Typing marks the document modified.
    EXPECT_TRUE(form.Controller().Modified());
    QTest::mouseClick(form.OkButton(), Qt::LeftButton);
  });
  ASSERT_TRUE(answer);
  // The chosen name gets the ".RTF" extension.
  EXPECT_EQ(*answer, platform::GbkPathFromOs(dir.File("typed.RTF")));
  const auto written = platform::ReadRtf(dir.Read("typed.RTF"));
  ASSERT_TRUE(written);
  platform::TRichDocument expected;
  // One paragraph holding one plain-format run with the typed text.
  expected.Paragraphs.emplace_back().Append(platform::PlainTextFormat(), U"LED");
  EXPECT_EQ(*written, expected);

  // "放 弃" answers nothing and writes nothing.
  dir.Write("plain.Txt", "keep\r\n");
  EXPECT_EQ(form.Execute(platform::GbkPathFromOs(dir.File("plain.Txt")),
                         [&](QDialog&) {
                           QTest::keyClicks(form.Memo(), "more");
                           QTest::mouseClick(form.CancelButton(), Qt::LeftButton);
                         }),
            std::nullopt);
  // The file loaded for the cancelled edit is unchanged.
  EXPECT_EQ(dir.Read("plain.Txt"), "keep\r\n");
}

TEST(TextDialogs, TheLinesDialogShowsTheCallersLinesInItsFont) {
  test::TTempFolder dir;
  test::TFakeDialogs dialogs;
  TMultiStringInputFormView form(dialogs);
  EXPECT_EQ(form.objectName(), "MultiStringInputForm");
  EXPECT_EQ(form.windowTitle(), U("文字输入"));
  EXPECT_EQ(ButtonTexts(form), Sorted({"确 定", "调 入", "放 弃"}));
  platform::TFontDescription font;
  font.SetSize(18);
  font.Color = 0x00FF00;
  const auto lines = form.Execute({Utf8ToGbk("第一行"), "two"}, font, [&](QDialog&) {
    EXPECT_EQ(form.Memo()->toPlainText(), U("第一行\ntwo"));
    // The font's size 18 arrives in the edit as 24 pixels.
    EXPECT_EQ(form.Memo()->font().pixelSize(), 24);
    EXPECT_EQ(form.Memo()->palette().color(QPalette::Text), QColor(0, 255, 0));
    // Appended as a third line, which Lines() splits off again.
    form.Memo()->appendPlainText(U("第三行"));
    QTest::mouseClick(form.OkButton(), Qt::LeftButton);
  });
  EXPECT_EQ(lines, (std::vector<std::string>{Utf8ToGbk("第一行"), "two", Utf8ToGbk("第三行")}));
}

// Both text dialogs by keyboard alone: Tab leaves the text for the buttons (no tab character is
// typed) and Enter there gives "确 定".
TEST(TextDialogs, TabLeavesTheTextForTheButtons) {
  test::TTempFolder dir;
  test::TFakeDialogs dialogs;
  test::TFakeChooser chooser;
  TMultiInputFormView rich(dialogs, chooser);
  dialogs.Files.push_back(platform::GbkPathFromOs(dir.File("typed")));
  const auto file = rich.Execute("", [&](QDialog&) {
    rich.show();
    QApplication::setActiveWindow(&rich);
    rich.Memo()->setFocus();
    QTest::keyClicks(rich.Memo(), "LED");
    QTest::keyClick(rich.Memo(), Qt::Key_Tab);
    // Tab typed no character: the text is still "LED".
    EXPECT_EQ(rich.Memo()->toPlainText(), "LED");
    EXPECT_EQ(QApplication::focusWidget(), rich.OkButton());
    // Return on the focused "确 定" accepts, as a click would.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    rich.hide();
  });
  EXPECT_EQ(file, platform::GbkPathFromOs(dir.File("typed.RTF")));

  TMultiStringInputFormView lines(dialogs);
  const auto typed = lines.Execute({}, platform::TFontDescription(), [&](QDialog&) {
    lines.show();
    QApplication::setActiveWindow(&lines);
    lines.Memo()->setFocus();
    QTest::keyClicks(lines.Memo(), "two");
    QTest::keyClick(lines.Memo(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), lines.OkButton());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    lines.hide();
  });
  EXPECT_EQ(typed, std::vector<std::string>{"two"});
}

}  // namespace
}  // namespace editor::ui
