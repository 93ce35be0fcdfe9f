/*
 * Tests the designer's main form, TDesignForm, and the free helpers and application object around
 * it, through fakes for the view, dialogs, clipboard and clock. Each form test points ProgramDir
 * at a temporary folder so that the "Param.ini" and "Tips.txt" written there are what the form
 * reads. A run goes Create, then usually FirstShow and ProcessMessages, then CloseQuery and
 * Destroy; the settings file is written only at Destroy. The fakes record what the form asked for,
 * and the assertions read their fields. Hooks on the form stand in for project display, saving,
 * preview and editing, so each test can see when and with what they are called.
 */
#include "editor/core/Main.h"

#include <signal.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "Fakes.h"
#include "Projects.h"
#include "editor/core/Application.h"
#include "editor/core/RecentFiles.h"
#include "model/CardLink.h"
#include "model/objects/PageflatClient.h"
#include "model/tests/CardFakes.h"
#include "platform/base/tests/ScopedEnv.h"
#include "platform/base/tests/ScopedWorkingFolder.h"
#include "platform/gfx/Picture.h"
#include "editor/core/StatusTexts.h"
#include "platform/base/FilePath.h"
#include "platform/base/GbkText.h"

namespace editor {
namespace {

using platform::Utf8ToGbk;
using test::TFakeClipboard;
using test::TFakeDialogs;
using test::TTempFolder;

using test::TFakeView;

// Shared setup for most form tests: a fresh program folder per test and fakes that record
// captions, placement, boxes and clipboard clears.
struct TMainFixture : ::testing::Test {
  TTempFolder dir;
  // Timer1 runs on this clock, not on real time, so a tick happens only when a test calls Advance;
  // 40 ms of advance is one tick at the 40 ms interval checked below.
  platform::TFakeClock clock{5000};
  TFakeView view;
  TFakeDialogs dialogs;
  TFakeClipboard clipboard;

