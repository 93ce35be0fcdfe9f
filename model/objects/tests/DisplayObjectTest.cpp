// The shared part of the display objects: enumerations, rows, records, painting and files.
#include "model/objects/DisplayObject.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "model/tests/TempDir.h"
#include "platform/base/GbkText.h"
#include "platform/component/ClassBuilder.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"

namespace model {
namespace {

using platform::Utf8ToGbk;

// Both enumerations are checked through their type info: 21 display methods and 8 speeds, each
// ordinal mapping to its identifier, and each caption compared in GBK.
TEST(DisplayEnums, NamesOrdinalsAndCaptions) {
  const auto& methods = TypeDisplayMethod();
  EXPECT_EQ(methods.Name(), "TDisplayMethod");
  ASSERT_EQ(methods.EnumNames().size(), 21u);
  EXPECT_EQ(platform::GetEnumName(methods, dmCopy), "dmCopy");
  EXPECT_EQ(platform::GetEnumName(methods, dmFlicker), "dmFlicker");
  EXPECT_EQ(platform::GetEnumName(methods, dmBottomToTopRollEx), "dmBottomToTopRollEx");
  EXPECT_EQ(DisplayMethodCaption(dmFlicker), Utf8ToGbk("闪  烁"));
  EXPECT_EQ(DisplayMethodCaption(dmBottomToTopRollEx), Utf8ToGbk("连续下滚"));
  // Ordinal 21 is one past the last method, dmBottomToTopRollEx at 20, and gives an empty caption
  // rather than an error.
  EXPECT_EQ(DisplayMethodCaption(21), "");

  const auto& speeds = TypeDisplaySpeed();
  EXPECT_EQ(speeds.Name(), "TDisplaySpeed");
  ASSERT_EQ(speeds.EnumNames().size(), 8u);
  EXPECT_EQ(platform::GetEnumName(speeds, dsEight), "dsEight");
  EXPECT_EQ(DisplaySpeedCaption(dsThree), Utf8ToGbk("三级速度"));

  EXPECT_EQ(TypeFontSet().EnumNames(), (std::vector<std::string>{"fs16", "fs24"}));
  EXPECT_EQ(TypeAlignment().EnumNames(),
            (std::vector<std::string>{"taLeftJustify", "taRightJustify", "taCenter"}));

  // The card's codes: ordinal + 1.
  EXPECT_EQ(EffectCode(dmCopy), 1);
  // dmBottomToTopRollEx is ordinal 20, so its code is 21; speeds map the same way, dsFirst 0 to 1
  // and dsEight 7 to 8.
  EXPECT_EQ(EffectCode(dmBottomToTopRollEx), 21);
  EXPECT_EQ(SpeedCode(dsFirst), 1);
  EXPECT_EQ(SpeedCode(dsEight), 8);
}

// Each builder appends "Name|Caption" rows in GBK, in call order, to the same list, so the
// expected list is the five groups laid end to end.
TEST(DisplayRows, SharedBuildersGiveThePartsRows) {
  TTableRows rows;
  AddBoundsRows(rows);
  // With true the same four bounds rows come out, but Width and Height carry a trailing '|'.
  AddBoundsRows(rows, true);
  // The given name becomes the prefix of each font row, here "Font.".
  AddFontRows(rows, "Font");
  AddFontStyleRows(rows);
  AddBooleanRows(rows);
  const std::vector<const char*> expected = {
      "Left|左上角X坐标", "Top|左上角Y坐标", "Width|宽度",     "Height|高度",
      "Left|左上角X坐标", "Top|左上角Y坐标", "Width|宽度|",    "Height|高度|",
      "Font.Name|字体名", "Font.Color|颜色", "Font.Style|样式", "Font.Size|大小",
      "fsBold|粗体",      "fsItalic|斜体",   "fsUnderLine|下划线", "fsStrikeOut|删除线",
      "True|是",          "False|否"};
  ASSERT_EQ(rows.size(), expected.size());
  // Each expected row is UTF-8 source text, converted to GBK before comparing; the index is
  // streamed so a failure names the row.
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i], Utf8ToGbk(expected[i])) << i;

