// The password lock and the card settings, offscreen: the dialogs driven through their
// buttons without a modal loop, the settings file's permissions, and the one-instance lock.
// No password is printed: comparisons go through EXPECT_TRUE.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>

#include "GuiTestSupport.h"
#include "clients/quayside/CardDialog.h"
#include "clients/quayside/ChangePasswordDialog.h"
#include "clients/quayside/InstanceLock.h"
#include "clients/quayside/PasswordDialog.h"
#include "clients/quayside/PasswordStore.h"
#include "platform/base/GbkText.h"

namespace quayside {
namespace {

using test::TRecordingBoxes;

// Each test gets a fresh temporary home, a password store over the settings file there, and boxes
// that answer yes and record every message. Members are built in declaration order, so `home`
// points XDG_CONFIG_HOME and the QSettings user path into the temporary folder before `store` is
// constructed.
class Lock : public ::testing::Test {
 protected:
  // No widget may be made before the application exists; App() creates the single offscreen
  // instance on first use and returns it on every later call.
  void SetUp() override { test::App(); }

  // The file QSettings uses for the native format in the user scope under the temporary config
  // folder; SettingsFileIsTheApplicationsOwn checks that the store reports this same path.
  std::string SettingsFile() const {
    return home.Config() + "/Local AppWizard-Generated Applications/Quayside.conf";
  }
  // Gives only the permission bits, because 07777 masks out the file-type bits, so a private file
  // reads as 0600; gives -1 when stat fails, as it does before the file exists.
  int Mode(const std::string& path) const {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? int(st.st_mode & 07777) : -1;
  }
  // Reads the key from the file as INI without going through the store, so the test sees what
  // actually reached disk; an absent key reads as an empty string.
  std::string Stored() const {
    QSettings settings(QString::fromStdString(SettingsFile()), QSettings::IniFormat);
    return settings.value("Quayside/password").toString().toStdString();
  }

  // OK on the password dialog with `entry`; whether it was accepted.
  bool EnterPassword(const QString& entry) {
    // A new dialog for each try, so the result of one entry cannot carry over into the next.
    TPasswordDialog dialog(store, boxes);
    EXPECT_EQ(QLineEdit::Password, dialog.Entry()->echoMode());
    dialog.Entry()->setText(entry);
    // click() runs the OK handler at once, so result() can be read straight after it without
    // exec().
    dialog.OkButton()->click();
    return dialog.result() == QDialog::Accepted;
  }