  // Builds the form without creating it; callers must call Create themselves. Args stand for the
  // command line after the program name.
  std::unique_ptr<TDesignForm> Make(std::vector<std::string> args = {}) {
    TMainOptions options;
    options.ProgramDir = dir.Path();
    options.Args = std::move(args);
    options.Clock = &clock;
    return std::make_unique<TDesignForm>(view, dialogs, clipboard, options);
  }
  // Reads the file as it is on disk, so it sees the form's changes only after Destroy has written
  // them.
  platform::TSettingsFile Settings() { return platform::TSettingsFile(dir.File("Param.ini")); }
};

// With no "Param.ini" at all, the defaults apply: maximized, no file in the caption, an empty
// recent menu, no password prompt and Timer1 running every 40 ms.
TEST_F(TMainFixture, CreationWithoutSettingsIsMaximizedWithTheBareCaption) {
  auto form = Make();
  ASSERT_TRUE(form->Create());
  EXPECT_TRUE(view.Place.Maximized);
  EXPECT_EQ(view.Caption, Utf8ToGbk("LED显示屏控制软件"));
  EXPECT_TRUE(view.Recent.empty());
  EXPECT_EQ(form->CurrentFile(), "");
  EXPECT_EQ(dialogs.PasswordPrompts, 0);
  EXPECT_TRUE(form->Timer1().Enabled());
  EXPECT_EQ(form->Timer1().Interval(), 40u);
  // The first tip starts at the right edge of the tips area.
  EXPECT_EQ(form->MarqueeOffset(), 1000 - TipsAreaLeft);
  // Panel 5 is the power panel, as ShowPower shows below; before any screen reports, it holds the
  // same text ScreenStatusText gives for an out-of-range code.
  EXPECT_EQ(form->StatusPanelText(5), Utf8ToGbk("状态未知"));
}

// Maximized=0 with no Left, Top, Width or Height keys falls back to a 640 by 480 window at 0,0.
TEST_F(TMainFixture, NotMaximizedWithoutPlacementIs640By480AtTheOrigin) {
  dir.Write("Param.ini", "[Param]\nMaximized=0\n");
  auto form = Make();
  ASSERT_TRUE(form->Create());
  EXPECT_FALSE(view.Place.Maximized);
  EXPECT_EQ(view.Place.Left, 0);
  EXPECT_EQ(view.Place.Top, 0);
  EXPECT_EQ(view.Place.Width, 640);
  EXPECT_EQ(view.Place.Height, 480);
}

// Enter=1 makes Create ask for a password. When it is refused, Create fails and the timer never
// starts, yet FirstShow and Destroy are still called, and the file must come out byte for byte as
// it went in.
TEST_F(TMainFixture, ARefusedStartupPasswordEndsTheProgramWritingNothing) {
  const std::string ini = "[Param]\nEnter=1\nMaximized=0\n[Auto Save]\nFiles=/p/a.fmt\n";
  dir.Write("Param.ini", ini);
  auto form = Make();
  EXPECT_FALSE(form->Create());
  EXPECT_EQ(dialogs.PasswordPrompts, 1);
  EXPECT_FALSE(form->Timer1().Enabled());
  form->FirstShow();
  form->Destroy();
  EXPECT_EQ(dir.Read("Param.ini"), ini);

  // The same fake dialogs are reused, so this flag is the only difference for the second form,
  // which then reads the recent list as usual.
  dialogs.PasswordAccepted = true;
  auto accepted = Make();
  EXPECT_TRUE(accepted->Create());
  EXPECT_EQ(accepted->CurrentFile(), "/p/a.fmt");
}

// The list holds five files, but the menu shows four; the first entry becomes the current file and
// is appended to the caption after " - ".
TEST_F(TMainFixture, RecentFilesFillTheMenuAndTheFirstIsTheCurrentFile) {
  dir.Write("Param.ini", "[Auto Save]\nFiles=/p/a.fmt,/p/b.fmt,/p/c.fmt,/p/d.fmt,/p/e.fmt\n");
  auto form = Make();
  ASSERT_TRUE(form->Create());
  ASSERT_EQ(view.Recent.size(), 4u);
  EXPECT_EQ(view.Recent[3].Path, "/p/d.fmt");
  EXPECT_EQ(form->CurrentFile(), "/p/a.fmt");
  EXPECT_EQ(view.Caption, Utf8ToGbk("LED显示屏控制软件 - /p/a.fmt"));
  std::string opened;
  // Opening from the menu goes through this hook with the entry's path.
  form->Hooks().OpenRecentFile = [&](const std::string& path) { opened = path; };
  form->OpenRecentFile(view.Recent[2].Path);
  EXPECT_EQ(opened, "/p/c.fmt");
}

// The command line and the files present decide the current file, the caption, the project
// loaded (its screens and pages) and whether the preview of all pages starts.
TEST_F(TMainFixture, FirstShowTable) {
  using test::TLayout;
  // TLayout lists pages per screen, e.g. {2, 1} is two screens with two pages and one page; these
  // negative markers are not layouts but tell the loop what file to put down.
  const TLayout none = {-1};  // the file is not there
  const TLayout garbage = {-2};  // the file is there but holds no project
  // "arg" in Args is replaced by the path of arg.fmt. A first argument of "P" or "p" asks for the
  // preview; only with exactly one file after it is that file loaded. A Default project that loads
  // gets one page added to each screen without pages, so {0, 2, 0} becomes {1, 2, 1}.
  struct TCase {
    const char* Name;
    std::vector<std::string> Args;
    TLayout Last, Arg, Default;
    std::string File;    // "" none, "last" or "arg"
    std::string Shown;   // whose screens are shown: "last", "arg", "Default" or "" (the root's own)
    TLayout Pages;       // pages per screen afterwards
    bool Preview;
  } cases[] = {
      {"last file", {}, {2, 1}, {3}, {1}, "last", "last", {2, 1}, false},
      {"P and a file", {"P", "arg"}, {2, 1}, {3}, {1}, "arg", "arg", {3}, true},
      {"p and a missing file", {"p", "arg"}, {2, 1}, none, {1}, "", "Default", {1}, true},
      {"p alone", {"p"}, {2, 1}, {3}, {1}, "last", "last", {2, 1}, true},
      {"p with three", {"p", "arg", "x"}, {2, 1}, {3}, {1}, "last", "last", {2, 1}, true},
      {"other first argument", {"q", "arg"}, {2, 1}, {3}, {1}, "last", "last", {2, 1}, false},
      {"missing last file, Default with and without pages", {}, none, none, {0, 2, 0}, "", "Default", {1, 2, 1},
       false},
      {"missing last file, no Default", {}, none, none, none, "", "", {1}, false},
      {"missing last file, Default that does not load", {}, none, none, garbage, "", "", {1}, false},
      {"a file that does not load", {}, garbage, none, {2}, "", "", {1}, false},
  };
  test::PrepareModel();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case gets its own folder, so files from one case are never found by the next.
    TTempFolder local;
    const std::string last = local.File("last.fmt"), arg = local.File("arg.fmt");
    for (auto [name, layout] : {std::pair{"last", c.Last}, {"arg", c.Arg}, {"Default", c.Default}}) {
      // Default is looked for as "Default.spj", the others as ".fmt" files; every project written
      // here is 200 pixels wide, against the root's own 512.
      const std::string fileName = std::string(name) + (std::string(name) == "Default" ? ".spj" : ".fmt");
      if (layout == garbage) {
        local.Write(fileName, "Object x\r\nnot a project\r\n");
      } else if (layout != none) {
        ASSERT_TRUE(test::WriteProject(local.File(fileName), layout, name, 200));
      }
    }
    // last.fmt is always the only recent file, so it is the candidate whenever no command-line
    // file wins.
    local.Write("Param.ini", "[Auto Save]\nFiles=" + last + "\n");
    std::vector<std::string> args;
    for (auto& a : c.Args) args.push_back(a == "arg" ? arg : a);

    TMainOptions options;
    options.ProgramDir = local.Path();
    options.Args = args;
    options.Clock = &clock;
    TDesignForm form(view, dialogs, clipboard, options);
    bool previewed = false;
    int shownWithPage = 0;
    // Counts the ShowProject calls made once the current page already sits in Container; exactly
    // one is expected, so the page is placed before the hook runs, and only once.
    form.Hooks().ShowProject = [&] {
      if (form.CurrentLeaf() && form.CurrentLeaf()->Parent() == &form.Container()) ++shownWithPage;
    };
    form.Hooks().PreviewAll = [&] { previewed = true; };
    ASSERT_TRUE(form.Create());
    // Create loads no project; the root appears only in FirstShow.
    EXPECT_EQ(form.ProjectRoot(), nullptr);
    // Moving to screen 2 first shows that FirstShow resets the screen and page to 0 whatever was
    // chosen before.
    form.SetCurrentScreen(2);
    form.FirstShow();
    form.FirstShow();  // once only

    const std::string file = c.File == "last" ? last : c.File == "arg" ? arg : "";
    EXPECT_EQ(form.CurrentFile(), file);
    EXPECT_EQ(view.Caption, TDesignForm::CaptionFor(file));
    ASSERT_NE(form.ProjectRoot(), nullptr);
    EXPECT_EQ(test::LayoutOf(*form.ProjectRoot()), c.Pages);
    EXPECT_EQ(form.CurrentScreen(), 0);
    EXPECT_EQ(form.CurrentPage(), 0);
    // The first page of the first screen is shown, filling `Container`, and the panels and the
    // edit area follow its screen.
    EXPECT_EQ(shownWithPage, 1);
    model::TLeaf* page = form.CurrentLeaf();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Align(), platform::alClient);
    EXPECT_TRUE(page->Active());
    // A loaded project's screen reads as its name plus "-0", e.g. "arg-0" for screen 0 of the
    // project named "arg"; the root's own screen has a fixed text.
    const std::string screenText = c.Shown.empty() ? Utf8ToGbk("控制卡0") : c.Shown + "-0";
    EXPECT_EQ(form.StatusPanelText(1), screenText);
    EXPECT_EQ(form.StatusPanelText(3), Utf8ToGbk("状态未知"));
    // The edit panel is the page width plus 6, e.g. 200 + 6 = 206, the same border SetEditAreaSize
    // adds.
    const int width = c.Shown.empty() ? 512 : 200;
    EXPECT_EQ(form.EditPanelWidth(), width + 6);
    EXPECT_EQ(page->Width(), width);
    EXPECT_EQ(page->Height(), 256);
    EXPECT_FALSE(previewed) << "the preview waits for the start message";
    platform::ProcessMessages();
    // The preview is posted as a message, so it runs only when messages are processed, never
    // inside FirstShow.
    EXPECT_EQ(previewed, c.Preview);