  TTableRows values;
  AddMethodRows(values);
  AddSpeedRows(values);
  // 21 method rows come first, then 8 speed rows, 29 in all, so index 21 is the first speed row.
  ASSERT_EQ(values.size(), 29u);
  EXPECT_EQ(values[0], Utf8ToGbk("dmCopy|立即显示"));
  EXPECT_EQ(values[17], Utf8ToGbk("dmFlicker|闪  烁"));
  EXPECT_EQ(values[20], Utf8ToGbk("dmBottomToTopRollEx|连续下滚"));
  EXPECT_EQ(values[21], Utf8ToGbk("dsFirst|一级速度"));
  EXPECT_EQ(values[28], Utf8ToGbk("dsEight|八级速度"));

  TBasePropertyTable table;
  // The "Text|名称" row is put before the given rows, so one given row makes a count of 2.
  FillPropertyTable(table, {Utf8ToGbk("Fixed|固定显示")});
  ASSERT_EQ(table.Count(), 2);
  EXPECT_EQ(table[0], Utf8ToGbk("Text|名称"));
  EXPECT_EQ(table[1], Utf8ToGbk("Fixed|固定显示"));
}

TEST(DisplayFont, IsSongTwelvePointRedGb2312) {
  const platform::TFontDescription font = DisplayFont();
  EXPECT_EQ(font.Name, Utf8ToGbk("宋体"));
  EXPECT_EQ(font.Size(), 12);
  // A negative height is the character height in pixels; 12 points at 96 pixels per inch is 16.
  EXPECT_EQ(font.Height, -16);
  EXPECT_EQ(font.Color, 0x0000FFu);
  EXPECT_EQ(font.Charset, 134);
}

// A graphic control whose paint and record do what a test asks.
class TProbe : public platform::TGraphicControl {
  // Declares StaticClassInfo, which is defined below with TGraphicControl as the parent class.
  DECLARE_CLASS_INFO()
  explicit TProbe(platform::TComponent* owner) : TGraphicControl(owner) {}
  // With no handler set, Paint draws nothing.
  std::function<void(platform::TCanvas&)> OnPaint;
  void Paint(platform::TCanvas& canvas) override {
    if (OnPaint) OnPaint(canvas);
  }
};

// The function-local static builds the class info on the first call, and later calls return the
// same object.
const platform::TClassInfo& TProbe::StaticClassInfo() {
  static const platform::TClassInfo info =
      platform::TClassBuilder<TProbe, platform::TGraphicControl>("TProbe").Build();
  return info;
}

TEST(DisplayRecords, RectangleIsTheBounds) {
  TProbe probe(nullptr);
  probe.SetBounds(10, 20, 160, 64);
  // The record rectangle is left, top, right and bottom: 10 + 160 = 170 and 20 + 64 = 84.
  EXPECT_EQ(ObjectRecordRect(probe), (TRecordRect{10, 20, 170, 84}));
  // Far out: the sum is made in 64 bits, so its low 16 bits are still the true ones.
  probe.SetBounds(0x7FFFFFF0, 0, 0x20, 1);
  TProgramStream s;
  WriteRecordRect(ObjectRecordRect(probe), s);
  const uint8_t* b = s.Memory();
  // The fields are little-endian u16s: left at byte 0, top at 2, right at 4, bottom at 6.
  EXPECT_EQ(b[0] | (b[1] << 8), 0xFFF0);
  EXPECT_EQ(b[4] | (b[5] << 8), 0x0010);  // 0x80000010
}

// A null stream means no record, and the writer is never called; otherwise the writer's bytes are
// kept only if it completes.
TEST(DisplayRecords, AppendRecordTakesBackWhatFailed) {
  TProbe probe(nullptr);
  TProgramStream s;
  s.WriteU32(7);
  int calls = 0;
  AppendRecord(probe, nullptr, [&](TProgramStream&) { ++calls; });
  EXPECT_EQ(calls, 0);

  AppendRecord(probe, &s, [](TProgramStream& st) { st.WriteU32(1); });
  // The 4 bytes written before plus the record's 4 give 8.
  EXPECT_EQ(s.Size(), 8u);

  // A size the drawing layer refuses: no record, quietly.
  AppendRecord(probe, &s, [](TProgramStream& st) {
    st.WriteU32(2);
    // A 70000-wide bitmap is refused by the drawing layer; that error is swallowed, and the 4
    // bytes of the 2 are removed again.
    platform::TBitmap too(70000, 1);
  });
  EXPECT_EQ(s.Size(), 8u);

  // A stream that cannot grow is the caller's to hear about; what was written goes.
  EXPECT_THROW(AppendRecord(probe, &s,
                            [](TProgramStream& st) {
                              st.WriteU32(3);
                              throw EStreamError("Out of memory while expanding memory stream");
                            }),
               EStreamError);
  // The error reaches the caller, but the stream is still cut back to where it stood, so the
  // partial 3 is gone.
  EXPECT_EQ(s.Size(), 8u);
}

