// The Word object TWordObject, its converter client and WordToBitmap, against the fake
// converter (tools/pageflat/tests/FakePageflat.cpp): a "document" there is a text file of page
// colours, so every page's pixels are known.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "model/LoadMode.h"
#include "model/TimerClock.h"
#include "model/objects/PageflatClient.h"
#include "model/objects/WordToBmp.h"
#include "model/objects/tests/ObjectsTestSupport.h"
#include "model/stream/StreamContext.h"
#include "model/stream/WindowRecords.h"
#include "model/tests/TempDir.h"
#include "platform/base/ByteOrder.h"
#include "platform/base/MessageWindow.h"
#include "platform/base/tests/FileWatch.h"
#include "platform/base/tests/ScopedEnv.h"

namespace model {
namespace {

namespace fs = std::filesystem;
using platform::TBitmap;
using platform::Utf8ToGbk;
using test::Lines;
using TEnv = platform::test::TScopedEnv;

// Colours of the fake's pages and their inverses.
constexpr platform::TColor Red = 0x0000FF, Green = 0x00FF00, Blue = 0xFF0000;
// Each colour in this row is the one above XORed with 0xFFFFFF: Red 0x0000FF gives Cyan 0xFFFF00,
// Green gives Magenta and Blue gives Yellow. These are the expected pixels of a page drawn with
// Reverse on.
constexpr platform::TColor Cyan = 0xFFFF00, Magenta = 0xFF00FF, Yellow = 0x00FFFF;

// Stacks one band per colour, each band height rows tall and in list order from the top.
// Filled(16, 8, {Cyan, Magenta, Yellow}) is 16 × 24 with rows 0–7 Cyan, 8–15 Magenta and 16–23
// Yellow, which is how a converted document's pages are expected to sit in a strip.
TBitmap Filled(int width, int height, std::initializer_list<platform::TColor> bands) {
  TBitmap b(width, height * int(bands.size()));
  int y = 0;
  for (platform::TColor c : bands)
    for (int i = 0; i < height; ++i, ++y)
      for (int x = 0; x < width; ++x) b.SetPixel(x, y, c);
  return b;
}

// Builds the expected record by calling the same writer on a fresh stream, so a test compares the
// object's record with what WritePictureWindow makes from the given rectangle, strip and flags.
std::vector<uint8_t> PictureWindow(const TRecordRect& rect, const TBitmap& picture, uint16_t effect,
                                   uint16_t speed, bool transparent) {
  TProgramStream s;
  WritePictureWindow(rect, picture, effect, speed, transparent, s);
  return s.Bytes();
}

// ---- Tables and text ------------------------------------------------------------------------

TEST(WordObjectTable, EqualsThePartsList) {
  // A property table needs no owner, so a null owner is enough here. The expected text is
  // converted with Utf8ToGbk and the shared effect and speed rows are appended to it.
  TWordObject word(nullptr);
  EXPECT_EQ(test::Joined(word.PropertyTable()), Utf8ToGbk(std::string(R"(Text|名称
Left|左上角X坐标
Top|左上角Y坐标
Width|宽度
Height|高度
Reverse|是否反色|$000000F0
FileName|文件名|$000000F0
Transparent|是否透明
Method|显示方式
Speed|显示速度
True|是
False|否
)") + test::kEffectAndSpeedRows));
}

TEST(WordObjectDefaults, ANewObjectIsBlackAndWritesTheseLines) {
  TWordObject word(nullptr);
  word.SetName("WordObject0");
  // The lines come in alphabetical order. FileName and Text are absent while unset; the next test
  // shows them written once they are set.
  EXPECT_EQ(test::ObjectText(word),
            Lines({"Object WordObject0:TWordObject", "  Height=128", "  Left=0", "  Method=dmCopy",
                   "  Name='WordObject0'", "  Reverse=True", "  Speed=dsFirst", "  Tag=0",
                   "  Top=0", "  Transparent=True", "  Width=256", "End"}));
  // The preview starts as a black bitmap of the default 256 × 128. With no file name, no request
  // is made and nothing is polled.
  EXPECT_TRUE(test::SamePixels(word.Preview(), TBitmap(256, 128)));
  EXPECT_EQ(word.Preview().PixelFormat(), platform::pf24bit);
  EXPECT_FALSE(word.Polling());
}

TEST(WordObjectText, RoundTripsEveryValue) {
  TLeaf page(nullptr);
  // The object gets the page both as owner and as parent, so ChildrenText finds it among the
  // page's children.
  auto* word = new TWordObject(&page);
  word->SetParent(&page);
  word->SetName("WordObject0");
  word->SetBounds(3, 4, 64, 32);
  word->SetFileName(Utf8ToGbk("/nowhere/文档.doc"));
  word->SetReverse(false);
  word->SetMethod(dmFlicker);
  word->SetSpeed(dsEight);
  word->SetTransparent(false);
  word->SetText(Utf8ToGbk("Word1"));
  const std::string text = test::ChildrenText(page);
  EXPECT_EQ(text, Lines({"Object WordObject0:TWordObject",
                         "  FileName='/nowhere/" + Utf8ToGbk("文档") + ".doc'", "  Height=32",
                         "  Left=3", "  Method=dmFlicker", "  Name='WordObject0'",
                         "  Reverse=False", "  Speed=dsEight", "  Tag=0", "  Text='Word1'",
                         "  Top=4", "  Transparent=False", "  Width=64", "End"}));
  // The page's text is read back and written again, and both texts must match.
  test::ExpectRoundTrip(page);
}

// ---- The request message ----------------------------------------------------------------------

TEST(ConvertMessage, FieldsSitWhereTheRecordSays) {
  // The height of -7 shows that a negative value is packed as a signed 32-bit number, as the check
  // on record + 532 reads it back.
  TConvertRequest r{"/home/a.doc", "/tmp/p/12.Bmp", 200, -7, true};
  const auto m = PackConvertMessage(r);
  ASSERT_TRUE(m);
  // 549 bytes are a 12-byte header plus a 537-byte record, and the header's third word holds that
  // 537. The record is the document (264 bytes at 0), the bitmap (264 bytes at 264), the width at
  // 528, the height at 532 and the reverse byte at 536, so 264 + 264 + 4 + 4 + 1 = 537.
  ASSERT_EQ(m->size(), 549u);
  EXPECT_EQ(platform::LoadU32(&(*m)[0]), 0x5555u);
  EXPECT_EQ(platform::LoadU32(&(*m)[4]), 0u);
  EXPECT_EQ(platform::LoadU32(&(*m)[8]), 537u);
  const uint8_t* record = m->data() + 12;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(record)), "/home/a.doc");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(record + 264)), "/tmp/p/12.Bmp");
  EXPECT_EQ(platform::LoadU32(record + 528), 200u);
  EXPECT_EQ(int32_t(platform::LoadU32(record + 532)), -7);
  EXPECT_EQ(record[536], 1);
  r.Reverse = false;
  // The reverse flag is the record's last byte, so it is also the message's last byte.
  EXPECT_EQ(PackConvertMessage(r)->back(), 0);

