/*
 * Fills and draws the font-name and font-size boxes. TskFontComboBox fills its list lazily: the
 * first show, key, wheel, drop-down or type query calls Rebuild, which lists the screen's families
 * filtered by the options, without duplicates and in GBK order, storing each one's type bits under
 * kTypeRole. A delegate paints each row off screen with its type glyph and the name, in the face
 * itself when UseFonts is set. Names cross between the interface's GBK strings and QString through
 * UTF-8. TskFontSizeComboBox refills its sizes from the family given to its SetFontName; OnChange
 * fires on a user's choice and from the name setters.
 */
#include "skin/SkinFontComboBox.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QPainter>
#include <algorithm>

#include "platform/base/GbkText.h"
#include "platform/gfx/TextLayout.h"
#include "skin/BuiltInArt.h"
#include "skin/SkinButton.h"
#include "skin/SkinMenu.h"

namespace skin {

using namespace platform;

namespace {

// Role for each row's type bits: TRUETYPE_FONTTYPE or RASTER_FONTTYPE, plus kNotSymbolFlag for a
// non-symbol face.
constexpr int kTypeRole = Qt::UserRole + 1;

std::string Gbk(const QString& s) { return Utf8ToGbk(s.toStdString()); }
QString Text(const std::string& gbk) { return QString::fromStdString(GbkToUtf8(gbk)); }

// Draws the font names: the type glyph, then the name (in its own face with UseFonts).
class TFontItemDelegate : public QStyledItemDelegate {
 public:
  // The box is the delegate's QObject parent, which needs a non-const pointer, so the delegate
  // goes when the box does.
  explicit TFontItemDelegate(const TskFontComboBox* box) : QStyledItemDelegate(const_cast<TskFontComboBox*>(box)), box_(box) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QRect r = option.rect;
    // Each row is drawn into its own bitmap and copied to the view at the row's position.
    TBitmap b(r.width(), r.height(), pf24bit);
    TCanvas c(b);
    const bool selected = option.state & QStyle::State_Selected;
    c.Brush.Color = selected ? ColorToRGB(clHighlight) : 0xFFFFFF;
    c.FillRect({0, 0, r.width(), r.height()});
    const int type = index.data(kTypeRole).toInt();
    // TrueType wins over device; a raster face gets no glyph and its name starts at 26.
    const char* glyphName = (type & TRUETYPE_FONTTYPE) ? "FONTCOMBO_TRUETYPE_FNT"
                            : (type & DEVICE_FONTTYPE)  ? "FONTCOMBO_DEVICE_FNT"
                                                        : nullptr;
    int x = 20 + 6;
    if (const TBitmap* glyph = glyphName ? BuiltInPicture(glyphName) : nullptr) {
      // Glyph at x 2, centred vertically, its top-left pixel's colour left out; the name then
      // starts 6 pixels after its width.
      DrawMaskedPicture(c, *glyph, 2, (r.height() - glyph->Height()) / 2, glyph->GetPixel(0, 0), false);
      x = glyph->Width() + 6;
    }
    const std::string name = Gbk(index.data(Qt::DisplayRole).toString());
    c.Font = DefaultControlFont();
    // Symbol faces, with kNotSymbolFlag clear, keep the control font even with UseFonts.
    if (box_->UseFonts && (type & kNotSymbolFlag)) c.Font.Name = name;
    c.Font.Color = selected ? 0xFFFFFF : 0;
    c.Brush.Style = bsClear;
    TRect text{x, 0, r.width(), r.height()};
    c.DrawText(name, text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    PaintToWidget(*painter, b, r.x(), r.y());
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // Every row has the same height; the width is whatever the view offers.
    return {option.rect.width(), box_->ItemHeightFor()};
  }