    form.Destroy();
    EXPECT_EQ(form.ProjectRoot(), nullptr);
    // Destroy frees the root and leaves Container without controls, so the next case starts from
    // nothing.
    EXPECT_EQ(form.Container().ControlCount(), 0);
  }
}

// Linux names are bytes: a project named on the command line in Latin-1 or GBK bytes opens by
// those bytes. One that does not open is said once the window shows, as a failed open says it,
// and the preview starts all the same; the last file of the list falls back without a word.
TEST_F(TMainFixture, ACommandLineFileOpensByItsBytesOrSaysItDidNot) {
  test::PrepareModel();
  // What is put at the file's OS name: a real project, text that is not a project, or nothing.
  enum { Project, Garbage, Missing };
  struct TCase {
    const char* Name;
    const char* OsName;
    int Content;
    bool FromCommandLine;
  } cases[] = {
      {"Latin-1", "caf\xE9.fmt", Project, true},
      {"GBK", "\xB2\xE2\xCA\xD4.fmt", Project, true},
      {"UTF-8", "\xE6\xB5\x8B\xE8\xAF\x95.fmt", Project, true},
      {"missing", "caf\xE9-none.fmt", Missing, true},
      {"not a project", "\xB2\xE2.fmt", Garbage, true},
      {"last file not a project", "\xB2\xE2.fmt", Garbage, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempFolder local;
    // The file name is raw bytes inside the temporary folder; the bytes are used exactly as
    // written in the table.
    const std::string os = local.File(c.OsName);
    if (c.Content == Project) {
      ASSERT_TRUE(test::WriteProject(local.File("made.fmt"), {2}, "named"));
      // The project is written under a plain name and then renamed, so only the rename has to
      // handle the raw bytes.
      std::filesystem::rename(local.File("made.fmt"), os);
    } else if (c.Content == Garbage) {
      local.Write(c.OsName, "Object x\r\nnot a project\r\n");
    }
    // The form works with GBK paths, so the OS path is converted before it is passed on the
    // command line or stored in the recent list.
    const std::string gbk = platform::GbkPathFromOs(os);
    // Without the command line, the file reaches the form as the only recent file instead.
    if (!c.FromCommandLine) local.Write("Param.ini", "[Auto Save]\r\nFiles=" + gbk + "\r\n");
    TMainOptions options;
    options.ProgramDir = local.Path();
    if (c.FromCommandLine) options.Args = {"p", gbk};
    options.Clock = &clock;
    TFakeDialogs told;
    TDesignForm form(view, told, clipboard, options);
    bool previewed = false;
    // Records whether, when the preview runs, the expected boxes have already been shown: none for
    // a project or for the last-file case, one for a command-line file that failed. So the box
    // comes before the preview.
    form.Hooks().PreviewAll = [&] { previewed = told.Boxes.size() == (c.Content == Project || !c.FromCommandLine ? 0u : 1u); };
    ASSERT_TRUE(form.Create());
    form.FirstShow();
    // Nothing is said during FirstShow; the box waits for the message loop.
    EXPECT_TRUE(told.Boxes.empty()) << "said once the window shows";
    platform::ProcessMessages();
    if (c.Content == Project) {
      EXPECT_EQ(form.CurrentFile(), gbk);
      EXPECT_EQ(test::LayoutOf(*form.ProjectRoot()), (test::TLayout{2}));
      EXPECT_EQ(form.StatusPanelText(1), "named-0");
      EXPECT_TRUE(told.Boxes.empty());
    } else {
      EXPECT_EQ(form.CurrentFile(), "");
      ASSERT_EQ(told.Boxes.size(), c.FromCommandLine ? 1u : 0u);
      if (c.FromCommandLine) {
        EXPECT_EQ(told.Boxes[0].Text, Utf8ToGbk("您所选择文件不是显示内容描述文件,请重新选择"));
        EXPECT_EQ(told.Boxes[0].Caption, Utf8ToGbk("提示信息"));
      }
    }
    // Only the "p" command line asks for the preview, so the last-file case never starts it, even
    // though it falls back to an empty project.
    EXPECT_EQ(previewed, c.FromCommandLine);
    form.Destroy();
  }
}

// A relative name on the command line is the file in the folder the program was started in, and
// the recent list keeps it by its whole path: started from another folder next, the program opens
// that file again.
TEST_F(TMainFixture, ARelativeCommandLineFileIsTheCallersAndIsKeptByItsWholePath) {
  test::PrepareModel();
  TTempFolder caller, elsewhere;
  const std::string first = caller.File("first.fmt");
  ASSERT_TRUE(test::WriteProject(first, {2}, "first"));
  {
    // The working folder is the caller's folder only inside this block.
    platform::test::TScopedWorkingFolder in(caller.Path());
    auto form = Make({"P", "first.fmt"});
    ASSERT_TRUE(form->Create());
    form->FirstShow();
    platform::ProcessMessages();
    EXPECT_EQ(form->CurrentFile(), first);
    EXPECT_EQ(view.Caption, TDesignForm::CaptionFor(first));
    EXPECT_EQ(form->StatusPanelText(1), "first-0");
    // CloseQuery puts the current file in the recent list; Destroy writes it to disk.
    ASSERT_TRUE(form->CloseQuery());
    form->Destroy();
  }
  // The list holds the absolute path, not the relative name given on the command line.
  EXPECT_EQ(ReadRecentFiles(Settings()), std::vector<std::string>{first});

  // Started with no arguments from another folder, the form can only find the file through that
  // absolute path.
  platform::test::TScopedWorkingFolder in(elsewhere.Path());
  auto again = Make();
  ASSERT_TRUE(again->Create());
  again->FirstShow();
  platform::ProcessMessages();
  EXPECT_EQ(again->CurrentFile(), first);
  EXPECT_EQ(again->StatusPanelText(1), "first-0");
  again->Destroy();
}

// A project file is shown as it was saved: a first screen without pages shows no page.
TEST_F(TMainFixture, AFirstScreenWithoutPagesShowsNoPage) {
  test::PrepareModel();
  // Unlike Default, a project named on the command line keeps its screens without pages: {0, 2}
  // stays {0, 2}.
  ASSERT_TRUE(test::WriteProject(dir.File("bare.fmt"), {0, 2}, "bare"));
  auto form = Make({"p", dir.File("bare.fmt")});
  int shown = 0;
  form->Hooks().ShowProject = [&] { ++shown; };
  ASSERT_TRUE(form->Create());
  form->FirstShow();
  EXPECT_EQ(form->CurrentFile(), dir.File("bare.fmt"));
  EXPECT_EQ(test::LayoutOf(*form->ProjectRoot()), (test::TLayout{0, 2}));
  // No page is current and Container stays empty, yet ShowProject is still called once and the
  // status panel names the screen.
  EXPECT_EQ(form->CurrentLeaf(), nullptr);
  EXPECT_EQ(form->Container().ControlCount(), 0);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(form->StatusPanelText(1), "bare-0");
  form->Destroy();
}

// The list height and menu position come from "Param.ini"; with no "Menu Three Top" key, the top
// defaults to 34.
TEST_F(TMainFixture, FirstShowReadsPanelPositionsAndTheTemporaryFolder) {
  dir.Write("Param.ini", "[Param]\nObjectList Height=222\nMenu Three Left=5\n");
  auto form = Make();
  ASSERT_TRUE(form->Create());
  form->FirstShow();
  EXPECT_EQ(view.ListHeight, 222);
  EXPECT_EQ(view.MenuLeft, 5);
  EXPECT_EQ(view.MenuTop, 34);
  ASSERT_FALSE(form->TempFolder().empty());
  EXPECT_EQ(form->TempFolder().back(), '/');
}

// Without "Tips.txt", the welcome line is shown and no "Tip" key is written.
TEST_F(TMainFixture, MissingTipsShowTheWelcomeLineAndLeaveTipUnwritten) {
  auto form = Make();
  ASSERT_TRUE(form->Create());
  form->FirstShow();
  EXPECT_EQ(form->Tips().Current(), TTips::WelcomeTip());
  EXPECT_FALSE(form->Settings().ValueExists("Param", "Tip"));
}

// An empty "Tips.txt" shows the built-in tip, and index 0 is stored.
TEST_F(TMainFixture, AnEmptyTipsFileShowsTheBuiltInTip) {
  dir.Write("Tips.txt", "");
  auto form = Make();
  ASSERT_TRUE(form->Create());
  form->FirstShow();
  EXPECT_EQ(form->Tips().Current(), TTips::BuiltInTip());
  EXPECT_EQ(form->Settings().ReadInteger("Param", "Tip", -1), 0);
}

TEST_F(TMainFixture, TheMarqueeScrollsAdvancesAndStoresTheTip) {
  dir.Write("Tips.txt", "first\r\n\r\nthird tip\r\n");
  dir.Write("Param.ini", "[Param]\nTip=2\n");
  view.BarWidth = TipsAreaLeft + 20;
  auto form = Make();
  ASSERT_TRUE(form->Create());
  form->FirstShow();
  // The tip after the stored index, wrapping: line 0.
  EXPECT_EQ(form->Tips().Current(), "first");
  EXPECT_EQ(form->Settings().ReadInteger("Param", "Tip", -1), 0);
  EXPECT_EQ(form->MarqueeOffset(), 20);

  // "first" is 40 pixels: it has left the area once offset + 40 < 1.
  for (int i = 0; i < 59; ++i) form->Timer1Timer();
  EXPECT_EQ(form->MarqueeOffset(), -39);
  EXPECT_EQ(form->Tips().Current(), "first");
  form->Timer1Timer();
  EXPECT_EQ(form->MarqueeOffset(), 0);
  EXPECT_EQ(form->Tips().Current(), "third tip");
  EXPECT_EQ(form->Settings().ReadInteger("Param", "Tip", -1), 2);
  // One repaint per tick: 60 ticks, 60 repaints.
  EXPECT_EQ(view.TipRepaints, 60);

  for (int i = 0; i < 71; ++i) form->Timer1Timer();
  EXPECT_EQ(form->Tips().Current(), "third tip");
  form->Timer1Timer();
  EXPECT_EQ(form->Tips().Current(), "first");
  EXPECT_EQ(form->Settings().ReadInteger("Param", "Tip", -1), 0);
}

// Every line is empty, so there is nothing to cycle through.
TEST_F(TMainFixture, TipsOfEmptyLinesShowNothingAndDoNotRewriteTheSettings) {
  dir.Write("Tips.txt", "\n\n\n");
  auto form = Make();
  ASSERT_TRUE(form->Create());
  form->FirstShow();
  EXPECT_EQ(form->Tips().Current(), "");
  const std::string written = dir.Read("Param.ini");
  // A marker is appended so that any write of the settings, even of the same content, would show
  // in the file.
  dir.Write("Param.ini", written + "; untouched\n");
  view.TipRepaints = 0;
  for (int i = 0; i < 1000; ++i) form->Timer1Timer();
  EXPECT_EQ(dir.Read("Param.ini"), written + "; untouched\n");
  EXPECT_TRUE(form->TipRuns(300).empty());
  EXPECT_EQ(view.TipRepaints, 0) << "nothing to show: the marquee is not drawn again";
}

// AddTempFile queues files for Timer1, and each tick deletes the oldest one.
TEST_F(TMainFixture, Timer1RunsOnTheInjectedClockAndDeletesOneQueuedFilePerTick) {
  dir.Write("a.tmp", "a");
  dir.Write("b.tmp", "b");
  auto form = Make();
  ASSERT_TRUE(form->Create());
  ASSERT_TRUE(form->AddTempFile(dir.File("a.tmp")));
  ASSERT_TRUE(form->AddTempFile(dir.File("b.tmp")));
  // Without any advance of the clock no tick is due, so nothing is deleted yet.
  platform::ProcessMessages();
  EXPECT_TRUE(dir.Exists("a.tmp"));
  clock.Advance(40);
  platform::ProcessMessages();
  EXPECT_FALSE(dir.Exists("a.tmp"));
  EXPECT_TRUE(dir.Exists("b.tmp"));
  clock.Advance(40);
  platform::ProcessMessages();
  EXPECT_FALSE(dir.Exists("b.tmp"));
}

// Destroy stores the view's current placement, list height and menu position, and keeps keys it
// does not own, such as CardAddress.
TEST_F(TMainFixture, DestructionWritesEveryKeyAndTheNextStartReadsThem) {
  dir.Write("Param.ini", "[Param]\nMaximized=0\nCardAddress=7\n");
  {
    auto form = Make();
    ASSERT_TRUE(form->Create());
    form->FirstShow();
    // These view values are what Destroy must store, not the ones read at start.
    view.Place = {false, 11, 22, 800, 600};
    view.ListHeight = 199;
    view.MenuLeft = 3;
    view.MenuTop = 40;
    bool freed = false;
    // The designer and inspector go while the project they show is still there.
    form->Hooks().FreeProject = [&] { freed = form->ProjectRoot() != nullptr; };
    form->Destroy();
    EXPECT_TRUE(freed);
    EXPECT_FALSE(form->Timer1().Enabled());
  }
  auto s = Settings();
  EXPECT_EQ(s.ReadString("Param", "Maximized", ""), "0");
  EXPECT_EQ(s.ReadInteger("Param", "Left", -1), 11);
  EXPECT_EQ(s.ReadInteger("Param", "Top", -1), 22);
  EXPECT_EQ(s.ReadInteger("Param", "Width", -1), 800);
  EXPECT_EQ(s.ReadInteger("Param", "Height", -1), 600);
  EXPECT_EQ(s.ReadInteger("Param", "ObjectList Height", -1), 199);
  EXPECT_EQ(s.ReadInteger("Param", "Menu Three Left", -1), 3);
  EXPECT_EQ(s.ReadInteger("Param", "Menu Three Top", -1), 40);
  EXPECT_EQ(s.ReadInteger("Param", "CardAddress", -1), 7);

  // A fresh view, so everything the second form shows comes from the file.
  view = TFakeView();
  auto again = Make();
  ASSERT_TRUE(again->Create());
  again->FirstShow();
  EXPECT_EQ(view.Place.Left, 11);
  EXPECT_EQ(view.Place.Height, 600);
  EXPECT_FALSE(view.Place.Maximized);
  EXPECT_EQ(view.ListHeight, 199);
  EXPECT_EQ(view.MenuTop, 40);
}

// A whole run reads "Param.ini" once and writes it once, at the end, with every key in the order
// the run wrote them.
TEST_F(TMainFixture, ARunReadsTheSettingsOnceAndWritesThemOnceAtTheEnd) {
  dir.Write("Tips.txt", "first\r\nsecond\r\n");
  dir.Write("Param.ini", "[Param]\r\nMaximized=0\r\nCardAddress=7\r\n");
  view.BarWidth = TipsAreaLeft + 20;
  int reads = 0, writes = 0;
  const platform::TSettingsStorage files = platform::FileSettingsStorage();
  TMainOptions options;
  options.ProgramDir = dir.Path();
  options.Clock = &clock;
  options.SettingsStorage.Read = [&](const std::string& path, std::string& content) {
    ++reads;
    return files.Read(path, content);
  };
  options.SettingsStorage.Write = [&](const std::string& path, std::string_view content) {
    ++writes;
    return files.Write(path, content);
  };
  {
    TDesignForm form(view, dialogs, clipboard, options);
    ASSERT_TRUE(form.Create());
    form.FirstShow();
    for (int i = 0; i < 500; ++i) form.Timer1Timer();  // the tip moves on several times
    form.SetCurrentFile("/p/now.fmt");
    form.AddRecentFile();
    view.Place = {false, 11, 22, 800, 600};
    ASSERT_TRUE(form.CloseQuery());
    // Everything up to CloseQuery, including tip changes and the recent list, stays in memory.
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(form.Settings().ReadInteger("Param", "Tip", -1), form.Tips().Index());
    form.Destroy();
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(writes, 1);
  }
  // Keys already in the file keep their places; new keys follow in the order they were set, with
  // the tip first. The list height and menu values are the defaults, since the file had none of
  // them.
  EXPECT_EQ(dir.Read("Param.ini"),
            "[Param]\r\nMaximized=0\r\nCardAddress=7\r\nTip=1\r\nLeft=11\r\nTop=22\r\nWidth=800\r\n"
            "Height=600\r\nObjectList Height=160\r\nMenu Three Left=0\r\nMenu Three Top=34\r\n"
            "[Auto Save]\r\nFiles=/p/now.fmt\r\n");
}

// (modified, answer, save wrote) -> closed, still modified, "Files" written, clipboard emptied.
TEST_F(TMainFixture, CloseRequestTable) {
  enum { NoSave, Wrote, DidNotWrite };
  struct TCase {
    bool Modified;
    TMessageAnswer Answer;
    int Save;
    bool OursOnClipboard;
    bool Closed, StillModified, Asked, Saved;
  } cases[] = {
      {false, TMessageAnswer::Cancel, NoSave, true, true, false, false, false},
      {false, TMessageAnswer::Cancel, NoSave, false, true, false, false, false},
      {true, TMessageAnswer::Cancel, Wrote, true, false, true, true, false},
      {true, TMessageAnswer::No, Wrote, true, true, true, true, false},
      {true, TMessageAnswer::Yes, Wrote, true, true, false, true, true},
      {true, TMessageAnswer::Yes, DidNotWrite, true, false, true, true, true},
      {true, TMessageAnswer::Yes, NoSave, false, false, true, true, false},
  };
  int row = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(row++);
    TTempFolder local;
    local.Write("Param.ini", "[Auto Save]\nFiles=/p/old.fmt\n");
    TMainOptions options;
    options.ProgramDir = local.Path();
    options.Clock = &clock;
    TFakeDialogs answers;
    answers.Answers = {c.Answer};
    TFakeClipboard clip;
    // SetDisplayFormat puts the form's own object text on the clipboard; HasOther stands for
    // content from elsewhere, which must be left alone.
    if (c.OursOnClipboard) clip.SetDisplayFormat("Object Text1: TText\nEnd\n");
    else clip.HasOther = true;
    TDesignForm form(view, answers, clip, options);
    ASSERT_TRUE(form.Create());
    form.SetCurrentFile("/p/now.fmt");
    form.SetModified(c.Modified);
    bool saved = false;
    if (c.Save != NoSave) {
      form.Hooks().Save = [&] {
        saved = true;
        form.SetModified(false);  // the save command clears it, whether it wrote or not
        return c.Save == Wrote;
      };
    }

    EXPECT_EQ(form.CloseQuery(), c.Closed);
    EXPECT_EQ(form.Modified(), c.StillModified);
    EXPECT_EQ(saved, c.Saved);
    ASSERT_EQ(answers.Boxes.size(), c.Asked ? 1u : 0u);
    if (c.Asked) {
      EXPECT_EQ(answers.Boxes[0].Text, Utf8ToGbk("您已修改过正在编辑的内容，是否保存修改?"));
      EXPECT_EQ(answers.Boxes[0].Caption, Utf8ToGbk("提示信息"));
      EXPECT_EQ(answers.Boxes[0].Icon, TMessageIcon::Question);
      EXPECT_EQ(answers.Boxes[0].Buttons, TMessageButtons::YesNoCancel);
    }
    // On closing, the current file goes in front of the old entry.
    EXPECT_EQ(form.Settings().ReadString("Auto Save", "Files", ""), c.Closed ? "/p/now.fmt,/p/old.fmt" : "/p/old.fmt");
    EXPECT_EQ(clip.Clears, c.Closed && c.OursOnClipboard ? 1 : 0);
    EXPECT_EQ(clip.HasOther, !c.OursOnClipboard);
    EXPECT_EQ(form.Timer1().Enabled(), !c.Closed);
  }
}

