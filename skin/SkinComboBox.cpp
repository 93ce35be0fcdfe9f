/*
 * Draws the skin over Qt's own combo box painting and keeps dropped lists under their boxes. Every
 * TskCustomComboBox shares one TskDropDownStyle, which keeps Fusion's behaviour but drops the list
 * below the box and highlights a focused box that takes no typing. paintEvent lets QComboBox paint
 * first, then PaintSkin lays the frame and a ButtonBitmap, clipped to the button and its left
 * line, over it. showPopup places the list with PlaceDroppedList and puts this box's filter on the
 * list window, so each list paint gets a BorderColor frame. DropUnderBox gives plain QComboBoxes
 * only the placement, through one shared filter that acts on Show.
 */
#include "skin/SkinComboBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFrame>
#include <QPainter>
#include <QScreen>
#include <QStyleFactory>
#include <QStyleOptionComboBox>
#include <algorithm>

#include "skin/BuiltInArt.h"
#include "skin/SkinPublic.h"

namespace skin {

using namespace platform;

namespace {

// Created on first use and never deleted, so the one style outlives every box that sets it.
QStyle* ComboBaseStyle() {
  static QStyle* style = new TskDropDownStyle;
  return style;
}

// Places the list of the plain combo box that owns a dropped list as the list shows.
class TDroppedListPlacer : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Returns false in every case, so the list still shows; only a watched widget whose parent is
    // a QComboBox is placed.
    if (event->type() == QEvent::Show)
      if (auto* list = qobject_cast<QWidget*>(watched))
        if (auto* box = qobject_cast<QComboBox*>(list->parentWidget())) PlaceDroppedList(*box);
    return false;
  }
};

}  // namespace

TskDropDownStyle::TskDropDownStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

int TskDropDownStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                                QStyleHintReturn* data) const {
  // 0 turns off the list laid over the box with the current item on it, so the list drops below.
  if (hint == SH_ComboBox_Popup) return 0;
  return QProxyStyle::styleHint(hint, option, widget, data);
}

void TskDropDownStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                   const QWidget* widget) const {
  const auto* box = qstyleoption_cast<const QStyleOptionComboBox*>(option);
  // Every other element, and an editable or unfocused box, falls through to Fusion unchanged.
  if (element != CE_ComboBoxLabel || !box || box->editable || !(box->state & State_HasFocus)) {
    QProxyStyle::drawControl(element, option, painter, widget);
    return;
  }
  // The edit field shrunk one pixel on each side, so the highlight stays inside the field's edge;
  // save and restore keep the pen change out of later elements.
  const QRect field = subControlRect(CC_ComboBox, box, SC_ComboBoxEditField, widget).adjusted(1, 1, -1, -1);
  painter->save();
  painter->fillRect(field, box->palette.brush(QPalette::Highlight));
  painter->setPen(box->palette.color(QPalette::HighlightedText));
  QProxyStyle::drawControl(element, option, painter, widget);
  painter->restore();
}


void PlaceDroppedList(QComboBox& box) {
  QWidget* list = box.view() ? box.view()->window() : nullptr;
  // When the view's window is the box's own window the list is not a separate window and nothing
  // moves.
  if (!list || list == box.window() || !list->isVisible()) return;
  // bottomLeft is the box's last row, so the +1 below puts the list's top on the first row under
  // the box.
  const QRect at(ScreenPosition(box), box.size());
  QRect r = list->geometry();
  r.setWidth(std::max(r.width(), at.width()));
  r.moveTopLeft(at.bottomLeft() + QPoint(0, 1));
  if (const QScreen* screen = box.screen()) {
    const QRect area = screen->availableGeometry();
    // Flips above only when the list runs off the bottom and more room lies above. Example: area
    // rows 0–1079, box rows 1000–1020, list 200 high: below it would end at 1220, room above is
    // 1000 against 59 below, so it moves to rows 800–999.
    if (r.bottom() > area.bottom() && at.top() - area.top() > area.bottom() - at.bottom()) r.moveBottom(at.top() - 1);
  }
  // Only a real change is applied, so a list already in place is not moved again.
  if (r != list->geometry()) list->setGeometry(r);
}

void DropUnderBox(QComboBox& box) {
  // One filter object serves every box; it keeps no per-box state.
  static TDroppedListPlacer placer;
  if (QWidget* list = box.view() ? box.view()->window() : nullptr; list && list != box.window()) {
    // The remove-then-install pair leaves exactly one installation however often this runs.
    list->removeEventFilter(&placer);
    list->installEventFilter(&placer);
  }
}

TskCustomComboBox::TskCustomComboBox(QWidget* parent)
    : QComboBox(parent), TSkinnable(this, DefaultControlStyle(parent)) {
  setStyle(ComboBaseStyle());
  resize(145, 21);
  ApplyStyle();
}

void TskCustomComboBox::StyleChanged(const TThemeSource& source) {
  ArrowColor = 0;
  BorderColor = source.Color(tiControlBorderColor);
  ButtonColor = source.Color(tiFormBackgroundColor);
}