  test::TTempHome home;
  TSettingsPasswordStore store;
  TRecordingBoxes boxes;
};

TEST_F(Lock, SettingsFileIsTheApplicationsOwn) {
  EXPECT_EQ(SettingsFile(), TSettingsPasswordStore::FileName());
}

// The file is missing before the first check, so the check itself must write the default, create
// the file as 0600 and its folder as 0700, and show no box.
TEST_F(Lock, EmptyStoreGetsTheDefault) {
  EXPECT_EQ(-1, Mode(SettingsFile()));
  EXPECT_TRUE(EnterPassword("57203916"));
  EXPECT_TRUE(Stored() == "57203916");
  EXPECT_EQ(0600, Mode(SettingsFile()));
  EXPECT_EQ(0700, Mode(home.Config() + "/Local AppWizard-Generated Applications"));
  EXPECT_TRUE(boxes.shown.empty());
}

// Once a password is stored, the default no longer passes, and each wrong entry adds exactly one
// stop box, which gives four boxes for the four entries.
TEST_F(Lock, OnlyTheStoredPasswordPasses) {
  ASSERT_TRUE(store.Write("station-7"));
  EXPECT_EQ(0600, Mode(SettingsFile()));
  EXPECT_TRUE(EnterPassword("station-7"));
  EXPECT_TRUE(boxes.shown.empty());
  // The built-in password there used to be opens nothing.
  for (const char* wrong : {"", "Station-7", "57203916", "plivank"}) {
    EXPECT_FALSE(EnterPassword(wrong));
    ASSERT_FALSE(boxes.shown.empty());
    EXPECT_EQ("密码输错误", boxes.shown.back().first);
    EXPECT_EQ(biStop, boxes.shown.back().second);
  }
  EXPECT_EQ(4u, boxes.shown.size());

  // Forgotten: with the entry removed from the settings file the default opens it again.
  {
    // The block ends this QSettings object, which writes the removal out before the dialog's store
    // reads the file again.
    QSettings settings(QString::fromStdString(SettingsFile()), QSettings::IniFormat);
    settings.remove("Quayside/password");
  }
  EXPECT_TRUE(EnterPassword("57203916"));
}

TEST_F(Lock, ChangePassword) {
  struct TCase {
    const char* Old;
    const char* New;
    const char* Repeated;
    const char* Box;  // nothing for a change that goes through
  };
  // Every failing case must show one stop box and keep "old-one"; the one change that goes through
  // shows a single box with no icon. The store is reset at the top of each loop, so no case
  // depends on the one before it.
  const TCase cases[] = {
      {"old-one", "n1", "n2", "新密码不匹配"},
      {"wrong", "n1", "n1", "旧密码输入错误"},
      {"plivank", "n3", "n3", "旧密码输入错误"},
      {"old-one", "", "", "新密码不能为空"},
      {"old-one", "n4", "n4", nullptr},
  };
  for (const TCase& c : cases) {
    ASSERT_TRUE(store.Write("old-one"));
    boxes.shown.clear();
    TChangePasswordDialog dialog(store, boxes);
    for (QLineEdit* e : {dialog.OldEntry(), dialog.NewEntry(), dialog.RepeatEntry()})
      EXPECT_EQ(QLineEdit::Password, e->echoMode());
    bool accepted = false;
    // The accepted signal shows whether the dialog closed; a refusal shows its box and leaves the
    // dialog open.
    QObject::connect(&dialog, &QDialog::accepted, [&] { accepted = true; });
    dialog.OldEntry()->setText(c.Old);
    dialog.NewEntry()->setText(c.New);
    dialog.RepeatEntry()->setText(c.Repeated);
    dialog.OkButton()->click();
    if (c.Box) {
      EXPECT_FALSE(accepted);
      ASSERT_EQ(1u, boxes.shown.size());
      EXPECT_EQ(c.Box, boxes.shown[0].first);
      EXPECT_EQ(biStop, boxes.shown[0].second);
      EXPECT_TRUE(Stored() == "old-one");
    } else {
      EXPECT_TRUE(accepted);
      ASSERT_EQ(1u, boxes.shown.size());
      EXPECT_EQ("密码已更改", boxes.shown[0].first);
      EXPECT_EQ(biNone, boxes.shown[0].second);
      EXPECT_TRUE(Stored() == c.New);
    }
    // The file mode stays 0600 after every attempt, whether it was refused or went through.
    EXPECT_EQ(0600, Mode(SettingsFile()));
  }
}

// A write over an existing file whose mode was widened must narrow it back to 0600, not keep the
// wider mode.
TEST_F(Lock, ModeIsPrivateAfterEachWrite) {
  ASSERT_TRUE(store.Write("first"));
  ::chmod(SettingsFile().c_str(), 0644);  // someone widened it
  ASSERT_TRUE(store.Write("second"));
  EXPECT_EQ(0600, Mode(SettingsFile()));
  EXPECT_TRUE(store.Read() == "second");
}

// The cards have types 0, 1 and 2. The first name is held as GBK bytes, as the card file stores
// it, and the dialog has to show it decoded.
std::vector<TStationCard> ThreeCards() {
  return {{"127.0.0.67", 128, 32, 1, platform::Utf8ToGbk("站台"), 0},
          {"127.0.0.68", 64, 16, 2, "B", 1},
          {"127.0.0.69", 32, 16, 3, "C", 2}};
}

// Only existing cards can be edited: the width and IP are trimmed, the name goes back to GBK, the
// type comes from the box index, and text typed into a disabled row (row 5) never reaches Cards().
TEST_F(Lock, CardDialogEditsExistingCardsOnly) {
  int changeAsked = 0;
  TCardDialog dialog(ThreeCards(), boxes, [&] { ++changeAsked; });
  EXPECT_EQ(QStringLiteral("显示卡配置"), dialog.windowTitle());
  EXPECT_EQ(QStringLiteral("站台"), dialog.Field(0, TCardDialog::ccName)->text());
  EXPECT_EQ(QStringLiteral("127.0.0.68"), dialog.Field(1, TCardDialog::ccIP)->text());
  EXPECT_EQ(0, dialog.TypeBox(0)->currentIndex());
  EXPECT_EQ(1, dialog.TypeBox(1)->currentIndex());
  EXPECT_EQ(-1, dialog.TypeBox(2)->currentIndex());  // Type 2 has no entry in the list
  // Rows from the card count up to TCardDialog::Rows exist but stay disabled and empty.
  for (int row = 3; row < TCardDialog::Rows; ++row) {
    EXPECT_FALSE(dialog.Field(row, TCardDialog::ccName)->isEnabled());
    EXPECT_TRUE(dialog.Field(row, TCardDialog::ccName)->text().isEmpty());
    EXPECT_FALSE(dialog.TypeBox(row)->isEnabled());
  }

  dialog.ChangePasswordButton()->click();
  EXPECT_EQ(1, changeAsked);

  dialog.Field(0, TCardDialog::ccName)->setText(QStringLiteral("一站台"));
  dialog.Field(1, TCardDialog::ccWidth)->setText(QStringLiteral(" 96 "));
  dialog.Field(1, TCardDialog::ccAddr)->setText(QStringLiteral("255"));
  dialog.Field(2, TCardDialog::ccIP)->setText(QStringLiteral(" 127.0.0.70 "));
  dialog.TypeBox(0)->setCurrentIndex(1);
  dialog.Field(5, TCardDialog::ccName)->setText(QStringLiteral("ignored"));
  dialog.OkButton()->click();
  EXPECT_EQ(QDialog::Accepted, dialog.result());
  EXPECT_TRUE(boxes.shown.empty());
  std::vector<TStationCard> expected = ThreeCards();
  expected[0].Name = platform::Utf8ToGbk("一站台");
  expected[0].Type = 1;
  expected[1].Width = 96;
  expected[1].Addr = 255;
  expected[2].IP = "127.0.0.70";
  EXPECT_EQ(expected, dialog.Cards());
}

// Each case edits one field of a fresh dialog. A refusal names the card by its 1-based number and
// leaves the dialog open. Width and height take 1 to 65535, the address 0 to 255, and the IP only
// dotted IPv4.
TEST_F(Lock, CardDialogRefusesWhatTheCardCannotTake) {
  using C = TCardDialog;
  struct TCase {
    int Row;
    TCardDialog::TColumn Column;
    const char* Typed;
    const char* Box;  // nothing for a value that is taken
  };
  const TCase cases[] = {
      {0, C::ccWidth, "0", "显示卡1的宽度必须是1至65535之间的整数"},
      {1, C::ccHeight, "-5", "显示卡2的高度必须是1至65535之间的整数"},
      {2, C::ccWidth, "70000", "显示卡3的宽度必须是1至65535之间的整数"},
      {2, C::ccHeight, "65536", "显示卡3的高度必须是1至65535之间的整数"},
      {0, C::ccHeight, "", "显示卡1的高度必须是1至65535之间的整数"},
      {1, C::ccWidth, "宽", "显示卡2的宽度必须是1至65535之间的整数"},
      {0, C::ccWidth, "12abc", "显示卡1的宽度必须是1至65535之间的整数"},
      {0, C::ccWidth, "+12", "显示卡1的宽度必须是1至65535之间的整数"},
      {1, C::ccHeight, "１６", "显示卡2的高度必须是1至65535之间的整数"},  // full-width digits
      {0, C::ccWidth, "99999999999", "显示卡1的宽度必须是1至65535之间的整数"},
      {0, C::ccAddr, "300", "显示卡1的地址必须是0至255之间的整数"},
      {1, C::ccAddr, "-1", "显示卡2的地址必须是0至255之间的整数"},
      {2, C::ccAddr, "1.5", "显示卡3的地址必须是0至255之间的整数"},
      {0, C::ccIP, "999.1.1.1", "显示卡1的IP地址必须是点分的IPv4地址，如192.168.0.99"},
      {1, C::ccIP, "127.0.0", "显示卡2的IP地址必须是点分的IPv4地址，如192.168.0.99"},
      {2, C::ccIP, "card.local", "显示卡3的IP地址必须是点分的IPv4地址，如192.168.0.99"},
      {0, C::ccIP, "", "显示卡1的IP地址必须是点分的IPv4地址，如192.168.0.99"},
      {0, C::ccIP, "::1", "显示卡1的IP地址必须是点分的IPv4地址，如192.168.0.99"},
      {1, C::ccName, "", "显示卡2的显示名称不能为空"},
      {2, C::ccName, "  ", "显示卡3的显示名称不能为空"},
      {0, C::ccWidth, "1", nullptr},
      {2, C::ccHeight, "65535", nullptr},
      {0, C::ccAddr, "0", nullptr},
      {2, C::ccAddr, " 255 ", nullptr},
      {1, C::ccIP, "255.255.255.255", nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Typed);
    boxes.shown.clear();
    TCardDialog dialog(ThreeCards(), boxes, nullptr);
    bool accepted = false;
    QObject::connect(&dialog, &QDialog::accepted, [&] { accepted = true; });
    const QString before = dialog.Field(c.Row, c.Column)->text();
    dialog.Field(c.Row, c.Column)->setText(QString::fromUtf8(c.Typed));
    dialog.OkButton()->click();
    if (c.Box) {
      EXPECT_FALSE(accepted);
      EXPECT_NE(QDialog::Accepted, dialog.result());
      ASSERT_EQ(1u, boxes.shown.size());
      EXPECT_EQ(c.Box, boxes.shown[0].first);
      EXPECT_EQ(biStop, boxes.shown[0].second);
      // Put right, the same dialog is taken.
      dialog.Field(c.Row, c.Column)->setText(before);
      dialog.OkButton()->click();
      EXPECT_TRUE(accepted);
      EXPECT_EQ(1u, boxes.shown.size());
      EXPECT_EQ(ThreeCards(), dialog.Cards());
    } else {
      EXPECT_TRUE(accepted);
      EXPECT_TRUE(boxes.shown.empty());
    }
  }
  // A value already bad in the card file is refused as well: OK would store it again.
  std::vector<TStationCard> stored = ThreeCards();
  // A height of 0, as a hand-edited file could hold, fails the same check on OK even though nobody
  // typed it.
  stored[1].Height = 0;
  boxes.shown.clear();
  TCardDialog dialog(stored, boxes, nullptr);
  dialog.OkButton()->click();
  EXPECT_NE(QDialog::Accepted, dialog.result());
  ASSERT_EQ(1u, boxes.shown.size());
  EXPECT_EQ("显示卡2的高度必须是1至65535之间的整数", boxes.shown[0].first);
}

// The holder may call Acquire again and succeed. Any other lock on the same folder is refused,
// including one made later. The lock file is use_id in that folder.
TEST_F(Lock, OneInstanceAtATime) {
  TInstanceLock first(home.Path());
  TInstanceLock second(home.Path());
  EXPECT_EQ(home.Path() + "/use_id", first.Path());
  ASSERT_TRUE(first.Acquire());
  EXPECT_TRUE(first.Acquire());
  EXPECT_FALSE(second.Acquire());
  {
    TInstanceLock third(home.Path());
    EXPECT_FALSE(third.Acquire());
  }
  // With XDG_RUNTIME_DIR set, the default folder is that directory, so a default-constructed lock
  // contends with `first`; with it unset, DefaultFolder still returns some path.
  setenv("XDG_RUNTIME_DIR", home.Path().c_str(), 1);
  EXPECT_EQ(home.Path(), TInstanceLock::DefaultFolder());
  TInstanceLock byDefault;
  EXPECT_FALSE(byDefault.Acquire());
  unsetenv("XDG_RUNTIME_DIR");
  EXPECT_FALSE(TInstanceLock::DefaultFolder().empty());
}

// Leaving the scope destroys the holder and frees the lock, so the next lock on the folder can
// acquire it.
TEST_F(Lock, LockIsFreeOnceTheHolderEnds) {
  {
    TInstanceLock first(home.Path());
    ASSERT_TRUE(first.Acquire());
  }
  TInstanceLock next(home.Path());
  EXPECT_TRUE(next.Acquire());
}

}  // namespace
}  // namespace quayside