 private:
  const TskFontComboBox* box_;
};

}  // namespace

std::vector<TFontFamilyInfo> ScreenFontFamilies() { return ListFontFamilies(); }

// --- TskFontDrawComboBox ---

TskFontDrawComboBox::TskFontDrawComboBox(QWidget* parent) : TskCustomComboBox(parent) { SetComboStyle(csDropDownList); }

void TskFontDrawComboBox::SetComboStyle(TStyle style) {
  comboStyle_ = style;
  // Only csDropDownList forbids typing; csSimple also drops the button through Simple.
  setEditable(style != csDropDownList);
  Simple = style == csSimple;
  update();
}

// --- TskFontComboBox ---

TskFontComboBox::TskFontComboBox(QWidget* parent) : TskFontDrawComboBox(parent) {
  setItemDelegate(new TFontItemDelegate(this));
  // activated comes from a user's choice, even of the same item; setCurrentIndex in code does not
  // emit it.
  connect(this, QOverload<int>::of(&QComboBox::activated), this, [this] {
    if (OnChange) OnChange();
  });
  connect(this, &QComboBox::editTextChanged, this, [this](const QString& text) {
    // Typing a name that matches an item, ignoring case, selects that item.
    const int i = findText(text, Qt::MatchFixedString);
    if (i >= 0 && i != currentIndex()) setCurrentIndex(i);
  });
}

int TskFontComboBox::ItemHeightFor() const {
  // The tallest of the text height plus one, 9, and the glyph height minus one. Example: text 12
  // high and a glyph 12 high give max(13, 9, 11) = 13.
  const int text = TextExtent(DefaultControlFont(), "W").cy + 1;
  const TBitmap* glyph = BuiltInPicture("FONTCOMBO_TRUETYPE_FNT");
  return std::max({text, 9, glyph->Height() - 1});
}

int TskFontComboBox::ItemFontType(int index) const {
  // Querying a type fills the list first; the const_cast lets a const query do that.
  const_cast<TskFontComboBox*>(this)->EnsureListed();
  return itemData(index, kTypeRole).toInt();
}

void TskFontComboBox::SetDevice(TFontDevice device) {
  device_ = device;
  // Before the first listing the new value only waits for it.
  if (listed_) Rebuild();
}

void TskFontComboBox::SetOptions(TFontListOptions options) {
  options_ = options;
  if (listed_) Rebuild();
}

void TskFontComboBox::EnsureListed() {
  if (!listed_) Rebuild();
}

void TskFontComboBox::showPopup() {
  // The names must be in the list before the base sizes and shows it.
  EnsureListed();
  TskFontDrawComboBox::showPopup();
}

// A box on a window that is built and not shown is polished, and even shown, with its frame:
// only the show event says that it comes into sight. It comes before the box's first sizing
// to its contents, which the names then join.
void TskFontComboBox::showEvent(QShowEvent* event) {
  EnsureListed();
  TskFontDrawComboBox::showEvent(event);
}

void TskFontComboBox::keyPressEvent(QKeyEvent* event) {
  // Keys and the wheel step through items, so the items must exist first.
  EnsureListed();
  TskFontDrawComboBox::keyPressEvent(event);
}

void TskFontComboBox::wheelEvent(QWheelEvent* event) {
  EnsureListed();
  TskFontDrawComboBox::wheelEvent(event);
}

void TskFontComboBox::Rebuild() {
  // Set before filling, so an EnsureListed reached from here, OnChange included, starts no second
  // fill.
  listed_ = true;
  const std::string previous = FontName();
  // Signals stay blocked through clear and refill, so the passing index changes reach no listener.
  blockSignals(true);
  clear();
  std::vector<TFontFamilyInfo> faces;
  // Any other device lists no faces.
  if (device_ == fdScreen || device_ == fdBoth) faces = ScreenFontFamilies();
  // Every face here is of the default character set: none is ANSI-only, OEM or symbol-set.
  struct TItem {
    std::string Name;
    int Type;
  };
  std::vector<TItem> items;
  for (const TFontFamilyInfo& f : faces) {
    const bool trueType = f.Outline;
    if ((options_ & foTrueTypeOnly) && !trueType) continue;
    if ((options_ & foFixedPitchOnly) && !f.FixedPitch) continue;
    // foOEMFontsOnly therefore empties the list.
    if (options_ & foOEMFontsOnly) continue;  // no OEM character set here
    if ((options_ & foScalableOnly) && !f.Outline) continue;
    if ((options_ & foNoSymbolFonts) && f.Symbol) continue;
    // A name met again is skipped; the first face of that name decides the type.
    if (std::any_of(items.begin(), items.end(), [&](const TItem& i) { return i.Name == f.Name; })) continue;
    items.push_back({f.Name, (trueType ? TRUETYPE_FONTTYPE : RASTER_FONTTYPE) | (f.Symbol ? 0 : kNotSymbolFlag)});
  }
  std::sort(items.begin(), items.end(), [](const TItem& a, const TItem& b) { return GbkCompareText(a.Name, b.Name) < 0; });
  for (const TItem& i : items) {
    addItem(Text(i.Name));
    setItemData(count() - 1, i.Type, kTypeRole);
  }
  // The previous name is found again ignoring case; if it is gone the index becomes -1 and an
  // editable box keeps the name as its text.
  const int at = findText(Text(previous), Qt::MatchFixedString);
  setCurrentIndex(at);
  if (at < 0 && isEditable()) setEditText(Text(previous));
  blockSignals(false);
  // Fires only when a non-empty name is lost: a drop-down list whose face the new options filter
  // out reads empty afterwards, while an editable box keeps the text and stays silent.
  if (!previous.empty() && FontName() != previous && OnChange) OnChange();
}

std::string TskFontComboBox::FontName() const { return Gbk(currentText()); }

void TskFontComboBox::SetFontName(const std::string& name) {
  // The same name, compared exactly, does nothing and fires nothing.
  if (name == FontName()) return;
  // While loading the list is not built; only an editable box records the name, in its text.
  if (Loading) {
    if (isEditable()) setEditText(Text(name));
    return;
  }
  EnsureListed();
  int found = -1;
  // The first item equal under GbkSameText; none found leaves -1 and, in an editable box, the
  // given text.
  for (int i = 0; i < count() && found < 0; ++i)
    if (GbkSameText(Gbk(itemText(i)), name)) found = i;
  blockSignals(true);
  setCurrentIndex(found);
  if (found < 0 && isEditable()) setEditText(Text(name));
  blockSignals(false);
  // Fires after every change outside loading, whether a match was found or not.
  if (OnChange) OnChange();
}

// --- TskFontSizeComboBox ---

TskFontSizeComboBox::TskFontSizeComboBox(QWidget* parent) : TskFontDrawComboBox(parent) {
  // Only a user's choice fires here; SetFontName calls OnChange itself.
  connect(this, QOverload<int>::of(&QComboBox::activated), this, [this] {
    if (OnChange) OnChange();
  });
}

std::vector<int> TskFontSizeComboBox::SizesFor(const TFontFamilyInfo& face) {
  // Outline faces get the fixed list of sixteen sizes.
  if (face.Outline) return {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
  std::vector<int> sizes;
  // Pixel heights become points rounded to nearest: were kPixelsPerInch 96, 13 pixels would give
  // (936 + 48) / 96 = 10.
  for (int pixels : face.BitmapSizes) sizes.push_back((pixels * 72 + kPixelsPerInch / 2) / kPixelsPerInch);
  std::sort(sizes.begin(), sizes.end());
  // Sorted first so unique can fold pixel heights that round to the same point size into one
  // entry.
  sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
  return sizes;
}

void TskFontSizeComboBox::SetFontName(const std::string& name) {
  fontName_ = name;
  // The shown size is kept as text so it can be picked again from the new list.
  const QString previous = currentText();
  blockSignals(true);
  clear();
  if (!name.empty()) {
    // Only the first family of that name supplies sizes; an empty or unknown name leaves the list
    // empty.
    for (const TFontFamilyInfo& f : ScreenFontFamilies())
      if (GbkSameText(f.Name, name)) {
        for (int s : SizesFor(f)) addItem(QString::number(s));
        break;
      }
  }
  setCurrentIndex(findText(previous));  // with the change event held back
  blockSignals(false);
  // Fires after every call, whether or not the name or size changed.
  if (OnChange) OnChange();
}

int TskFontSizeComboBox::FontSize() const {
  // No item selected, or text that is not a number, reads as 0.
  if (currentIndex() < 0) return 0;
  bool ok = false;
  const int v = currentText().toInt(&ok);
  return ok ? v : 0;
}

// A size not in the list selects nothing, leaving FontSize 0; no OnChange fires.
void TskFontSizeComboBox::SetFontSize(int size) { setCurrentIndex(findText(QString::number(size))); }

}  // namespace skin
