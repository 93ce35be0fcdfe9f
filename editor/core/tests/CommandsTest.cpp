// The main window's commands on a real project, designer and inspector, with scripted dialogs,
// clipboard, notifier and a recording view: files, editing, the object tree, the clipboard,
// inserting, aligning, previews and the status notices.
#include "editor/core/Commands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>

#include "editor/core/PropertyDescription.h"
#include "editor/core/StatusTexts.h"
#include "editor/core/tests/CommandFakes.h"
#include "imaging/RasterFormats.h"
#include "imaging/tests/TestSupport.h"
#include "model/ComponentManager.h"
#include "model/DFMStream.h"
#include "model/LoadMode.h"
#include "model/ObjectText.h"
#include "model/ProgramRecords.h"
#include "model/ScreenStatus.h"
#include "model/stream/RecordKinds.h"
#include "model/stream/MovieRecord.h"
#include "model/objects/PhotoComps.h"
#include "model/objects/AVIComponent.h"
#include "model/MessageBoxHook.h"
#include "model/objects/Texts.h"
#include "model/stream/StreamContext.h"
#include "platform/base/ByteOrder.h"
#include "platform/base/FilePath.h"
#include "platform/base/GbkText.h"
#include "platform/base/StopRequest.h"
#include "platform/base/MessageWindow.h"
#include "platform/component/ClassBuilder.h"
#include "platform/component/PropertyPath.h"

namespace editor {
namespace {

using platform::Utf8ToGbk;
using editor::test::AddText;
using test::TCommandsRig;

// A display object without `Text`: it has no node in the tree.
class TUntitled : public platform::TGraphicControl {
  // Declares the class info with nothing registered beyond the base class, so the object publishes
  // no Text and the tree gives it no node.
  DECLARE_CLASS_INFO()
  explicit TUntitled(platform::TComponent* owner) : TGraphicControl(owner) {}
};

// Built once, on the first call, as a function-local static. The class builder records only the
// name "TUntitled" and TGraphicControl as the base. The double-click and property editor tables
// register their editors under that same name further down.
const platform::TClassInfo& TUntitled::StaticClassInfo() {
  static const platform::TClassInfo info =
      platform::TClassBuilder<TUntitled, platform::TGraphicControl>("TUntitled").Build();
  return info;
}

// A display object whose record cannot be made.
class TFaulty : public platform::TGraphicControl {
  // Declares the class info, which publishes the RecordSelf setter below as a stream property.
  DECLARE_CLASS_INFO()
  explicit TFaulty(platform::TComponent* owner) : TGraphicControl(owner) {}
  // Throws whenever it is given a stream and does nothing for null. Building the program records
  // of any page that holds this object therefore fails partway.
  void SetRecordSelf(model::TProgramStream* stream) {
    if (stream) throw std::runtime_error("no record");
  }
};

// Binds RecordSelf to the setter above. Writing a program record reaches the object through this
// property, as the movie test shows by calling the setter with a stream of its own.
const platform::TClassInfo& TFaulty::StaticClassInfo() {
  static const platform::TClassInfo info =
      platform::TClassBuilder<TFaulty, platform::TGraphicControl>("TFaulty")
          .StreamProperty<model::TProgramStream>("RecordSelf", &TFaulty::SetRecordSelf)
          .Build();
  return info;
}

std::string TextOf(platform::TComponent& c) { return PublishedText(c).value_or("<none>"); }

// A file the insert of `kind` takes: a picture (ImageMagick made it for the model's tests) and a
// movie that read; a text object takes `other` whatever it is.
std::string InsertableFile(TInsertFile kind, const std::string& other) {
  // The picture lies in the model's fixture folder, reached by climbing four folders up from the
  // fixture root.
  if (kind == TInsertFile::Picture)
    return std::string(CORVANE_FIXTURES) + "/../../../../model/objects/tests/fixtures/photo.bmp";
  if (kind == TInsertFile::Movie) return std::string(MEDIA_FIXTURES) + "/raw_bgr24.avi";
  // Text kinds return whatever path the caller passes, even one that does not exist; the insert
  // test feeds them a missing file and still expects the insert to succeed.
  return other;
}

// The object text of one component, without its Name and Text lines.
std::string Properties(platform::TComponent& c) {
  // Writes the component through the same object-text writer that the clipboard tests compare
  // against, with an empty indent, into a memory stream. The text is then filtered line by line.
  model::TDFMStream buffer;
  model::WriteObjectText("", c, buffer, model::ComponentManager());
  std::string text(reinterpret_cast<const char*>(buffer.Memory()), size_t(buffer.Size()));
  std::string kept;
  size_t start = 0;
  // Each pass takes one line together with its newline; a last line without a newline ends at the
  // text size.
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    end = end == std::string::npos ? text.size() : end + 1;
    const std::string line = text.substr(start, end - start);
    // Drops only the header line and the two-space Name= and Text= lines, the ones a paste
    // renames. Every other property line is kept, so two objects compare equal exactly when the
    // rest of their properties match.
    if (line.rfind("  Name=", 0) != 0 && line.rfind("  Text=", 0) != 0 && line.rfind("Object ", 0) != 0)
      kept += line;
    start = end;
  }
  return kept;
}

// ---- Files ----------------------------------------------------------------------------------------

struct FileCommands : ::testing::Test {
  // One rig per test, started in the constructor once both project files have been written into
  // its folder.
  TCommandsRig rig;
  std::string good, bad;
  FileCommands() {
    good = rig.Dir.File("good.fmt");
    bad = rig.Dir.File("bad.fmt");
    // A well-formed project whose page counts per screen are {1, 2}, as LayoutOf reads them back,
    // with texts built from "good". Opening it makes the first screen "good-0".
    EXPECT_TRUE(test::WriteProject(good, {1, 2}, "good"));
    // A project that names a class the registry does not have, so every attempt to load it must be
    // refused.
    rig.Dir.Write("bad.fmt", "Object X:TNoSuchClass\r\nEnd\r\n");
    // Started only after both files exist; neither file is opened at start.
    rig.Start();
  }
  std::string ScreenText() { return rig.Screen().Text(); }
  // Compares against the GBK form of the UTF-8 message, because the dialogs receive GBK text.
  size_t BoxesWith(const char* utf8) {
    return size_t(std::count_if(rig.Dialogs.Boxes.begin(), rig.Dialogs.Boxes.end(),
                                [&](const auto& box) { return box.Text == Utf8ToGbk(utf8); }));
  }
};

TEST_F(FileCommands, OpenTable) {
  // One row per situation before Open: whether the project is modified, how the save question and
  // Save as are answered, which file the open dialog returns, and the outcome expected for the
  // project, the current file and the modified flag.
  struct TCase {
    const char* Name;
    bool Modified;
    std::optional<TMessageAnswer> Answer;  // to the save question
    std::optional<std::string> SaveAs;      // the save dialog's answer ("" cancelled)
    bool Good;                               // the file opened is good
    bool Replaced;                           // the project is another one afterwards
    const char* File;                        // "good", "bad", "saved" or ""
    bool ModifiedAfter;
  } cases[] = {
      {"unmodified, good", false, {}, {}, true, true, "good", false},
      {"unmodified, bad", false, {}, {}, false, true, "", false},
      {"modified, No", true, TMessageAnswer::No, {}, true, true, "good", false},
      {"modified, Yes, save dialog cancelled", true, TMessageAnswer::Yes, "", true, false, "", true},
      {"modified, Yes, saved", true, TMessageAnswer::Yes, "saved", true, true, "good", false},
  };
  // Each case gets a fresh rig with its own folder, so queued answers, files and settings cannot
  // carry over from one case to the next.
  for (const TCase& c : cases) {
    TCommandsRig rig;
    const std::string goodFile = rig.Dir.File("good.fmt");
    ASSERT_TRUE(test::WriteProject(goodFile, {1, 2}, "good"));
    rig.Dir.Write("bad.fmt", "Object X:TNoSuchClass\r\nEnd\r\n");
    rig.Start();
    // A known screen text. Replacing the project, whether by the good file or by the default
    // project after the bad one, changes it from "before"; only a stopped command keeps it.
    rig.Screen().SetText("before");
    const std::string before = rig.Screen().Text();
    rig.Form->SetModified(c.Modified);
    // The fake hands out answers and file names in queue order. The save question is answered
    // first, then Save as's dialog (the project is untitled), then the open dialog.
    if (c.Answer) rig.Dialogs.Answers.push_back(*c.Answer);
    if (c.SaveAs) {
      // nullopt is how the fake reports a cancelled file dialog.
      if (c.SaveAs->empty()) rig.Dialogs.Files.push_back(std::nullopt);
      else rig.Dialogs.Files.push_back(rig.Dir.File(*c.SaveAs));
    }
    // Queued even in the cancelled-save case, where the open dialog is never reached and this
    // entry stays unused.
    rig.Dialogs.Files.push_back(rig.Dir.File(c.Good ? "good.fmt" : "bad.fmt"));
    rig.Commands->Execute(TCommand::Open);

    // An empty expected file means a failed open or a stopped command; otherwise it is the full
    // path in the rig's folder.
    const std::string file = std::string(c.File).empty() ? "" : rig.Dir.File(std::string(c.File) + ".fmt");
    // Only the cancelled save keeps "before". Every other case replaces the project, the bad file
    // included, which leaves the default project in its place.
    EXPECT_EQ(rig.Screen().Text() != before, c.Replaced) << c.Name;
    if (c.Replaced && c.Good) { EXPECT_EQ(rig.Screen().Text(), "good-0") << c.Name; }
    EXPECT_EQ(rig.Form->CurrentFile(), file) << c.Name;
    EXPECT_EQ(rig.MainView.Caption, TDesignForm::CaptionFor(file)) << c.Name;
    EXPECT_EQ(rig.Form->Modified(), c.ModifiedAfter) << c.Name;
    // After the command the recent list holds the good file only when it was opened. Neither the
    // bad file nor the saved-as file appears in it here.
    const auto recent = ReadRecentFiles(rig.Form->Settings());
    if (std::string(c.File) == "good") { EXPECT_EQ(recent, std::vector<std::string>{goodFile}) << c.Name; }
    else { EXPECT_TRUE(recent.empty()) << c.Name; }
    const bool failureShown = std::any_of(rig.Dialogs.Boxes.begin(), rig.Dialogs.Boxes.end(), [](const auto& b) {
      return b.Text == Utf8ToGbk("您所选择文件不是显示内容描述文件,请重新选择");
    });
    // The not-a-description-file box appears only when the bad file was actually reached. A
    // stopped command shows no such box.
    EXPECT_EQ(failureShown, !c.Good && c.Replaced) << c.Name;
    if (c.SaveAs && !c.SaveAs->empty()) { EXPECT_TRUE(rig.Dir.Exists(*c.SaveAs + ".fmt")) << c.Name; }
    // A cancelled save stops the command before the open dialog.
    if (c.SaveAs && c.SaveAs->empty()) { EXPECT_EQ(rig.Dialogs.FileRequests.size(), 1u) << c.Name; }
  }
}

TEST_F(FileCommands, AFailedOpenLeavesNoCurrentFileForSaveToOverwrite) {
  // A current file is set first, so the failed open has to clear it rather than keep pointing at
  // good.
  rig.Form->SetCurrentFile(good);
  rig.Dialogs.Files.push_back(bad);
  const std::string badBytes = rig.Dir.Read("bad.fmt");
  // Called directly rather than through Execute; the open dialog returns the bad file.
  rig.Commands->Open();
  EXPECT_EQ(BoxesWith("您所选择文件不是显示内容描述文件,请重新选择"), 1u);
  // With no current file, the next Save has no target and must ask for one.
  EXPECT_EQ(rig.Form->CurrentFile(), "");
  // What loading left: the default project, the file untouched.
  EXPECT_EQ(rig.Root().ScreenCount(), 1);
  EXPECT_EQ(rig.Dir.Read("bad.fmt"), badBytes);
  // Save asks for a name instead.
  rig.Commands->Save();
  EXPECT_EQ(rig.Dir.Read("bad.fmt"), badBytes);
  EXPECT_EQ(rig.Dialogs.FileRequests.back().Filter, Utf8ToGbk("显示内容描述文件|*.fmt"));
}

// A file cut short, an empty one, one of blanks and comments only, and one of binary bytes: each
// is refused with the message once, and neither the caption nor the recent list takes it.
TEST_F(FileCommands, DamagedFilesAreRefusedAndNotTaken) {
  const std::string whole = rig.Dir.Read("good.fmt");
  std::string binary;
  // The multiplier is odd, so each run of 256 consecutive i yields every byte value exactly once.
  // The 4096 bytes are sixteen such runs in a scrambled order.
  for (int i = 0; i < 4096; ++i) binary += char((i * 7919 + 13) % 256);
  const struct {
    const char* What;
    std::string Bytes;
  } cases[] = {
      {"cut inside the second screen", whole.substr(0, whole.size() * 2 / 3)},
      {"cut before the first End", whole.substr(0, whole.find("End"))},
      {"empty", ""},
      {"blanks and comments only", "\r\n   \r\n// saved by hand\r\n\t// nothing else"},
      {"binary", binary},
  };
  // The boxes are cleared and the current file is reset on every pass, so each case starts from an
  // edited file and counts only its own messages.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    rig.Dialogs.Boxes.clear();
    rig.Form->SetCurrentFile(good);
    rig.Dir.Write("damaged.fmt", c.Bytes);
    rig.Dialogs.Files.push_back(rig.Dir.File("damaged.fmt"));
    rig.Commands->Open();
    EXPECT_EQ(BoxesWith("您所选择文件不是显示内容描述文件,请重新选择"), 1u);
    // Exactly one box in all: no second message follows the refusal.
    EXPECT_EQ(rig.Dialogs.Boxes.size(), 1u);
    EXPECT_EQ(rig.Form->CurrentFile(), "");
    EXPECT_EQ(rig.MainView.Caption, TDesignForm::CaptionFor(""));
    EXPECT_TRUE(ReadRecentFiles(rig.Form->Settings()).empty());
    // The default project stands in: a screen with a page to work on.
    EXPECT_EQ(rig.Root().ScreenCount(), 1);
    EXPECT_EQ(rig.Root().GetLeafCount(0), 1);
    // A refused load never writes back to the file it read.
    EXPECT_EQ(rig.Dir.Read("damaged.fmt"), c.Bytes);
  }
}