  // 263 characters plus the terminating zero fill the 264-byte field exactly. At 264 characters no
  // room is left for the terminator, so packing returns an empty result instead of a cut name; the
  // bitmap field follows the same rule.
  r.Document = std::string(263, 'd');
  EXPECT_TRUE(PackConvertMessage(r));
  r.Document = std::string(264, 'd');  // cut, it would name another file
  EXPECT_FALSE(PackConvertMessage(r));
  r.Document = "/a";
  r.Bitmap = std::string(264, 'b');
  EXPECT_FALSE(PackConvertMessage(r));
}

// Each expected value is min(8388608 / width, 65535), rounded down to a multiple of height, and 0
// when a side is not positive or not one page fits. For 256 × 128: 8388608 / 256 = 32768, which is
// exactly 256 pages. For 16 × 8: 524288 is capped at 65535, then rounded down to 8191 pages,
// giving 65528 rows.
TEST(StripHeight, EightMegapixelsAtMost65535RowsInWholePages) {
  struct TCase {
    int width, height, rows;
  } cases[] = {
      {200, 64, 41920},  // 8388608 / 200 = 41943, rounded down to 655 pages
      {100, 64, 65472},  // 83886 rows are more than a picture holds: 65535, 1023 pages
      {256, 128, 32768},
      {16, 8, 65528},
      {0, 64, 0},
      {64, 0, 0},
      {-3, 8, 0},
      {16, 70000, 0},      // not one page fits
      {8388609, 1, 0},     // not one row
      {8388608, 1, 1},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(StripHeight(c.width, c.height), c.rows) << c.width << " x " << c.height;
}

// ---- On the fake converter --------------------------------------------------------------------

class TWordOnFake : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fake clock makes each Tick fire the poll timer exactly once, so the tests never depend on
    // real time.
    SetTimerClock(&clock_);
    SetLoadMode(LoadModeNormal);
    StreamContext().SetColorMode(3);  // every colour counts
    // The fake appends each message it receives to this file, so the tests can check the exact
    // bytes that went out.
    log_ = dir_.File("messages.log");
  }
  void TearDown() override {
    // The converter client is shared, so it is stopped here; without that, the next test would
    // find this test's process and its sent count.
    PageflatClient().Stop();
    SetTimerClock(nullptr);
    StreamContext().Reset();
  }

  // Starts the fake in serve mode with the switches set now.
  void StartConverter() {
    // The fake takes its switches from the environment it inherits when Start runs it, so a scoped
    // variable only has to live across this call. The tests' own blocks around StartConverter rely
    // on the same rule.
    TEnv logged("FAKE_PAGEFLAT_LOG", log_.c_str());
    ASSERT_TRUE(PageflatClient().Start(FAKE_PAGEFLAT_PROGRAM));
  }

  // A document of pages of these colours ("FF0000" ...).
  std::string Document(const char* name, std::initializer_list<const char*> pages) {
    std::string text;
    // Each line holds one page's colour, and every line ends with a newline.
    for (const char* p : pages) text += std::string(p) + "\n";
    const std::string path = dir_.File(name);
    test::WriteFile(path, text);
    return path;
  }

  // One poll tick.
  void Tick() {
    // Advancing by exactly one interval and then handling messages lets one poll run.
    clock_.Advance(TWordObject::PollInterval);
    platform::ProcessMessages();
  }

  // Waits for the fake to have written something in the converter's folder.
  static bool WaitInFolder(const std::function<bool()>& condition) {
    return platform::test::WaitForFiles(PageflatClient().Folder(), condition);
  }
  static bool WaitForBitmap() {
    return WaitInFolder([] { return BitmapCount() > 0; });
  }
  static int BitmapCount() {
    int n = 0;
    // The error code keeps a missing folder from throwing; it just counts as no bitmaps.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(PageflatClient().Folder(), ec))
      n += e.path().extension() == ".Bmp";
    return n;
  }

  // The messages the fake received, each 549 bytes.
  std::vector<std::vector<uint8_t>> Logged() const {
    const std::string bytes = test::FileBytes(log_);
    std::vector<std::vector<uint8_t>> messages;
    // Only whole 549-byte messages are returned, so a log still being written yields no partial
    // message.
    for (size_t at = 0; at + 549 <= bytes.size(); at += 549)
      messages.emplace_back(bytes.begin() + long(at), bytes.begin() + long(at + 549));
    return messages;
  }

  static bool AllOf(const TBitmap& b, platform::TColor c) {
    // Compares the bitmap with a single band of c of the same width and height.
    return test::SamePixels(b, Filled(b.Width(), b.Height(), {c}));
  }

  platform::TFakeClock clock_;
  test::TTempDir dir_;
  std::string log_;
};

