/*
 * Tests the recent-files list kept under "Auto Save"/"Files" of a settings file made in a
 * temporary folder. ReadRecentFiles parses the comma-separated value into at most four paths,
 * RecentMenuItems turns those paths into numbered menu entries, and AddRecentFile writes the list
 * back with the current file first. Paths are compared without regard to letter case, GBK text
 * included, and a path holding a comma, a quote or end blanks is written quoted. The other
 * sections of the file stay as they were.
 */
#include "editor/core/RecentFiles.h"

#include <gtest/gtest.h>

#include "Fakes.h"
#include "platform/base/GbkText.h"

namespace editor {
namespace {

using platform::Utf8ToGbk;
using test::TTempFolder;

// Only the first four of five stored paths are read, so "/p/e.fmt" is lost. Items are numbered
// from 0, with Name "MenuItemN", Caption "&N " plus the path, and Path the path as stored.
TEST(RecentFiles, FivePathsGiveTheFirstFour) {
  TTempFolder dir;
  // CRLF line ends are accepted: the last path comes back without a trailing carriage return.
  dir.Write("Param.ini", "[Auto Save]\r\nFiles=/p/a.fmt,/p/b.fmt,/p/c.fmt,/p/d.fmt,/p/e.fmt\r\n");
  platform::TSettingsFile settings(dir.File("Param.ini"));
  auto paths = ReadRecentFiles(settings);
  EXPECT_EQ(paths, (std::vector<std::string>{"/p/a.fmt", "/p/b.fmt", "/p/c.fmt", "/p/d.fmt"}));

  auto items = RecentMenuItems(paths);
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].Name, "MenuItem0");
  EXPECT_EQ(items[0].Caption, "&0 /p/a.fmt");
  EXPECT_EQ(items[3].Name, "MenuItem3");
  EXPECT_EQ(items[3].Caption, "&3 /p/d.fmt");
  EXPECT_EQ(items[3].Path, "/p/d.fmt");
}

// A missing file or key gives no paths. Empty pieces between commas are skipped, so ",/p/a.fmt,,"
// reads as one path.
TEST(RecentFiles, EmptyPiecesAndAMissingKeyGiveNoItems) {
  TTempFolder dir;
  EXPECT_TRUE(ReadRecentFiles(platform::TSettingsFile(dir.File("Param.ini"))).empty());
  dir.Write("Param.ini", "[Auto Save]\nFiles=,/p/a.fmt,,\n");
  EXPECT_EQ(ReadRecentFiles(platform::TSettingsFile(dir.File("Param.ini"))), (std::vector<std::string>{"/p/a.fmt"}));
}

TEST(RecentFiles, AddPutsTheFileFirstWithoutDuplicateAndKeepsFour) {
  // The stored and reopened spellings differ only in the case of the Latin letters around the GBK
  // bytes, so they count as the same file.
  const std::string chinese = Utf8ToGbk("/p/显示.fmt");
  struct TCase {
    std::string Stored, Current, Expected;
  } cases[] = {
      {"", "/p/x.fmt", "/p/x.fmt"},
      {"/p/a.fmt,/p/b.fmt", "/p/x.fmt", "/p/x.fmt,/p/a.fmt,/p/b.fmt"},
      {"/p/a.fmt,/p/b.fmt,/p/c.fmt,/p/d.fmt", "/p/e.fmt", "/p/e.fmt,/p/a.fmt,/p/b.fmt,/p/c.fmt"},
      // Reopened in other letter case: moves to the front in the new spelling.
      {"/p/a.fmt,/p/b.fmt,/p/c.fmt,/p/d.fmt", "/P/C.FMT", "/P/C.FMT,/p/a.fmt,/p/b.fmt,/p/d.fmt"},
      {"/p/a.fmt,/p/b.fmt,/p/c.fmt,/p/d.fmt", "/p/a.fmt", "/p/a.fmt,/p/b.fmt,/p/c.fmt,/p/d.fmt"},
      // A fifth stored path is never read, so it is no duplicate either.
      {"/p/a.fmt,/p/b.fmt,/p/c.fmt,/p/d.fmt,/p/e.fmt", "/p/e.fmt", "/p/e.fmt,/p/a.fmt,/p/b.fmt,/p/c.fmt"},
      {"/p/a.fmt," + chinese, Utf8ToGbk("/P/显示.FMT"), Utf8ToGbk("/P/显示.FMT") + ",/p/a.fmt"},
  };
  for (const auto& c : cases) {
    TTempFolder dir;
    // The unrelated "[Param] Tip=3" entry checks that adding a file rewrites only "Auto
    // Save"/"Files".
    dir.Write("Param.ini", "[Param]\nTip=3\n[Auto Save]\nFiles=" + c.Stored + "\n");
    platform::TSettingsFile settings(dir.File("Param.ini"));
    AddRecentFile(settings, c.Current);
    // The streamed text names the failing case, because all cases share one loop.
    EXPECT_EQ(settings.ReadString("Auto Save", "Files", ""), c.Expected) << c.Stored << " + " << c.Current;
    EXPECT_EQ(settings.ReadInteger("Param", "Tip", 0), 3);
  }
}