// An open given up because the program is ending (a signal arrived) is no damaged file: no
// message stands in the way of the exit.
TEST_F(FileCommands, AnOpenGivenUpForTheExitSaysNothing) {
  rig.Dialogs.Files.push_back(good);
  // A stop time already in the past makes the stop request active before the open begins.
  platform::RequestStopAt(std::chrono::steady_clock::now() - std::chrono::seconds(1));
  rig.Commands->Open();
  // The stop request is process-wide, so it is cleared at once; otherwise later tests in the same
  // process would see a pending stop.
  platform::ClearStopRequest();
  EXPECT_TRUE(rig.Dialogs.Boxes.empty());
  // The file is not taken either: the project has no current file.
  EXPECT_EQ(rig.Form->CurrentFile(), "");
}

TEST_F(FileCommands, OpenAndSaveAsStartInTheFolderOfTheCurrentFile) {
  // Both dialogs cancelled: only where they start counts.
  rig.Commands->Open();
  rig.Commands->SaveAs();
  // The first Open and SaveAs ran on an untitled project. The next two run with good as the
  // current file, and nothing is queued for any of the four dialogs.
  rig.Form->SetCurrentFile(good);
  rig.Commands->Open();
  rig.Commands->SaveAs();
  // Four requests: Open and Save as without a file, then the same two with one.
  ASSERT_EQ(rig.Dialogs.FileRequests.size(), 4u);
  EXPECT_EQ(rig.Dialogs.FileRequests[0].InitialDir, "");  // an untitled project: the last folder
  EXPECT_EQ(rig.Dialogs.FileRequests[1].InitialDir, "");
  // With a current file, both dialogs start in that file's folder, which is the rig's temporary
  // folder.
  EXPECT_EQ(rig.Dialogs.FileRequests[2].InitialDir, rig.Dir.Path());
  EXPECT_EQ(rig.Dialogs.FileRequests[3].InitialDir, rig.Dir.Path());
  EXPECT_EQ(rig.Dialogs.FileRequests[3].Filter, Utf8ToGbk("显示内容描述文件|*.fmt"));
}

TEST_F(FileCommands, OpenRecentUsesItsPathAndLeavesTheListAlone) {
  // Opens by path, without showing the open dialog.
  rig.Commands->OpenRecent(good);
  EXPECT_EQ(ScreenText(), "good-0");
  EXPECT_EQ(rig.Form->CurrentFile(), good);
  // OpenRecent does not add to the recent list.
  EXPECT_TRUE(ReadRecentFiles(rig.Form->Settings()).empty());
  // After the load the view is back on the first screen and page, the tree has been expanded
  // again, and the designer and the inspector sit on the new objects.
  EXPECT_EQ(rig.Form->CurrentScreen(), 0);
  EXPECT_EQ(rig.Form->CurrentPage(), 0);
  EXPECT_EQ(rig.View.Expansions, 2);  // first show, then the open
  EXPECT_EQ(rig.View.SelectedTreeNode().Component, &rig.Screen());
  EXPECT_EQ(rig.Inspector().Root(), &rig.Screen());
  EXPECT_TRUE(rig.Design().Activate());
  EXPECT_EQ(rig.Design().Container(), &rig.Page());

  // The bad file through this path gets the damaged-file message, a different text from the one
  // the open dialog's path shows.
  rig.Commands->OpenRecent(bad);
  EXPECT_EQ(BoxesWith("您所选择文件已损坏,请重新选择"), 1u);
  EXPECT_EQ(rig.Form->CurrentFile(), "");
  EXPECT_EQ(rig.MainView.Caption, TDesignForm::CaptionFor(""));

  // "Yes" to the question, and the save does not write: nothing is opened.
  rig.Form->SetModified(true);
  // "Yes" on an untitled, modified project leads to Save as, and the queued nullopt cancels that
  // dialog.
  rig.Dialogs.Answers.push_back(TMessageAnswer::Yes);
  rig.Dialogs.Files.push_back(std::nullopt);
  const model::TLEDScreen* before = &rig.Screen();
  rig.Commands->OpenRecent(good);
  // The same screen object afterwards, so the project was not replaced.
  EXPECT_EQ(&rig.Screen(), before);
  EXPECT_TRUE(rig.Form->Modified());
}

TEST_F(FileCommands, NewStopsWhenTheSaveDidNotWriteAndOtherwiseLoadsTheDefaultProject) {
  // The program directory's default project, which New loads. Its first screen is written with no
  // pages.
  ASSERT_TRUE(test::WriteProject(rig.Dir.File("Default.spj"), {0, 2}, "default"));
  rig.Commands->AddCard();
  // The folder does not exist, so the save that New starts cannot write.
  rig.Form->SetCurrentFile(rig.Dir.File("nofolder/x.fmt"));  // cannot be written
  // "Yes" means save first; that save fails, so New stops without loading anything.
  rig.Dialogs.Answers.push_back(TMessageAnswer::Yes);
  rig.Commands->New();
  EXPECT_EQ(rig.Root().ScreenCount(), 2);  // still the edited project
  EXPECT_TRUE(rig.Form->Modified());
  ASSERT_FALSE(rig.Dialogs.Boxes.empty());
  EXPECT_EQ(rig.Dialogs.Boxes.back().Icon, TMessageIcon::Error);
  // The error box names the file that could not be written.
  EXPECT_NE(rig.Dialogs.Boxes.back().Text.find(rig.Form->CurrentFile()), std::string::npos);

  // "No" throws the edits away and loads the default project.
  rig.Dialogs.Answers.push_back(TMessageAnswer::No);
  rig.Commands->New();
  EXPECT_EQ(test::LayoutOf(rig.Root()), (test::TLayout{1, 2}));  // a page for the screen without
  EXPECT_EQ(rig.Screen().Text(), "default-0");
  EXPECT_EQ(rig.Form->CurrentFile(), "");
  EXPECT_FALSE(rig.Form->Modified());
  EXPECT_EQ(rig.Inspector().Root(), &rig.Screen());
  EXPECT_EQ(rig.Design().Container(), &rig.Page());
  EXPECT_TRUE(rig.Design().Activate());
  EXPECT_EQ(rig.View.Lines().front(), "default-0");
  // The new root reports to the main window.
  rig.Screen().SetStatus(model::ssTimedOut);
  // A status change on the new root's screen has to reach panel 3. That only happens if the new
  // root reports to this form.
  rig.Root().OnStatusChanged(&rig.Screen());
  EXPECT_EQ(rig.Form->StatusPanelText(3), ScreenStatusText(model::ssTimedOut));
}

TEST_F(FileCommands, SaveClearsModifiedOnlyWhenItWrote) {
  // Save on an untitled project opens Save as; its cancelled dialog makes Save return false and
  // leaves the flag set.
  rig.Form->SetModified(true);
  rig.Dialogs.Files.push_back(std::nullopt);
  EXPECT_FALSE(rig.Commands->Save());
  EXPECT_TRUE(rig.Form->Modified());

  // A target that cannot be written also returns false and leaves the flag set. The error box
  // carries the program's message caption.
  rig.Form->SetCurrentFile(rig.Dir.File("nofolder/x.fmt"));
  EXPECT_FALSE(rig.Commands->Save());
  EXPECT_TRUE(rig.Form->Modified());
  EXPECT_EQ(rig.Dialogs.Boxes.back().Caption, MessageCaption());

  // A writable target: Save returns true, the flag is cleared and the file exists.
  rig.Form->SetCurrentFile(rig.Dir.File("x.fmt"));
  EXPECT_TRUE(rig.Commands->Save());
  EXPECT_FALSE(rig.Form->Modified());
  EXPECT_TRUE(rig.Dir.Exists("x.fmt"));
}