TEST_F(TMainFixture, ACloseBySignalAnswersNoWithoutAsking) {
  auto form = Make();
  ASSERT_TRUE(form->Create());
  form->SetCurrentFile("/p/now.fmt");
  form->SetModified(true);
  bool saved = false;
  form->Hooks().Save = [&] { return saved = true; };
  // Closing for a signal counts as No: no box and no save, yet the form closes and records the
  // current file.
  EXPECT_TRUE(form->CloseQuery(true));
  EXPECT_TRUE(dialogs.Boxes.empty());
  EXPECT_FALSE(saved);
  EXPECT_EQ(form->Settings().ReadString("Auto Save", "Files", ""), "/p/now.fmt");
}

// WM_EDIT_OBJECT carries a control id to EditObject; when that returns false, as for 8, the same
// id goes to EditProperty. WM_EDIT_PROPERTY goes straight to EditProperty, and the calls keep the
// order the messages were posted in.
TEST_F(TMainFixture, EditMessagesCarryTheControlAndFallBackToThePropertyEditor) {
  auto form = Make();
  ASSERT_TRUE(form->Create());
  std::vector<std::string> calls;
  form->Hooks().EditObject = [&](TControlId id) {
    calls.push_back("object " + std::to_string(id));
    return id == 7;
  };
  form->Hooks().EditProperty = [&](TControlId id) { calls.push_back("property " + std::to_string(id)); };
  platform::PostMessageTo(form->Handle(), WM_EDIT_OBJECT, 7);
  platform::PostMessageTo(form->Handle(), WM_EDIT_OBJECT, 8);
  platform::PostMessageTo(form->Handle(), WM_EDIT_PROPERTY, 9);
  platform::ProcessMessages();
  EXPECT_EQ(calls, (std::vector<std::string>{"object 7", "object 8", "property 8", "property 9"}));
}