// The record's rectangle is four u16 fields: bounds outside them would reach the card as another
// rectangle (width -50 at left 8 as right edge 65494). Such an object stops the program with a
// message that names it, before anything of its record is written.
TEST(DisplayRecords, BoundsARectangleCannotHoldAreRefusedByName) {
  struct TCase {
    int Left, Top, Width, Height;
    bool Fits;
  };
  // A case fits only when left, top, width and height are all at least 0 and left + width and top
  // + height stay within 65535; for example, 1 + 65535 = 65536 fails.
  const TCase cases[] = {
      {0, 0, 0, 0, true},
      {0, 0, 65535, 65535, true},
      {65535, 65535, 0, 0, true},
      {65534, 100, 1, 1, true},
      {65535, 0, 1, 1, false},  // right edge 65536
      {0, 65535, 1, 1, false},  // bottom edge 65536
      {1, 0, 65535, 1, false},
      {-1, 0, 10, 10, false},
      {0, -1, 10, 10, false},
      {8, 4, -50, 16, false},
      {8, 4, 16, -30, false},
      {0, 0, 100000000, 16, false},
      {0x7FFFFFF0, 0, 0x20, 1, false},
  };
  TProbe probe(nullptr);
  probe.SetName("Probe1");
  // One probe is reused for every case; SCOPED_TRACE puts the four values on any failure.
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Left) + " " + std::to_string(c.Top) + " " + std::to_string(c.Width) +
                 " " + std::to_string(c.Height));
    probe.SetBounds(c.Left, c.Top, c.Width, c.Height);
    EXPECT_EQ(RecordBoundsFit(probe), c.Fits);
    TProgramStream s;
    s.WriteU32(7);
    int calls = 0;
    auto write = [&](TProgramStream& st) {
      ++calls;
      WriteRecordRect(ObjectRecordRect(probe), st);
    };
    if (c.Fits) {
      AppendRecord(probe, &s, write);
      // The leading u32 takes 4 bytes and the four u16 fields take 8, making 12.
      EXPECT_EQ(s.Size(), 12u);
      continue;
    }
    try {
      AppendRecord(probe, &s, write);
      ADD_FAILURE() << "taken";
    } catch (const EObjectRecordError& e) {
      const std::string text = e.what();
      // An rfind result of 0 means the prefix stands at the start and nowhere later, so the
      // message begins with the name and the four values as set.
      EXPECT_EQ(text.rfind("Object \"Probe1\" cannot be sent: its left " + std::to_string(c.Left) + ", top " +
                               std::to_string(c.Top) + ", width " + std::to_string(c.Width) +
                               " and height " + std::to_string(c.Height)),
                0u)
          << text;
    }
    // The refusal comes before the writer runs, so it is never called and the stream keeps only
    // its first 4 bytes.
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(s.Size(), 4u);
    // No stream, no record, nothing to refuse.
    EXPECT_NO_THROW(AppendRecord(probe, nullptr, write));
  }
}