TEST_F(TWordOnFake, ARequestCarriesTheRecordAndItsBitmapBecomesThePreview) {
  StartConverter();
  const std::string doc = Document("red.doc", {"FF0000", "00FF00"});
  TWordObject word(nullptr);
  word.SetFileName(doc);
  // With a converter running, setting a file name sends a request at once and starts polling.
  EXPECT_EQ(PageflatClient().SentCount(), 1);
  EXPECT_TRUE(word.Polling());
  ASSERT_TRUE(WaitForBitmap());

  // The message as the fake logged it, read by its offsets.
  const auto logged = Logged();
  ASSERT_EQ(logged.size(), 1u);
  const std::vector<uint8_t>& m = logged[0];
  EXPECT_EQ(platform::LoadU32(&m[0]), 0x5555u);
  EXPECT_EQ(platform::LoadU32(&m[4]), 0u);
  EXPECT_EQ(platform::LoadU32(&m[8]), 537u);
  const uint8_t* record = &m[12];
  const std::string document(reinterpret_cast<const char*>(record));
  const std::string bitmap(reinterpret_cast<const char*>(record + 264));
  EXPECT_EQ(document, doc);
  // The byte just after the document's text is its terminating zero.
  EXPECT_EQ(record[document.size()], 0);
  EXPECT_EQ(bitmap.rfind(PageflatClient().Folder(), 0), 0u);
  const std::string name = bitmap.substr(PageflatClient().Folder().size());
  EXPECT_TRUE(name.ends_with(".Bmp"));
  // The first character that is not a digit is where ".Bmp" starts, so the bitmap's file name is
  // all digits before the extension.
  EXPECT_EQ(name.find_first_not_of("0123456789"), name.size() - 4);
  // The width and height are the default 256 × 128.
  EXPECT_EQ(platform::LoadU32(record + 528), 256u);
  EXPECT_EQ(platform::LoadU32(record + 532), 128u);
  EXPECT_EQ(record[536], 1);  // Reverse is True at first

  // The next tick loads page 1 (inverted red), deletes the file and stops polling.
  Tick();
  EXPECT_FALSE(word.Polling());
  EXPECT_TRUE(AllOf(word.Preview(), Cyan));
  EXPECT_FALSE(fs::exists(bitmap));

  // Paint: the preview stretched onto the object, ORed onto the page while transparent.
  word.SetBounds(2, 1, 8, 4);  // a new size: a new request
  // The new bitmap has not arrived yet, so the 256 × 128 preview is stretched onto the 8 × 4
  // object at (2, 1). The pixel at (1, 1) is outside the object and stays blue.
  TBitmap page = test::PaintedOnBlue(word, 12, 6);
  EXPECT_EQ(page.GetPixel(2, 1), Cyan | platform::clBlue);
  EXPECT_EQ(page.GetPixel(1, 1), platform::clBlue);
  ASSERT_TRUE(WaitForBitmap());
  Tick();
  // Only after the tick does the preview take the new 8-pixel width.
  EXPECT_EQ(word.Preview().Width(), 8);
  // Transparent alone sends nothing (see the next test), but Reverse does. That makes three
  // requests in all: the file name, the size and Reverse.
  word.SetTransparent(false);
  word.SetReverse(false);
  ASSERT_TRUE(WaitForBitmap());
  Tick();
  EXPECT_TRUE(AllOf(word.Preview(), Red));
  page = test::PaintedOnBlue(word, 12, 6);
  // (9, 4) is the object's last pixel: left 2 + width 8 − 1 and top 1 + height 4 − 1. Opaque, it
  // shows Red unmixed; (10, 4) just right of it stays blue.
  EXPECT_EQ(page.GetPixel(9, 4), Red);
  word.SetTransparent(true);
  page = test::PaintedOnBlue(word, 12, 6);
  EXPECT_EQ(page.GetPixel(9, 4), Red | platform::clBlue);
  EXPECT_EQ(PageflatClient().SentCount(), 3);
  EXPECT_EQ(page.GetPixel(10, 4), platform::clBlue);
}