// Status 1 shows in green and status 6 in red; panel 1 is blue, and panels 0 and 6 hold fixed
// labels. Two ShowScreenPanels calls and one ShowPower call give three repaints.
TEST_F(TMainFixture, StatusPanelsShowTheScreenStatusAndPower) {
  auto form = Make();
  ASSERT_TRUE(form->Create());
  form->ShowScreenPanels(Utf8ToGbk("控制卡1"), 1);
  EXPECT_EQ(form->StatusPanelText(1), Utf8ToGbk("控制卡1"));
  EXPECT_EQ(form->StatusPanelText(3), Utf8ToGbk("状态未知"));
  EXPECT_EQ(form->StatusPanelColor(3), PureGreen);
  EXPECT_EQ(form->StatusPanelColor(1), PureBlue);
  form->ShowScreenPanels(Utf8ToGbk("控制卡1"), 6);
  EXPECT_EQ(form->StatusPanelText(3), Utf8ToGbk("发送完成"));
  EXPECT_EQ(form->StatusPanelColor(3), PureRed);
  form->ShowPower(1);
  EXPECT_EQ(form->StatusPanelText(5), Utf8ToGbk("电源打开"));
  EXPECT_EQ(form->StatusPanelText(0), Utf8ToGbk("当前控制卡"));
  EXPECT_EQ(form->StatusPanelText(6), Utf8ToGbk("小帖士"));
  EXPECT_EQ(view.PanelRepaints, 3);
}

