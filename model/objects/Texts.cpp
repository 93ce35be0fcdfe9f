/*
 * Defines five display objects. TText lays its lines side by side and is sent as a picture.
 * TMultiString and TStringFile draw lines in a 16- or 24-dot font set and are sent as a string
 * window; TStringFile wraps a file's text to its width. TWordObject gets its preview bitmap from
 * the external Pageflat converter, polled by a timer, and TTableObject renders a table report to a
 * bitmap. For each class, StaticClassInfo builds the published properties once, the constructor
 * sets the default size and fills the property table from a static row list, and SetRecordSelf
 * appends the record through AppendRecord.
 */
#include "Texts.h"

#include <algorithm>
#include <vector>

#include "model/LoadMode.h"
#include "model/MessageBoxHook.h"
#include "model/TimerClock.h"
#include "model/objects/PageflatClient.h"
#include "model/objects/TableReport.h"
#include "model/objects/WordToBmp.h"
#include "model/stream/WindowRecords.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/FilePath.h"
#include "platform/base/GbkText.h"
#include "platform/component/ClassBuilder.h"
#include "platform/gfx/Blit.h"
#include "platform/gfx/BmpImage.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/TextLayout.h"

namespace model {

namespace {

// GBK forms of the texts the objects start with or fall back to.
const std::string& SingleLineCaption() {
  // Converted from UTF-8 once, at first use, and kept for the program's life.
  static const std::string text = platform::Utf8ToGbk("单行文本");
  return text;
}
const std::string& CodeTextSample() {
  static const std::string text = platform::Utf8ToGbk("内码文本");
  return text;
}
// TStringFile wraps and shows this text when its file does not read.
const std::string& NoFileText() {
  static const std::string text = platform::Utf8ToGbk("文本文件");
  return text;
}

constexpr int CodeTextWidth = 160;
constexpr int CodeTextHeight = 64;

const TTableRows& TextRows() {
  static const TTableRows rows = [] {
    TTableRows r;
    AddBoundsRows(r);
    AddRow(r, "CanvasFont|字体|$000000F0");
    AddRow(r, kRowTransparent);
    AddRow(r, "Lines|文本|$000000F0");
    AddRow(r, kRowMethod);
    AddRow(r, kRowSpeed);
    AddRow(r, kRowFontPrompt);
    AddFontRows(r, "CanvasFont");
    AddFontStyleRows(r);
    AddRow(r, kRowFixed);
    AddRow(r, kRowLinesPrompt);
    AddMethodRows(r);
    AddSpeedRows(r);
    AddRow(r, "Stretch|是否缩放");
    AddBooleanRows(r);
    return r;
  }();
  return rows;
}

// The rows of TMultiString, and of TStringFile after its FileName row.
void AddCodeTextRows(TTableRows& r) {
  AddBoundsRows(r, true);
  AddRow(r, "Lines|文本行|$000000F0");
  AddRow(r, "Font|字体|$000000F0");
  AddRow(r, "Color|颜色");
  AddRow(r, kRowTransparent);
  AddRow(r, kRowMethod);
  AddRow(r, kRowSpeed);
  AddRow(r, kRowFixed);
  AddRow(r, kRowLinesPrompt);
  AddRow(r, "fs16|16点阵字体");
  AddRow(r, "fs24|24点阵字体");
  AddMethodRows(r);
  AddSpeedRows(r);
  AddBooleanRows(r);
}

const TTableRows& MultiStringRows() {
  static const TTableRows rows = [] {
    TTableRows r;
    AddCodeTextRows(r);
    return r;
  }();
  return rows;
}

// FileName comes first, then the rows it shares with TMultiString.
const TTableRows& StringFileRows() {
  static const TTableRows rows = [] {
    TTableRows r;
    AddRow(r, kRowFileName);
    AddCodeTextRows(r);
    return r;
  }();
  return rows;
}

// The default size of a word object, and also the size of its first preview bitmap.
constexpr int WordWidth = 256;
constexpr int WordHeight = 128;

// The rows of TTableObject, and of TWordObject after its Reverse row.
void AddDocumentRows(TTableRows& r) {
  AddRow(r, kRowFileName);
  AddRow(r, kRowTransparent);
  AddRow(r, kRowMethod);
  AddRow(r, kRowSpeed);
  AddBooleanRows(r);
  AddMethodRows(r);
  AddSpeedRows(r);
}

const TTableRows& WordObjectRows() {
  static const TTableRows rows = [] {
    TTableRows r;
    AddBoundsRows(r);
    AddRow(r, "Reverse|是否反色|$000000F0");
    AddDocumentRows(r);
    return r;
  }();
  return rows;
}

// The default size of a table object, and also the size of its first picture.
constexpr int TableWidth = 320;
constexpr int TableHeight = 200;

const TTableRows& TableObjectRows() {
  static const TTableRows rows = [] {
    TTableRows r;
    AddBoundsRows(r);
    AddDocumentRows(r);
    return r;
  }();
  return rows;
}

// Paint of the two code-text objects: the lines at x 0, each below the one before by its
// height, clipped to the object.
void PaintCodeText(platform::TCanvas& canvas, const platform::TStringList& lines, TFontSet font,
                   platform::TColor color, bool transparent, int width, int height) {
  // The clip is saved so the object-sized intersection can be undone at the end. Without restoring
  // it, later drawing on the same canvas would stay clipped to this object.
  const platform::TRect clip = canvas.ClipRect();
  canvas.IntersectClipRect({0, 0, width, height});
  PrepareGround(canvas, transparent, width, height);
  canvas.Font = CodeTextFont(font, color);
  // y is kept in 64 bits so the summed heights cannot wrap. The break keeps y below height
  // whenever it is cast to int. With height 64 and 16-high lines, lines go at 0, 16, 32 and 48,
  // and the fifth stops the loop at 64.
  int64_t y = 0;
  for (const std::string& line : lines) {
    if (y >= height) break;  // the rest lies below the object
    canvas.TextOut(0, int(y), line);
    y += canvas.TextHeight(line);
  }
  canvas.SetClipRect(clip);
}

// The string window both code-text objects send.
void WriteCodeText(const platform::TControl& object, const platform::TStringList& lines,
                   TFontSet font, platform::TColor color, TDisplayMethod method,
                   TDisplaySpeed speed, bool transparent, TProgramStream& stream) {
  // fs24 sends font code 1 and any other set sends 0. The lines go as the single text from
  // lines.Text().
  WriteStringWindow(ObjectRecordRect(object), lines.Text(), font == fs24 ? 1 : 0, color,
                    EffectCode(method), SpeedCode(speed), transparent, stream);
}

// What both code-text classes publish besides the source of their lines.
template <class T>
platform::TClassBuilder<T, platform::TGraphicControl>& AddCodeTextProperties(
    platform::TClassBuilder<T, platform::TGraphicControl>& b) {
  // Returns the same builder so the caller can chain Build(). The caller adds Lines or FileName
  // first, so that property precedes these in the class info.
  return b.Property("Font", TypeFontSet(), &T::Font, &T::SetFont)
      .Property("Color", platform::TypeColor(), &T::Color, &T::SetColor)
      .Property("Transparent", &T::Transparent, &T::SetTransparent)
      .Property("Method", TypeDisplayMethod(), &T::Method, &T::SetMethod)
      .Property("Speed", TypeDisplaySpeed(), &T::Speed, &T::SetSpeed)
      .Property("Text", &T::Text, &T::SetText)
      .Property("PropertyTable", [](T& t) { return &t.PropertyTable(); }, nullptr)
      .template StreamProperty<TProgramStream>("RecordSelf", &T::SetRecordSelf);
}

}  // namespace

// The rest of the description comes from DisplayFont(). Paint and BreakFile both use this font, so
// the wrapped widths match what is painted.
platform::TFontDescription CodeTextFont(TFontSet font, platform::TColor color) {
  platform::TFontDescription d = DisplayFont();
  d.SetSize(font == fs24 ? 18 : 12);
  d.Color = color;
  return d;
}

// ---- TText ----------------------------------------------------------------------------------

const platform::TClassInfo& TText::StaticClassInfo() {
  static const platform::TClassInfo info =
      platform::TClassBuilder<TText, platform::TGraphicControl>("TText")
          .Property("Lines", [](TText& t) { return &t.Lines(); }, &TText::SetLines)
          .Property("CanvasFont", [](TText& t) { return &t.CanvasFont(); }, &TText::SetCanvasFont)
          .Property("Transparent", &TText::Transparent, &TText::SetTransparent)
          .Property("Method", TypeDisplayMethod(), &TText::Method, &TText::SetMethod)
          .Property("Speed", TypeDisplaySpeed(), &TText::Speed, &TText::SetSpeed)
          .Property("Fixed", &TText::Fixed, &TText::SetFixed)
          .Property("DisplayTime", &TText::DisplayTime, &TText::SetDisplayTime)
          .Property("Text", &TText::Text, &TText::SetText)
          .Property("PropertyTable", [](TText& t) { return &t.PropertyTable(); }, nullptr)
          .StreamProperty<TProgramStream>("RecordSelf", &TText::SetRecordSelf)
          .Build();
  return info;
}

TText::TText(platform::TComponent* owner) : TGraphicControl(owner) {
  // The first line and the caption are the same text; the caption sets the height of the record
  // picture.
  lines_.Add(SingleLineCaption());
  canvasFont_.SetDescription(DisplayFont());
  SetCaption(SingleLineCaption());
  // Keeps the position and sets the size to 160 x 20.
  SetBounds(Left(), Top(), 160, 20);
  FillPropertyTable(table_, TextRows());
}

void TText::SetLines(const platform::TStringList* lines) {
  if (!lines) return;
  lines_.Assign(*lines);
  Invalidate();
}

void TText::SetCanvasFont(const platform::TFont* font) {
  if (!font) return;
  canvasFont_.Assign(*font);
  Invalidate();
}

void TText::Paint(platform::TCanvas& canvas) {
  canvas.Font = canvasFont_.Description();
  PrepareGround(canvas, transparent_, Width(), Height());
  // The lines are laid end to end on one row. x is 64-bit, and drawing stops at the first line
  // that would start at or past the right edge.
  int64_t x = 0;
  for (const std::string& line : lines_) {
    if (x >= Width()) break;  // the rest lies right of the object
    canvas.TextOut(int(x), 0, line);
    x += canvas.TextWidth(line);
  }
}

platform::TBitmap TText::RecordPicture() const {
  const platform::TFontDescription& font = canvasFont_.Description();
  // Summed in 64 bits: enough lines of wide text would wrap an int.
  int64_t total = 0;
  for (const std::string& line : lines_) total += platform::TextExtent(font, line).cx;
  const int width = int(std::min<int64_t>(total, MaxPictureSide));
  // The height comes from the caption's extent, not from the lines, with the same cap.
  const int height = std::min(platform::TextExtent(font, Caption()).cy, MaxPictureSide);
  platform::TBitmap picture(width, height);  // black
  platform::TCanvas canvas(picture);
  canvas.Font = font;
  // The ground is always solid here; transparent_ reaches the receiver through the window record
  // instead.
  PrepareGround(canvas, false, width, height);
  int64_t x = 0;
  for (const std::string& line : lines_) {
    // Lines that would start past the capped width are not drawn.
    if (x >= width) break;
    canvas.TextOut(int(x), 0, line);
    x += canvas.TextWidth(line);
  }
  return picture;
}

void TText::SetRecordSelf(TProgramStream* stream) {
  AppendRecord(*this, stream, [this](TProgramStream& s) {
    // The picture is rebuilt from the current lines each time a record is written.
    const platform::TBitmap picture = RecordPicture();
    WritePictureWindow(ObjectRecordRect(*this), picture, EffectCode(method_), SpeedCode(speed_),
                       transparent_, s);
  });
}

// ---- TMultiString ---------------------------------------------------------------------------

const platform::TClassInfo& TMultiString::StaticClassInfo() {
  using T = TMultiString;
  static const platform::TClassInfo info = [] {
    platform::TClassBuilder<T, platform::TGraphicControl> b("TMultiString");
    // Lines is published first, then the properties shared with TStringFile.
    b.Property("Lines", [](T& t) { return &t.Lines(); }, &T::SetLines);
    return AddCodeTextProperties(b).Build();
  }();
  return info;
}

TMultiString::TMultiString(platform::TComponent* owner) : TGraphicControl(owner) {
  lines_.Add(CodeTextSample());
  SetBounds(Left(), Top(), CodeTextWidth, CodeTextHeight);
  FillPropertyTable(table_, MultiStringRows());
}

void TMultiString::SetLines(const platform::TStringList* lines) {
  if (!lines) return;
  lines_.Assign(*lines);
  Invalidate();
}

// Unlike SetTransparent, there is no equality check, so this always repaints.
void TMultiString::SetFont(TFontSet font) {
  font_ = font;
  Invalidate();
}

void TMultiString::SetColor(platform::TColor color) {
  color_ = color;
  Invalidate();
}

void TMultiString::SetTransparent(bool transparent) {
  if (transparent == transparent_) return;
  transparent_ = transparent;
  Invalidate();
}

void TMultiString::Paint(platform::TCanvas& canvas) {
  PaintCodeText(canvas, lines_, font_, color_, transparent_, Width(), Height());
}

void TMultiString::SetRecordSelf(TProgramStream* stream) {
  AppendRecord(*this, stream, [this](TProgramStream& s) {
    WriteCodeText(*this, lines_, font_, color_, method_, speed_, transparent_, s);
  });
}

// ---- TStringFile ----------------------------------------------------------------------------

const platform::TClassInfo& TStringFile::StaticClassInfo() {
  using T = TStringFile;
  static const platform::TClassInfo info = [] {
    platform::TClassBuilder<T, platform::TGraphicControl> b("TStringFile");
    b.Property("FileName", &T::FileName, &T::SetFileName);
    return AddCodeTextProperties(b).Build();
  }();
  return info;
}

// lines_ is seeded here, but the SetBounds below replaces it with the wrapped file text.
TStringFile::TStringFile(platform::TComponent* owner) : TGraphicControl(owner) {
  lines_.Add(CodeTextSample());
  FillPropertyTable(table_, StringFileRows());
  // Runs the resize step: the empty FileName gives "文本文件" at once.
  SetBounds(Left(), Top(), CodeTextWidth, CodeTextHeight);
}

void TStringFile::SetFileName(std::string_view fileName) {
  // The name is stored even while loading. Outside loading, the file is read again and rewrapped.
  fileName_ = fileName;
  if (Loading()) return;  // Loaded() breaks the file once every property is in
  BreakFile();
  Invalidate();
}

void TStringFile::SetFont(TFontSet font) {
  font_ = font;
  if (Loading()) return;
  // A new font set changes the font size and so the line widths, which is why the text is
  // rewrapped.
  BreakFile();
  Invalidate();
}

void TStringFile::SetColor(platform::TColor color) {
  // Color only repaints; the text is not rewrapped.
  color_ = color;
  Invalidate();
}

void TStringFile::SetTransparent(bool transparent) {
  if (transparent == transparent_) return;
  transparent_ = transparent;
  Invalidate();
}

void TStringFile::Resize() {
  if (Loading()) return;  // Loaded() breaks at the final size
  // Rewraps to the new width.
  BreakFile();
  Invalidate();
}

void TStringFile::Loaded() {
  // The base Loaded runs first. Then one wrap uses the loaded file name, font and size together.
  TGraphicControl::Loaded();
  BreakFile();
  Invalidate();
}

void TStringFile::BreakFile() {
  std::string text;
  // When the file does not read, "文本文件" is wrapped in its place. lines_ is replaced whole, never
  // merged with the old lines.
  if (!ReadObjectFile(fileName_, text)) text = NoFileText();
  lines_.Clear();
  for (const std::string& line : platform::WrapText(CodeTextFont(font_, color_), text, Width()))
    lines_.Add(line);
}

void TStringFile::Paint(platform::TCanvas& canvas) {
  PaintCodeText(canvas, lines_, font_, color_, transparent_, Width(), Height());
}

void TStringFile::SetRecordSelf(TProgramStream* stream) {
  // A null stream returns before anything is read. Otherwise the file is read again and rewrapped,
  // so the record sends its content as it is now.
  if (!stream) return;
  BreakFile();
  Invalidate();
  AppendRecord(*this, stream, [this](TProgramStream& s) {
    WriteCodeText(*this, lines_, font_, color_, method_, speed_, transparent_, s);
  });
}

// ---- TWordObject ----------------------------------------------------------------------------

const platform::TClassInfo& TWordObject::StaticClassInfo() {
  using T = TWordObject;
  static const platform::TClassInfo info =
      platform::TClassBuilder<T, platform::TGraphicControl>("TWordObject")
          .Property("FileName", &T::FileName, &T::SetFileName)
          .Property("Reverse", &T::Reverse, &T::SetReverse)
          .Property("Method", TypeDisplayMethod(), &T::Method, &T::SetMethod)
          .Property("Speed", TypeDisplaySpeed(), &T::Speed, &T::SetSpeed)
          .Property("Transparent", &T::Transparent, &T::SetTransparent)
          .Property("Text", &T::Text, &T::SetText)
          .Property("PropertyTable", [](T& t) { return &t.PropertyTable(); }, nullptr)
          .StreamProperty<TProgramStream>("RecordSelf", &T::SetRecordSelf)
          .Build();
  return info;
}

// pollTimer_ is built from *clock_, so clock_ must be declared before pollTimer_ in the class for
// it to be set first.
TWordObject::TWordObject(platform::TComponent* owner)
    : TGraphicControl(owner),
      preview_(WordWidth, WordHeight, platform::pf24bit),
      clock_(&TimerClock()),
      pollTimer_(*clock_) {
  // The timer stays off until a request is outstanding or deferred.
  pollTimer_.SetEnabled(false);
  pollTimer_.SetInterval(PollInterval);
  pollTimer_.SetOnTimer([this] { PollTick(); });
  SetBounds(Left(), Top(), WordWidth, WordHeight);
  FillPropertyTable(table_, WordObjectRows());
}

void TWordObject::SetFileName(std::string_view fileName) {
  // The same name returns early, so it starts no second conversion.
  if (fileName == fileName_) return;
  fileName_ = fileName;
  if (Loading()) return;  // Loaded() asks once every property is in
  RequestConversion();
  Invalidate();
}

void TWordObject::SetReverse(bool reverse) {
  if (reverse == reverse_) return;
  reverse_ = reverse;
  if (Loading()) return;
  RequestConversion();
  Invalidate();
}

void TWordObject::SetTransparent(bool transparent) {
  if (transparent == transparent_) return;
  transparent_ = transparent;
  Invalidate();
}

void TWordObject::Resize() {
  // lastWidth_ and lastHeight_ make Resize calls that keep the size do nothing.
  if (Width() == lastWidth_ && Height() == lastHeight_) return;
  lastWidth_ = Width();
  lastHeight_ = Height();
  // The size is still recorded while loading or without a file; only the request is skipped.
  if (Loading() || fileName_.empty()) return;
  RequestConversion();
}

void TWordObject::Loaded() {
  TGraphicControl::Loaded();
  // Sends one request once every property is in, and only when there is a file name.
  if (!fileName_.empty()) RequestConversion();
  Invalidate();
}

void TWordObject::RequestConversion() {
  // While LoadMode() is LoadModeReading, nothing is sent. deferred_ is set and the timer runs
  // toward a DeferredTimeoutMs deadline; PollTick sends the request once reading has ended.
  if (LoadMode() == LoadModeReading) {
    deferred_ = true;
    pollTimer_.SetEnabled(true);
    deadline_ = clock_->NowMs() + DeferredTimeoutMs;
    return;
  }
  // A running timer means a request is outstanding or deferred. The new one is only marked in
  // pending_ and sent after the bitmap arrives, so any number of changes made while waiting become
  // one request.
  if (pollTimer_.Enabled()) {
    pending_ = true;
    return;
  }
  TPageflatClient& converter = PageflatClient();
  // Without a running converter, nothing is sent, the timer stays off and the preview stays as it
  // is.
  if (!converter.Running()) return;
  const std::string document = RegularObjectFile(fileName_);
  if (document.empty()) return;  // nothing it could open
  TConvertRequest request;
  request.Document = platform::AbsolutePath(document);
  request.Bitmap = converter.NewBitmapPath();
  request.Width = Width();
  request.Height = Height();
  request.Reverse = reverse_;
  // Refused for a path too long for its field, a converter that went, a full socket.
  if (!converter.Send(request)) return;
  // bitmapPath_ takes the converter's path only once Send has succeeded.
  bitmapPath_ = std::move(request.Bitmap);
  pollTimer_.SetEnabled(true);
  deadline_ = clock_->NowMs() + RequestTimeoutMs;
}

void TWordObject::PollTick() {
  // Past the deadline the timer stops and deferred_ and pending_ are cleared, so a pending change
  // is dropped as well.
  if (clock_->NowMs() > deadline_) {
    // Given up without a word; a bitmap that comes later stays in the converter's folder.
    pollTimer_.SetEnabled(false);
    deferred_ = false;
    pending_ = false;
    return;
  }
  if (LoadMode() == LoadModeReading) {
    // While reading goes on, a tick only clears pending_. A deferred request waits for a later
    // tick before its deadline.
    pending_ = false;
    return;
  }
  if (deferred_) {
    // The timer is stopped first, so RequestConversion sends the request rather than only marking
    // it pending.
    pollTimer_.SetEnabled(false);
    deferred_ = false;
    RequestConversion();
    return;
  }
  std::string bytes;
  // A bitmap that is not there yet or cannot be read waits for the next tick.
  if (bitmapPath_.empty() || !platform::ReadWholeFile(bitmapPath_, bytes)) return;
  try {
    platform::TBitmap picture =
        platform::ReadBmp(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    // Made 24-bit, like the preview the constructor makes.
    picture.SetPixelFormat(platform::pf24bit);
    preview_ = std::move(picture);
  } catch (const std::exception&) {
    return;  // not whole yet: the next tick tries again
  }
  // The converter's file is removed once it has been read, and the path is cleared.
  std::remove(bitmapPath_.c_str());
  bitmapPath_.clear();
  Invalidate();
  // The timer is stopped before a pending change is sent, so RequestConversion sends it instead of
  // only setting pending_ again.
  pollTimer_.SetEnabled(false);
  if (pending_) {
    pending_ = false;
    RequestConversion();
  }
}

void TWordObject::Paint(platform::TCanvas& canvas) {
  const platform::TCopyMode mode = canvas.CopyMode;
  // cmSrcPaint ORs the preview onto what lies under it, so its black pixels leave the ground
  // showing.
  canvas.CopyMode = transparent_ ? platform::cmSrcPaint : platform::cmSrcCopy;
  canvas.StretchMode = platform::smColorOnColor;
  canvas.StretchDraw({0, 0, Width(), Height()}, preview_);
  canvas.CopyMode = mode;
}

platform::TBitmap TWordObject::RecordPicture() const {
  const int stripHeight = StripHeight(Width(), Height());
  // Either a zero strip height or no openable file gives an empty picture. The record renders
  // straight from the file; it does not use the preview.
  if (stripHeight == 0 || RegularObjectFile(fileName_).empty()) return {};
  platform::TBitmap strip(Width(), stripHeight, platform::pf16bit);
  // this is passed as the context of the CopyPageToStrip callback, which takes a non-const
  // pointer.
  const int k = WordToBitmap(fileName_, Width(), Height(), CopyPageToStrip,
                             const_cast<TWordObject*>(this), strip, reverse_);
  if (k <= 1) return {};  // an error, or no page
  // With k 3 and height 128 the picture is 256 rows: two pages stacked and copied from the 16-bit
  // strip into a 24-bit picture.
  const int rows = (k - 1) * Height();
  platform::TBitmap picture(Width(), rows, platform::pf24bit);
  platform::CopyBits(picture, {0, 0, Width(), rows}, 0, 0, Width(), rows, strip, 0, 0);
  return picture;
}

void TWordObject::SetRecordSelf(TProgramStream* stream) {
  AppendRecord(*this, stream, [this](TProgramStream& s) {
    const platform::TBitmap picture = RecordPicture();
    // For an empty picture the lambda writes nothing.
    if (picture.Empty()) return;
    WritePictureWindow(ObjectRecordRect(*this), picture, EffectCode(method_), SpeedCode(speed_),
                       transparent_, s);
  });
}

// ---- TTableObject ---------------------------------------------------------------------------

const platform::TClassInfo& TTableObject::StaticClassInfo() {
  using T = TTableObject;
  static const platform::TClassInfo info =
      platform::TClassBuilder<T, platform::TGraphicControl>("TTableObject")
          .Property("FileName", &T::FileName, &T::SetFileName)
          .Property("Transparent", &T::Transparent, &T::SetTransparent)
          .Property("Method", TypeDisplayMethod(), &T::Method, &T::SetMethod)
          .Property("Speed", TypeDisplaySpeed(), &T::Speed, &T::SetSpeed)
          .Property("Text", &T::Text, &T::SetText)
          .Property("PropertyTable", [](T& t) { return &t.PropertyTable(); }, nullptr)
          .StreamProperty<TProgramStream>("RecordSelf", &T::SetRecordSelf)
          .Build();
  return info;
}

TTableObject::TTableObject(platform::TComponent* owner)
    : TGraphicControl(owner), picture_(TableWidth, TableHeight, platform::pf24bit) {
  SetBounds(Left(), Top(), TableWidth, TableHeight);
  FillPropertyTable(table_, TableObjectRows());
}

void TTableObject::SetFileName(std::string_view fileName) {
  // The name is stored before the load, so a failed load keeps the new name with a black picture.
  fileName_ = fileName;
  platform::TBitmap rendered;
  bool loaded = false;
  if (!fileName_.empty()) {
    TTableReport table(nullptr);  // hidden; it needs no parent to load and render
    // A file that does not load has shown its message already.
    if (table.LoadFromFile(fileName_)) {
      // A table that loads but does not render shows "打开报表错误!". An empty name goes straight to the
      // black picture.
      loaded = table.RenderToBitmap(rendered);
      if (!loaded)
        ShowMessageBox(platform::Utf8ToGbk("打开报表错误!"), MessageBoxCaption(),
                       TMessageBoxIcon::Warning);
    }
  }
  if (loaded) {
    picture_ = std::move(rendered);
    // The object takes the rendered picture's size.
    SetBounds(Left(), Top(), picture_.Width(), picture_.Height());
  } else {
    // Black, at the size it has: a failed load must not shrink the object to the 1 x 1 of
    // an empty table, which the next save would keep.
    picture_.Recreate(picture_.Width(), picture_.Height());
  }
  Invalidate();
}

void TTableObject::SetTransparent(bool transparent) {
  if (transparent == transparent_) return;
  transparent_ = transparent;
  Invalidate();
}

void TTableObject::Paint(platform::TCanvas& canvas) {
  const platform::TCopyMode mode = canvas.CopyMode;
  if (transparent_) {
    canvas.CopyMode = platform::cmSrcPaint;
  } else {
    // Opaque: the ground is filled black, then the picture is drawn 1:1 at the top left.
    // Transparent: no fill, and the picture is ORed onto the ground.
    canvas.Brush = platform::TBrush{platform::clBlack, platform::bsSolid};
    canvas.FillRect({0, 0, Width(), Height()});
    canvas.CopyMode = platform::cmSrcCopy;
  }
  canvas.Draw(0, 0, picture_);
  canvas.CopyMode = mode;
}

void TTableObject::SetRecordSelf(TProgramStream* stream) {
  AppendRecord(*this, stream, [this](TProgramStream& s) {
    // picture_ is sent as it is, not scaled to the object's bounds.
    WritePictureWindow(ObjectRecordRect(*this), picture_, EffectCode(method_), SpeedCode(speed_),
                       transparent_, s);
  });
}

}  // namespace model
