/*
 * Tab captions are kept and drawn as a strip, with a frame for the page below. The strip holds the
 * captions, one visibility flag per tab, the active index and the first shown tab. Layout turns
 * these and the width into one rectangle per tab, and painting, clicks and scrolling all work from
 * that layout. A click, an arrow key or a page shortcut chooses a tab through SelectTab, which
 * asks the owner's Changing first and calls its TabChanged after. TskTab paints the frame and
 * keeps the strip's geometry and its own contents margins in step with size and style.
 */
#include "skin/SkinTabControl.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QShortcut>

#include "platform/base/GbkText.h"
#include "skin/SkinButton.h"
#include "skin/SkinMenu.h"

namespace skin {

using namespace platform;

namespace {

// The canvas measures and draws GBK text, so each caption is converted from UTF-8 every time it is
// used.
std::string Gbk(const QString& s) { return Utf8ToGbk(s.toStdString()); }

}  // namespace

// --- TskTabControlTopPanel ---

TskTabControlTopPanel::TskTabControlTopPanel(TskTab* owner)
    : QWidget(owner), TSkinnable(this, owner ? owner->UIStyle() : DeepBlue), owner_(owner) {
  // Tracking lets mouseMoveEvent record the pointer with no button held, so a scroll button under
  // it is drawn hot.
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  // A Tab stop: a click on a tab leaves the focus to the page it shows.
  setFocusPolicy(Qt::TabFocus);
  // A fresh strip has one caption to draw, and visible_ is given the same length.
  tabs_ << QStringLiteral("Tab1");
  visible_.assign(1, true);
  ApplyStyle();
}

void TskTabControlTopPanel::StyleChanged(const TThemeSource& source) {
  active_ = source.Image(tiTabControlTabImage, 1, 2);
  inactive_ = source.Image(tiTabControlTabImage, 2, 2);
  bar_ = source.Image(tiTabControlBarImage);
  scroll_ = source.Image(tiScrollButtonImage);
  Color = source.Color(tiControlBackgroundColor);
  // The strip is as high as the active tab picture plus the bar, so its height follows every style
  // change.
  setFixedHeight(StripHeight());
}

int TskTabControlTopPanel::StripHeight() const { return active_.Height() + bar_.Height(); }

void TskTabControlTopPanel::SetTabs(const QStringList& tabs) {
  tabs_ = tabs;
  // Every tab becomes visible again, so flags set by SetTabVisible do not survive a new list.
  visible_.assign(size_t(tabs.size()), true);
  // The index is pulled into range: with 5 tabs an index of 7 becomes 4, and with no tabs it
  // becomes -1.
  if (tabs_.isEmpty()) tabIndex_ = -1;
  else if (tabIndex_ >= tabs_.size()) tabIndex_ = int(tabs_.size()) - 1;
  else if (tabIndex_ < 0) tabIndex_ = 0;
  firstShown_ = std::clamp(firstShown_, 0, std::max(0, int(tabs_.size()) - 1));
  update();
}

void TskTabControlTopPanel::SetTabIndex(int index) {
  if (tabs_.isEmpty()) index = -1;
  // An out-of-range index is ignored, and with no tabs every call leaves -1.
  if (index < -1 || index >= tabs_.size()) return;
  tabIndex_ = index;
  update();
}

bool TskTabControlTopPanel::TabVisible(int index) const {
  return index >= 0 && size_t(index) < visible_.size() && visible_[size_t(index)];
}

void TskTabControlTopPanel::SetTabVisible(int index, bool visible) {
  if (index < 0 || index >= tabs_.size()) return;
  // This keeps visible_ exactly one flag per caption before indexing it.
  visible_.resize(size_t(tabs_.size()), true);
  visible_[size_t(index)] = visible;
  update();
}

int TskTabControlTopPanel::TabWidth(int index) const {
  const QString caption = tabs_.value(index);
  // QStringList::value gives an empty string for an out-of-range index, so such an index also gets
  // 80.
  if (caption.isEmpty()) return 80;
  TFontDescription f = owner_ ? owner_->Font : DefaultControlFont();
  // Ampersands are dropped before measuring, so "&Open" is measured as "Open".
  return std::max(15, TextExtent(f, Gbk(QString(caption).remove(QLatin1Char('&')))).cx + 20);
}

TskTabControlTopPanel::TLayout TskTabControlTopPanel::Layout() const {
  TLayout l;
  l.Tabs.resize(size_t(tabs_.size()));
  // The scroll picture holds four frames side by side, so one button is a quarter of its width.
  const int sw = scroll_.Width() / 4, sh = scroll_.Height();
  int x = LeftMargin;
  const int last = int(tabs_.size()) - 1;
  // Tabs before firstShown_ and hidden tabs keep empty rectangles, and painting and clicks skip
  // them.
  for (int i = firstShown_; i < tabs_.size(); ++i) {
    if (!TabVisible(i)) continue;
    const int w = TabWidth(i);
    // Only the last tab may run to width - 10; the others must leave room for both scroll buttons.
    // With width 300 and 16-pixel buttons, the others must end by 266.
    const int available = i == last ? width() - 10 : width() - 2 * sw - 2;
    const bool active = i == tabIndex_;
    // The active tab is drawn one pixel lower and with its own picture's height.
    const int top = active ? 1 : 0;
    const int h = active ? active_.Height() : inactive_.Height();
    // The first tab that does not fit is cut to the space left, which may be zero and so empty,
    // and no later tab is placed.
    if (x + w > available) {
      l.Tabs[size_t(i)] = QRect(x, top, std::max(0, available - x), h);
      l.Cut = true;
      break;
    }
    l.Tabs[size_t(i)] = QRect(x, top, w, h);
    x += w;
  }
  // The buttons also show while the strip is scrolled, so it can be scrolled back even when
  // nothing is cut.
  if (l.Cut || firstShown_ > 0) {
    const int y = (active_.Height() - sh) / 2;
    l.ScrollRight = QRect(width() - sw, y, sw, sh);
    l.ScrollLeft = QRect(width() - 2 * sw, y, sw, sh);
  }
  return l;
}

TBitmap TskTabControlTopPanel::PaintBitmap() {
  TBitmap b = ControlBitmap(this);
  TCanvas c(b);
  const int w = width(), th = active_.Height();
  c.Brush.Color = ColorToRGB(Color);
  c.FillRect({0, 0, w, height()});
  // The bar under the tabs, with the control's edges beside it.
  if (!bar_.Empty() && w > 2) c.StretchDraw({1, th, w - 1, th + bar_.Height()}, bar_);
  c.Brush.Color = ColorToRGB(owner_ ? owner_->BorderColor : 0);
  c.FillRect({0, th, 1, th + bar_.Height()});
  c.FillRect({w - 1, th, w, th + bar_.Height()});
  const TLayout l = Layout();
  c.Font = owner_ ? owner_->Font : DefaultControlFont();
  c.Brush.Style = bsClear;
  for (int i = 0; i < tabs_.size(); ++i) {
    const QRect r = l.Tabs[size_t(i)];
    if (r.isEmpty()) continue;
    const TBitmap& pic = i == tabIndex_ ? active_ : inactive_;
    // A picture whose top-left pixel is the skin key colour is drawn with its corners left out.
    const bool corners = !pic.Empty() && pic.GetPixel(0, 0) == clSkinKey;
    DrawThreePartImage(pic, c, {r.left(), r.top(), r.right() + 1, r.top() + pic.Height()}, corners);
    TRect text{r.left(), r.top(), r.right() + 1, r.top() + pic.Height()};
    // The cut tab is the last tab with a non-empty rectangle. Its caption is aligned left, 10
    // pixels in, so that its start stays readable.
    const bool cut = l.Cut && i == [&] {
      for (int k = int(tabs_.size()) - 1; k >= 0; --k)
        if (!l.Tabs[size_t(k)].isEmpty()) return k;
      return -1;
    }();
    if (cut) {
      text.Left += 10;
      c.DrawText(Gbk(tabs_[i]), text, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    } else {
      c.DrawText(Gbk(tabs_[i]), text, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    }
    // focusInEvent and focusOutEvent repaint, so this rectangle appears and disappears with the
    // strip's focus.
    if (i == tabIndex_ && hasFocus())
      c.DrawFocusRect({r.left() + 3, r.top() + 3, r.right() - 2, r.top() + pic.Height() - 3});
  }
  if (!l.ScrollRight.isEmpty()) {
    TBitmap frame;
    // Frames 1 and 2 are the right button normal and hot, and frames 3 and 4 the left one. After
    // leaveEvent mouse_ is (-1,-1), so neither is hot.
    CopyStripFrame(scroll_, frame, 4, l.ScrollRight.contains(mouse_) ? 2 : 1);
    DrawMaskedPicture(c, frame, l.ScrollRight.x(), l.ScrollRight.y(), frame.GetPixel(0, 0), false);
    CopyStripFrame(scroll_, frame, 4, l.ScrollLeft.contains(mouse_) ? 4 : 3);
    DrawMaskedPicture(c, frame, l.ScrollLeft.x(), l.ScrollLeft.y(), frame.GetPixel(0, 0), false);
  }
  return b;
}

void TskTabControlTopPanel::paintEvent(QPaintEvent*) { PaintToWidget(this, PaintBitmap()); }

void TskTabControlTopPanel::mouseMoveEvent(QMouseEvent* event) {
  mouse_ = event->position().toPoint();
  update();
}

void TskTabControlTopPanel::leaveEvent(QEvent*) {
  mouse_ = QPoint(-1, -1);
  update();
}

void TskTabControlTopPanel::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) ClickAt(event->position().toPoint());
}

void TskTabControlTopPanel::ClickAt(QPoint p) {
  const TLayout l = Layout();
  // The scroll buttons are tested before the tabs, so they win where the last tab runs under them.
  if (l.ScrollLeft.contains(p)) {
    firstShown_ = std::max(0, firstShown_ - 1);
    update();
    return;
  }
  if (l.ScrollRight.contains(p)) {
    firstShown_ = std::min(int(tabs_.size()) - 1, firstShown_ + 1);
    update();
    return;
  }
  for (int i = 0; i < tabs_.size(); ++i) {
    if (l.Tabs[size_t(i)].isEmpty() || !l.Tabs[size_t(i)].contains(p)) continue;
    SelectTab(i);
    return;
  }
}

void TskTabControlTopPanel::SelectTab(int index) {
  // An invalid, current or hidden tab is ignored. The owner's veto comes before any state changes.
  if (index < 0 || index >= tabs_.size() || index == tabIndex_ || !TabVisible(index)) return;
  if (owner_ && !owner_->Changing()) return;
  tabIndex_ = index;
  // The tab is scrolled into view before the repaint and before the owner is told.
  ScrollToTab(index);
  update();
  if (owner_) owner_->TabChanged(index);
}

int TskTabControlTopPanel::NeighbourTab(int steps, bool wrap) const {
  const int count = int(tabs_.size());
  int at = tabIndex_, found = tabIndex_;
  // A walk is bounded by the tab count, so it ends even when all other tabs are hidden. For
  // example, with 4 tabs, tab 3 active and steps +1, wrapping turns 4 into 0; without wrapping the
  // loop breaks and returns 3. Home and End step the whole count, which ends on the first or last
  // visible tab.
  for (int left = std::abs(steps), passed = 0; left > 0 && passed < count; ++passed) {
    int next = at + (steps > 0 ? 1 : -1);
    if (next < 0 || next >= count) {
      if (!wrap) break;
      next = (next + count) % count;
    }
    at = next;
    if (TabVisible(at)) found = at, --left;
  }
  return found;
}

void TskTabControlTopPanel::ScrollToTab(int index) {
  // A tab before the first shown one becomes the first shown.
  if (index < firstShown_) firstShown_ = index;
  // Further on while it is left out or cut, as long as there is a tab to leave behind.
  for (;;) {
    const TLayout l = Layout();
    const QRect r = l.Tabs[size_t(index)];
    // The loop stops once the tab gets its full width, or once it is the first shown even if it is
    // still cut.
    const bool whole = !r.isEmpty() && r.width() >= TabWidth(index);
    if (whole || firstShown_ >= index) break;
    ++firstShown_;
  }
}

void TskTabControlTopPanel::keyPressEvent(QKeyEvent* event) {
  int steps = 0;
  switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up: steps = -1; break;
    case Qt::Key_Right:
    case Qt::Key_Down: steps = 1; break;
    case Qt::Key_Home: steps = -int(tabs_.size()); break;
    case Qt::Key_End: steps = int(tabs_.size()); break;
    default: QWidget::keyPressEvent(event); return;
  }
  // Arrows with Ctrl or Alt are not tab moves, so they go to the base handler.
  if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
    QWidget::keyPressEvent(event);
    return;
  }
  // The flag is set only for the duration of SelectTab, so the owner's TabChanged can ask
  // ArrowChange whether the focus should stay on the strip.
  arrowChange_ = true;
  SelectTab(NeighbourTab(steps, false));
  arrowChange_ = false;
}