// Codes 0 to 35 have their own texts; anything outside, such as 36 or -1, gives the same fallback
// text, as does power code 2.
TEST(StatusTexts, TableEndsAndPower) {
  EXPECT_EQ(ScreenStatusText(0), Utf8ToGbk("端口打开错误"));
  EXPECT_EQ(ScreenStatusText(13), Utf8ToGbk("校正主板时钟"));
  EXPECT_EQ(ScreenStatusText(24), Utf8ToGbk("正在读取开关屏时间表"));
  EXPECT_EQ(ScreenStatusText(35), Utf8ToGbk("等待下载"));
  EXPECT_EQ(ScreenStatusText(36), Utf8ToGbk("状态未知"));
  EXPECT_EQ(ScreenStatusText(-1), Utf8ToGbk("状态未知"));
  EXPECT_EQ(PowerText(0), Utf8ToGbk("电源关闭"));
  EXPECT_EQ(PowerText(2), Utf8ToGbk("状态未知"));
}

// A smaller panel is centred with integer division: (101 - 60) / 2 = 20. A panel as wide as the
// client or wider sits at minus the scroll position.
TEST(EditArea, CentresOnlyWhileThePanelIsSmallerThanTheClient) {
  struct {
    int Client, Panel, Scroll, Edge;
  } cases[] = {
      {100, 60, 0, 20},
      {101, 60, 0, 20},
      {100, 100, 0, 0},
      // Wider than the client but not twice as wide: follows the scroll position, never a
      // negative edge that cannot be scrolled to.
      {100, 150, 0, 0},
      {100, 150, 30, -30},
      {100, 400, 250, -250},
  };
  for (auto& c : cases) EXPECT_EQ(CentredEdge(c.Client, c.Panel, c.Scroll), c.Edge) << c.Client << " " << c.Panel;
}