// A save that could not write names the file and then, on a line of its own, the system's
// reason, the words of strerror.
void ExpectSaveRefused(TCommandsRig& rig, const std::string& file, int error, bool saveAs) {
  // The path appears in the failure trace, so the case that fails can be seen.
  SCOPED_TRACE(file);
  rig.Dialogs.Boxes.clear();
  // Save as takes the name from the dialog queue; Save takes the current file.
  if (saveAs) {
    rig.Dialogs.Files.push_back(file);
    EXPECT_FALSE(rig.Commands->SaveAs());
  } else {
    rig.Form->SetCurrentFile(file);
    EXPECT_FALSE(rig.Commands->Save());
  }
  ASSERT_EQ(rig.Dialogs.Boxes.size(), 1u);
  const std::string text = rig.Dialogs.Boxes[0].Text;
  // The text has to begin with the failure wording, the path and a CRLF, and end with the system's
  // words for the error code.
  const std::string head = Utf8ToGbk("文件保存失败，内容没有写入：") + file + "\r\n";
  const std::string reason = std::strerror(error);
  EXPECT_EQ(text.rfind(head, 0), 0u) << text;
  // Ensures the text is long enough for the substr below, which takes its last reason.size()
  // characters.
  ASSERT_GE(text.size(), head.size() + reason.size()) << text;
  EXPECT_EQ(text.substr(text.size() - reason.size()), reason) << text;
  // No second CRLF after the head, so the reason is the only line that follows it.
  EXPECT_EQ(text.find("\r\n", head.size()), std::string::npos) << text;
  // A refused save leaves nothing at the path.
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(FileCommands, AFailedSaveSaysWhy) {
  // A plain file where a folder is expected, so writing beneath it fails with ENOTDIR.
  rig.Dir.Write("afile", "in place of a folder");
  // A missing folder gives ENOENT, through Save and through Save as alike.
  ExpectSaveRefused(rig, rig.Dir.File("nofolder/x.fmt"), ENOENT, false);
  ExpectSaveRefused(rig, rig.Dir.File("nofolder/x.fmt"), ENOENT, true);
  ExpectSaveRefused(rig, rig.Dir.File("afile/x.fmt"), ENOTDIR, true);
}

TEST_F(FileCommands, ASaveIntoAFolderWithoutWritePermissionSaysWhy) {
  const std::string locked = rig.Dir.File("locked");
  // Mode 0555 lets the owner read and list the folder but not create files in it.
  ASSERT_EQ(::mkdir(locked.c_str(), 0555), 0);
  // Writable again at the end, so that the test's folder can go.
  struct TUnlock {
    std::string Path;
    // Write permission is restored in the destructor, which also runs when the test is skipped or
    // an assertion returns early. Without it the temporary folder could not be removed.
    ~TUnlock() { ::chmod(Path.c_str(), 0755); }
  } unlock{locked};
  // When the process can write there anyway, as one running as root can, EACCES cannot occur, so
  // the test is skipped.
  if (::access(locked.c_str(), W_OK) == 0) GTEST_SKIP() << "the folder takes files all the same (root)";
  ExpectSaveRefused(rig, locked + "/x.fmt", EACCES, false);
  ExpectSaveRefused(rig, locked + "/x.fmt", EACCES, true);
}

// A Save as that could not write changes nothing: the caption, the file Save writes and the
// list of recent files stay as they were, whether a file was being edited or none.
TEST_F(FileCommands, AFailedSaveAsChangesNothing) {
  const std::string unwritable = rig.Dir.File("nofolder/x.fmt");
  // The first pass has no file being edited; the second opens good first. Both passes use the same
  // rig.
  for (const std::string& before : {std::string(), good}) {
    SCOPED_TRACE(before);
    if (!before.empty()) {
      rig.Dialogs.Files.push_back(before);
      rig.Commands->Open();
    }
    const auto recent = ReadRecentFiles(rig.Form->Settings());
    rig.Form->SetModified(true);
    rig.Dialogs.Boxes.clear();
    rig.Dialogs.Files.push_back(unwritable);
    // The unwritable path comes back from the dialog, so Save as fails.
    EXPECT_FALSE(rig.Commands->SaveAs());
    ASSERT_EQ(rig.Dialogs.Boxes.size(), 1u);
    EXPECT_EQ(rig.Dialogs.Boxes[0].Icon, TMessageIcon::Error);
    EXPECT_EQ(rig.Form->CurrentFile(), before);
    EXPECT_EQ(rig.MainView.Caption, TDesignForm::CaptionFor(before));
    EXPECT_TRUE(rig.Form->Modified());
    // Save goes where it went before: Save as again for an untitled project, else the file.
    const size_t requests = rig.Dialogs.FileRequests.size();
    // A nullopt is queued for a possible dialog. An untitled project asks once more and is
    // cancelled; a project with a file writes to it without asking, so the count does not change.
    rig.Dialogs.Files.push_back(std::nullopt);
    rig.Commands->Save();
    EXPECT_EQ(rig.Dialogs.FileRequests.size(), requests + (before.empty() ? 1 : 0));
    // Closing keeps the list of recent files as it was, but for the file being edited.
    rig.Form->SetModified(false);
    // The flag is cleared before CloseQuery, which must then agree to close.
    ASSERT_TRUE(rig.Form->CloseQuery());
    EXPECT_EQ(ReadRecentFiles(rig.Form->Settings()), recent);
  }
}

// Files opened and saved under names with commas: the next start opens the one edited last, and
// its menu lists them all whole.
TEST_F(FileCommands, TheNextStartOpensTheFileEditedLast) {
  // A file name containing a comma; the next start has to list it whole.
  const std::string comma = rig.Dir.File("a,b.fmt");
  ASSERT_TRUE(test::WriteProject(comma, {2}, "comma"));
  rig.Dialogs.Files.push_back(good);
  rig.Commands->Open();
  rig.Dialogs.Files.push_back(comma);
  rig.Commands->Open();
  // An extra page, so the file saved below differs from comma.fmt: {2} becomes {3}.
  rig.Commands->AddPage();
  // Chosen without an extension, so Save as writes "c,d.fmt".
  rig.Dialogs.Files.push_back(rig.Dir.File("c,d"));
  ASSERT_TRUE(rig.Commands->SaveAs());
  // The first window closes and is destroyed; the Param.ini it leaves is copied into the next rig
  // below.
  ASSERT_TRUE(rig.Form->CloseQuery());
  rig.Form->Destroy();

  TCommandsRig next;
  // The second rig has a folder of its own. Copying Param.ini carries over the recent list and the
  // last file, whose paths still point into the first rig's folder.
  next.Dir.Write("Param.ini", rig.Dir.Read("Param.ini"));
  next.Start();
  EXPECT_EQ(next.Form->CurrentFile(), rig.Dir.File("c,d.fmt"));
  EXPECT_EQ(next.Screen().Text(), "comma-0");
  EXPECT_EQ(test::LayoutOf(next.Root()), (test::TLayout{3}));
  std::vector<std::string> listed;
  for (const TRecentItem& item : next.MainView.Recent) listed.push_back(item.Path);
  // Most recent first: the saved-as file, then the comma file, then good.
  EXPECT_EQ(listed, (std::vector<std::string>{rig.Dir.File("c,d.fmt"), comma, good}));
}

TEST_F(FileCommands, SaveAsSetsTheExtensionIgnoringCase) {
  // Chosen name to written name. The extension is added when missing, kept when it is already .fmt
  // in any letter case, and replaced otherwise.
  for (const auto& [chosen, written] : std::vector<std::pair<std::string, std::string>>{
           {"a", "a.fmt"}, {"b.FMT", "b.FMT"}, {"c.txt", "c.fmt"}}) {
    rig.Dialogs.Files.push_back(rig.Dir.File(chosen));
    EXPECT_TRUE(rig.Commands->SaveAs()) << chosen;
    EXPECT_EQ(rig.Form->CurrentFile(), rig.Dir.File(written)) << chosen;
    EXPECT_EQ(rig.MainView.Caption, TDesignForm::CaptionFor(rig.Dir.File(written))) << chosen;
    EXPECT_TRUE(rig.Dir.Exists(written)) << chosen;
  }
  // The .txt name was replaced; no file was written under it.
  EXPECT_FALSE(rig.Dir.Exists("c.txt"));
}

TEST_F(FileCommands, SavedOpenedAndSavedAgainIsByteIdentical) {
  // A page, a text, a multi-string and a second card, so the file covers several kinds of record.
  rig.Commands->AddPage();
  rig.Commands->Execute(TCommand::InsertText);
  rig.Commands->Execute(TCommand::InsertMultiString);
  rig.Commands->AddCard();
  rig.Form->SetCurrentFile(rig.Dir.File("one.fmt"));
  ASSERT_TRUE(rig.Commands->Save());
  // Reopened from the saved file, then saved under a new name. The bytes have to match the first
  // save exactly.
  rig.Commands->OpenRecent(rig.Dir.File("one.fmt"));
  rig.Form->SetCurrentFile(rig.Dir.File("two.fmt"));
  ASSERT_TRUE(rig.Commands->Save());
  EXPECT_EQ(rig.Dir.Read("one.fmt"), rig.Dir.Read("two.fmt"));
  // Confirms that the multi-string object actually reached the file.
  EXPECT_NE(rig.Dir.Read("one.fmt").find("TMultiString"), std::string::npos);
}

// ---- Editing --------------------------------------------------------------------------------------

struct EditCommands : ::testing::Test {
  TCommandsRig rig;
  EditCommands() { rig.Start(); }
};

TEST_F(EditCommands, DeletingTheOnlyCardOrPageDoesNothing) {
  // With one card of one page, both deletes leave the same objects and do not set the modified
  // flag.
  model::TLEDScreen* screen = &rig.Screen();
  model::TLeaf* page = &rig.Page();
  rig.Commands->DeleteCard();
  rig.Commands->DeletePage();
  EXPECT_EQ(&rig.Screen(), screen);
  EXPECT_EQ(&rig.Page(), page);
  EXPECT_FALSE(rig.Form->Modified());
}

TEST_F(EditCommands, IndexesClampAfterDeletes) {
  // Each AddCard makes the new card current: three cards, with the current index at 2.
  rig.Commands->AddCard();
  rig.Commands->AddCard();
  EXPECT_EQ(rig.Form->CurrentScreen(), 2);
  // Deleting the last card moves the current index back to 1, the new last card.
  rig.Commands->DeleteCard();
  EXPECT_EQ(rig.Form->CurrentScreen(), 1);
  EXPECT_EQ(rig.Form->CurrentPage(), 0);
  EXPECT_EQ(rig.Root().ScreenCount(), 2);
  EXPECT_EQ(rig.Inspector().Root(), &rig.Screen());

  rig.Commands->AddPage();
  rig.Commands->AddPage();
  EXPECT_EQ(rig.Form->CurrentPage(), 2);
  // Page 1 of card 1, kept before page 2 is deleted, so the test can check that it becomes
  // current.
  model::TLeaf* middle = rig.Root().GetLeaf(1, 1);
  rig.Commands->DeletePage();
  EXPECT_EQ(rig.Form->CurrentPage(), 1);
  EXPECT_EQ(&rig.Page(), middle);
  EXPECT_EQ(rig.Design().Container(), middle);
  // The current page is reparented into the form's design container while it is being edited.
  EXPECT_EQ(middle->Parent(), &rig.Form->Container());
  EXPECT_TRUE(rig.Form->Modified());

  // A card at the same index with fewer pages: its last page.
  rig.Form->SetCurrentScreen(0);
  rig.Form->SetCurrentPage(0);
  rig.Commands->AddPage();
  rig.Commands->AddPage();  // card 0 on page 2 of 3
  // Card 0 has three pages and page 2 is current. The old card 1, with two pages, takes index 0,
  // so page 2 clamps to its last page, 1.
  rig.Commands->DeleteCard();
  EXPECT_EQ(rig.Form->CurrentScreen(), 0);
  EXPECT_EQ(rig.Form->CurrentPage(), 1);
  EXPECT_EQ(rig.Design().Container(), &rig.Page());
  // The pages of other cards went back to them.
  for (int p = 0; p < rig.Root().GetLeafCount(0); ++p) {
    // Only the current page sits in the form's container; the other pages are back under their
    // card.
    if (p != 1) { EXPECT_NE(rig.Root().GetLeaf(0, p)->Parent(), &rig.Form->Container()); }
  }
}

TEST_F(EditCommands, TheModifiedFlagAfterEachCommand) {
  // Each command with the state the modified flag must have after it runs.
  struct TCase {
    TCommand Command;
    bool Modified;
  } cases[] = {
      {TCommand::AddCard, true},       {TCommand::AddPage, true},         {TCommand::DeleteCard, true},
      {TCommand::DeletePage, true},    {TCommand::DeleteSelected, true},  {TCommand::Cut, true},
      {TCommand::DeleteAll, true},     {TCommand::InsertText, true},      {TCommand::Paste, true},
      {TCommand::BringToFront, true},  {TCommand::SendToBack, true},      {TCommand::AlignBoth, true},
      {TCommand::Copy, false},         {TCommand::SelectAll, false},      {TCommand::InvertSelection, false},
      {TCommand::SendCurrent, false},  {TCommand::PreviewPage, false},    {TCommand::PreviewAll, false},
  };
  // A fresh rig for every command, since most of them change the project the next case would start
  // from.
  for (const TCase& c : cases) {
    TCommandsRig rig;
    rig.Start();
    // Two cards of two pages, an object selected, something on the clipboard.
    rig.Commands->AddCard();
    rig.Commands->AddPage();
    model::TText* text = AddText(rig.Page(), "a");
    rig.Design().Select(text);
    // A clipboard block holding one text, so Paste has something to add.
    rig.Clipboard.SetDisplayFormat(" Object Text9:TText\r\n End\r\n");
    // Cleared after the setup, which set the flag itself.
    rig.Form->SetModified(false);
    rig.Commands->Execute(c.Command);
    // The command's name in the failure message tells which case broke.
    EXPECT_EQ(rig.Form->Modified(), c.Modified) << CommandInfo(c.Command).Name;
  }
}

TEST_F(EditCommands, DeletesLeaveTheInspectorOnThePage) {
  // Each round adds two texts, shows them selected together, then selects a alone before the
  // command runs.
  for (TCommand command : {TCommand::DeleteSelected, TCommand::Cut, TCommand::DeleteAll}) {
    model::TText* a = AddText(rig.Page(), "a");
    AddText(rig.Page(), "b");
    // SelectAll puts the multi-selection object into the inspector, rather than either control.
    rig.Design().SelectAll();  // the inspector shows the selection
    EXPECT_EQ(rig.Inspector().Root(), rig.Design().Selection());
    rig.Design().Select(a);
    rig.Commands->Execute(command);
    EXPECT_EQ(rig.Inspector().Root(), &rig.Page()) << CommandInfo(command).Name;
    EXPECT_EQ(rig.Design().CurrentControl(), &rig.Page()) << CommandInfo(command).Name;
    // Empties the page for the next command's round.
    rig.Commands->DeleteAll();
  }
}

TEST_F(EditCommands, MenuEnablingFollowsTheSelection) {
  model::TText* a = AddText(rig.Page(), "a");
  model::TText* b = AddText(rig.Page(), "b");
  // Any means at least one object is selected; One means exactly one.
  struct TCase {
    const char* Name;
    std::function<void()> Select;
    bool Any, One;
  } cases[] = {
      {"nothing", [&] { rig.Design().Select(&rig.Page()); }, false, false},
      {"one", [&] { rig.Design().Select(a); }, true, true},
      {"two", [&] { rig.Design().SelectAll(); }, true, false},
      {"one left of two", [&] { rig.Design().SelectAll(), rig.Design().Selection()->Remove(b); }, true, true},
  };
  // The cases run in turn on the same two texts. Selecting the page counts as nothing selected,
  // and removing b from a selection of two leaves a selection that counts as one.
  for (const TCase& c : cases) {
    c.Select();
    // Paste follows only whether the clipboard holds our format, whatever is selected.
    for (bool clip : {false, true}) {
      rig.Clipboard.HasOurs = clip;
      const auto edit = rig.Commands->EditMenuStates();
      // With one card of one page, the card and page deletes stay disabled.
      EXPECT_EQ(edit, (std::vector<TCommandState>{{TCommand::DeleteCard, false},
                                                  {TCommand::DeletePage, false},
                                                  {TCommand::DeleteSelected, c.Any},
                                                  {TCommand::Copy, c.Any},
                                                  {TCommand::Cut, c.Any},
                                                  {TCommand::Paste, clip}}))
          << c.Name;
      EXPECT_EQ(rig.Commands->DesignPopupStates(),
                (std::vector<TCommandState>{{TCommand::Copy, c.Any},
                                            {TCommand::Cut, c.Any},
                                            {TCommand::DeleteSelected, c.Any},
                                            {TCommand::BringToFront, c.One},
                                            {TCommand::SendToBack, c.One},
                                            {TCommand::AlignVertical, c.One},
                                            {TCommand::AlignHorizontal, c.One},
                                            {TCommand::AlignBoth, c.One},
                                            {TCommand::Paste, clip}}))
          << c.Name;
    }
  }
  // A second card and another page enable both deletes.
  rig.Commands->AddCard();
  rig.Commands->AddPage();
  const auto edit = rig.Commands->EditMenuStates();
  EXPECT_TRUE(edit[0].Enabled);
  EXPECT_TRUE(edit[1].Enabled);

  // The tree's pop-up: object nodes only for "删除当前对象".
  rig.View.Selected.clear();
  // No tree node is selected, so the pop-up offers the card and page deletes but not the object
  // delete.
  rig.Commands->TreeRightClick(5, 6);
  ASSERT_EQ(rig.View.TreePopups.size(), 1u);
  EXPECT_EQ(rig.View.TreePopups[0].States,
            (std::vector<TCommandState>{{TCommand::DeleteCard, true},
                                        {TCommand::DeletePage, true},
                                        {TCommand::DeleteTreeObject, false}}));
  // Back to card 0, page 0, with the tree rebuilt, so text a has a node that can be selected.
  rig.Form->SetCurrentScreen(0);
  rig.Form->SetCurrentPage(0);
  rig.Commands->RebuildTree();
  rig.View.SelectTreeNode(a);
  rig.Commands->TreeRightClick(5, 6);
  EXPECT_EQ(rig.View.TreePopups[1].States[2], (TCommandState{TCommand::DeleteTreeObject, true}));
  // Card 0 still has a single page, so its page delete is disabled while the object delete is
  // enabled.
  EXPECT_EQ(rig.View.TreePopups[1].States[1], (TCommandState{TCommand::DeletePage, false}));
}

TEST_F(EditCommands, FrontAndBackMoveTheObjectInItsPageAndInTheProgram) {
  model::TText* a = AddText(rig.Page(), "a");
  model::TText* b = AddText(rig.Page(), "b");
  // BringToFront moves the object to the end of both the page's child controls and its owned
  // components; SendToBack moves it to the front of both.
  rig.Design().Select(a);
  rig.Commands->BringToFront();
  EXPECT_EQ(rig.Page().ChildControls().back(), a);
  EXPECT_EQ(rig.Page().OwnedComponents().back(), a);
  rig.Design().Select(b);
  rig.Commands->SendToBack();
  EXPECT_EQ(rig.Page().ChildControls().front(), b);
  EXPECT_EQ(rig.Page().OwnedComponents().front(), b);
  // Nothing selected: nothing moves.
  rig.Design().Select(&rig.Page());
  // The page is selected, which counts as nothing, and the flag is cleared so that a move would
  // show.
  rig.Form->SetModified(false);
  rig.Commands->BringToFront();
  EXPECT_EQ(rig.Page().ChildControls().front(), b);
  EXPECT_FALSE(rig.Form->Modified());
}

TEST_F(EditCommands, AlignCentresTowardZero) {
  // An odd width, so the horizontal centring has to round.
  rig.Screen().SetScreenWidth(101);
  rig.Screen().SetScreenHeight(50);
  rig.Root().OnParamChanged(&rig.Screen());  // the edit area follows the card's size
  ASSERT_EQ(rig.Page().Width(), 101);
  ASSERT_EQ(rig.Page().Height(), 50);
  using K = TCommands::TAlignKind;
  // For each size, the position Align must give the object.
  const struct {
    K Kind;
    int Width, Height, Left, Top;
  } cases[] = {
      {K::Vertical, 30, 11, 7, 19},      // (50 - 11) / 2 = 19; Left stays
      {K::Horizontal, 30, 11, 35, 3},    // (101 - 30) / 2 = 35; Top stays
      {K::Both, 31, 12, 35, 19},
      {K::Both, 150, 71, -24, -10},      // larger than the page: (101 - 150) / 2 = -24, (50 - 71) / 2 = -10
  };
  // Each case puts a new text at (7, 3) with the case's size. For Both at 31 x 12: (101 - 31) / 2
  // = 35 and (50 - 12) / 2 = 19.
  for (const auto& c : cases) {
    model::TText* t = AddText(rig.Page(), "t", 7, 3);
    t->SetBounds(7, 3, c.Width, c.Height);
    rig.Design().Select(t);
    rig.Commands->Align(c.Kind);
    EXPECT_EQ(t->Left(), c.Left) << c.Width;
    EXPECT_EQ(t->Top(), c.Top) << c.Width;
    // The inspector shows the object that stays selected.
    EXPECT_EQ(rig.Inspector().Root(), t);
    EXPECT_EQ(rig.Design().CurrentControl(), t);
    // The inspector lets go of the text before it is deleted, so it never points at a freed
    // object.
    rig.Inspector().SetRoot(nullptr);
    delete t;
  }
  // Two selected: nothing moves.
  model::TText* a = AddText(rig.Page(), "a", 1, 1);
  AddText(rig.Page(), "b", 2, 2);
  rig.Design().SelectAll();
  rig.Commands->Align(K::Both);
  // The two-object selection leaves a at (1, 1).
  EXPECT_EQ(a->Left(), 1);
}

// ---- The object tree ----------------------------------------------------------------------------

TEST_F(EditCommands, TheTreeShowsScreensPagesAndObjectsWithText) {
  // A second page, which becomes current and receives the text.
  rig.Commands->AddPage();
  AddText(rig.Page(), Utf8ToGbk("文字"));
  // TUntitled publishes no Text, so the lines hold only the screen, its two pages and the text.
  auto* untitled = new TUntitled(&rig.Page());
  untitled->SetParent(&rig.Page());
  rig.Commands->RebuildTree();
  const auto lines = rig.View.Lines();
  EXPECT_EQ(lines, (std::vector<std::string>{rig.Screen().Text(), "  " + rig.Root().GetLeaf(0, 0)->Text(),
                                             "  " + rig.Page().Text(), "    " + Utf8ToGbk("文字")}));
  const TTreeEntry& screen = rig.View.Tree.at(0);
  EXPECT_EQ(screen.ImageIndex, 18);
  EXPECT_EQ(screen.Children.at(0).ImageIndex, 12);
  EXPECT_EQ(screen.Children.at(1).Children.at(0).ImageIndex, 19);
  // The object node's component is the text itself, the page's first owned component.
  EXPECT_EQ(screen.Children.at(1).Children.at(0).Component, rig.Page().OwnedComponents().front());
}

// Class names map to icon indexes. Lookup ignores letter case, as "ttext" shows; some classes
// share an index, and a class with no icon gives -1.
TEST(ObjectTree, ClassIcons) {
  const std::pair<const char*, int> icons[] = {
      {"TLEDScreen", 18},   {"TLeaf", 12},      {"ttext", 19},         {"TMultiText", 20}, {"TPhoto", 21},
      {"TAVIPlayer", 22},   {"TDateTimeComponent", 23}, {"TCountUp", 24}, {"TCountDown", 25},
      {"TMultiString", 33}, {"TAnalogClock", 25}, {"TWordObject", 36}, {"TTableObject", 37},
      {"TStringFile", 33},  {"TCampaignTime", 38}, {"TTemperature", -1}, {"TCards", -1},
  };
  for (const auto& [name, index] : icons) EXPECT_EQ(ClassImageIndex(name), index) << name;
}

TEST_F(EditCommands, DeletingATreeObjectFreesThatNodesOwnObject) {
  // One text on each of two pages, both "同名".
  const std::string same = Utf8ToGbk("同名");
  // One text on page 0, and two on the new page; the second of those has the same text as the
  // first.
  model::TText* first = AddText(rig.Page(), same);
  rig.Commands->AddPage();
  model::TText* second = AddText(rig.Page(), same);
  model::TText* other = AddText(rig.Page(), "other");
  rig.Commands->RebuildTree();
  // The designer and the inspector hold the one going.
  rig.Design().Select(second);
  rig.Inspector().SetRoot(second);
  rig.View.SelectTreeNode(second);
  // A component ref turns false once its object is freed, which shows which of the two same-named
  // texts was deleted.
  platform::TComponentRef<model::TText> firstRef(first), secondRef(second);
  // Deletes the component of the selected node, not the first object that carries its text.
  rig.Commands->DeleteTreeObject();
  EXPECT_TRUE(firstRef);
  EXPECT_FALSE(secondRef);
  EXPECT_NE(rig.Design().CurrentControl(), nullptr);
  // The node in its place now shows the next object, which is selected and inspected.
  EXPECT_EQ(rig.View.SelectedTreeNode().Component, other);
  EXPECT_EQ(rig.Design().CurrentControl(), other);
  EXPECT_EQ(rig.Inspector().Root(), other);
  EXPECT_TRUE(rig.Form->Modified());
  // The inspector's list has to refresh without error after the delete.
  rig.Inspector().List().Refresh();
}

// After every command that changes what is selected, the inspector shows the tree's selected
// node, and the designer has that object selected (a page or a card: none of the page's).
TEST_F(EditCommands, TheInspectorShowsWhatTheTreeAndTheDesignerSelect) {
  // The shared check after each step. The inspector's root, the tree's selected node and, for an
  // object, the designer's current control are the same thing, and the designer stays on the
  // current page.
  auto agree = [&](const char* after) {
    SCOPED_TRACE(after);
    platform::TObject* shown = rig.Inspector().Root();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(rig.View.SelectedTreeNode().Component, shown);
    // A screen or a page in the inspector leaves the designer on the page itself.
    const bool object = shown != &rig.Screen() && shown != &rig.Page();
    EXPECT_EQ(rig.Design().CurrentControl(), object ? shown : &rig.Page());
    EXPECT_EQ(rig.Design().Container(), &rig.Page());
  };
  // Inserts a text and returns what the inspector shows afterwards, which is the new object.
  auto insert = [&] {
    rig.Commands->Execute(TCommand::InsertText);
    return rig.Inspector().Root();
  };
  rig.Commands->AddPage();
  agree("add page");
  rig.Commands->AddCard();
  agree("add card");
  insert();
  agree("insert");
  insert();
  rig.Commands->DeleteSelected();
  agree("delete the selection");
  insert();
  rig.Design().KeyDown(46, 0);
  agree("the Delete key");
  insert();
  rig.Commands->Align(TCommands::TAlignKind::Both);
  agree("align");
  rig.Commands->Cut();
  agree("cut");
  insert();
  rig.Commands->DeleteAll();
  agree("delete all");
  // Of two new texts the first is deleted through the tree, so the node in its place has to move
  // on to the second.
  platform::TObject* first = insert();
  insert();
  rig.View.SelectTreeNode(static_cast<platform::TComponent*>(first));
  rig.Commands->DeleteTreeObject();
  agree("delete tree object");
  rig.Commands->AddPage();
  rig.Commands->DeletePage();
  agree("delete page");
  rig.Commands->DeleteCard();
  agree("delete card");
  // A node reached by the keys (a change without a click), on this page and on another one.
  model::TText* here = AddText(rig.Page(), "here");
  model::TText* there = AddText(*rig.Root().GetLeaf(0, 1), "there");
  rig.Commands->RebuildTree();
  for (model::TText* text : {here, there}) {
    rig.View.SelectTreeNode(text);
    rig.Commands->TreeChange(text, ObjectLevel);
    agree("tree change");
  }
}

TEST_F(EditCommands, TreeChangeAndClickUseTheNodesComponent) {
  const std::string same = Utf8ToGbk("同名");
  rig.Commands->AddCard();
  rig.Commands->AddPage();  // card 1, pages 0 and 1
  model::TText* onCard1 = AddText(rig.Page(), same);
  rig.Form->SetCurrentScreen(0);
  rig.Form->SetCurrentPage(0);
  // Selects card 0, page 0 through the tree, so the designer holds that page before onCard0 is
  // added.
  rig.Commands->TreeChange(rig.Root().GetLeaf(0, 0), PageLevel);
  model::TText* onCard0 = AddText(*rig.Root().GetLeaf(0, 0), same);
  (void)onCard0;
  rig.Commands->RebuildTree();

  // TreeChange on an object switches to the object's card and page: card 1, page 1.
  rig.Commands->TreeChange(onCard1, ObjectLevel);
  EXPECT_EQ(rig.Form->CurrentScreen(), 1);
  EXPECT_EQ(rig.Form->CurrentPage(), 1);
  // The object's page is now in the form's container.
  EXPECT_EQ(onCard1->Parent()->Parent(), &rig.Form->Container());
  // Panel 1 shows the text of the card that is now current.
  EXPECT_EQ(rig.Form->StatusPanelText(1), rig.Screen().Text());
  // The click then selects the object in the designer and in the inspector.
  rig.Commands->TreeClick(onCard1);
  EXPECT_EQ(rig.Design().CurrentControl(), onCard1);
  EXPECT_EQ(rig.Inspector().Root(), onCard1);

  // Selecting card 0 by its screen node goes to its page 0.
  rig.Commands->TreeChange(rig.Root().GetScreen(0), ScreenLevel);
  EXPECT_EQ(rig.Form->CurrentScreen(), 0);
  EXPECT_EQ(rig.Form->CurrentPage(), 0);
  // Card 1's page is hidden once it is no longer current.
  EXPECT_FALSE(rig.Root().GetLeaf(1, 1)->Visible());
}

// ---- Clipboard ------------------------------------------------------------------------------------

TEST_F(EditCommands, CopyPutsTheWritersTextOfTheSelection) {
  model::TText* a = AddText(rig.Page(), "a");
  // A text between a and b. The shift-click adds b to the selection without it.
  AddText(rig.Page(), "between", 50, 0);
  model::TText* b = AddText(rig.Page(), "b", 100, 0);
  rig.Design().Select(a);
  rig.Design().MouseDown(mbLeft, ssShift, {b->Left() + 5, b->Top() + 5}, {});
  ASSERT_EQ(rig.Design().Selection()->Count(), 2);
  rig.Commands->Copy();
  model::TDFMStream expected;
  // The expected clipboard text: a, then b, each written with a one-space indent.
  model::WriteObjectText(" ", *a, expected, model::ComponentManager());
  model::WriteObjectText(" ", *b, expected, model::ComponentManager());
  EXPECT_EQ(rig.Clipboard.Bytes, std::string(reinterpret_cast<const char*>(expected.Memory()), size_t(expected.Size())));
}

TEST_F(EditCommands, PasteOnAnotherPageGivesEqualObjectsWithNewNames) {
  model::TText* a = AddText(rig.Page(), "a", 3, 4);
  // A display method other than the default, so the property comparison covers more than default
  // values.
  a->SetMethod(model::TDisplayMethod(2));
  rig.Design().Select(a);
  rig.Commands->Copy();
  rig.Commands->AddPage();
  rig.Commands->Paste();
  ASSERT_EQ(rig.Page().OwnedComponents().size(), 1u);
  auto* pasted = dynamic_cast<model::TText*>(rig.Page().OwnedComponents().front());
  ASSERT_NE(pasted, nullptr);
  EXPECT_EQ(Properties(*pasted), Properties(*a));
  // Name numbers count over the whole project; a already holds the first number, so the paste gets
  // Text1.
  EXPECT_EQ(pasted->Name(), "Text1");
  EXPECT_EQ(pasted->Text(), "a0");  // "a" clashes: its prefix without digits and a number
  EXPECT_EQ(pasted->Parent(), &rig.Page());
  // The load mode is back to normal after the paste has read its block.
  EXPECT_EQ(model::LoadMode(), model::LoadModeNormal);
  EXPECT_EQ(rig.View.Lines().back(), "    a0");
}

TEST_F(EditCommands, BadClipboardDataLeavesThePageAsItWas) {
  model::TText* a = AddText(rig.Page(), "a");
  rig.Design().Select(a);
  rig.Commands->Copy();
  const std::string good = rig.Clipboard.Bytes;
  // Blocks of the object-text format that a paste must refuse whole. Several of them follow the
  // good block of a, so a good part before a bad one must not be pasted either.
  const struct {
    const char* Name;
    std::string Bytes;
  } cases[] = {
      {"a screen", good + "Object LEDScreen5:TLEDScreen\r\nEnd\r\n"},
      {"a page", "Object Leaf7:TLeaf\r\n  Object Text3:TText\r\n  End\r\nEnd\r\n"},
      {"a sub-card container", "Object MulCard:TCards\r\nEnd\r\n"},
      {"cut off", good.substr(0, good.size() / 2)},
      {"junk after a good block", good + "Object :\r\n"},
      {"an unknown class", good + "Object X:TNoSuch\r\nEnd\r\n"},
  };
  // Each case pastes onto a new, empty page. The page, its screen's owned objects, the load mode
  // and the modified flag must all stay as they were.
  for (const auto& c : cases) {
    rig.Commands->AddPage();
    const std::vector<platform::TComponent*> before = rig.Page().OwnedComponents();
    // Compared as a set, since only additions and losses count here, not order.
    const std::set<platform::TComponent*> screenBefore(rig.Screen().OwnedComponents().begin(),
                                                       rig.Screen().OwnedComponents().end());
    rig.Clipboard.SetDisplayFormat(c.Bytes);
    rig.Form->SetModified(false);
    rig.Commands->Paste();
    EXPECT_EQ(rig.Page().OwnedComponents(), before) << c.Name;
    EXPECT_EQ(rig.Page().ControlCount(), 0) << c.Name;
    EXPECT_EQ(model::LoadMode(), model::LoadModeNormal) << c.Name;
    EXPECT_FALSE(rig.Form->Modified()) << c.Name;
    EXPECT_EQ(std::set<platform::TComponent*>(rig.Screen().OwnedComponents().begin(),
                                              rig.Screen().OwnedComponents().end()),
              screenBefore)
        << c.Name;
  }
  // Without our data nothing is read.
  rig.Clipboard.Clear();
  // With the clipboard cleared, Paste reads nothing and adds nothing.
  rig.Commands->Paste();
  EXPECT_EQ(rig.Page().ControlCount(), 0);
}

// ---- Insert -------------------------------------------------------------------------------------

TEST_F(EditCommands, InsertNumbersNamesAndTextsOverTheWholeProject) {
  // Objects of each class already on another card push the numbers up.
  for (const TCommandInfo& info : CommandTable()) {
    // First round: one object of each available insert command, on card 0.
    if (info.ClassName.empty() || !rig.Commands->Available(info.Id)) continue;
    // Kinds that need a file get one queued; text kinds get a path that does not exist.
    if (info.File != TInsertFile::None) rig.Dialogs.Files.push_back(InsertableFile(info.File, rig.Dir.File("missing")));
    ASSERT_TRUE(rig.Commands->Insert(info)) << info.Name;
  }
  // A new card, current. The second round must still number on from the first round's objects.
  rig.Commands->AddCard();
  int made = 0;
  for (const TCommandInfo& info : CommandTable()) {
    if (info.ClassName.empty()) continue;
    if (!rig.Commands->Available(info.Id)) {
      // An unavailable insert command has no registered class.
      EXPECT_FALSE(model::ComponentManager().FindClass(info.ClassName)) << info.Name;
      continue;
    }
    if (info.File != TInsertFile::None) rig.Dialogs.Files.push_back(InsertableFile(info.File, rig.Dir.File("chosen")));
    // The count is taken before the command, so the check below proves it asked exactly once.
    const size_t requests = rig.Dialogs.FileRequests.size();
    rig.Form->SetModified(false);
    rig.Commands->Execute(info.Id);
    ++made;
    // The page's last owned component is the object just made.
    platform::TComponent* object = rig.Page().OwnedComponents().back();
    EXPECT_EQ(object->ClassName(), info.ClassName);
    // The class name without its leading letter, plus 1, because the first round's object holds 0.
    EXPECT_EQ(object->Name(), std::string(info.ClassName.substr(1)) + "1") << info.Name;
    EXPECT_EQ(TextOf(*object), Utf8ToGbk(info.TextPrefix) + "1") << info.Name;
    EXPECT_EQ(rig.Design().CurrentControl(), object) << info.Name;
    EXPECT_EQ(rig.Inspector().Root(), object) << info.Name;
    EXPECT_EQ(rig.View.SelectedTreeNode().Component, object) << info.Name;
    EXPECT_TRUE(rig.Form->Modified()) << info.Name;
    if (info.File != TInsertFile::None) {
      EXPECT_EQ(rig.Dialogs.FileRequests.size(), requests + 1) << info.Name;
      EXPECT_EQ(rig.Dialogs.FileRequests.back().Filter, InsertFileRequest(info.File).Filter) << info.Name;
    }
  }
  EXPECT_EQ(rig.Page().ControlCount(), made);
  EXPECT_GE(made, 9);  // the text, picture, movie and sensor classes at least
}

TEST_F(EditCommands, InsertAsksForItsFileFirst) {
  const TCommandInfo& movie = CommandInfo(TCommand::InsertMovie);
  // A cancelled dialog: no object is made and the flag stays clear.
  rig.Dialogs.Files.push_back(std::nullopt);
  EXPECT_FALSE(rig.Commands->Insert(movie));
  EXPECT_EQ(rig.Page().ComponentCount(), 0);
  EXPECT_FALSE(rig.Form->Modified());
  // What the movie plays: AVI files and animated GIFs.
  EXPECT_EQ(rig.Dialogs.FileRequests.back().Filter, Utf8ToGbk("动画文件|*.Avi;*.Gif"));
  // The dialog's file name field holds the pattern itself.
  EXPECT_EQ(rig.Dialogs.FileRequests.back().FileName, "*.Avi;*.Gif");

  const std::string path = std::string(MEDIA_FIXTURES) + "/raw_bgr24.avi";
  rig.Dialogs.Files.push_back(path);
  ASSERT_TRUE(rig.Commands->Insert(movie));
  // The chosen path becomes the object's FileName.
  EXPECT_EQ(platform::PathGetStr(rig.Page().OwnedComponents().back(), "FileName"), path);

  // The text kind offers plain text and RTF.
  EXPECT_EQ(InsertFileRequest(TInsertFile::Text).Filter, Utf8ToGbk("文本文件|*.Txt|超文本文件|*.RTF"));
  EXPECT_EQ(InsertFileRequest(TInsertFile::Text).FileName, "*.Txt;*.RTF");
}


// A picture or a movie whose file does not read (text named as a picture or a movie, a file
// that is gone, a picture its reader refuses) is not made, and the picture's message says why:
// for a picture, the reader's reason on a line of its own, or that the file is not there;
// nothing else changes. A GIF is a movie: it is made, plays and is sent.
TEST_F(EditCommands, APictureOrMovieWhoseFileDoesNotReadIsNotMade) {
  // The raster readers are registered for this test only, under the guard.
  const imagingtest::TRegistryGuard formats;
  imaging::RegisterRasterFormats();
  std::vector<std::string> shown;
  // The model's message boxes are collected into shown instead of being displayed.
  model::TMessageBoxHookScope boxes(
      [&](std::string_view text, std::string_view, model::TMessageBoxIcon) { shown.emplace_back(text); });
  // Plain text under a picture extension and under a movie extension.
  rig.Dir.Write("note.png", "just some text\r\n");
  rig.Dir.Write("note.avi", "just some text\r\n");
  // An existing text: after a failed insert it must still be the only component and the one
  // inspected.
  rig.Commands->Execute(TCommand::InsertText);
  platform::TObject* before = rig.Inspector().Root();
  const std::vector<std::string> tree = rig.View.Lines();
  rig.Form->SetModified(false);
  // ImageMagick made the pictures (make_picture_fixtures.sh); the reasons are the readers'.
  const std::string pictures = std::string(CORVANE_FIXTURES) + "/../../../../model/objects/tests/fixtures/";
  // The model's general bad-picture text. Picture cases append the reader's reason after a
  // newline, the missing picture has its own wording, and the movie cases show the general text
  // alone.
  const std::string bad = model::BadPictureMessage();
  const std::string compression = "Cannot load image. The compression scheme is not supported for TIF/TIFF files.";
  const struct {
    TCommand Command;
    std::string File, Text;
  } cases[] = {
      {TCommand::InsertPhoto, rig.Dir.File("note.png"), bad + "\nCannot load image. Invalid or unexpected PNG image format."},
      {TCommand::InsertPhoto, pictures + "photo_lzw.tif", bad + "\n" + compression},
      {TCommand::InsertPhoto, pictures + "photo_jpeg.tif", bad + "\n" + compression},
      {TCommand::InsertPhoto, pictures + "photo.wmf",
       bad + "\nCannot load image. Metafile drawing is not supported for WMF/EMF files."},
      {TCommand::InsertPhoto, rig.Dir.File("gone.png"), Utf8ToGbk("图片文件不存在：") + rig.Dir.File("gone.png")},
      {TCommand::InsertMovie, rig.Dir.File("note.avi"), bad},
      {TCommand::InsertMovie, rig.Dir.File("gone.avi"), bad},
  };
  // Each case must show exactly one box and leave the page, the tree, the inspector and the flag
  // unchanged.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    shown.clear();
    rig.Dialogs.Files.push_back(c.File);
    EXPECT_FALSE(rig.Commands->Insert(CommandInfo(c.Command)));
    EXPECT_EQ(shown, std::vector<std::string>{c.Text});
    EXPECT_EQ(rig.Page().ComponentCount(), 1);
    EXPECT_EQ(rig.View.Lines(), tree);
    EXPECT_EQ(rig.Inspector().Root(), before);
    EXPECT_FALSE(rig.Form->Modified());
  }

  shown.clear();
  // An animated GIF through the movie insert is made without a message.
  rig.Dialogs.Files.push_back(std::string(MEDIA_FIXTURES) + "/gs_dispose.gif");
  ASSERT_TRUE(rig.Commands->Insert(CommandInfo(TCommand::InsertMovie)));
  EXPECT_TRUE(shown.empty());
  auto* movie = dynamic_cast<model::TAVIPlayer*>(rig.Inspector().Root());
  ASSERT_NE(movie, nullptr);
  EXPECT_TRUE(movie->MovieOpen());
  model::TProgramStream record;
  // Writes the movie's program record into a local stream.
  movie->SetRecordSelf(&record);
  // The record has to reach past the frame-count offset before that value is read.
  ASSERT_GT(record.Bytes().size(), model::MovieFrameCountOffset + 2);
  EXPECT_EQ(platform::LoadU16(&record.Bytes()[0]), model::rkMovie);
  EXPECT_EQ(platform::LoadU16(&record.Bytes()[model::MovieFrameCountOffset]), 5);  // gifsicle made five
}