void TskTabControlTopPanel::focusInEvent(QFocusEvent* event) {
  // This repaint shows the focus rectangle on the active tab.
  QWidget::focusInEvent(event);
  update();
}

void TskTabControlTopPanel::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update();
}

// --- TskTab ---

TskTab::TskTab(QWidget* parent) : QWidget(parent), TSkinnable(this, DefaultControlStyle(parent)), Font(DefaultControlFont()) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  top_ = new TskTabControlTopPanel(this);
  resize(200, 80);
  ApplyStyle();
  // Wherever the focus is inside the control, also in a box that would take the keys itself.
  const std::pair<QKeyCombination, int> pageKeys[] = {
      {Qt::CTRL | Qt::Key_Tab, 1},           {Qt::CTRL | Qt::Key_PageDown, 1},
      {Qt::CTRL | Qt::SHIFT | Qt::Key_Tab, -1}, {Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab, -1},
      {Qt::CTRL | Qt::Key_PageUp, -1}};
  for (const auto& [key, steps] : pageKeys) {
    // The shortcut fires wherever the focus is inside the control. It wraps round the ends and
    // goes through SelectTab, so OnChanging can still refuse.
    auto* shortcut = new QShortcut(QKeySequence(key), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this,
            [this, steps = steps] { top_->SelectTab(top_->NeighbourTab(steps, true)); });
  }
}