// Works before Create: 128 + 6 = 134 and 64 + 6 = 70.
TEST_F(TMainFixture, SetEditAreaSizeAddsTheBorder) {
  auto form = Make();
  form->SetEditAreaSize(128, 64);
  EXPECT_EQ(view.EditWidth, 134);
  EXPECT_EQ(view.EditHeight, 70);
}

// With no files in the folder, FirstShow leaves the root's own project, with one screen and one
// page, and passes the card prompts on to the root.
struct TProjectFixture : ::testing::Test {
  test::TTempFolder dir;
  platform::TFakeClock clock{5000};
  TFakeView view;
  test::TFakeDialogs dialogs;
  test::TFakeClipboard clipboard;
  model::test::TFakePrompts prompts;
  std::unique_ptr<TDesignForm> form;

  void SetUp() override {
    test::PrepareModel();
    TMainOptions options;
    options.ProgramDir = dir.Path();
    options.Clock = &clock;
    options.CardPrompts = &prompts;
    form = std::make_unique<TDesignForm>(view, dialogs, clipboard, options);
    ASSERT_TRUE(form->Create());
    form->FirstShow();
    ASSERT_NE(form->ProjectRoot(), nullptr);
  }
};

// A status change of any screen shows the current screen's status and power, and the screen
// that changed goes on to the notices.
TEST_F(TProjectFixture, StatusChangesShowTheCurrentScreenAndPassOnTheOneThatChanged) {
  model::TConstructer& root = *form->ProjectRoot();
  EXPECT_EQ(root.CardPrompts(), &prompts);
  // A second screen, so a change to a screen that is not current can be told apart from one that
  // is.
  model::TLEDScreen* other = root.AddScreen("");
  model::TLEDScreen* current = root.GetScreen(0);
  std::vector<model::TLEDScreen*> told;
  form->Hooks().ScreenStatusChanged = [&](model::TLEDScreen& screen) { told.push_back(&screen); };

  // No link manager: the operation ends in "port open error" at once.
  model::SetLEDManager(nullptr);
  // Current power is off, so the power panel shows the off text while the other screen's status
  // changes.
  current->SetPower(0);
  // The other screen ends at status 0, but the panels go on showing the current screen's unknown
  // status in green; only the hook hears about the other screen.
  root.ReadPower(*other);
  ASSERT_EQ(other->Status(), 0);
  ASSERT_FALSE(told.empty());
  EXPECT_EQ(told.back(), other);
  EXPECT_EQ(form->StatusPanelText(3), Utf8ToGbk("状态未知"));
  EXPECT_EQ(form->StatusPanelColor(3), PureGreen);
  EXPECT_EQ(form->StatusPanelText(5), Utf8ToGbk("电源关闭"));

  told.clear();
  root.ReadPower(*current);
  EXPECT_EQ(form->StatusPanelText(3), Utf8ToGbk("端口打开错误"));
  EXPECT_EQ(form->StatusPanelColor(3), PureRed);
  ASSERT_FALSE(told.empty());
  EXPECT_EQ(told.back(), current);

  // A changed parameter block resizes the edit area to the current screen.
  current->SetScreenWidth(320);
  current->SetScreenHeight(96);
  // 320 and 96 plus the border of 6 give 326 by 102, and the shown page takes the new width.
  root.OnParamChanged(current);
  EXPECT_EQ(view.EditWidth, 326);
  EXPECT_EQ(view.EditHeight, 102);
  EXPECT_EQ(form->CurrentLeaf()->Width(), 320);
}