// Stored lists as earlier versions and this one write them: read, one file added, written,
// read again (from the file, by a new start).
TEST(RecentFiles, PathsWithCommasAndQuotesComeBackWhole) {
  // What labels the case in SCOPED_TRACE. Stored is the raw value before the add, Read is the list
  // parsed from it, and Written is the raw value found on disk after the add and save.
  struct TCase {
    const char* What;
    std::string Stored;
    std::vector<std::string> Read;
    std::string Added, Written;
  } cases[] = {
      {"plain, as ever", "/p/a.fmt,/p/b.fmt", {"/p/a.fmt", "/p/b.fmt"}, "/p/x.fmt", "/p/x.fmt,/p/a.fmt,/p/b.fmt"},
      {"a comma added", "/p/a.fmt", {"/p/a.fmt"}, "/p/a,b.fmt", "\"/p/a,b.fmt\",/p/a.fmt"},
      {"a comma stored", "\"/p/a,b.fmt\",/p/c.fmt", {"/p/a,b.fmt", "/p/c.fmt"}, "/p/x.fmt",
       "/p/x.fmt,\"/p/a,b.fmt\",/p/c.fmt"},
      {"reopened, moves up", "/p/c.fmt,\"/p/a,b.fmt\"", {"/p/c.fmt", "/p/a,b.fmt"}, "/P/A,B.FMT",
       "\"/P/A,B.FMT\",/p/c.fmt"},
      {"commas only, four kept", "\",\",\",,\",/p/c.fmt,\"d,\",/p/e.fmt", {",", ",,", "/p/c.fmt", "d,"},
       "/p/x.fmt", "/p/x.fmt,\",\",\",,\",/p/c.fmt"},
      {"quotes inside", "\"/p/say \"\"hi\"\".fmt\",/p/a\"b.fmt", {"/p/say \"hi\".fmt", "/p/a\"b.fmt"}, "/p/x.fmt",
       "/p/x.fmt,\"/p/say \"\"hi\"\".fmt\",\"/p/a\"\"b.fmt\""},
      {"blanks at the ends", "/p/a.fmt", {"/p/a.fmt"}, " /p/b.fmt ", "\" /p/b.fmt \",/p/a.fmt"},
      {"an unclosed quote", "\"/p/a,b.fmt", {"/p/a,b.fmt"}, "/p/x.fmt", "/p/x.fmt,\"/p/a,b.fmt\""},
      {"GBK", Utf8ToGbk("\"/p/显示,屏.fmt\""), {Utf8ToGbk("/p/显示,屏.fmt")}, Utf8ToGbk("/p/显示.fmt"),
       Utf8ToGbk("/p/显示.fmt,\"/p/显示,屏.fmt\"")},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TTempFolder dir;
    dir.Write("Param.ini", "[Auto Save]\nFiles=" + c.Stored + "\n");
    platform::TSettingsFile settings(dir.File("Param.ini"));
    // The parse before adding checks quoting. Inside quotes a doubled quote becomes one quote, and
    // an unclosed quote runs to the end of the value.
    EXPECT_EQ(ReadRecentFiles(settings), c.Read);
    AddRecentFile(settings, c.Added);
    // The list must reach the disk: the second TSettingsFile reads it afresh from the file, not
    // from memory.
    ASSERT_TRUE(settings.Save());
    platform::TSettingsFile next(dir.File("Param.ini"));
    EXPECT_EQ(next.ReadString("Auto Save", "Files", ""), c.Written);
    // The expected list is built here rather than spelled out: the added path comes first, then
    // the read paths that are not the same file, up to MaxRecentFiles. For example, "commas only"
    // reads {",", ",,", "/p/c.fmt", "d,"} and adding "/p/x.fmt" keeps x, ",", ",,", "/p/c.fmt", so
    // "d," falls off.
    std::vector<std::string> expected{c.Added};
    for (const std::string& path : c.Read)
      if (!platform::GbkSameText(path, c.Added) && expected.size() < MaxRecentFiles) expected.push_back(path);
    EXPECT_EQ(ReadRecentFiles(next), expected);
    // The menu opens each path whole.
    EXPECT_EQ(RecentMenuItems(ReadRecentFiles(next)).front().Path, c.Added);
  }
}

// An empty current file leaves the settings unmodified, whether or not a list is stored.
TEST(RecentFiles, AnEmptyCurrentFileWritesNothing) {
  TTempFolder dir;
  platform::TSettingsFile settings(dir.File("Param.ini"));
  AddRecentFile(settings, "");
  EXPECT_FALSE(settings.Modified());
  dir.Write("Param.ini", "[Auto Save]\nFiles=/p/a.fmt\n");
  platform::TSettingsFile stored(dir.File("Param.ini"));
  AddRecentFile(stored, "");
  EXPECT_FALSE(stored.Modified());
  EXPECT_EQ(stored.ReadString("Auto Save", "Files", ""), "/p/a.fmt");
}

}  // namespace
}  // namespace editor