TEST_F(EditCommands, WordAndTableObjectsComeFromTheObjectBarWithoutAFileAndShowTheirIcons) {
  ASSERT_TRUE(rig.Commands->Available(TCommand::InsertWord));
  ASSERT_TRUE(rig.Commands->Available(TCommand::InsertTable));
  // The object bar's inserts make both objects without asking for a file.
  rig.Commands->Execute(TCommand::InsertWord);
  rig.Commands->Execute(TCommand::InsertTable);
  // The Insert menu's own two items do nothing.
  rig.Commands->Execute(TCommand::WordItem);
  // The menu items make nothing; only two controls stand on the page.
  rig.Commands->Execute(TCommand::TableItem);
  EXPECT_TRUE(rig.Dialogs.FileRequests.empty());
  ASSERT_EQ(rig.Page().ControlCount(), 2);
  const auto& made = rig.Page().OwnedComponents();
  auto* word = dynamic_cast<model::TWordObject*>(made.at(0));
  auto* table = dynamic_cast<model::TTableObject*>(made.at(1));
  ASSERT_TRUE(word && table);
  // Names number from 0 for a class the project does not yet hold.
  EXPECT_EQ(word->Name(), "WordObject0");
  EXPECT_EQ(word->Text(), "Word0");
  EXPECT_EQ(table->Text(), Utf8ToGbk("表格0"));
  EXPECT_EQ(word->Width(), 256);
  EXPECT_EQ(table->Width(), 320);
  // Their tree nodes carry the icons of their classes.
  std::map<const platform::TComponent*, int> icons;
  // Walks the whole tree, mapping each component to its node's icon.
  std::function<void(const std::vector<TTreeEntry>&)> walk = [&](const auto& entries) {
    for (const TTreeEntry& e : entries) {
      icons[e.Component] = e.ImageIndex;
      walk(e.Children);
    }
  };
  walk(rig.View.Tree);
  EXPECT_EQ(icons[word], 36);
  EXPECT_EQ(icons[table], 37);
  // The last insert, the table, is the selected node.
  EXPECT_EQ(rig.View.SelectedTreeNode().Component, table);
}
// ---- Preview ------------------------------------------------------------------------------------

