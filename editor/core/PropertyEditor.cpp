/*
 * The inspector: it shows the rows of a TPropertyList as a caption column and a value column,
 * painted from an off-screen image, with one edit box and an optional button laid over the current
 * row. SetRoot gives the list its object, and ShowRows sizes and draws the rows. SelectRow moves
 * the current row and commits the edit of the row it leaves first. Commit parses and checks the
 * typed text, writes it to every target and passes through Written, which refreshes the rows and
 * reports OnChanged. The button, the pop-up list and the mouse handlers work on the same shared
 * fields: count_, current_, top_, border_ and rowsPerPage_, which must agree with
 * list_.ItemCount().
 */
#include "PropertyEditor.h"

#include <algorithm>

#include "editor/core/AddressFields.h"
#include "model/FormConstructEx.h"
#include "model/IDCreater.h"
#include "model/PropertyTable.h"
#include "model/objects/DisplayObject.h"
#include "platform/base/GbkText.h"
#include "platform/component/Control.h"
#include "platform/component/Font.h"
#include "platform/component/Strings.h"
#include "platform/gfx/Canvas.h"

namespace editor {

using platform::TBitmap;
using platform::TCanvas;
using platform::TObject;
using platform::TRect;

namespace {

// Colours of the bevels and icon frames; the button face fills the glyph bitmaps behind their
// black marks.
constexpr platform::TColor ShadowColor = platform::RGB(128, 128, 128);
constexpr platform::TColor DarkShadowColor = platform::RGB(64, 64, 64);
constexpr platform::TColor LightColor = platform::RGB(192, 192, 192);
constexpr platform::TColor ButtonFaceColor = platform::RGB(192, 192, 192);
constexpr int IconStep = 11;  // indentation per level, and the icon box's width

bool IsType(const platform::TTypeInfo& type, const char* name) { return platform::GbkSameText(type.Name(), name); }

// A colour row is an integer property whose declared type is named TColor; it gets a swatch in the
// image and the dot button opens the colour chooser.
bool IsColorRow(const TPropertyNode& n) {
  return n.Property && n.Property->Kind() == platform::tkInteger && IsType(n.Property->PropType(), "TColor");
}
// Element rows are excluded even if their property reports an enumeration, so enumeration rows and
// element rows never overlap in the handlers below.
bool IsEnumRow(const TPropertyNode& n) {
  return n.Property && n.Property->Kind() == platform::tkEnumeration && n.State != nsElement;
}
bool IsElementRow(const TPropertyNode& n) { return n.Property && n.State == nsElement; }
bool IsStringRow(const TPropertyNode& n) { return n.Property && n.Property->Kind() == platform::tkString; }
bool IsFontRow(const TPropertyNode& n) {
  return n.Property && n.Property->Kind() == platform::tkClass && IsType(n.Property->PropType(), "TFont");
}

// The values a property of this storage may take.
struct TOrdRange {
  int64_t Min, Max;
};
// Any other storage falls back to the signed 32-bit range.
TOrdRange RangeOf(platform::TOrdType ordType) {
  switch (ordType) {
    case platform::otSByte: return {-128, 127};
    case platform::otUByte: return {0, 255};
    case platform::otSWord: return {-32768, 32767};
    case platform::otUWord: return {0, 65535};
    case platform::otSLong: return {INT32_MIN, INT32_MAX};
    case platform::otULong: return {0, UINT32_MAX};
  }
  return {INT32_MIN, INT32_MAX};
}

// What a card holds of a display object, narrower than the property's storage: sizes of at
// least 1, positions of at least 0, right and bottom edges within the record's rectangle (the
// other side of each edge as it stands, a negative one from a file counted as 0), font sizes
// of at least 1. Every target must take the value; nothing for other rows.
std::optional<TOrdRange> CardRangeOf(const TPropertyNode& n, const std::vector<TObject*>& targets) {
  const std::string& name = n.Property->Name();
  // Only a Size row on a font object is limited here, to at least 1.
  if (name == "Size" && dynamic_cast<const platform::TFont*>(n.Instance)) return TOrdRange{1, INT32_MAX};
  const bool size = name == "Width" || name == "Height";
  // Path must equal the name, so only the target's own Left, Top, Width and Height are narrowed
  // and not a nested object's property of the same name.
  if ((!size && name != "Left" && name != "Top") || n.Path != name) return std::nullopt;
  const bool across = name == "Left" || name == "Width";
  std::optional<TOrdRange> range;
  for (TObject* t : targets) {
    const auto* c = dynamic_cast<const platform::TGraphicControl*>(t);
    // A target that is not a graphic control adds no limit; when no target is one, the result
    // stays empty and only the storage range applies.
    if (!c) continue;
    const int64_t position = across ? c->Left() : c->Top(), extent = across ? c->Width() : c->Height();
    // The maximum keeps the far edge within RecordCoordinateMax. With Left = 100, Width may be 1
    // to RecordCoordinateMax − 100. With Width = 50, Left may be 0 to RecordCoordinateMax − 50. A
    // negative position or extent from a file is counted as 0.
    const TOrdRange held{size ? 1 : 0, model::RecordCoordinateMax - std::max<int64_t>(0, size ? position : extent)};
    // With several targets, the ranges are intersected, so the value must fit the tightest one.
    range = range ? TOrdRange{std::max(range->Min, held.Min), std::min(range->Max, held.Max)} : held;
  }
  return range;
}

// Whether every target may take `text` as its Text, the name the tree, its clicks and the card
// operations find it by: not blank, and no other component under its naming root has it (nor
// would another target).
bool TextFree(const std::vector<TObject*>& targets, std::string_view text) {
  // Text made only of spaces and tabs counts as blank. More than one target is always refused,
  // because they would all end up sharing the same text.
  if (text.find_first_not_of(" \t") == std::string_view::npos || targets.size() > 1) return false;
  for (TObject* t : targets) {
    auto* c = dynamic_cast<platform::TComponent*>(t);
    // Uniqueness is checked by IDCreater within the component's naming root, with the component
    // itself passed in.
    if (c && !model::IDCreater().IsTextUnique(model::NamingRoot(*c), c, text)) return false;
  }
  return true;
}

// A link-settings row whose values are addresses: the card's IP and port, the link's own port.
enum class TAddressRow : uint8_t { None, Ip, RemotePort, LocalPort };
TAddressRow AddressRowOf(const TPropertyNode& n) {
  // Only properties of a communication object can be address rows; every other row gets None and
  // no address checks.
  if (!n.Property || !dynamic_cast<const model::TCommunication*>(n.Instance)) return TAddressRow::None;
  const std::string& name = n.Property->Name();
  if (name == "IP") return TAddressRow::Ip;
  if (name == "RemotePort") return TAddressRow::RemotePort;
  if (name == "LocalPort") return TAddressRow::LocalPort;
  return TAddressRow::None;
}

// The row's class in the editor tables: that of Root (a multi-selection's is its collection's).
std::string RootClass(const TPropertyList& list) { return list.Root() ? list.Root()->ClassName() : std::string(); }

// Open-and-close icons: a 9 x 9 box with a minus, and a plus for a closed row.
void DrawRowIcon(TCanvas& canvas, int x, int y, bool closed) {
  canvas.Pen.Color = ShadowColor;
  canvas.Pen.Style = platform::psSolid;
  canvas.Brush.Color = platform::clWhite;
  canvas.Brush.Style = platform::bsSolid;
  canvas.Rectangle({x, y, x + 9, y + 9});
  canvas.Pen.Color = platform::clBlack;
  // The minus runs across the box's middle row; a closed row adds the vertical stroke at its
  // middle column to make a plus.
  canvas.MoveTo(x + 2, y + 4);
  canvas.LineTo(x + 7, y + 4);
  if (closed) {
    canvas.MoveTo(x + 4, y + 2);
    canvas.LineTo(x + 4, y + 7);
  }
}

// A sunken edge along the left, top and bottom of a rectangle.
void DrawSunkenEdge(TCanvas& canvas, const TRect& r) {
  auto line = [&](int x0, int y0, int x1, int y1, platform::TColor c) {
    canvas.Pen.Color = c;
    canvas.MoveTo(x0, y0);
    canvas.LineTo(x1, y1);
  };
  canvas.Pen.Style = platform::psSolid;
  // Grey then dark grey on the outer and inner top and left lines, white and light grey on the two
  // bottom lines, which makes the row look pressed in.
  line(r.Left, r.Top, r.Right, r.Top, ShadowColor);
  line(r.Left, r.Top, r.Left, r.Bottom, ShadowColor);
  line(r.Left, r.Bottom - 1, r.Right, r.Bottom - 1, platform::clWhite);
  line(r.Left + 1, r.Top + 1, r.Right, r.Top + 1, DarkShadowColor);
  line(r.Left + 1, r.Top + 1, r.Left + 1, r.Bottom - 1, DarkShadowColor);
  line(r.Left + 1, r.Bottom - 2, r.Right, r.Bottom - 2, LightColor);
}

}  // namespace

platform::TFontDescription InspectorFont() {
  platform::TFontDescription font;
  // The face name is converted to GBK, the encoding the platform's text calls take; the size is 9
  // with the GB2312 character set.
  font.Name = platform::Utf8ToGbk("宋体");
  font.SetSize(9);
  font.Charset = platform::GB2312_CHARSET;
  return font;
}

TBitmap GlyphBitmap(TButtonGlyph glyph) {
  // No glyph gives an empty bitmap, for a row without a button.
  if (glyph == TButtonGlyph::None) return TBitmap();
  const bool down = glyph == TButtonGlyph::Down;
  // The drop-down glyph is 9 x 9; the dot glyph is 9 x 6.
  TBitmap bitmap(9, down ? 9 : 6);
  TCanvas canvas(bitmap);
  canvas.Brush.Color = ButtonFaceColor;
  canvas.FillRect({0, 0, bitmap.Width(), bitmap.Height()});
  canvas.Brush.Color = platform::clBlack;
  if (down) {
    // A triangle pointing down, 7 wide at the top.
    for (int row = 0; row < 4; ++row) canvas.FillRect({1 + row, 3 + row, 8 - row, 4 + row});
  } else {
    // An ellipsis: three 2 x 2 dots on the bottom rows.
    for (int x : {0, 3, 6}) canvas.FillRect({x + 1, 3, x + 3, 5});
  }
  return bitmap;
}

TPropertyEditor::TPropertyEditor(TPropertyEditorWindow& view, TDialogs& dialogs, TPropertyChooser& chooser,
                                 const TPropertyDescription& editors)
    : view_(view), dialogs_(dialogs), chooser_(chooser), editors_(editors) {
  // The list reports when its rows are rebuilt or emptied, so the edit never keeps text that
  // belongs to a row that is gone.
  list_.OnRowsFreed = [this] { RowsFreed(); };
}

// Clearing the hook means list_, which is destroyed after this body, cannot call back into the
// editor.
TPropertyEditor::~TPropertyEditor() { list_.OnRowsFreed = nullptr; }

// ---- Root -------------------------------------------------------------------------------------

void TPropertyEditor::SetRoot(TObject* root) {
  // Setting the same root again keeps the current row and scroll position; a new root starts from
  // the first row.
  const bool same = root && root == list_.Root();
  view_.HideList();
  list_.SetRoot(root);
  // Recomputed here because the client height may have changed since the last layout.
  rowsPerPage_ = view_.ClientHeight() / RowHeight;
  ShowRows(!same);
}

void TPropertyEditor::RowsFreed() {
  // What the rows showed is gone: they were rebuilt (or emptied), so the edit's text belongs to
  // no row any more.
  view_.HideList();
  ShowRows(false);
}

void TPropertyEditor::ShowRows(bool fromFirst) {
  count_ = list_.ItemCount();
  // With no rows, everything is reset and hidden: edit, button and scroll bar.
  if (count_ == 0) {
    current_ = top_ = 0;
    RecreateImage();
    view_.SetEditVisible(false);
    buttonVisible_ = false;
    view_.SetButton(false, TButtonGlyph::None, {});
    view_.SetScrollBar(false, 0, 0, 0);
    view_.Invalidate();
    return;
  }
  if (fromFirst) {
    current_ = top_ = 0;
    // The text is cleared before the edit is shown, so no earlier row's text is visible even for a
    // moment.
    view_.SetEditText("");
    view_.SetEditVisible(true);
  } else {
    // The rows start over; the places stay where they still exist.
    current_ = std::min(current_, count_ - 1);
    // The top row is clamped so the last page stays full. For example, 10 rows with 4 per page
    // allow a top row of at most 6.
    top_ = std::clamp(top_, 0, std::max(0, count_ - std::max(1, rowsPerPage_)));
  }
  UpdateScrollBar();
  RecreateImage();
  SetUpRow();
}

// ---- Geometry ---------------------------------------------------------------------------------

void TPropertyEditor::Resized() {
  // Rows per page follow the height. The image is rebuilt to the new width, and the current row is
  // set up again so the edit and button land in their new places.
  rowsPerPage_ = view_.ClientHeight() / RowHeight;
  RecreateImage();
  UpdateScrollBar();
  if (count_ > 0) SelectRow(current_, border_, true);
  view_.Invalidate();
}

void TPropertyEditor::UpdateScrollBar() {
  // The scroll bar appears only when the rows do not fit on one page.
  const bool fits = count_ <= rowsPerPage_;
  view_.SetScrollBar(!fits, count_, rowsPerPage_, top_);
}

void TPropertyEditor::PlaceEditAndButton() {
  const int y = (current_ - top_) * RowHeight;
  const int width = view_.ClientWidth();
  // The edit starts just right of the column border; the button is a 15 x 15 square at the
  // client's right edge, in the same row.
  view_.SetEditBounds(platform::Bounds(border_ + 3, y + 4, width, 14));
  view_.SetButton(buttonVisible_, glyph_, platform::Bounds(width - 15, y + 2, 15, 15));
}

void TPropertyEditor::SelectRow(int row, int border, bool force) {
  const int width = view_.ClientWidth();
  // The border is kept at least BorderMargin from each side; on a client narrower than two
  // margins, it stays at BorderMargin.
  border = std::clamp(border, BorderMargin, std::max(BorderMargin, width - BorderMargin));
  if (border != border_) {
    border_ = border;
    PlaceEditAndButton();
    view_.Invalidate();
  }
  if (count_ == 0) return;
  const int page = std::max(1, rowsPerPage_);
  if (row != current_) {
    if (row < 0) row = 0;
    // Scroll so that the new row is visible: up to it, to the last page when past the end, or down
    // by just enough.
    if (row < top_) {
      top_ = row;
    } else if (row >= count_) {
      row = count_ - 1;
      if (count_ - page > top_) top_ = count_ - page;
    } else if (row >= top_ + page) {
      top_ = row - page + 1;
    }
    UpdateScrollBar();
  }
  if (row != current_) {
    // The leaving row's typed text is written before the move, so moving away with the arrow keys
    // or the mouse keeps the edit.
    Commit(false);
    // The write's handlers may have set a new root.
    if (count_ == 0) return;
    row = std::min(row, count_ - 1);
  } else if (!force) {
    return;
  }
  current_ = row;
  SetUpRow();
}

void TPropertyEditor::SetUpRow() {
  const TPropertyNode* n = Current();
  if (!n) return;
  bool readOnly = false;
  TButtonGlyph glyph = TButtonGlyph::None;
  // A row listed in the editor table for the root's class wins over its property kind. Its value
  // comes from a list (pdList) or an editor dialog, so it cannot be typed.
  if (const uint8_t kind = editors_.Exists(RootClass(list_), n->Path)) {
    readOnly = true;
    glyph = kind == pdList ? TButtonGlyph::Down : TButtonGlyph::Dot;
  } else if (n->ReadOnly || !n->Property) {
    readOnly = true;
  } else {
    switch (n->Property->Kind()) {
      case platform::tkInteger:
        if (IsColorRow(*n)) glyph = TButtonGlyph::Dot;
        break;
      case platform::tkEnumeration:
      case platform::tkSet:
        // Enumerations and sets are chosen from the drop-down list, never typed.
        readOnly = true;
        glyph = TButtonGlyph::Down;
        break;
      case platform::tkString:
        break;
      case platform::tkClass:
        // Object-valued rows cannot be typed; only fonts get the dot button, which opens the font
        // chooser.
        readOnly = true;
        if (IsFontRow(*n)) glyph = TButtonGlyph::Dot;
        break;
      default:
        break;
    }
  }
  glyph_ = glyph;
  buttonVisible_ = glyph != TButtonGlyph::None;
  view_.SetEditReadOnly(readOnly);
  PlaceEditAndButton();
  view_.SetEditText(n->ValueText);
  view_.SetEditVisible(true);
  view_.Invalidate();
}

void TPropertyEditor::ScrollTo(int top) {
  // Scrolling moves only the view and not the current row, so the edit follows its row's position
  // on screen.
  top_ = std::clamp(top, 0, std::max(0, count_ - std::max(1, rowsPerPage_)));
  PlaceEditAndButton();
  view_.Invalidate();
}

// ---- Writing ----------------------------------------------------------------------------------

std::optional<int64_t> TPropertyEditor::EditInteger(const TPropertyNode& node, const std::string& text) {
  // Parsing depends on the property's storage; the result is only checked against the ranges
  // later, in Commit.
  const platform::TOrdType ordType = node.Property->PropType().OrdType();
  if (ordType == platform::otULong) {
    // Unsigned: decimal up to 4294967295, hexadecimal as its 32 bits.
    const auto parsed = model::ParseIntegerText(text);
    if (!parsed) return std::nullopt;
    // A negative unsigned entry is returned as negative, so the range check in Commit refuses it.
    return parsed->Negative ? -int64_t(parsed->Magnitude) : int64_t(parsed->Magnitude);
  }
  const auto value = model::TextToInt(text);
  if (!value) return std::nullopt;
  return int64_t(*value);
}

bool TPropertyEditor::Commit(bool force) {
  TPropertyNode* n = Current();
  // Element rows are never typed; they change only through the list or a double click.
  if (!n || !n->Property || n->State == nsElement) return false;
  std::string text = view_.EditText();
  const std::string path = n->Path;
  std::vector<TObject*> written;
  const TAddressRow address = AddressRowOf(*n);
  // A link that would talk to another card than the one typed, or to none, is refused here with
  // a message naming the field; the row keeps its value.
  auto refuse = [&] {
    const std::string typed = text;
    view_.SetEditText(n->ValueText);
    if (address == TAddressRow::Ip)
      RefuseIp(dialogs_, n->Caption, typed);
    else
      RefusePort(dialogs_, n->Caption, typed,
                 address == TAddressRow::LocalPort ? TPortUse::Local : TPortUse::Remote);
    return false;
  };
  if (n->Property->Kind() == platform::tkInteger) {
    const std::optional<int64_t> value = EditInteger(*n, text);
    const bool port = address == TAddressRow::RemotePort || address == TAddressRow::LocalPort;
    // Unchanged text writes nothing unless forced (Enter). This keeps a row from being written
    // again just because it was left.
    if (!force && platform::GbkSameText(text, n->ValueText)) return false;
    // Port rows are checked before the general number check, so an invalid port gets the port
    // message instead of the generic one.
    if (port && (!value || !IsPortNumber(*value, address == TAddressRow::LocalPort ? TPortUse::Local
                                                                                   : TPortUse::Remote)))
      return refuse();
    // Refused with a message naming the field; the row shows its value again.
    auto refuseValue = [&](const std::string& why) {
      const std::string message = TypedInField(n->Caption, text) + platform::Utf8ToGbk(why);
      view_.SetEditText(n->ValueText);
      dialogs_.MessageBox(message, MessageCaption(), TMessageIcon::Warning, TMessageButtons::Ok);
      return false;
    };
    if (!value) return refuseValue("不是有效的数值");
    // Cut to the type's storage it would become another value (-1 seconds, 4294967295); past
    // what a card holds, the record's 16-bit rectangle would wrap.
    TOrdRange range = RangeOf(n->Property->PropType().OrdType());
    // The card limits narrow the storage range. For example, a Width on an unsigned 16-bit
    // property (0 to 65535) becomes at least 1.
    if (const std::optional<TOrdRange> held = CardRangeOf(*n, list_.Targets()))
      range = {std::max(range.Min, held->Min), std::min(range.Max, held->Max)};
    if (*value < range.Min || *value > range.Max)
      return refuseValue("超出允许范围（" + std::to_string(range.Min) + " 至 " + std::to_string(range.Max) + "）");
    // Each target is written on its own; only those that took the value count, and they are the
    // ones redrawn and reported.
    for (TObject* t : list_.Targets())
      if (PathSetOrd(t, path, *value)) written.push_back(t);
  } else if (IsStringRow(*n)) {
    if (!force && platform::GbkSameText(text, n->ValueText)) return false;
    // The Text row is the component's name and must stay non-blank and unique; on refusal, the row
    // shows its old value again.
    if (platform::GbkSameText(path, "Text") && !TextFree(list_.Targets(), text)) {
      view_.SetEditText(n->ValueText);
      dialogs_.MessageBox(platform::Utf8ToGbk("名称不能为空，也不能与其他对象的名称相同!"), MessageCaption(),
                          TMessageIcon::Warning, TMessageButtons::Ok);
      return false;
    }
    if (address == TAddressRow::Ip) {
      const std::optional<std::string> ip = DottedIpText(text);
      if (!ip) return refuse();
      // The IP is stored in the dotted form DottedIpText returns rather than exactly as typed.
      text = *ip;
    }
    for (TObject* t : list_.Targets())
      if (PathSetStr(t, path, text)) written.push_back(t);
  } else {
    return false;
  }
  // Nothing is refreshed or reported when no target took the value.
  if (written.empty()) return false;
  // The edit shows the value as stored, so leaving the row does not write it again.
  Written(written, true);
  return true;
}

void TPropertyEditor::Written(const std::vector<TObject*>& targets, bool showValue) {
  // The rows are refreshed before drawing, so the image and the edit show the values as stored
  // after the write.
  list_.Refresh();
  DrawImage();
  if (showValue)
    if (const TPropertyNode* n = Current()) view_.SetEditText(n->ValueText);
  view_.Invalidate();
  // What was written shows on the page at once.
  for (TObject* t : targets)
    if (auto* control = dynamic_cast<platform::TControl*>(t)) control->Invalidate();
  // OnChanged gets the root, not the individual targets, once per write.
  if (OnChanged) OnChanged(list_.Root());
}

// ---- Edit actions -----------------------------------------------------------------------------

void TPropertyEditor::EditAction(TEditAction action) {
  // Keys are ignored while a button action is running (busy_), and when there are no rows.
  if (busy_ || count_ == 0) return;
  switch (action) {
    case eaUp:
      if (current_ > 0) SelectRow(current_ - 1, border_, false);
      break;
    case eaDown:
      if (current_ < count_ - 1) SelectRow(current_ + 1, border_, false);
      break;
    case eaPageUp:
      if (current_ > 0) SelectRow(std::max(0, current_ - rowsPerPage_), border_, false);
      break;
    case eaPageDown:
      if (current_ < count_ - 1) SelectRow(std::min(count_ - 1, current_ + rowsPerPage_), border_, false);
      break;
    case eaEnter:
      // Enter on a dot row whose text is unchanged opens its editor. Otherwise Enter forces a
      // commit, even of unchanged text.
      if (glyph_ == TButtonGlyph::Dot && buttonVisible_ && Current() &&
          platform::GbkSameText(view_.EditText(), Current()->ValueText))
        ButtonClick();
      else
        Commit(true);
      break;
    case eaOpenEditor:
      if (glyph_ == TButtonGlyph::Dot && buttonVisible_) ButtonClick();
      break;
    case eaDropDown:
      if (glyph_ == TButtonGlyph::Down && buttonVisible_) ButtonClick();
      break;
    case eaDblClick: {
      TPropertyNode* n = Current();
      if (!n || !n->Instance) break;
      const std::string path = n->Path;
      std::vector<TObject*> written;
      if (IsEnumRow(*n)) {
        // The next value after the first member's, from the highest back to the lowest.
        const int64_t count = int64_t(n->Property->PropType().EnumNames().size());
        int64_t next = n->Property->GetOrd(*n->Instance) + 1;
        if (next >= count) next = 0;
        for (TObject* t : list_.Targets())
          if (PathSetOrd(t, path, next)) written.push_back(t);
      } else if (IsElementRow(*n)) {
        // Each target's own bit is flipped, so targets that differ stay different after the
        // toggle.
        const uint32_t bit = uint32_t(1) << n->Element;
        for (TObject* t : list_.Targets())
          if (PathSetOrd(t, path, int64_t(uint32_t(PathGetOrd(t, path)) ^ bit))) written.push_back(t);
      } else {
        break;
      }
      if (!written.empty()) Written(written, true);
      break;
    }
  }
}

bool TPropertyEditor::EditPressed(int64_t timeMs) {
  // Two presses within the double-click time return true. The stored time is then cleared, so a
  // third press starts a new pair instead of counting as another double press.
  const bool twice = lastPress_ && timeMs - *lastPress_ <= view_.DoubleClickTime();
  lastPress_ = twice ? std::nullopt : std::optional<int64_t>(timeMs);
  return twice;
}

// ---- Button and pop-up list -------------------------------------------------------------------

void TPropertyEditor::ShowList(TListKind kind, std::vector<std::string> items) {
  listKind_ = kind;
  listItems_ = std::move(items);
  const TPropertyNode* n = Current();
  int index = 0;
  // The entry that matches the row's current value is preselected; with no match, the first entry
  // is.
  for (size_t i = 0; n && i < listItems_.size(); ++i)
    if (platform::GbkSameText(listItems_[i], n->ValueText)) {
      index = int(i);
      break;
    }
  const int fitted = int(listItems_.size()) * ListItemHeight + 2;
  // The height only ever shrinks to fit the items, each ListItemHeight tall plus 2 for the frame.
  // Enumeration and element lists reset it to ListDefaultHeight before calling here.
  if (fitted < listHeight_) listHeight_ = fitted;
  const int width = view_.ClientWidth();
  int x = border_ + 1;
  int w = width - border_ - 1;
  const int widest = view_.ListTextWidth(listItems_);
  // When the widest entry is wider than the value column, the list widens to that width and is
  // aligned to the client's right edge.
  if (widest > w) {
    w = widest;
    x = width - widest;
  }
  // The list opens just below the current row.
  const int y = (current_ - top_ + 1) * RowHeight;
  view_.ShowList(listItems_, index, platform::Bounds(x, y, w, listHeight_));
}

void TPropertyEditor::ButtonClick() {
  TPropertyNode* n = Current();
  if (!n || busy_) return;
  // busy_ blocks keys and a second click while the chooser, editor or list callbacks run, since
  // they may show dialogs.
  busy_ = true;
  const std::string path = n->Path;
  TObject* root = list_.Root();
  const std::vector<TObject*> targets = list_.Targets();
  const uint8_t kind = editors_.Exists(RootClass(list_), path);
  if (kind == pdList) {
    platform::TStringList items;
    // The table's fill callback gets the root and the row's path and fills the items to show; with
    // no callback, the list is empty.
    if (auto fill = editors_.ListOf(RootClass(list_), path)) fill(root, path, items);
    ShowList(TListKind::Callback, std::vector<std::string>(items.begin(), items.end()));
  } else if (kind == pdEditor) {
    auto edit = editors_.EditorOf(RootClass(list_), path);
    // The editor callback returns whether it changed anything; only then is the inspector
    // refreshed and OnChanged raised.
    if (edit && edit(root, path)) {
      list_.Refresh();
      DrawImage();
      if (const TPropertyNode* now = Current()) view_.SetEditText(now->ValueText);
      view_.Invalidate();
      if (OnChanged) OnChanged(list_.Root());
    }
  } else if (IsEnumRow(*n)) {
    std::vector<std::string> items;
    // The entries follow the type's name order, so an entry's index is the ordinal that ListChosen
    // writes.
    for (const std::string& name : n->Property->PropType().EnumNames()) items.push_back(list_.CaptionOf("", name));
    listHeight_ = ListDefaultHeight;  // a new, empty list
    ShowList(TListKind::Enumeration, std::move(items));
  } else if (IsElementRow(*n)) {
    listHeight_ = ListDefaultHeight;
    ShowList(TListKind::Element, {list_.CaptionOf("", "False"), list_.CaptionOf("", "True")});
  } else if (IsFontRow(*n) && !targets.empty()) {
    // The chooser starts from the first target's font (defaults when there is none) and writes the
    // chosen font to every target.
    auto* font = dynamic_cast<platform::TFont*>(PathGetObject(targets.front(), path));
    platform::TFontDescription chosen = font ? font->Description() : platform::TFontDescription();
    if (chooser_.ChooseFont(chosen)) {
      platform::TFont value(chosen);
      std::vector<TObject*> written;
      for (TObject* t : list_.Targets())
        if (PathSetObject(t, path, &value)) written.push_back(t);
      if (!written.empty()) Written(written, false);
    }
  } else if (IsColorRow(*n) && !targets.empty()) {
    // The chooser starts from the first target's colour, and the chosen colour is written to all
    // targets as a 32-bit integer.
    platform::TColor color = platform::TColor(PathGetOrd(targets.front(), path));
    if (chooser_.ChooseColor(color)) {
      std::vector<TObject*> written;
      for (TObject* t : list_.Targets())
        if (PathSetOrd(t, path, int32_t(color))) written.push_back(t);
      if (!written.empty()) Written(written, true);
    }
  }
  busy_ = false;
}

void TPropertyEditor::ListChosen(int itemIndex) {
  TPropertyNode* n = Current();
  if (!n || itemIndex < 0) return;
  const std::string path = n->Path;
  std::vector<TObject*> written;
  // The chosen index is written as the ordinal, which relies on the list entries being in
  // enumeration order.
  if (IsEnumRow(*n)) {
    for (TObject* t : list_.Targets())
      if (PathSetOrd(t, path, itemIndex)) written.push_back(t);
  } else if (IsElementRow(*n)) {
    // Entry 1 (True) sets the element's bit on each target and entry 0 clears it; other bits stay
    // as they were.
    const uint32_t bit = uint32_t(1) << n->Element;
    for (TObject* t : list_.Targets()) {
      const uint32_t bits = uint32_t(PathGetOrd(t, path));
      if (PathSetOrd(t, path, int64_t(itemIndex == 1 ? bits | bit : bits & ~bit))) written.push_back(t);
    }
  }
  if (!written.empty()) {
    Written(written, true);
  } else {
    // Even when nothing was written, the row is refreshed so the edit shows the stored value
    // instead of the list's choice.
    list_.Refresh();
    if (const TPropertyNode* now = Current()) view_.SetEditText(now->ValueText);
    DrawImage();
    view_.Invalidate();
  }
  view_.FocusEdit(false);
}

// ---- Mouse ------------------------------------------------------------------------------------

void TPropertyEditor::MouseDown(int x, int y, int64_t timeMs) {
  if (count_ == 0) return;
  // A press in the value column starts the timing that EditPressed uses to detect a double press.
  if (x > border_) lastPress_ = timeMs;
  // A press within a few pixels of the column border starts dragging the border (mode 1); a press
  // on a row selects it (mode 2).
  if (x >= border_ - 2 && x <= border_ + 4) {
    mouseMode_ = 1;
  } else if (y >= 0) {
    const int row = y / RowHeight + top_;
    if (row < count_) {
      mouseMode_ = 2;
      SelectRow(row, border_, false);
      TPropertyNode* n = list_.Items(row);
      const int level = list_.Level(row);
      const int inRow = y - (row - top_) * RowHeight;
      // The hit box matches where DrawImage draws the icon: IconStep wide at the row's
      // indentation, and rows 5 to 13 inside the row, where the 9-pixel box sits.
      if (n && (n->State == nsClosed || n->State == nsOpen) && x >= level * IconStep &&
          x < (level + 1) * IconStep && inRow >= 5 && inRow < 14) {
        n->State = n->State == nsClosed ? nsOpen : nsClosed;
        count_ = list_.ItemCount();
        // Opening or closing a node changes the row count, so scrolling restarts from the top and
        // the image is redrawn.
        top_ = 0;
        UpdateScrollBar();
        DrawImage();
        // The edit follows its row to where the list now shows it.
        current_ = std::min(current_, count_ - 1);
        PlaceEditAndButton();
        view_.Invalidate();
      }
    }
  }
  view_.FocusEdit(true);
}

TPropertyEditor::TMouseResult TPropertyEditor::MouseMove(int x, int y) {
  TMouseResult result;
  switch (mouseMode_) {
    case 1:
      // Dragging the border moves the column split to the mouse's x and keeps the same row.
      SelectRow(current_, x, false);
      result.Cursor = TGridCursor::HSplit;
      break;
    case 2:
      // Dragging below or above the client area selects one row further per move, and
      // KeepScrolling asks the caller to keep calling while the mouse stays outside.
      if (y >= view_.ClientHeight()) {
        if (current_ < count_ - 1) SelectRow(current_ + 1, border_, false);
        result.KeepScrolling = true;
      } else if (y < 0) {
        if (current_ > 0) SelectRow(current_ - 1, border_, false);
        result.KeepScrolling = true;
      } else {
        const int row = y / RowHeight + top_;
        if (row < count_) SelectRow(row, border_, false);
      }
      break;
    default:
      // Without a drag, only the split cursor is set, when hovering near the border.
      if (count_ > 0 && x >= border_ - 2 && x <= border_ + 4) result.Cursor = TGridCursor::HSplit;
      break;
  }
  return result;
}

void TPropertyEditor::MouseUp() {
  view_.FocusEdit(false);
  mouseMode_ = 0;
}

// ---- Drawing ----------------------------------------------------------------------------------

void TPropertyEditor::RecreateImage() {
  const int width = std::max(0, view_.ClientWidth());
  // The image is twice the client width: the left half holds the captions and the right half the
  // values, so Paint can put the border anywhere. It holds all rows as they could be when fully
  // open, plus one pixel for the last line.
  image_.SetSize(2 * width, std::max(1, list_.ItemMaxCount() * RowHeight + 1));
  DrawImage();
}

void TPropertyEditor::DrawImage() {
  const int width = image_.Width() / 2;
  if (image_.Empty()) return;
  TCanvas canvas(image_);
  canvas.Brush.Color = InspectorBackground;
  canvas.Brush.Style = platform::bsSolid;
  canvas.FillRect({0, 0, image_.Width(), image_.Height()});
  // A dotted line over each row, and one under the last.
  for (int i = 0; i <= count_; ++i) {
    const int y = i * RowHeight;
    // Rows past the image's height are not drawn.
    if (y >= image_.Height()) break;
    for (int x = 0; x < image_.Width(); x += 2) canvas.SetPixel(x, y, platform::clBlack);
  }
  canvas.Font = InspectorFont();
  for (int i = 0; i < count_; ++i) {
    const TPropertyNode* n = list_.Items(i);
    if (!n) break;
    const int level = list_.Level(i);
    const int y = i * RowHeight;
    // Only rows that can open or close get the plus or minus icon, at their indentation.
    if (n->State == nsClosed || n->State == nsOpen) DrawRowIcon(canvas, level * IconStep + 2, y + 5, n->State == nsClosed);
    canvas.Brush.Style = platform::bsClear;
    canvas.Font.Color = platform::TColor(n->Color);
    TRect caption{level * IconStep + 13, y + 3, width, y + RowHeight};
    canvas.DrawText(n->Caption, caption, platform::DT_LEFT | platform::DT_SINGLELINE | platform::DT_NOPREFIX);
    int textX = width + 4;
    if (IsColorRow(*n) && n->Instance) {
      canvas.Pen.Color = platform::clBlack;
      canvas.Brush.Style = platform::bsSolid;
      // Only the low 24 bits become the swatch's colour, with the value text moved right past the
      // swatch.
      canvas.Brush.Color = platform::TColor(n->Property->GetOrd(*n->Instance)) & 0xFFFFFF;
      canvas.Rectangle({width + 4, y + 4, width + 15, y + 15});
      canvas.Brush.Style = platform::bsClear;
      textX = width + 19;
    }
    canvas.Font.Color = ValueTextColor;
    // Values start at the right half's left edge, which Paint places at the column border.
    canvas.TextOut(textX, y + 3, n->ValueText);
  }
}

void TPropertyEditor::Paint(TCanvas& canvas) const {
  const int width = view_.ClientWidth(), height = view_.ClientHeight();
  canvas.Brush.Color = InspectorBackground;
  canvas.Brush.Style = platform::bsSolid;
  if (count_ == 0 || image_.Empty()) {
    canvas.FillRect({0, 0, width, height});
    return;
  }
  // Rows are copied only down to the last row's bottom line; whatever lies below is filled with
  // the background.
  const int rowsBottom = std::min(height, (count_ - top_) * RowHeight + 1);
  const int sourceY = top_ * RowHeight;
  // The caption column comes from the left half up to the border; the value column comes from the
  // right half starting at its first pixel. This way values always begin at the border, however
  // far it was dragged.
  canvas.BitBlt(0, 0, border_, rowsBottom, image_, 0, sourceY, platform::cmSrcCopy);
  canvas.BitBlt(border_, 0, std::max(0, width - border_), rowsBottom, image_, image_.Width() / 2, sourceY,
                platform::cmSrcCopy);
  canvas.FillRect({0, rowsBottom, width, height});
  // The column border.
  canvas.Pen.Style = platform::psSolid;
  canvas.Pen.Color = ShadowColor;
  canvas.MoveTo(border_ + 1, 0);
  canvas.LineTo(border_ + 1, rowsBottom);
  canvas.Pen.Color = platform::clWhite;
  canvas.MoveTo(border_ + 2, 0);
  canvas.LineTo(border_ + 2, rowsBottom);
  // The current row, sunken, its value cell white under the edit.
  const int y = (current_ - top_) * RowHeight;
  // The current row is drawn last, over the copied image, with its bevel one pixel taller than the
  // row so it covers the dotted line below it.
  DrawSunkenEdge(canvas, {0, y, width, y + RowHeight + 1});
  canvas.Brush.Color = platform::clWhite;
  canvas.FillRect({border_ + 2, y + 2, width, y + RowHeight - 1});
}

}  // namespace editor