TEST_F(TProjectFixture, ANewRootReplacesTheProjectAndItsShownPage) {
  model::TLeaf* shown = form->CurrentLeaf();
  ASSERT_EQ(form->Container().ControlCount(), 1);
  EXPECT_EQ(form->Container().Controls(0), shown);
  // The new root replaces the project at once and takes its shown page out of Container; nothing
  // is shown until ShowCurrentPage is called.
  model::TConstructer& root = form->NewProjectRoot();
  EXPECT_EQ(form->ProjectRoot(), &root);
  EXPECT_EQ(root.CardPrompts(), &prompts);
  EXPECT_EQ(form->Container().ControlCount(), 0);
  form->ShowCurrentPage();
  EXPECT_EQ(form->Container().Controls(0), form->CurrentLeaf());
}

// A second registration adds nothing: twenty classes in a fixed order, not forty.
TEST(DisplayClasses, RegisteredInTheirOrderOnce) {
  model::TComponentManager registry;
  RegisterDisplayClasses(registry);
  RegisterDisplayClasses(registry);
  std::vector<std::string> names;
  for (int i = 0; i < registry.Count(); ++i) names.push_back(registry.Classes(i)->ClassName());
  EXPECT_EQ(names, (std::vector<std::string>{"TTemperature", "THumidity", "TNoise", "TLEDScreen", "TLeaf", "TText",
                                             "TDateTimeComponent", "TMultiText", "TPhoto", "TCountUp", "TCountDown",
                                             "TAVIPlayer", "TAnalogClock", "TMultiString", "TMultiCard", "TCards",
                                             "TWordObject", "TTableObject", "TStringFile", "TCampaignTime"}));
  EXPECT_EQ(registry.Count(), 20);
}

// While it lives, the application's own link manager is the shared one; afterwards there is none.
// Class lookup ignores case, as "tmultistring" shows, and a second application adds no classes.
TEST(Application, SharesItsLinkManagerAndRegistersClassesAndPictureFormats) {
  {
    TApplication application;
    EXPECT_EQ(model::LEDManager(), &application.LEDManager());
    EXPECT_NE(model::ComponentManager().FindClass("TLEDScreen"), nullptr);
    EXPECT_NE(model::ComponentManager().FindClass("tmultistring"), nullptr);
    for (const char* extension : {"gif", "tga", "png", "bmp", "jpg"})
      EXPECT_NE(platform::TPicture::FindExtension(extension), nullptr) << extension;
  }
  EXPECT_EQ(model::LEDManager(), nullptr);
  const int count = model::ComponentManager().Count();
  {
    TApplication again;
    EXPECT_EQ(model::ComponentManager().Count(), count);
  }
}

// The variable points at a fake converter program, which the application starts with a private
// folder while it lives.
TEST(Application, RunsTheDocumentConverterFromStartToExit) {
  platform::test::TScopedEnv program("CORVANE_PAGEFLAT", FAKE_PAGEFLAT_PROGRAM);
  std::string folder;
  pid_t pid = 0;
  {
    TApplication application;
    ASSERT_TRUE(model::PageflatClient().Running());
    folder = model::PageflatClient().Folder();
    pid = model::PageflatClient().Pid();
    EXPECT_TRUE(std::filesystem::is_directory(folder));
  }
  // Gone with its private folder; the process is reaped (no zombie answers signal 0).
  EXPECT_FALSE(model::PageflatClient().Running());
  EXPECT_FALSE(std::filesystem::exists(folder));
  // kill with signal 0 only checks the process; it fails once the process has been reaped.
  EXPECT_NE(::kill(pid, 0), 0);
}

}  // namespace
}  // namespace editor