TEST_F(EditCommands, ThePreviewsPlayTheCurrentScreen) {
  // Text a on card 0 and text b on the new card 1, which is current and 96 wide.
  AddText(rig.Page(), "a");
  rig.Commands->AddCard();
  AddText(rig.Page(), "b");
  rig.Screen().SetScreenWidth(96);
  rig.Commands->Execute(TCommand::PreviewPage);
  rig.Commands->Execute(TCommand::PreviewAll);
  ASSERT_EQ(rig.Dialogs.Previews.size(), 2u);
  model::TProgramStream all;
  // The preview of all pages has to match the records written for the current screen.
  ASSERT_TRUE(model::WriteProgramRecords(rig.Screen(), 17, all, rig.Screen().ColorMode()));
  EXPECT_EQ(rig.Dialogs.Previews[1].Program, all.Bytes());
  // The page preview is as wide as the current card.
  EXPECT_EQ(rig.Dialogs.Previews[0].Width, 96);
  EXPECT_EQ(platform::LoadU16(rig.Dialogs.Previews[0].Program.data() + 2), 1);  // one page
  // The page is active again after both previews.
  EXPECT_TRUE(rig.Page().Active());
  // The shared preview stream is left empty.
  EXPECT_EQ(model::StreamContext().PreviewStream().Size(), 0u);
  // "p" on the command line runs the preview of all pages through the same command.
  rig.Form->Hooks().PreviewAll();
  EXPECT_EQ(rig.Dialogs.Previews.size(), 3u);
}