TEST_F(TWordOnFake, OnlyAChangeMakesARequest) {
  StartConverter();
  const std::string doc = Document("a.doc", {"FF0000"});
  TWordObject word(nullptr);
  word.SetBounds(0, 0, 40, 20);
  // A size change without a document sends nothing.
  EXPECT_EQ(PageflatClient().SentCount(), 0);  // no document yet
  word.SetFileName(doc);
  ASSERT_TRUE(WaitForBitmap());
  Tick();
  ASSERT_FALSE(word.Polling());

  // None of these changes the file name, the size or the Reverse value, so no request follows.
  // Position, Transparent and Method do not change the converted bitmap.
  word.SetFileName(doc);            // the same name
  word.SetBounds(5, 6, 40, 20);     // moved, the same size
  word.SetReverse(true);            // the same value
  word.SetTransparent(false);
  word.SetMethod(dmFlicker);
  EXPECT_EQ(PageflatClient().SentCount(), 1);
  EXPECT_FALSE(word.Polling());

  word.SetBounds(5, 6, 41, 20);  // a new size
  EXPECT_EQ(PageflatClient().SentCount(), 2);
  ASSERT_TRUE(WaitForBitmap());
  Tick();
  EXPECT_EQ(word.Preview().Width(), 41);
  EXPECT_EQ(Logged().size(), 2u);
}

TEST_F(TWordOnFake, ChangesWhileARequestIsOutMakeOneMoreWhenItsBitmapArrives) {
  StartConverter();
  TWordObject word(nullptr);
  word.SetFileName(Document("a.doc", {"00FF00"}));
  word.SetReverse(false);
  // Reverse ends where it began, yet one more request still goes out once the first bitmap is in.
  // The final preview, Magenta, is green inverted.
  word.SetReverse(true);
  EXPECT_EQ(PageflatClient().SentCount(), 1);
  ASSERT_TRUE(WaitForBitmap());
  Tick();  // the bitmap is in: the pending changes go out as one
  EXPECT_EQ(PageflatClient().SentCount(), 2);
  EXPECT_TRUE(word.Polling());
  ASSERT_TRUE(WaitForBitmap());
  Tick();
  EXPECT_FALSE(word.Polling());
  EXPECT_EQ(PageflatClient().SentCount(), 2);
  EXPECT_TRUE(AllOf(word.Preview(), Magenta));
}