// PaintControl shifts the canvas origin to the control's left and top and clips to its size while
// it paints, then puts both back.
TEST(DisplayPaint, OriginAndClipFollowTheObjectAndAreRestored) {
  platform::TBitmap page(40, 30);
  platform::TCanvas canvas(page);
  TProbe probe(nullptr);
  probe.SetBounds(5, 6, 10, 8);
  platform::TRect seenClip;
  probe.OnPaint = [&](platform::TCanvas& c) {
    seenClip = c.ClipRect();
    c.Brush = {platform::clRed, platform::bsSolid};
    c.FillRect({-100, -100, 100, 100});  // only the object's rectangle takes it
  };
  PaintControl(probe, canvas);
  // Inside Paint the clip is in the object's own coordinates: its width 10 and height 8, starting
  // at 0,0.
  EXPECT_EQ(seenClip, (platform::TRect{0, 0, 10, 8}));
  // Only x 5 to 14 and y 6 to 13 turn red; every other pixel keeps the new bitmap's black.
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x)
      EXPECT_EQ(page.GetPixel(x, y),
                x >= 5 && x < 15 && y >= 6 && y < 14 ? platform::clRed : platform::clBlack)
          << x << "," << y;
  EXPECT_EQ(canvas.Origin(), (platform::TPoint{0, 0}));
  EXPECT_EQ(canvas.ClipRect(), (platform::TRect{0, 0, 40, 30}));

  // A picture the drawing layer refuses ends the paint, not the page.
  probe.OnPaint = [](platform::TCanvas&) { platform::TBitmap b(-1, 1); };
  // A bitmap of width -1 is refused; the error ends only this paint, and the origin is still
  // restored.
  EXPECT_NO_THROW(PaintControl(probe, canvas));
  EXPECT_EQ(canvas.Origin(), (platform::TPoint{0, 0}));

  // Bounds from a hostile file do not overflow.
  probe.SetBounds(0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF);
  probe.OnPaint = [](platform::TCanvas& c) {
    c.Brush = {platform::clLime, platform::bsSolid};
    c.FillRect({0, 0, 10, 10});
  };
  PaintControl(probe, canvas);
  EXPECT_EQ(page.GetPixel(39, 29), platform::clBlack);
}

// PaintChildren paints the visible children in the order they were added; b is hidden and skipped.
TEST(DisplayPaint, ChildrenPaintInOrderAndHiddenOnesNot) {
  platform::TWinControl page(nullptr);
  auto* a = new TProbe(&page);
  auto* b = new TProbe(&page);
  auto* c = new TProbe(&page);
  for (TProbe* p : {a, b, c}) {
    p->SetParent(&page);
    p->SetBounds(0, 0, 4, 4);
  }
  std::string order;
  a->OnPaint = [&](platform::TCanvas&) { order += 'a'; };
  b->OnPaint = [&](platform::TCanvas&) { order += 'b'; };
  c->OnPaint = [&](platform::TCanvas&) { order += 'c'; };
  b->SetVisible(false);
  platform::TBitmap bitmap(8, 8);
  platform::TCanvas canvas(bitmap);
  PaintChildren(page, canvas);
  EXPECT_EQ(order, "ac");
}

// Every refused path returns false and leaves the output untouched.
TEST(DisplayFiles, OnlyRegularFilesAreRead) {
  test::TTempDir dir;
  std::string bytes = "x";
  EXPECT_FALSE(ReadObjectFile("", bytes));
  EXPECT_FALSE(ReadObjectFile(dir.File("missing.txt"), bytes));
  EXPECT_FALSE(ReadObjectFile(dir.Path(), bytes));  // a folder
  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
  EXPECT_FALSE(ReadObjectFile(dir.File("fifo"), bytes));  // no writer: must not wait
  // /dev/zero is a device that never ends, so it is refused as not a regular file.
  EXPECT_FALSE(ReadObjectFile("/dev/zero", bytes));
  EXPECT_EQ(bytes, "x");

  // The name is GBK; the file on disk has the OS's (UTF-8) name.
  const std::string osName = dir.File("文本.txt");
  std::ofstream(osName, std::ios::binary) << "\xC4\xDA\r\n";
  // The name is handed over in GBK and turned into the OS name before opening; ASSERT_NE makes
  // sure the two names really differ, so the conversion is exercised.
  const std::string gbkName = Utf8ToGbk(osName);
  ASSERT_NE(gbkName, osName);
  ASSERT_TRUE(ReadObjectFile(gbkName, bytes));
  // The bytes come back unchanged, CR LF included, because the file is read in binary.
  EXPECT_EQ(bytes, "\xC4\xDA\r\n");
}

}  // namespace
}  // namespace model