// While the page's preview is built and shown the status bar says so; once it has closed, or
// could not be built, it shows the current card's name and status again.
TEST_F(EditCommands, TheStatusBarIsTrueOnceThePreviewHasClosed) {
  // A timed-out status first, so the check afterwards shows whether that status came back.
  rig.Screen().SetStatus(model::ssTimedOut);
  rig.Root().OnStatusChanged(&rig.Screen());
  const std::string status = ScreenStatusText(model::ssTimedOut);
  ASSERT_EQ(rig.Form->StatusPanelText(3), status);
  std::vector<std::string> during;
  // Runs while the fake shows the preview and records panel 3 at that moment.
  rig.Dialogs.WhilePreviewing = [&](const TPreviewRequest&) { during.push_back(rig.Form->StatusPanelText(3)); };
  rig.Commands->Execute(TCommand::PreviewPage);
  EXPECT_EQ(during, std::vector<std::string>{Utf8ToGbk("正在形成预览数据...")});
  EXPECT_EQ(rig.Form->StatusPanelText(3), status);
  // The restored failing status is shown in red.
  EXPECT_EQ(rig.Form->StatusPanelColor(3), PureRed);
  EXPECT_EQ(rig.Form->StatusPanelText(1), rig.Screen().Text());

  // The card answered while the preview was open: its new status stands.
  rig.Dialogs.WhilePreviewing = [&](const TPreviewRequest&) {
    // A status that arrives during the preview has to stand afterwards, not be overwritten by the
    // one held from before.
    rig.Screen().SetStatus(model::ssNotKnown);
    rig.Root().OnStatusChanged(&rig.Screen());
  };
  rig.Commands->Execute(TCommand::PreviewPage);
  EXPECT_EQ(rig.Form->StatusPanelText(3), ScreenStatusText(model::ssNotKnown));
  EXPECT_EQ(rig.Form->StatusPanelColor(3), PureGreen);
}