TEST_F(TWordOnFake, WhileAProjectIsReadTheRequestWaitsForItsEnd) {
  StartConverter();
  TWordObject word(nullptr);
  // While a project is being read, a request waits: polling is on but nothing is sent, and the
  // ticks during reading send nothing either.
  SetLoadMode(LoadModeReading);
  word.SetFileName(Document("a.doc", {"0000FF"}));
  word.SetReverse(false);
  EXPECT_EQ(PageflatClient().SentCount(), 0);
  EXPECT_TRUE(word.Polling());
  Tick();
  Tick();
  EXPECT_EQ(PageflatClient().SentCount(), 0);
  SetLoadMode(LoadModeNormal);
  Tick();  // the first tick after the reading sends it
  EXPECT_EQ(PageflatClient().SentCount(), 1);
  ASSERT_TRUE(WaitForBitmap());
  Tick();
  // Page "0000FF" drawn without Reverse must be Blue.
  EXPECT_TRUE(AllOf(word.Preview(), Blue));
  EXPECT_EQ(PageflatClient().SentCount(), 1);
}

TEST_F(TWordOnFake, ObjectTextMakesOneRequestAtTheFinalSize) {
  StartConverter();
  const std::string doc = Document("a.doc", {"0000FF"});
  TLeaf page(nullptr);
  ASSERT_TRUE(test::ReadInto(
      page, Lines({"Object WordObject1:TWordObject", "  FileName='" + doc + "'", "  Height=30",
                   "  Reverse=False", "  Width=60", "End"})));
  // FileName comes before Height, Reverse and Width in the text, yet exactly one request is
  // logged, and it carries the final 60 × 30 and Reverse 0.
  EXPECT_EQ(PageflatClient().SentCount(), 1);
  ASSERT_TRUE(WaitForBitmap());
  const auto logged = Logged();
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(platform::LoadU32(&logged[0][12 + 528]), 60u);
  EXPECT_EQ(platform::LoadU32(&logged[0][12 + 532]), 30u);
  EXPECT_EQ(logged[0][12 + 536], 0);
}

TEST_F(TWordOnFake, WithoutAConverterNothingIsAskedAndThePreviewStays) {
  {
    // With this switch the fake exits with code 2 at once, and the block's end removes the switch
    // before any later start.
    TEnv gone("FAKE_PAGEFLAT_EXIT", "2");  // as pageflat without LibreOffice
    StartConverter();
  }
  ASSERT_TRUE(PageflatClient().WaitExit(20000));
  EXPECT_FALSE(PageflatClient().Running());
  TWordObject word(nullptr);
  word.SetFileName(Document("a.doc", {"FF0000"}));
  // With no running converter, setting a file name neither sends nor polls.
  EXPECT_FALSE(word.Polling());
  EXPECT_EQ(PageflatClient().SentCount(), 0);

  // A preview made while one ran stays when it is gone.
  PageflatClient().Stop();
  StartConverter();
  word.SetReverse(false);
  ASSERT_TRUE(WaitForBitmap());
  Tick();
  ASSERT_TRUE(AllOf(word.Preview(), Red));
  PageflatClient().Stop();
  // The converter is gone, so the Reverse change sends nothing and the Red preview stays.
  word.SetReverse(true);
  EXPECT_FALSE(word.Polling());
  EXPECT_TRUE(AllOf(word.Preview(), Red));
}

TEST_F(TWordOnFake, After20SecondsARequestIsGivenUpAndItsLateBitmapGoesAtStop) {
  const std::string hold = dir_.File("hold");
  // The fake with FAKE_PAGEFLAT_HOLD waits on this FIFO before writing its bitmap. Opening the
  // write end and closing it again releases it.
  ASSERT_EQ(::mkfifo(hold.c_str(), 0600), 0);
  {
    TEnv held("FAKE_PAGEFLAT_HOLD", hold.c_str());
    StartConverter();
  }
  const std::string folder = PageflatClient().Folder();
  TWordObject word(nullptr);
  word.SetFileName(Document("a.doc", {"FF0000"}));
  // This plus one Tick lands exactly on the timeout, where the request is still awaited; the next
  // Tick passes it and polling stops.
  clock_.Advance(TWordObject::RequestTimeoutMs - TWordObject::PollInterval);
  Tick();  // exactly at the deadline: still waiting
  EXPECT_TRUE(word.Polling());
  Tick();
  EXPECT_FALSE(word.Polling());

  ::close(::open(hold.c_str(), O_WRONLY));  // let the fake write it now
  ASSERT_TRUE(WaitForBitmap());
  Tick();
  // The late bitmap is not loaded, so the preview stays black. Stopping the client removes the
  // folder, with the late file in it.
  EXPECT_TRUE(AllOf(word.Preview(), platform::clBlack));
  PageflatClient().Stop();
  EXPECT_FALSE(fs::exists(folder));
}

