// The multi-line text object TMultiText and RenderRichText: pictures against the drawing layer's
// own glyphs, the height limit, files, records against the landed writer and object text.
#include "model/objects/rtf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "model/FormConstructEx.h"
#include "model/objects/tests/ObjectsTestSupport.h"
#include "model/stream/StreamContext.h"
#include "model/stream/WindowRecords.h"
#include "model/tests/TempDir.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/FontEngine.h"
#include "platform/media/RichTextLayout.h"

namespace model {
namespace {

using platform::TBitmap;
using platform::TCanvas;
using platform::TRichDocument;
using platform::TRichFormat;
using test::Gbk;
using test::Lines;

// Converts whole points to the half points the run format stores, so 12 pt becomes HalfPoints 24.
// The size sets the line heights the tests compute, and the colour lets a test find a run's pixels
// in the picture.
TRichFormat Format(int points, platform::TColor color) {
  TRichFormat f;
  f.HalfPoints = points * 2;
  f.Color = color;
  return f;
}

// A document of one paragraph per text, each one run in `format`.
TRichDocument Paragraphs(const std::vector<std::u32string>& texts, const TRichFormat& format) {
  // Each text gets its own paragraph holding one run, so layout starts a new line at every entry.
  // The 5000-entry vectors below rely on this to make 5000 lines of identical height.
  TRichDocument d;
  for (const std::u32string& t : texts) {
    d.Paragraphs.emplace_back();
    d.Paragraphs.back().Append(format, t);
  }
  return d;
}

// Visits every pixel and stops at the first one that is not clBlack. A bitmap with zero width or
// height has no pixels, so it passes.
bool AllBlack(const TBitmap& b) {
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (b.GetPixel(x, y) != platform::clBlack) return false;
  return true;
}

// The table is compared as one joined string converted to GBK, so the row order, the `$000000F0`
// suffix and the spaces around the TStringList caption must all match exactly. The shared effect
// and speed rows sit between the editor row and the boolean rows.
TEST(RichTextTable, EqualsThePartsList) {
  TMultiText text(nullptr);
  EXPECT_EQ(test::Joined(text.PropertyTable()), platform::Utf8ToGbk(std::string(R"(Text|名称
Left|左上角X坐标
Top|左上角Y坐标
Width|宽度
Height|高度
FileName|文件名|$000000F0
Transparent|是否透明
Method|显示方式
Speed|显示速度
Fixed|固定显示
TStringList| 点击按钮编辑文字 
)") + test::kEffectAndSpeedRows + R"(True|是
False|否
)"));
}

// The expected lines are in alphabetical order by property name, so a newly published property
// must be inserted at its sorted place. The bounds come from the constructor's 160 by 64 size.
TEST(RichTextDefaults, NewObjectWritesTheseLines) {
  TMultiText text(nullptr);
  text.SetName("MultiText0");
  EXPECT_EQ(test::ObjectText(text), Lines({"Object MultiText0:TMultiText",
                                           "  Fixed=False",
                                           "  Height=64",
                                           "  Left=0",
                                           "  Method=dmCopy",
                                           "  Name='MultiText0'",
                                           "  Speed=dsFirst",
                                           "  Tag=0",
                                           "  Top=0",
                                           "  Transparent=True",
                                           "  Width=160",
                                           "End"}));
  // The constructor's size gave the picture its width; an empty document has no height.
  EXPECT_EQ(text.Picture().Width(), 160);
  // With no file set, the width still follows the object, while the height comes from laying out
  // an empty document, which gives zero rows.
  EXPECT_EQ(text.Picture().Height(), 0);
}

// ---- RenderRichText ---------------------------------------------------------------------------

TEST(RenderRichText, RunsShareABaselineAndLinesAlign) {
  // "Ab" at 12 pt red and "Cd" at 24 pt green on one line, then "中" at 12 pt yellow centred.
  const TRichFormat small = Format(12, platform::clRed);
  const TRichFormat large = Format(24, platform::clLime);
  const TRichFormat centred = Format(12, platform::clYellow);
  // Two paragraphs are created first, then filled. The first holds two runs that must share one
  // line, and the second holds a centred single run.
  TRichDocument d;
  d.Paragraphs.resize(2);
  d.Paragraphs[0].Append(small, U"Ab");
  d.Paragraphs[0].Append(large, U"Cd");
  d.Paragraphs[1].Alignment = platform::paCenter;
  d.Paragraphs[1].Append(centred, U"中");

  // The places, from the fonts' own metrics; the glyphs, from TextOut.
  const auto smallFont = platform::RealizeFont(small.Font());
  const auto largeFont = platform::RealizeFont(large.Font());
  const auto& sm = smallFont->Metrics();
  const auto& lm = largeFont->Metrics();
  // A line's height is the largest ascent plus the largest descent among its runs, not either
  // font's Height. For example, if small had ascent 13 and descent 3 and large had ascent 26 and
  // descent 6, the first line would be 26 + 6 = 32 rows.
  const int ascent = std::max(sm.Ascent, lm.Ascent);
  const int firstHeight = ascent + std::max(sm.Descent, lm.Descent);
  // The second line has one run, so its height is simply that font's own Height.
  const int secondHeight = platform::RealizeFont(centred.Font())->Metrics().Height;
  constexpr int kWidth = 200;
  // The expected height is the sum of the two line heights. The picture below starts only 7 rows
  // tall, which shows that RenderRichText sets the height from the layout instead of keeping the
  // bitmap's own.
  TBitmap expected(kWidth, firstHeight + secondHeight);
  {
    TCanvas c(expected);
    // A clear brush draws only the glyphs, without filling their cells, so the expected pixels
    // match text drawn over the bitmap's initial background.
    c.Brush.Style = platform::bsClear;
    c.Font = small.Font();
    // Each run is lowered by the difference between the line's ascent and its own ascent, which
    // puts both runs on one baseline. The small run moves down by lm.Ascent minus sm.Ascent, and
    // the large run by 0.
    c.TextOut(0, ascent - sm.Ascent, "Ab");
    // The second run starts where the first ends, measured in the first run's font.
    const int x = c.TextWidth("Ab");
    c.Font = large.Font();
    c.TextOut(x, ascent - lm.Ascent, "Cd");
    c.Font = centred.Font();
    // Centring puts the text at half the free width, using integer division of 200 minus the
    // glyph's width.
    c.TextOut((kWidth - c.TextWidth(Gbk("中"))) / 2, firstHeight, Gbk("中"));
  }
  // If both ascents were equal, the baseline offsets would all be zero and the shared baseline
  // would go untested.
  ASSERT_GT(lm.Ascent, sm.Ascent);

  TBitmap picture(kWidth, 7);
  // Returns 0 here. The next test shows it returns 1 when the height limit cuts the document.
  EXPECT_EQ(RenderRichText(d, picture), 0);
  EXPECT_TRUE(test::SamePixels(picture, expected));
  EXPECT_TRUE(test::HasColor(picture, platform::clRed));
  EXPECT_TRUE(test::HasColor(picture, platform::clLime));
  EXPECT_TRUE(test::HasColor(picture, platform::clYellow));
}

TEST(RenderRichText, EndsAtTheLastWholeLineWithinSixtyThousandPixels) {
  // 5000 lines of 16 pixels: 80000 pixels, cut to 3750 whole lines.
  const std::vector<std::u32string> lines(5000, U"x");
  TBitmap picture(40, 0);
  // At 12 pt each line is 16 rows, so 5000 lines would need 80000 rows. Rendering stops at 60000 /
  // 16 = 3750 whole lines and returns 1.
  EXPECT_EQ(RenderRichText(Paragraphs(lines, Format(12, platform::clRed)), picture), 1);
  EXPECT_EQ(picture.Height(), 60000);
  EXPECT_TRUE(test::HasColor(picture, platform::clRed));

  // Lines that do not divide 60000 end at the last one that fits whole.
  const TRichDocument tall = Paragraphs(lines, Format(13, platform::clRed));
  const int line = platform::LayoutRichText(tall, 40).Lines()[0].Height();
  ASSERT_NE(60000 % line, 0);
  EXPECT_EQ(RenderRichText(tall, picture), 1);
  // For instance, a 17-row line gives 60000 / 17 = 3529 lines, which is 3529 × 17 = 59993 rows,
  // leaving a partial line out.
  EXPECT_EQ(picture.Height(), 60000 / line * line);

  // Within the limit nothing is cut.
  const std::vector<std::u32string> few(10, U"x");
  // The same 60000-row bitmap is reused and shrinks to 10 × 16 = 160 rows, so its height is
  // recomputed on every call and never kept.
  EXPECT_EQ(RenderRichText(Paragraphs(few, Format(12, platform::clRed)), picture), 0);
  EXPECT_EQ(picture.Height(), 160);
}

TEST(RenderRichText, ALineTallerThanAPageEnds) {
  // 600 pt: a line 800 pixels high, more than the 512 of a measuring page.
  TRichDocument d = Paragraphs({U"AB", U"C"}, Format(600, platform::clRed));
  TBitmap picture(2000, 0);
  // A single line taller than a page is not treated as cut, so the result is 0.
  EXPECT_EQ(RenderRichText(d, picture), 0);
  const auto lines = platform::LayoutRichText(d, 2000).Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_GE(lines[0].Height(), 800);
  // Both lines are kept whole, so the height is their exact sum with nothing clipped.
  EXPECT_EQ(picture.Height(), lines[0].Height() + lines[1].Height());
}

TEST(RenderRichText, AnEmptyDocumentFillsBlackAtTheCurrentSize) {
  TBitmap picture(30, 20);
  TCanvas(picture).FillRect({0, 0, 30, 20});  // white
  // With nothing to lay out, the bitmap keeps its 30 by 20 size, and the white fill above is
  // painted over with black.
  EXPECT_EQ(RenderRichText(TRichDocument{}, picture), 0);
  EXPECT_EQ(picture.Width(), 30);
  EXPECT_EQ(picture.Height(), 20);
  EXPECT_TRUE(AllBlack(picture));
}

// ---- TMultiText ----------------------------------------------------------------------------

class TMultiTextObject : public ::testing::Test {
 protected:
  // The stream context is shared state, so each test sets its colour mode here and resets it
  // afterwards, keeping one test's mode from leaking into the next.
  void SetUp() override { StreamContext().SetColorMode(3); }
  void TearDown() override { StreamContext().Reset(); }
  // Each test gets its own temporary directory for the files it writes.
  test::TTempDir dir_;
};

TEST_F(TMultiTextObject, PlainTextIsDrawnInTheCanvasFontAndSentAsItsPicture) {
  const std::string name = dir_.File("plain.txt");
  // The file holds GBK bytes with a CR LF between the lines, which must produce two lines, not a
  // line holding a stray CR.
  test::WriteFile(name, Gbk("第一行\r\nAB"));
  TMultiText text(nullptr);
  text.SetBounds(4, 6, 100, 40);
  text.SetFileName(name);
  EXPECT_EQ(text.FileName(), name);

  // Two lines in "宋体" 12 pt red, on black, as wide as the object.
  TBitmap expected(100, 32);
  {
    // The expected picture is 32 rows, two 16-row lines in the display font, at the object's
    // 100-pixel width.
    TCanvas c(expected);
    c.Font = DisplayFont();
    c.Brush.Style = platform::bsClear;
    c.TextOut(0, 0, Gbk("第一行"));
    c.TextOut(0, 16, "AB");
  }
  EXPECT_TRUE(test::SamePixels(text.Picture(), expected));

  text.SetMethod(dmCenterToFourSide);
  text.SetSpeed(dsFive);
  text.SetTransparent(false);
  TProgramStream want;
  // The record's rectangle holds right and bottom edges: 4 + 100 = 104 and 6 + 40 = 46. The
  // picture sent is the rendered 100 by 32 one, not the object's 40-row height.
  WritePictureWindow(TRecordRect{4, 6, 104, 46}, expected, 7, 5, false, want);
  EXPECT_EQ(test::RecordOf(text), want.Bytes());
}

TEST_F(TMultiTextObject, RtfInTheEditorsFormIsRenderedWithItsRunsAndAlignment) {
  // One font from the font button (黑体, 16 pt, green), Chinese text, centred.
  const std::string name = dir_.File("editor.rtf");
  // `\fs32` is in half points, so 16 pt, and `\qc` centres the paragraph. These match the
  // hand-built font and the centred TextOut below.
  test::WriteFile(name,
                  "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fcharset134 \\'ba\\'da\\'cc\\'e5;}}"
                  "{\\colortbl ;\\red0\\green255\\blue0;}\r\n"
                  "\\pard\\qc{\\plain\\f0\\fs32\\cf1 \\'d6\\'d0AB}\\par\r\n}");
  TMultiText text(nullptr);
  text.SetFileName(name);
  platform::TFontDescription font;
  font.Name = Gbk("黑体");
  font.SetSize(16);
  font.Color = platform::clLime;
  font.Charset = 134;
  // A single line, so the expected height is that font's Height, drawn at the default 160-pixel
  // width.
  const int height = platform::RealizeFont(font)->Metrics().Height;
  TBitmap expected(160, height);
  {
    TCanvas c(expected);
    c.Font = font;
    c.Brush.Style = platform::bsClear;
    const std::string line = Gbk("中") + "AB";
    c.TextOut((160 - c.TextWidth(line)) / 2, 0, line);
  }
  EXPECT_TRUE(test::SamePixels(text.Picture(), expected));
}

TEST_F(TMultiTextObject, PaintsOpaqueOnBlackOrTransparentWithBlackAsKey) {
  const std::string name = dir_.File("ab.txt");
  test::WriteFile(name, "AB");
  TMultiText text(nullptr);
  // The bounds 2, 3, 40, 30 cover the pixels from (2,3) up to (42,33), which is the black
  // rectangle the opaque expectation fills.
  text.SetBounds(2, 3, 40, 30);
  text.SetFileName(name);
  text.SetTransparent(false);

  TBitmap expected(50, 40);
  {
    TCanvas c(expected);
    c.Brush = {platform::clBlue, platform::bsSolid};
    c.FillRect({0, 0, 50, 40});
    c.Brush = {platform::clBlack, platform::bsSolid};
    c.FillRect({2, 3, 42, 33});
    c.Font = DisplayFont();
    c.Brush.Style = platform::bsClear;
    c.TextOut(2, 3, "AB");
  }
  // The page is filled blue first, and the opaque object then covers its bounds with black before
  // drawing the text.
  EXPECT_TRUE(test::SamePixels(test::PaintedOnBlue(text, 50, 40), expected));

  text.SetTransparent(true);
  // Transparent painting treats black as the key colour, so every black pixel of the opaque result
  // becomes the page's blue, and the glyph pixels stay as they were.
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 50; ++x)
      if (expected.GetPixel(x, y) == platform::clBlack) expected.SetPixel(x, y, platform::clBlue);
  EXPECT_TRUE(test::SamePixels(test::PaintedOnBlue(text, 50, 40), expected));
}

TEST_F(TMultiTextObject, AnEmptyFilePaintsBlackAndSendsThePicturesSize) {
  const std::string name = dir_.File("text.txt");
  test::WriteFile(name, "AB\r\nCD");
  TMultiText text(nullptr);
  text.SetFileName(name);
  // Two 16-row lines render a 32-row picture when the name is set.
  ASSERT_EQ(text.Picture().Height(), 32);
  // Emptied on disk: the send renders nothing into the picture as it is.
  test::WriteFile(name, "");
  TProgramStream want;
  WritePictureWindow(TRecordRect{0, 0, 160, 64}, TBitmap(160, 32), 1, 1, true, want);
  EXPECT_EQ(test::RecordOf(text), want.Bytes());
  text.SetTransparent(false);
  const TBitmap page = test::PaintedOnBlue(text, 160, 64);
  // The object covers the whole 160 by 64 page, so opaque painting leaves no blue and nothing
  // drawn on the black.
  EXPECT_TRUE(AllBlack(page));
}

TEST_F(TMultiTextObject, AnUnreadableFileEmptiesTheNameAndSendsAnEmptyPicture) {
  const std::string name = dir_.File("text.txt");
  test::WriteFile(name, "AB");
  TMultiText text(nullptr);
  text.SetFileName(name);
  // Three kinds of bad input: a file that does not exist, a directory, and an endless device. Each
  // one clears the name and the document and sends an empty picture.
  for (const std::string& bad : {dir_.File("missing.rtf"), dir_.Path(), std::string("/dev/zero")}) {
    text.SetFileName(bad);
    EXPECT_EQ(text.FileName(), "") << bad;
    EXPECT_TRUE(text.Document().Empty()) << bad;
    TProgramStream want;
    WritePictureWindow(TRecordRect{0, 0, 160, 64}, TBitmap(), 1, 1, true, want);
    EXPECT_EQ(test::RecordOf(text), want.Bytes()) << bad;
  }
  // A file gone by the time of sending: still a record, with an empty picture; the name stays.
  text.SetFileName(name);
  // The file is removed after a successful set, so only the send sees it missing. That is why the
  // name is kept here, unlike the failed sets above.
  std::filesystem::remove(name);
  TProgramStream want;
  WritePictureWindow(TRecordRect{0, 0, 160, 64}, TBitmap(), 1, 1, true, want);
  EXPECT_EQ(test::RecordOf(text), want.Bytes());
  EXPECT_EQ(text.FileName(), name);
}

// Widths the drawing layer refuses are widths no record's rectangle holds either: the object is
// taken and paints nothing, and the send stops, naming it, instead of leaving it out.
TEST_F(TMultiTextObject, AWidthTheDrawingLayerRefusesShowsNothingAndStopsTheSend) {
  const std::string name = dir_.File("text.txt");
  test::WriteFile(name, "AB");
  TLeaf page(nullptr);
  // The page owns the object and deletes it, and SetParent makes it one of the page's painted and
  // recorded children.
  auto* text = new TMultiText(&page);
  text->SetParent(&page);
  text->SetFileName(name);
  // Both a very large width and a negative width must be refused by the drawing layer without
  // throwing from the setter.
  for (int width : {70000, -5}) {
    SCOPED_TRACE(width);
    EXPECT_NO_THROW(text->SetWidth(width));
    EXPECT_TRUE(text->Picture().Empty());
    TBitmap surface(50, 50);
    TCanvas canvas(surface);
    EXPECT_NO_THROW(PaintChildren(page, canvas));
    TProgramStream s;
    // Recording the page throws EObjectRecordError instead of silently writing the page without
    // this object.
    EXPECT_THROW(page.SetRecordSelf(&s), EObjectRecordError);
  }
}

TEST_F(TMultiTextObject, LoadedFromObjectTextRendersAtItsOwnWidth) {
  // FileName comes before Width in the text; the object is still 160 pixels wide then.
  const std::string name = dir_.File("long.txt");
  test::WriteFile(name, std::string(40, 'W'));
  // FileName is read before Width, so the file is first laid out at the default 160 width. The
  // later Width=400 must cause a new layout.
  const std::string text = Lines({"Object MultiText4:TMultiText", "  FileName='" + name + "'",
                                  "  Height=40", "  Width=400", "End"});
  TLeaf page(nullptr);
  ASSERT_TRUE(test::ReadInto(page, text));
  auto* multi = dynamic_cast<TMultiText*>(page.Components(0));
  ASSERT_NE(multi, nullptr);
  EXPECT_EQ(multi->Picture().Width(), 400);
  // Forty W characters fit on one line at 400 pixels but would wrap at 160, so a single-line
  // height proves the rerender used the new width.
  const int oneLine = platform::LayoutRichText(multi->Document(), 400).Lines()[0].Height();
  EXPECT_EQ(multi->Picture().Height(), oneLine);  // not broken at 160
}

TEST_F(TMultiTextObject, ObjectTextRoundTripKeepsEveryValue) {
  const std::string name = dir_.File("text.txt");
  test::WriteFile(name, Gbk("多行文本"));
  TLeaf page(nullptr);
  auto* text = new TMultiText(&page);
  text->SetParent(&page);
  text->SetName("MultiText0");
  text->SetBounds(7, 8, 120, 48);
  text->SetFileName(name);
  text->SetTransparent(false);
  text->SetMethod(dmRightBottomMoveIn);
  text->SetSpeed(dsEight);
  text->SetFixed(true);
  text->SetText(Gbk("多行文本1"));

  EXPECT_GT(test::ExpectRoundTrip(page).size(), 16u + 28u + 12u);  // a picture was sent
}

}  // namespace
}  // namespace model