// A page whose program cannot be built: the error goes on to the program's guard, the page is
// active again, the shared stream is empty and nothing is previewed.
TEST_F(EditCommands, APreviewThatCannotBeBuiltLeavesThePageActiveAndTheStreamEmpty) {
  // A good text and a TFaulty, whose record setter throws; the page is made active first.
  AddText(rig.Page(), "a");
  auto* faulty = new TFaulty(&rig.Page());
  faulty->SetParent(&rig.Page());
  rig.Page().SetActive(true);
  // The exception reaches the caller of Execute.
  EXPECT_THROW(rig.Commands->Execute(TCommand::PreviewPage), std::runtime_error);
  // Panel 3 shows the screen's status again, not the building message.
  EXPECT_EQ(rig.Form->StatusPanelText(3), ScreenStatusText(rig.Screen().Status()));
  EXPECT_TRUE(rig.Page().Active());
  EXPECT_EQ(model::StreamContext().PreviewStream().Size(), 0u);
  EXPECT_TRUE(rig.Dialogs.Previews.empty());
  // Once the object is gone the page previews.
  delete faulty;
  // With the faulty object deleted only the text remains, and the page previews.
  rig.Commands->Execute(TCommand::PreviewPage);
  EXPECT_EQ(rig.Dialogs.Previews.size(), 1u);
  EXPECT_TRUE(rig.Page().Active());
}

// ---- Dialogs ------------------------------------------------------------------------------------

TEST_F(EditCommands, CommandsWhoseDialogIsMissingAreUnavailable) {
  // Only the card settings dialog is reported missing; the others remain available.
  rig.Modal.Missing = {TModalDialog::CardSettings};
  EXPECT_FALSE(rig.Commands->Available(TCommand::CardSettings));
  EXPECT_TRUE(rig.Commands->Available(TCommand::OnLineList));
  rig.Dialogs.PasswordAccepted = true;
  // Even with the password accepted, an unavailable command neither prompts nor shows anything.
  rig.Commands->Execute(TCommand::CardSettings);
  EXPECT_EQ(rig.Dialogs.PasswordPrompts, 0);
  EXPECT_TRUE(rig.Modal.Shown.empty());
}

// The project and card settings sit behind the password prompt; the set-password dialog does not.
TEST_F(EditCommands, TheGuardedDialogsOpenOnlyOnTheRightPassword) {
  for (TCommand command : {TCommand::ProjectSettings, TCommand::SetPassword, TCommand::CampaignTime})
    EXPECT_TRUE(rig.Commands->Available(command)) << CommandInfo(command).Name;
  // A refused password stops the project settings and the card settings; each prompts once.
  rig.Dialogs.PasswordAccepted = false;
  rig.Commands->Execute(TCommand::ProjectSettings);
  rig.Commands->Execute(TCommand::CardSettings);
  EXPECT_EQ(rig.Dialogs.PasswordPrompts, 2);
  EXPECT_EQ(rig.Dialogs.ProjectRuns, 0);
  EXPECT_TRUE(rig.Modal.Shown.empty());

  rig.Dialogs.PasswordAccepted = true;
  // An accepted password opens both: the project dialog runs once and the card settings dialog is
  // shown.
  rig.Commands->Execute(TCommand::ProjectSettings);
  rig.Commands->Execute(TCommand::CardSettings);
  EXPECT_EQ(rig.Dialogs.PasswordPrompts, 4);
  EXPECT_EQ(rig.Dialogs.ProjectRuns, 1);
  EXPECT_EQ(rig.Modal.Shown, (std::vector<TModalDialog>{TModalDialog::CardSettings}));

  // Set password opens without a prompt, so the count stays at 4.
  rig.Commands->Execute(TCommand::SetPassword);
  EXPECT_EQ(rig.Dialogs.SetPasswordRuns, 1);
  EXPECT_EQ(rig.Dialogs.PasswordPrompts, 4);
}

// ---- Status -------------------------------------------------------------------------------------

TEST(StatusNotice, TheFourNoticesWithTheirTexts) {
  // A root built on its own, without a main window. Its first screen gets the text, address and
  // ports the notices name.
  test::PrepareModel();
  model::TConstructer root(nullptr);
  model::TLEDScreen& screen = *root.GetScreen(0);
  screen.SetText("Card");
  screen.SetAddress(7);
  screen.Communicate().SetComPort(3);
  screen.Communicate().SetLocalPort(1025);
  // Notice lines are separated by a lone CR; the loop checks that no LF appears.
  const std::string cr = "\r";
  const auto gbk = [](const char* s) { return Utf8ToGbk(s); };
  // The serial-port notice names the COM port.
  const TNotice serialPort{"Card" + gbk("无法打开串口") + "3",
                           gbk("产生该问题的原因有：") + cr + gbk("  1. 计算机中不存在串口") + "3" + cr +
                               gbk("  2. 其他程序占用了该串口") + cr + gbk("请修改通讯参数或用其他串口发送数据")};
  const TNotice serialTimeout{"Card" + gbk("传输超时"),
                              gbk("产生该问题的原因有：") + cr + gbk("1. 不存在地址为") + "7" + gbk("的控制卡") + cr +
                                  gbk("2. 波特率,硬件地址输入错误") + cr + gbk("3. 串口号输入错误") + cr +
                                  gbk("4. 控制卡设置为级连模式") + cr + gbk("请按此原因排除错误")};
  // Link kind and status, with the notice expected or none.
  struct TCase {
    model::TCommType Type;
    int Status;
    std::optional<TNotice> Notice;
  } cases[] = {
      {model::ctCom, 0, serialPort},
      {model::ctNetWork, 0,
       TNotice{"Card" + gbk("无法打开端口") + "1025",
               gbk("产生该问题的原因有：") + cr + gbk("1. 防火墙禁止程序使用该端口") + cr + gbk("2. 其他程序占用了该端口") +
                   cr + cr + gbk("将本地端口设为0可自动分配系统未使用的端口")}},
      // An RS-485 line is a serial port: the serial wording, not the network one.
      {model::ct485, 0, serialPort},
      {model::ctCom, 3, serialTimeout},
      {model::ct485, 3, serialTimeout},
      {model::ctNetWork, 3,
       TNotice{"Card" + gbk("传输超时"),
               gbk("产生该问题的原因有：") + cr + gbk("1. 不存在地址为") + "7" + gbk("的控制卡") + cr +
                   gbk("2. IP地址,硬件地址输入错误") + cr + gbk("3. 通讯线路不稳定，请多试几次") + cr +
                   gbk("请按此原因排除错误")}},
      {model::ctNetWork, 6, std::nullopt},
      {model::ctCom, 22, std::nullopt},
  };
  // Only the link kind and the status change between cases. The port notices name the COM port or
  // the local port, and the time-out notices name the card's address.
  for (const TCase& c : cases) {
    screen.Communicate().SetCommunicationType(c.Type);
    screen.SetStatus(c.Status);
    const std::optional<TNotice> notice = StatusNotice(screen);
    ASSERT_EQ(notice.has_value(), c.Notice.has_value()) << c.Status;
    if (!notice) continue;
    EXPECT_EQ(notice->Title, c.Notice->Title) << c.Status << " on link kind " << int(c.Type);
    EXPECT_EQ(notice->Message, c.Notice->Message) << c.Status << " on link kind " << int(c.Type);
    EXPECT_EQ(notice->Message.find('\n'), std::string::npos);
  }
}