TEST_F(TWordOnFake, ABitmapStillBeingWrittenIsLoadedWholeOnALaterTick) {
  const std::string slow = dir_.File("slow");
  ASSERT_EQ(::mkfifo(slow.c_str(), 0600), 0);
  {
    TEnv slowly("FAKE_PAGEFLAT_SLOW", slow.c_str());
    StartConverter();
  }
  TWordObject word(nullptr);
  word.SetFileName(Document("a.doc", {"00FF00"}));
  // The fake writes half the bitmap and then waits on the FIFO. The tick finds an incomplete file,
  // leaves the preview black and keeps polling.
  ASSERT_TRUE(WaitForBitmap());  // the first half is there
  Tick();
  EXPECT_TRUE(word.Polling());
  EXPECT_TRUE(AllOf(word.Preview(), platform::clBlack));
  ::close(::open(slow.c_str(), O_WRONLY));  // the rest may come
  // A whole 24-bit 256 × 128 BMP is a 54-byte header plus 128 rows of 768 bytes. 768 is already a
  // multiple of 4, so the rows need no padding.
  const size_t whole = 54 + 256 * 3 * 128;
  ASSERT_TRUE(WaitInFolder([&] {
    for (const auto& e : fs::directory_iterator(PageflatClient().Folder()))
      if (e.file_size() == whole) return true;
    return false;
  }));
  Tick();
  EXPECT_FALSE(word.Polling());
  // The default Reverse turns the green page into Magenta.
  EXPECT_TRUE(AllOf(word.Preview(), Magenta));
}

TEST_F(TWordOnFake, NoRequestForAPathItsFieldCannotHoldWhole) {
  StartConverter();
  // Absolute paths of 263 and 264 bytes.
  const size_t base = dir_.Path().size() + 1;
  // base counts the temporary folder and one slash, so the two names make full paths of exactly
  // 263 and 264 bytes.
  const std::string fits = Document(std::string(263 - base, 'f').c_str(), {"FF0000"});
  const std::string over = Document(std::string(264 - base, 'o').c_str(), {"FF0000"});
  ASSERT_EQ(fits.size(), 263u);
  ASSERT_EQ(over.size(), 264u);
  TWordObject word(nullptr);
  // The 264-byte path cannot fit its field with a terminator, so the object neither sends nor
  // polls.
  word.SetFileName(over);
  EXPECT_FALSE(word.Polling());
  EXPECT_EQ(PageflatClient().SentCount(), 0);
  word.SetFileName(fits);
  EXPECT_TRUE(word.Polling());
  EXPECT_EQ(PageflatClient().SentCount(), 1);
  ASSERT_TRUE(WaitForBitmap());

  // Nor for a bitmap path that long: a temporary folder deep enough.
  PageflatClient().Stop();
  // With TMPDIR this deep, the client's folder is made inside it, and every bitmap path it names
  // is meant to overrun the 264-byte bitmap field.
  const std::string deep = dir_.Path() + "/" + std::string(200, 't') + "/" + std::string(40, 'u');
  fs::create_directories(deep);
  {
    TEnv tmp("TMPDIR", deep.c_str());
    StartConverter();
  }
  TWordObject other(nullptr);
  other.SetFileName(fits);
  // Here the document path fits, but the bitmap path does not, so again nothing is sent.
  EXPECT_FALSE(other.Polling());
  EXPECT_EQ(PageflatClient().SentCount(), 0);
}

TEST_F(TWordOnFake, BitmapNamesAreNewWithinTheProcessAndPassOverFilesThatExist) {
  StartConverter();
  TPageflatClient& c = PageflatClient();
  const std::string a = c.NewBitmapPath();
  const std::string b = c.NewBitmapPath();
  EXPECT_NE(a, b);
  // A file with the next name already there is passed over.
  const unsigned long last = std::stoul(fs::path(b).stem().string());
  const std::string next = c.Folder() + std::to_string(last + 1) + ".Bmp";
  test::WriteFile(next, "x");
  const std::string d = c.NewBitmapPath();
  EXPECT_NE(d, next);
  EXPECT_EQ(d.rfind(c.Folder(), 0), 0u);
  struct stat st;
  ASSERT_EQ(::stat(c.Folder().c_str(), &st), 0);
  // The client's folder is open to its owner only.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(TWordOnFake, AConverterThatTakesNoMoreIsNotWaitedFor) {
  {
    TEnv slow("FAKE_PAGEFLAT_DELAY_MS", "60000");  // it reads one request and renders a minute
    StartConverter();
  }
  TPageflatClient& c = PageflatClient();
  const TConvertRequest request{Document("a.doc", {"FF0000"}), c.Folder() + "x.Bmp", 8, 8, false};
  // Once the fake has taken the first request it reads no more; until then (a busy machine)
  // what it takes would leave room for one more.
  ASSERT_TRUE(c.Send(request));
  ASSERT_TRUE(platform::test::WaitForFiles(dir_.Path(), [&] { return Logged().size() == 1; }));
  int sent = 1;
  while (sent < 100000 && c.Send(request)) ++sent;
  EXPECT_LT(sent, 100000);  // the socket filled up, and Send said so at once
  // SentCount counts only the sends that succeeded.
  EXPECT_EQ(c.SentCount(), sent);
  EXPECT_TRUE(c.Running());
  // A Word object then skips its request, as without a converter.
  TWordObject word(nullptr);
  word.SetFileName(request.Document);
  // A converter that is still running but no longer takes requests makes the object skip its
  // request, just as when none runs.
  EXPECT_FALSE(word.Polling());
}

