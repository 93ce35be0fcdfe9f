/*
 * A tool bar and its buttons are drawn from the skin's colours. TskToolBar puts a proxy style over
 * Fusion on itself and on each tool button, including buttons added later. The style suppresses
 * the bar's and buttons' own panels and frames. It draws each tool button into an off-screen
 * bitmap: background, hot or pressed fill with border, icon and caption by button style, the
 * drop-down arrow and the focus rectangle. StyleChanged takes the colours from the theme, and the
 * style reads them from the bar at paint time.
 */
#include "skin/SkinToolBar.h"

#include <QActionEvent>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionToolButton>
#include <QToolButton>

#include "platform/base/GbkText.h"
#include "skin/SkinButton.h"
#include "skin/SkinMenu.h"

namespace skin {

using namespace platform;

TskToolBarStyle::TskToolBarStyle(const TskToolBar* bar)
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))), bar_(bar) {}

void TskToolBarStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                    const QWidget* widget) const {
  // Left undrawn so that only the skinned backgrounds from paintEvent and drawComplexControl show.
  if (element == PE_PanelToolBar || element == PE_FrameButtonTool || element == PE_PanelButtonTool) return;
  QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void TskToolBarStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                  const QWidget* widget) const {
  if (element == CE_ToolBar) return;  // no edges
  QProxyStyle::drawControl(element, option, painter, widget);
}

void TskToolBarStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                         QPainter* painter, const QWidget* widget) const {
  const auto* o = qstyleoption_cast<const QStyleOptionToolButton*>(option);
  // Other complex controls, and options that are not tool-button options, go to the base style.
  if (control != CC_ToolButton || !o) return QProxyStyle::drawComplexControl(control, option, painter, widget);
  const QRect r = o->rect;
  TBitmap b(r.width(), r.height(), pf24bit);
  TCanvas c(b);
  // The button's grandparent is the widget behind the bar, so the button shows the same backdrop
  // the bar shows.
  if (bar_->Transparent && widget) PaintAncestorBackground(c, widget, widget->parentWidget() ? widget->parentWidget()->parentWidget() : nullptr);
  else {
    c.Brush.Color = ColorToRGB(bar_->Color);
    c.FillRect({0, 0, r.width(), r.height()});
  }
  const bool hot = (o->state & State_MouseOver) && (o->state & State_Enabled);
  // A checked button (State_On) is drawn like a pressed one.
  const bool down = (o->state & (State_Sunken | State_On));
  if (hot || down) {
    c.Brush.Color = ColorToRGB(down ? bar_->ButtonDownColor : bar_->ButtonColor);
    c.FillRect({0, 0, r.width(), r.height()});
    DrawControlBorder(c, r.width(), r.height(), bar_->ButtonBorderColor, 0, false);
  }
  const bool dropDown = o->features & QStyleOptionToolButton::MenuButtonPopup;
  // A button with a popup menu keeps its right 14 pixels for the arrow.
  const int area = dropDown ? r.width() - 14 : r.width();
  // With no icon size in the option, the icon is drawn at 16 pixels.
  const TBitmap icon = IconPicture(o->icon, o->iconSize.width() > 0 ? o->iconSize.width() : 16);
  QString caption = o->text;
  caption.remove(QLatin1Char('&'));
  const std::string text = Utf8ToGbk(caption.toStdString());
  const bool list = o->toolButtonStyle == Qt::ToolButtonTextBesideIcon;
  c.Font = DefaultControlFont();
  // Disabled captions are drawn grey.
  c.Font.Color = (o->state & State_Enabled) ? 0 : 0x808080;
  c.Brush.Style = bsClear;
  if (list) {
    DrawMaskedPicture(c, icon, 5, 3, clSkinKey, !(o->state & State_Enabled));
    TRect t{5 + icon.Width() + 4, 0, area, r.height()};
    c.DrawText(text, t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  } else {
    const bool withText = o->toolButtonStyle == Qt::ToolButtonTextUnderIcon && !text.empty();
    // The icon is centred in the area left of the arrow, not in the whole button.
    const int ix = (area - icon.Width()) / 2;
    const int iy = withText ? 3 : (r.height() - icon.Height()) / 2;
    DrawMaskedPicture(c, icon, ix, iy, clSkinKey, !(o->state & State_Enabled));
    // A caption is drawn under the icon only in TextUnderIcon style. A button with no icon gets
    // its caption centred vertically.
    if (withText || icon.Empty()) {
      TRect t{0, icon.Empty() ? 0 : iy + icon.Height() + 1, area, r.height()};
      c.DrawText(text, t, DT_SINGLELINE | DT_CENTER | (icon.Empty() ? DT_VCENTER : 0) | DT_NOPREFIX);
    }
  }
  if (dropDown) {
    // Two small black arrows' worth: the arrow and the line that parts it from the button.
    c.Brush.Style = bsSolid;
    c.Brush.Color = ColorToRGB(bar_->ButtonBorderColor);
    if (hot || down) c.FillRect({area, 1, area + 1, r.height() - 1});
    c.Brush.Color = 0;
    const int ax = area + 4, ay = r.height() / 2 - 1;
    // The rows are 5, 3 and 1 pixels wide, each one pixel lower, making a downward triangle.
    for (int i = 0; i < 3; ++i) c.FillRect({ax + i, ay + i, ax + 5 - i, ay + i + 1});
  }
  // A button that takes the focus (a dialog's bar can make them Tab stops) shows it.
  if (o->state & State_HasFocus) c.DrawFocusRect({2, 2, area - 2, r.height() - 2});
  PaintToWidget(*painter, b, r.x(), r.y());
}

TskToolBar::TskToolBar(QWidget* parent) : QToolBar(parent), TSkinnable(this, DefaultControlStyle(parent)) {
  style_ = new TskToolBarStyle(this);
  // Parenting the style to the bar makes it be deleted with the bar.
  style_->setParent(this);
  setStyle(style_);
  setMovable(false);
  setFloatable(false);
  ApplyStyle();
}

void TskToolBar::StyleChanged(const TThemeSource& source) {
  ButtonBorderColor = source.Color(tiToolBarButtonBorderColor);
  ButtonColor = source.Color(tiToolBarButtonBackgroundColor);
  ButtonDownColor = source.Color(tiToolBarButtonDownBackgroundColor);
  // Only the MacOS and Protein styles show the parent's background through the bar.
  Transparent = source.Style() == MacOS || source.Style() == Protein;
  Color = source.Color(tiFormBackgroundColor);
  update();
}

void TskToolBar::paintEvent(QPaintEvent*) {
  TBitmap b = ControlBitmap(this);
  TCanvas c(b);
  if (Transparent) PaintParentBackground(c, this);
  else {
    c.Brush.Color = ColorToRGB(Color);
    c.FillRect({0, 0, width(), height()});
  }
  PaintToWidget(this, b);
}

void TskToolBar::actionEvent(QActionEvent* event) {
  // The base handler runs first so that a newly added button exists before the loop. WA_Hover
  // makes Qt set State_MouseOver, which the hot drawing needs.
  QToolBar::actionEvent(event);
  // Every button of the bar is drawn by the skin, also ones added later.
  for (QToolButton* b : findChildren<QToolButton*>()) {
    if (b->style() != style_) b->setStyle(style_);
    b->setAttribute(Qt::WA_Hover);
  }
}

}  // namespace skin