void TskTab::SetLeftMargin(int m) {
  top_->LeftMargin = m;
  top_->update();
}

bool TskTab::Changing() {
  bool allow = true;
  // With no handler set, a change is always allowed.
  if (OnChanging) OnChanging(allow);
  return allow;
}

void TskTab::TabChanged(int index) {
  // OnTabActive is called before OnChange.
  if (OnTabActive) OnTabActive(index);
  if (OnChange) OnChange();
}

void TskTab::StyleChanged(const TThemeSource& source) {
  top_->SetFileTheme(FileTheme());
  top_->SetUIStyle(UIStyle());
  BorderColor = source.Color(tiControlBorderColor);
  // The WinXP style gets a white page; other styles take the theme's background colour.
  Color = source.Style() == WinXP ? 0xFFFFFF : source.Color(tiControlBackgroundColor);
  LayoutStrip();
}

void TskTab::LayoutStrip() {
  top_->setGeometry(0, 0, width(), top_->StripHeight());
  // A 3-pixel edge is left on each side, and the top is placed below the strip, so contentsRect is
  // the page area inside the frame.
  setContentsMargins(3, top_->StripHeight() + 3, 3, 3);
}

void TskTab::resizeEvent(QResizeEvent*) { LayoutStrip(); }

TBitmap TskTab::PaintBitmap() {
  TBitmap b = ControlBitmap(this);
  TCanvas c(b);
  const int top = top_->StripHeight(), w = width(), h = height();
  c.Brush.Color = ColorToRGB(Color);
  // Only the area below the strip is filled; the strip covers the rest. The frame is three 1-pixel
  // lines: left, right and bottom.
  c.FillRect({0, top, w, h});
  c.Brush.Color = ColorToRGB(BorderColor);
  c.FillRect({0, top, 1, h});
  c.FillRect({w - 1, top, w, h});
  c.FillRect({0, h - 1, w, h});
  return b;
}

void TskTab::paintEvent(QPaintEvent*) { PaintToWidget(this, PaintBitmap()); }

}  // namespace skin