QRect TskCustomComboBox::ButtonRect() const {
  // 17 pixels wide at the right, two pixels in from each edge; the height is clamped at 0 for
  // boxes under 4 pixels high. Example: a 145×21 box gives x 126, y 2, 17×17.
  return QRect(width() - 2 - kButtonWidth, 2, kButtonWidth, std::max(0, height() - 4));
}

TBitmap TskCustomComboBox::ButtonBitmap() const {
  const QRect r = ButtonRect();
  TBitmap b(r.width() + 2, r.height() + 2, pf24bit);  // with a pixel round it for the left line
  TCanvas c(b);
  // Origin (1, 1) lets the button be drawn from 0,0 while the margin at -1 stays reachable for the
  // left line.
  c.SetOrigin(1, 1);
  const TRect button{0, 0, r.width(), r.height()};
  const TskUIStyle style = ThemeSource().Style();
  c.Brush.Color = ColorToRGB(ButtonColor);
  c.FillRect({-1, -1, r.width() + 1, r.height() + 1});
  // MacOS and WinXP stretch a built-in picture over the button; a missing picture leaves the plain
  // fill.
  if (style == MacOS || style == WinXP) {
    if (const TBitmap* pic = BuiltInPicture(style == MacOS ? "MACOS_COMBOBOX_BUTTON" : "WINXP_COMBOBOX_BUTTON"))
      c.StretchDraw(button, *pic);
  } else {
    c.FillRect(button);
    // A line along the button's left edge, from one pixel above it to one pixel below.
    c.Brush.Color = ColorToRGB(BorderColor);
    c.FillRect({0, -1, 1, r.height() + 1});
  }
  if (style != WinXP) {
    // A downward triangle of four rows, 7, 5, 3 and 1 pixels wide. Example: a 17×17 button gives x
    // 5, y 8, rows 8–11, the first spanning columns 5–11; WinXP draws no arrow.
    const int x = r.width() / 2 - 3, y = r.height() / 2;
    auto arrow = [&](int dx, int dy, TColor colour) {
      c.Brush.Color = colour;
      for (int i = 0; i <= 3; ++i) c.FillRect({x + dx + i, y + dy + i, x + dx + 7 - i, y + dy + i + 1});
    };
    // Disabled: a white copy one pixel down and right under a grey one.
    if (!isEnabled()) {
      arrow(1, 1, 0xFFFFFF);
      arrow(0, 0, 0x808080);
    } else {
      arrow(0, 0, ColorToRGB(ArrowColor));
    }
  }
  return b;
}

void TskCustomComboBox::PaintSkin(QPainter& p) const {
  DrawControlBorder(p, width(), height(), BorderColor, Color, true);
  // The simple style stops after the frame.
  if (Simple) return;
  const QRect r = ButtonRect();
  const TBitmap b = ButtonBitmap();
  // The button itself and the line left of it.
  p.save();
  const TskUIStyle style = ThemeSource().Style();
  QRegion area(r);
  // The clip passes the button and, on styles that draw it, the line column; the bitmap's other
  // margin pixels would otherwise paint over the frame.
  if (style != MacOS && style != WinXP) area += QRect(r.x(), r.y() - 1, 1, r.height() + 2);  // the line
  p.setClipRegion(area);
  // Drawn one pixel up and left so the bitmap's margin lines up around r.
  PaintToWidget(p, b, r.x() - 1, r.y() - 1);
  p.restore();
}

void TskCustomComboBox::paintEvent(QPaintEvent* event) {
  QComboBox::paintEvent(event);  // the native look first: text, selection, focus
  QPainter p(this);
  PaintSkin(p);
}

void TskCustomComboBox::showPopup() {
  QComboBox::showPopup();
  // Placed once the base has shown it; the filter then frames the list, remove-then-install keeps
  // one filter over many drops, and update brings the first framed paint.
  PlaceDroppedList(*this);
  if (QWidget* list = view() ? view()->window() : nullptr) {
    list->removeEventFilter(this);
    list->installEventFilter(this);
    list->update();
  }
}

void TskCustomComboBox::hidePopup() {
  QComboBox::hidePopup();
  if (QWidget* parent = parentWidget()) parent->update();  // the parent repaints when the list closes
}

bool TskCustomComboBox::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Paint && view() && watched == view()->window()) {
    // Frame the dropped list in BorderColor after its own painting.
    auto* list = static_cast<QWidget*>(watched);
    // The filter comes off while the event goes straight to the list, so the list paints itself
    // without re-entering here, then goes back on for the next paint.
    list->removeEventFilter(this);
    QApplication::sendEvent(list, event);
    list->installEventFilter(this);
    QPainter p(list);
    DrawControlBorder(p, list->width(), list->height(), BorderColor, 0, false);
    // True: the list has already had this paint event and must not get it again.
    return true;
  }
  return QComboBox::eventFilter(watched, event);
}

}  // namespace skin