// ---- Records ------------------------------------------------------------------------------------

TEST_F(TWordOnFake, TheRecordStacksEveryPageInvertedWithReverse) {
  // Writing a record runs the program named by CORVANE_PAGEFLAT, here the fake. This test starts
  // no converter client.
  TEnv program("CORVANE_PAGEFLAT", FAKE_PAGEFLAT_PROGRAM);
  TWordObject word(nullptr);
  word.SetBounds(4, 2, 16, 8);
  word.SetFileName(Document("rgb.doc", {"FF0000", "00FF00", "0000FF"}));
  word.SetMethod(dmLeftMoveIn);
  word.SetSpeed(dsThree);
  // Red, green and blue are exact in 16 bits, and so are their inverses.
  EXPECT_EQ(test::RecordOf(word),
            PictureWindow({4, 2, 20, 10}, Filled(16, 8, {Cyan, Magenta, Yellow}), 8, 3, true));
  word.SetReverse(false);
  word.SetTransparent(false);
  EXPECT_EQ(test::RecordOf(word),
            PictureWindow({4, 2, 20, 10}, Filled(16, 8, {Red, Green, Blue}), 8, 3, false));
}

TEST_F(TWordOnFake, WordToBitmapResults) {
  TEnv program("CORVANE_PAGEFLAT", FAKE_PAGEFLAT_PROGRAM);
  // The strip is 8 wide and StripHeight(8, 4) rows tall, in 16-bit format like the pages the
  // callback receives.
  TBitmap strip(8, StripHeight(8, 4), platform::pf16bit);
  const std::string three = Document("three.doc", {"FF0000", "00FF00", "0000FF"});
  struct TSeen {
    std::vector<int> Indexes;
    int RefuseAt = 0;
  };
  auto record = [](void* context, const TBitmap& page, int index, TBitmap& s, bool reverse,
                   int h, int w) {
    auto* seen = static_cast<TSeen*>(context);
    EXPECT_EQ(page.PixelFormat(), platform::pf16bit);
    EXPECT_EQ(page.Width(), 8);
    EXPECT_EQ(h, 4);
    EXPECT_EQ(w, 8);
    // Returning false from the callback stops the conversion at that page.
    if (index == seen->RefuseAt) return false;
    seen->Indexes.push_back(index);
    return CopyPageToStrip(nullptr, page, index, s, reverse, h, w);
  };
  TSeen all;
  // Indexes start at 1, and a full run returns the page count plus one. The refused run returns 2
  // with only page 1 recorded.
  EXPECT_EQ(WordToBitmap(three, 8, 4, record, &all, strip, false), 4);  // n + 1
  EXPECT_EQ(all.Indexes, (std::vector<int>{1, 2, 3}));
  // Rows 4–7 hold page 2, and Reverse is off here, so the pixel is plain Green.
  EXPECT_EQ(strip.GetPixel(7, 4), Green);
  TSeen refused;
  refused.RefuseAt = 2;
  EXPECT_EQ(WordToBitmap(three, 8, 4, record, &refused, strip, false), 2);
  EXPECT_EQ(refused.Indexes, (std::vector<int>{1}));

  // A missing document gives -2, a page line the fake cannot read gives -4, and running out of the
  // limit passed as the last argument gives -2 as well.
  EXPECT_EQ(WordToBitmap(dir_.File("missing.doc"), 8, 4, record, &all, strip, false), -2);
  EXPECT_EQ(WordToBitmap(Document("bad.doc", {"FF0000", "nonsense"}), 8, 4, record, &all, strip,
                         false),
            -4);
  {
    TEnv slow("FAKE_PAGEFLAT_DELAY_MS", "60000");
    EXPECT_EQ(WordToBitmap(three, 8, 4, record, &all, strip, false, 100), -2);  // time limit
  }
  {
    TEnv noOffice("FAKE_PAGEFLAT_EXIT", "2");
    // A converter that exits with code 2, or no program at the named path, gives -1.
    EXPECT_EQ(WordToBitmap(three, 8, 4, record, &all, strip, false), -1);
  }
  {
    TEnv noConverter("CORVANE_PAGEFLAT", dir_.File("nothing").c_str());
    EXPECT_EQ(WordToBitmap(three, 8, 4, record, &all, strip, false), -1);
  }
}