TEST_F(EditCommands, AStatusChangeShowsTheCurrentCardAndTheNoticeOfTheOneThatFailed) {
  // A second card becomes current. Its status is send done with power 0, while card 0 times out.
  rig.Commands->AddCard();
  model::TLEDScreen& other = *rig.Root().GetScreen(0);
  rig.Screen().SetStatus(model::ssSendDone);
  rig.Screen().SetPower(0);
  other.SetStatus(model::ssTimedOut);
  rig.Root().OnStatusChanged(&other);
  // The panels keep showing the current card, not the card that reported.
  EXPECT_EQ(rig.Form->StatusPanelText(3), ScreenStatusText(model::ssSendDone));
  EXPECT_EQ(rig.Form->StatusPanelText(5), PowerText(0));
  ASSERT_EQ(rig.Notifier.Notices.size(), 1u);
  // The notice is titled with the failing card's text.
  EXPECT_EQ(rig.Notifier.Notices[0].Title, other.Text() + Utf8ToGbk("传输超时"));
}

// ---- Designer and inspector events -------------------------------------------------------------

TEST_F(EditCommands, FirstShowSetsTheDesignerAndTheInspector) {
  // After first show the designer is attached and on the page, the tree has been expanded once,
  // and it holds two lines: the screen and its page.
  EXPECT_EQ(rig.View.Designer, &rig.Design());
  EXPECT_EQ(rig.Design().Container(), &rig.Page());
  EXPECT_TRUE(rig.Design().Activate());
  EXPECT_EQ(rig.Inspector().Root(), rig.Root().Components(0));
  EXPECT_EQ(rig.View.Expansions, 1);
  EXPECT_EQ(rig.View.Lines().size(), 2u);
}

TEST_F(EditCommands, DesignerEventsReachTheInspectorTheTreeAndThePopUp) {
  // a at (10, 10), and a rebuilt tree, so the click below can select it and its node.
  model::TText* a = AddText(rig.Page(), "a", 10, 10);
  rig.Commands->RebuildTree();
  // A click selects: the inspector and the tree follow.
  rig.Design().MouseDown(mbLeft, 0, {12, 12}, {112, 212});
  // Press and release at (12, 12), inside a; the second point is the screen position.
  rig.Design().MouseUp(mbLeft, 0, {12, 12}, {112, 212});
  EXPECT_EQ(rig.Inspector().Root(), a);
  EXPECT_EQ(rig.View.SelectedTreeNode().Component, a);
  // A move sets modified.
  rig.Form->SetModified(false);
  // A fresh press at the same point, so the drag below starts from there.
  rig.Design().MouseDown(mbLeft, 0, {12, 12}, {112, 212});
  // Dragged by (8, 5), so Left goes from 10 to 18.
  rig.Design().MouseMove(0, {20, 15}, {120, 215});
  rig.Design().MouseUp(mbLeft, 0, {20, 15}, {120, 215});
  EXPECT_EQ(a->Left(), 18);
  EXPECT_TRUE(rig.Form->Modified());
  // The right button opens the design pop-up at the screen point.
  rig.Design().MouseDown(mbRight, 0, {20, 15}, {300, 400});
  // The pop-up opens at the screen point, not at the design point.
  ASSERT_EQ(rig.View.DesignPopups.size(), 1u);
  EXPECT_EQ(rig.View.DesignPopups[0].X, 300);
  EXPECT_EQ(rig.View.DesignPopups[0].Y, 400);
  // Delete deletes the selection.
  rig.Design().KeyDown(46, 0);
  // Delete key 46 removes a; the inspector falls back to the page.
  EXPECT_EQ(rig.Page().ControlCount(), 0);
  EXPECT_EQ(rig.Inspector().Root(), &rig.Page());
  // The tree is back to the screen and its page.
  EXPECT_EQ(rig.View.Lines().size(), 2u);
}

TEST_F(EditCommands, AnInspectorWriteReselectsRebuildsAndSetsModified) {
  model::TText* a = AddText(rig.Page(), "a", 10, 10);
  rig.Design().Select(a);
  rig.Inspector().SetRoot(a);
  rig.Form->SetModified(false);
  // What the grid does after it wrote a value.
  platform::PathSetStr(a, "Text", "renamed");
  // OnChanged rebuilds the tree with the new text, keeps a as the designer's current control and
  // sets the modified flag.
  rig.Inspector().OnChanged(a);
  EXPECT_TRUE(rig.Form->Modified());
  EXPECT_EQ(rig.View.Lines().back(), "    renamed");
  EXPECT_EQ(rig.Design().CurrentControl(), a);
}

// The tree, its clicks and the card operations find things by Text: a blank one, or one that
// another object, page or card of the project has (in any letter case), is refused with a word
// and the old one stays. A multi-selection cannot share one.
TEST_F(EditCommands, ABlankOrTakenNameIsRefusedAndTheOldOneStays) {
  rig.Commands->AddPage();
  // Inserted in this order, so first, the later insert, is the one shown in the inspector and
  // edited below.
  rig.Commands->Execute(TCommand::InsertText);
  auto* second = dynamic_cast<model::TText*>(rig.Inspector().Root());
  rig.Commands->Execute(TCommand::InsertText);
  auto* first = dynamic_cast<model::TText*>(rig.Inspector().Root());
  ASSERT_TRUE(first && second);
  const std::string name = first->Text();
  const std::vector<std::string> tree = rig.View.Lines();
  const std::string refused = Utf8ToGbk("名称不能为空，也不能与其他对象的名称相同!");
  // Refused texts: empty, blanks only, the other text's, the current page's, page 0's and the
  // card's.
  for (const std::string& typed :
       {std::string(), std::string("  \t"), second->Text(), rig.Page().Text(), rig.Root().GetLeaf(0, 0)->Text(),
        rig.Screen().Text()}) {
    SCOPED_TRACE(platform::GbkToUtf8(typed));
    rig.Dialogs.Boxes.clear();
    rig.Form->SetModified(false);
    // Type finds the inspector's Text row and presses Enter.
    ASSERT_TRUE(rig.View.Type("Text", typed));
    EXPECT_EQ(first->Text(), name);
    // The edit goes back to showing the old text.
    EXPECT_EQ(rig.View.EditText(), name);
    EXPECT_EQ(rig.View.Lines(), tree);
    EXPECT_FALSE(rig.Form->Modified());
    ASSERT_EQ(rig.Dialogs.Boxes.size(), 1u);
    EXPECT_EQ(rig.Dialogs.Boxes[0].Text, refused);
    EXPECT_EQ(rig.Dialogs.Boxes[0].Caption, MessageCaption());
  }
  // Taken in another letter case, and its own text again: the one refused, the other kept.
  second->SetText("Sign");
  rig.Dialogs.Boxes.clear();
  // "SIGN" differs from "Sign" only in letter case, so it is refused.
  rig.View.Type("Text", "SIGN");
  EXPECT_EQ(first->Text(), name);
  // Its own text again is accepted without a box, and "sign2" after it is accepted as well.
  rig.View.Type("Text", name);
  rig.View.Type("Text", "sign2");
  EXPECT_EQ(first->Text(), "sign2");
  // The single box is the one from "SIGN".
  EXPECT_EQ(rig.Dialogs.Boxes.size(), 1u);
  EXPECT_EQ(rig.View.Lines().back(), "    sign2");
  // Two selected: one Text for both is refused.
  rig.Design().SelectAll();
  ASSERT_EQ(rig.Inspector().Root(), rig.Design().Selection());
  rig.Dialogs.Boxes.clear();
  // Type reports that it found the Text row; the write itself is refused.
  EXPECT_TRUE(rig.View.Type("Text", "both"));
  EXPECT_EQ(first->Text(), "sign2");
  EXPECT_EQ(second->Text(), "Sign");
  EXPECT_EQ(rig.Dialogs.Boxes.size(), 1u);
}

TEST_F(EditCommands, ADoubleClickRunsTheObjectsEditorsThroughTheMainWindowsMessages) {
  // Editors of a class of this test's own: the double-click table's says no, the property
  // editor's changes the object.
  std::vector<std::string> calls;
  // Registered for the Caption of TUntitled: it records the call and returns false.
  DoubleClickTable().Register("TUntitled", "Caption", nullptr,
                              [&](platform::TObject*, const std::string& path) {
                                calls.push_back("double-click " + path);
                                return false;
                              },
                              pdEditor);
  // Registered for the Tag of TUntitled: it records the call, sets Tag to 5 and returns true.
  PropertyEditorTable().Register("TUntitled", "Tag", nullptr,
                                 [&](platform::TObject* object, const std::string& path) {
                                   calls.push_back("property " + path);
                                   static_cast<platform::TComponent*>(object)->SetTag(5);
                                   return true;
                                 },
                                 pdEditor);
  // A TUntitled under the point (20, 20), which the double-click hits.
  auto* untitled = new TUntitled(&rig.Page());
  untitled->SetParent(&rig.Page());
  untitled->SetBounds(10, 10, 30, 30);
  rig.Form->SetModified(false);
  rig.Design().DoubleClick(0, {20, 20}, {120, 120});
  EXPECT_TRUE(calls.empty());  // the message is only posted
  // Processing the posted message runs both editors in this order.
  platform::ProcessMessages();
  EXPECT_EQ(calls, (std::vector<std::string>{"double-click Caption", "property Tag"}));
  EXPECT_EQ(untitled->Tag(), 5);
  // The change marks the project modified, and the inspector shows the object.
  EXPECT_TRUE(rig.Form->Modified());
  EXPECT_EQ(rig.Inspector().Root(), untitled);

  // An object freed before its message arrives is left alone.
  rig.Design().DoubleClick(0, {20, 20}, {120, 120});
  // Deleted after the second double-click but before its message is processed, so no editor runs
  // and the call count stays at two.
  delete untitled;
  platform::ProcessMessages();
  EXPECT_EQ(calls.size(), 2u);
}

}  // namespace
}  // namespace editor