TEST_F(TWordOnFake, TheStripTakesOnlyWholePagesThatFit) {
  TEnv program("CORVANE_PAGEFLAT", FAKE_PAGEFLAT_PROGRAM);
  TBitmap strip(4, 8, platform::pf16bit);  // two pages of 4 x 4
  const int k = WordToBitmap(Document("three.doc", {"FF0000", "00FF00", "0000FF"}), 4, 4,
                             CopyPageToStrip, nullptr, strip, true);
  EXPECT_EQ(k, 3);  // the third page did not fit and does not count
  EXPECT_TRUE(test::SamePixels(strip, Filled(4, 4, {Cyan, Magenta})));
}

TEST_F(TWordOnFake, ADocumentThatGivesNoPageSendsNothingAndThePageCountsOneObjectLess) {
  TLeaf page(nullptr);
  auto* text = new TText(&page);
  text->SetParent(&page);
  auto* word = new TWordObject(&page);
  word->SetParent(&page);
  word->SetBounds(0, 0, 16, 8);
  const std::string doc = Document("a.doc", {"FF0000"});
  word->SetFileName(doc);
  // Renders the page's record and reads the 16-bit count at byte offset 2; the page holds a text
  // object and the Word object.
  auto objectCount = [&] {
    TProgramStream s;
    page.SetRecordSelf(&s);
    return platform::LoadU16(s.Bytes().data() + 2);
  };
  {
    TEnv noConverter("CORVANE_PAGEFLAT", dir_.File("nothing").c_str());  // -1
    // With no converter program the Word object writes no record, and the page counts only the
    // text object.
    EXPECT_EQ(objectCount(), 1);
    EXPECT_TRUE(test::RecordOf(*word).empty());
  }
  TEnv program("CORVANE_PAGEFLAT", FAKE_PAGEFLAT_PROGRAM);
  EXPECT_EQ(objectCount(), 2);
  // With the document removed the conversion fails, and the Word object is again left out of the
  // count.
  fs::remove(doc);  // -2
  EXPECT_EQ(objectCount(), 1);
  // Sizes without a whole page in the strip send nothing either, without running anything.
  Document("a.doc", {"FF0000"});
  for (auto [w, h] : {std::pair{0, 8}, {16, 0}}) {
    word->SetBounds(0, 0, w, h);
    EXPECT_TRUE(test::RecordOf(*word).empty()) << w << " x " << h;
  }
  // One no record's rectangle holds stops the send by name.
  word->SetBounds(0, 0, 16, 70000);
  // StripHeight is also 0 for 16 × 70000, yet this height throws EObjectRecordError instead of
  // giving an empty record.
  EXPECT_THROW(test::RecordOf(*word), EObjectRecordError);
}

TEST_F(TWordOnFake, ARecordNeitherWaitsForNorStopsAPreviewRequest) {
  const std::string hold = dir_.File("hold");
  ASSERT_EQ(::mkfifo(hold.c_str(), 0600), 0);
  {
    TEnv held("FAKE_PAGEFLAT_HOLD", hold.c_str());
    StartConverter();
  }
  // The preview's converter is held on the FIFO, while the record runs its own program from
  // CORVANE_PAGEFLAT.
  TEnv program("CORVANE_PAGEFLAT", FAKE_PAGEFLAT_PROGRAM);
  TWordObject word(nullptr);
  word.SetBounds(0, 0, 16, 8);
  word.SetFileName(Document("a.doc", {"0000FF"}));
  ASSERT_TRUE(word.Polling());
  // The preview is held back; the record is written all the same.
  EXPECT_EQ(test::RecordOf(word),
            PictureWindow({0, 0, 16, 8}, Filled(16, 8, {Yellow}), 1, 1, true));
  EXPECT_TRUE(word.Polling());
  ::close(::open(hold.c_str(), O_WRONLY));
  ASSERT_TRUE(WaitForBitmap());
  Tick();
  EXPECT_FALSE(word.Polling());
  // Once released, the held preview request still completes on its own.
  EXPECT_TRUE(AllOf(word.Preview(), Yellow));
}

}  // namespace
}  // namespace model
