// Panels, group box, tabs and page control, tool bar, status bar, tree view and grid.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyleOptionToolButton>
#include <QTest>
#include <QToolButton>

#include "SkinTestUtil.h"
#include "platform/base/Clock.h"
#include "platform/base/GbkText.h"
#include "platform/base/MessageWindow.h"
#include "skin/BuiltInArt.h"
#include "skin/SkinButton.h"
#include "skin/SkinComboBox.h"
#include "skin/SkinGrid.h"
#include "skin/SkinGroupBox.h"
#include "skin/SkinImagePanel.h"
#include "skin/SkinPageControl.h"
#include "skin/SkinStatusBar.h"
#include "skin/SkinTabControl.h"
#include "skin/SkinToolBar.h"
#include "skin/SkinTreeView.h"

using namespace skin;
using namespace platform;
using skintest::Click;
using skintest::Key;
using skintest::Send;

// Collapsing runs on the test clock. Each 10 ms tick takes 15 pixels off the 200-pixel panel until
// the next step would go below the 21-pixel title, which is the last height. Of the 20 ticks, 12
// change the height and the rest leave it at 21.
TEST(GuiSkinPanel, CollapseAndExpandInSteps) {
  skintest::App();
  skintest::TTestClock clock;
  TskPanel panel;
  panel.SetUIStyle(MacOS);  // a 21-pixel title
  ASSERT_EQ(panel.TitleHeight(), 21);
  panel.SetHeight(200);
  int pushes = 0, pops = 0;
  panel.OnPush = [&] { ++pushes; };
  panel.OnPop = [&] { ++pops; };
  // The first click on the title button starts the collapse and fires OnPush once.
  Click(&panel, panel.ButtonRect().center());
  std::vector<int> heights;
  for (int i = 0; i < 20; ++i) {
    clock.Run(10);
    // Only changes of height are recorded, so the ticks after the panel settles add nothing.
    if (heights.empty() || heights.back() != panel.height()) heights.push_back(panel.height());
    // The pushes count staying at 1 shows this second click started no new move.
    if (i == 2) Click(&panel, panel.ButtonRect().center());  // ignored while it moves
  }
  std::vector<int> expected;
  // 185, 170, …, 35 are eleven 15-pixel steps down from 200. One more step would give 20, below
  // the title, so the last value is the 21-pixel title itself.
  for (int h = 185; h >= 35; h -= 15) expected.push_back(h);
  expected.push_back(21);
  EXPECT_EQ(heights, expected);
  EXPECT_EQ(pushes, 1);
  EXPECT_FALSE(panel.Expanded());
  panel.SetHeight(150);  // collapsed: only stored
  EXPECT_EQ(panel.height(), 21);
  // Both heights are stored while collapsed and the later one wins, so expanding returns to 200,
  // not 150.
  panel.SetHeight(200);
  Click(&panel, panel.ButtonRect().center());
  // 200 ms of ticks is enough for the whole expand back from 21 to 200, which fires OnPop once.
  clock.Run(200);
  EXPECT_EQ(panel.height(), 200);
  EXPECT_EQ(pops, 1);
  EXPECT_TRUE(panel.Expanded());
  panel.Align = alClient;
  // A client- or side-aligned panel cannot collapse: Collapse throws ESkinError, and ADD_FAILURE
  // marks the case where it returned instead.
  try {
    panel.Collapse();
    ADD_FAILURE();
  } catch (const ESkinError& e) {
    EXPECT_STREQ(e.what(), "Can't push when Align is alClient, alLeft or alRight.");
  }
}

// The WinXP group box draws its frame line halfway down the first text line. A caption breaks the
// line for the caption's width plus 6 pixels from the left edge; with no caption the top line runs
// unbroken.
TEST(GuiSkinPanel, GroupBoxLine) {
  skintest::App();
  QWidget parent;
  TskGroupBox box(&parent);
  box.SetUIStyle(WinXP);
  box.resize(100, 60);
  // LineTop is half the font's line height plus one, so it follows the box's font.
  const int y0 = box.LineTop();
  EXPECT_EQ(y0, TextExtent(box.Font, "W").cy / 2 + 1);
  box.SetCaption("Power");
  TBitmap b = box.PaintBitmap();
  const TColor line = 0x686868;
  // The gap ends 6 pixels past the caption's text width. The pixel just inside the gap is not line
  // colour, and the one just past it is.
  const int gap = TextExtent(box.Font, "Power").cx + 6;
  EXPECT_EQ(b.GetPixel(0, y0), line);
  EXPECT_EQ(b.GetPixel(2, y0), line);
  EXPECT_NE(b.GetPixel(gap - 1, y0), line);  // the caption's gap
  EXPECT_EQ(b.GetPixel(gap + 1, y0), line);
  // The bottom corners and the right end of the top line show the frame closes on all four sides.
  EXPECT_EQ(b.GetPixel(0, 59), line);
  EXPECT_EQ(b.GetPixel(99, 59), line);
  EXPECT_EQ(b.GetPixel(99, y0), line);
  box.SetCaption("");
  b = box.PaintBitmap();
  // Without a caption, every pixel of the top row from 0 to 99 is line colour.
  for (int x = 0; x < 100; ++x) EXPECT_EQ(b.GetPixel(x, y0), line) << x;
  // The top margin keeps children below the caption: a full text line plus 5, against 3 on the
  // other sides.
  EXPECT_EQ(box.contentsMargins(), QMargins(3, TextExtent(box.Font, "W").cy + 5, 3, 3));
}

// A 3×2 picture on a 7×4 panel shows each draw style. Normal copies it once at the top left and
// leaves the rest unpainted (0). Tile repeats it, so (5,3) takes source (5 mod 3, 3 mod 2) =
// (2,1). Stretch scales it, so the far corner (6,3) takes the picture's last pixel (2,1).
TEST(GuiSkinPanel, ImagePanelDrawStyles) {
  skintest::App();
  TskImagePanel panel;
  panel.resize(7, 4);
  TBitmap pic(3, 2, pf24bit);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) pic.SetPixel(x, y, RGB(uint8_t(10 * x), uint8_t(10 * y), 200));
  panel.SetPicture(pic);
  panel.Color = 0x00FF00;
  TBitmap b = panel.PaintBitmap();
  EXPECT_EQ(b.GetPixel(2, 1), pic.GetPixel(2, 1));
  EXPECT_EQ(b.GetPixel(5, 3), 0u);  // normal: the rest is not painted
  panel.SetDrawStyle(skTile);
  b = panel.PaintBitmap();
  EXPECT_EQ(b.GetPixel(5, 3), pic.GetPixel(2, 1));
  panel.SetDrawStyle(skStretch);
  b = panel.PaintBitmap();
  EXPECT_EQ(b.GetPixel(6, 3), pic.GetPixel(2, 1));
  // With no picture, the panel fills with its Color instead.
  panel.SetPicture(TBitmap());
  b = panel.PaintBitmap();
  EXPECT_EQ(b.GetPixel(3, 3), 0x00FF00u);
  // AutoSize resizes the panel to the picture as soon as one is set.
  panel.SetAutoSize(true);
  panel.SetPicture(pic);
  EXPECT_EQ(panel.size(), QSize(3, 2));
}

// A tab's width is its caption's text width plus 20, and an empty caption gets a fixed 80. Tabs
// that overflow the strip mark the layout Cut and bring in scroll buttons.
TEST(GuiSkinTabs, WidthsOverflowAndScrolling) {
  skintest::App();
  TskTab tab;
  tab.SetUIStyle(WinXP);
  tab.resize(300, 100);
  TskTabControlTopPanel* strip = tab.TopPanel();
  strip->SetTabs({"Alpha", "", "B"});
  EXPECT_EQ(strip->TabWidth(0), TextExtent(tab.Font, "Alpha").cx + 20);
  EXPECT_EQ(strip->TabWidth(1), 80);
  EXPECT_GE(strip->TabWidth(2), 15);
  EXPECT_FALSE(strip->Layout().Cut);
  EXPECT_TRUE(strip->Layout().ScrollRight.isEmpty());

  QStringList many;
  // 65 captions are more than a 300-pixel strip can hold.
  for (int i = 0; i < 65; ++i) many << QString("Tab %1").arg(i + 1);
  strip->SetTabs(many);
  strip->SetTabVisible(64, false);
  EXPECT_FALSE(strip->TabVisible(64));
  // A tab that is not shown can still be made the current one.
  strip->SetTabIndex(64);
  EXPECT_EQ(strip->TabIndex(), 64);
  const auto l = strip->Layout();
  EXPECT_TRUE(l.Cut);
  ASSERT_FALSE(l.ScrollRight.isEmpty());
  // Scroll buttons: frames 1 and 3, 2 and 4 under the mouse.
  TBitmap frames[5];
  // Each call takes frame f of the 4 frames in the style's scroll-button image.
  for (int f = 1; f <= 4; ++f) GetBuiltInImage(WinXP, tiScrollButtonImage, &frames[f], f, 4);
  const QPoint right = l.ScrollRight.center(), left = l.ScrollLeft.center();
  auto at = [&](const TBitmap& b, QPoint p, const QRect& r) { return b.GetPixel(p.x(), p.y()) == 0 ? 0 : b.GetPixel(p.x(), p.y()); };
  TBitmap b = strip->PaintBitmap();
  // The strip's pixel at a button's centre is compared with the frame's pixel at the same offset
  // inside the button's rectangle.
  EXPECT_EQ(at(b, right, l.ScrollRight), frames[1].GetPixel(right.x() - l.ScrollRight.x(), right.y() - l.ScrollRight.y()));
  EXPECT_EQ(at(b, left, l.ScrollLeft), frames[3].GetPixel(left.x() - l.ScrollLeft.x(), left.y() - l.ScrollLeft.y()));
  Send(strip, QEvent::MouseMove, right, Qt::NoButton, Qt::NoButton);
  b = strip->PaintBitmap();
  EXPECT_EQ(at(b, right, l.ScrollRight), frames[2].GetPixel(right.x() - l.ScrollRight.x(), right.y() - l.ScrollRight.y()));
  Send(strip, QEvent::MouseMove, left, Qt::NoButton, Qt::NoButton);
  b = strip->PaintBitmap();
  EXPECT_EQ(at(b, left, l.ScrollLeft), frames[4].GetPixel(left.x() - l.ScrollLeft.x(), left.y() - l.ScrollLeft.y()));
  // Scrolling left at the first tab stays there; right moves on by one.
  strip->ClickAt(left);
  EXPECT_EQ(strip->FirstShown(), 0);
  // One click on the right button moves the first shown tab on by one.
  strip->ClickAt(right);
  EXPECT_EQ(strip->FirstShown(), 1);
  // The current layout is read again here, since l was copied before the strip scrolled.
  strip->ClickAt(strip->Layout().ScrollLeft.center());
  EXPECT_EQ(strip->FirstShown(), 0);

  // An empty tab list leaves no current tab, reported as -1.
  strip->SetTabs({});
  EXPECT_EQ(strip->TabIndex(), -1);
}

// OnChanging can veto a tab change through its bool argument. A refused click keeps tab 0 and
// fires neither OnTabActive nor OnChange. An allowed one fires each once, with the new index.
TEST(GuiSkinTabs, ChangingMayRefuse) {
  skintest::App();
  TskTab tab;
  tab.resize(300, 100);
  tab.TopPanel()->SetTabs({"One", "Two"});
  bool allow = false;
  std::vector<int> active;
  int changes = 0;
  tab.OnChanging = [&](bool& a) { a = allow; };
  tab.OnTabActive = [&](int i) { active.push_back(i); };
  tab.OnChange = [&] { ++changes; };
  // The click point is the centre of the second tab's rectangle in the strip layout.
  const QPoint second = tab.TopPanel()->Layout().Tabs[1].center();
  tab.TopPanel()->ClickAt(second);
  EXPECT_EQ(tab.TopPanel()->TabIndex(), 0);
  allow = true;
  tab.TopPanel()->ClickAt(second);
  EXPECT_EQ(tab.TopPanel()->TabIndex(), 1);
  EXPECT_EQ(active, std::vector<int>{1});
  EXPECT_EQ(changes, 1);
}

// Only the active sheet is visible. Switching sheets through the strip focuses a control on the
// new sheet and lays the sheet over the control's contents rectangle.
TEST(GuiSkinTabs, APageControlShowsOneSheetAndFocusesItsFirstChild) {
  skintest::App();
  QWidget window;
  TskPageControl pages(&window);
  pages.resize(300, 200);
  TskTabSheet* a = pages.AddSheet("Card");
  TskTabSheet* b = pages.AddSheet("Network");
  auto* edit = new QLineEdit(b);
  window.show();
  // The window has to be active for hasFocus to report true on the line edit.
  QApplication::setActiveWindow(&window);
  EXPECT_EQ(pages.ActivePage(), a);
  EXPECT_TRUE(a->isVisible());
  EXPECT_FALSE(b->isVisible());
  EXPECT_EQ(pages.TopPanel()->Tabs(), (QStringList{"Card", "Network"}));
  pages.TopPanel()->ClickAt(pages.TopPanel()->Layout().Tabs[1].center());
  EXPECT_EQ(pages.ActivePage(), b);
  EXPECT_FALSE(a->isVisible());
  EXPECT_TRUE(b->isVisible());
  EXPECT_TRUE(edit->hasFocus());
  EXPECT_EQ(b->geometry(), pages.contentsRect());
  // Hiding a sheet's tab removes its caption from the strip, and the strip's indexes count only
  // shown tabs, so Network becomes 0.
  a->SetTabVisible(false);
  EXPECT_EQ(pages.TopPanel()->Tabs(), QStringList{"Network"});
  EXPECT_EQ(pages.TopPanel()->TabIndex(), 0);
}

// The keyboard reaches every page: Ctrl+Tab / Ctrl+PgDn on, Ctrl+Shift+Tab / Ctrl+PgUp back,
// round the ends, from any control of the page (a combo box keeps its item); the arrows on the
// focused strip, which keeps the focus and shows it. A page its owner enables only when it is
// chosen gets the focus all the same.
TEST(GuiSkinTabs, PagesByKeysFromThePageAndOnTheStrip) {
  // Four sheets with the third one's tab hidden. Each sheet holds a line edit one level down.
  skintest::App();
  QWidget window;
  TskPageControl pages(&window);
  pages.resize(400, 200);
  QList<QLineEdit*> edits;
  for (const char* caption : {"One", "Two", "Hidden", "Four"}) {
    TskTabSheet* sheet = pages.AddSheet(caption);
    auto* holder = new QWidget(sheet);  // the control sits deeper than the sheet's first child
    edits << new QLineEdit(holder);
    // Every sheet starts disabled, so only the OnChange handler below can make a newly chosen page
    // focusable.
    sheet->setEnabled(false);
  }
  pages.Page(2)->SetTabVisible(false);
  // The combo box goes into page 3's holder widget, beside that page's line edit.
  auto* combo = new QComboBox(pages.Page(3)->findChild<QWidget*>());
  combo->addItems({"a", "b", "c"});
  // Item 1 is checked later to show Ctrl+PgUp does not move the combo's selection.
  combo->setCurrentIndex(1);
  // Only the page just made active gets enabled, so the focus checks show the control comes from a
  // page enabled after the change.
  pages.OnChange = [&] { pages.ActivePage()->setEnabled(true); };
  // Page 0 is the starting page and is enabled by hand, since no change has run for it.
  pages.Page(0)->setEnabled(true);
  window.show();
  QApplication::setActiveWindow(&window);
  edits[0]->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(edits[0]->hasFocus());

  // The steps go from page 0 to 1, then to 3 past the tabless page, wrap to 0, wrap back to 3,
  // then to 1, back to 0, and wrap to 3.
  const struct {
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    int Page;
  } steps[] = {{Qt::Key_Tab, Qt::ControlModifier, 1},
               {Qt::Key_Tab, Qt::ControlModifier, 3},  // the page without a tab is left out
               {Qt::Key_PageDown, Qt::ControlModifier, 0},
               {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 3},
               {Qt::Key_PageUp, Qt::ControlModifier, 1},
               {Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier, 0},  // as some keyboards send it
               {Qt::Key_PageUp, Qt::ControlModifier, 3}};
  for (const auto& step : steps) {
    // Keys go to whatever has the focus, so each step starts from the line edit the step before
    // focused.
    QTest::keyClick(QApplication::focusWidget(), step.Key, step.Modifiers);
    EXPECT_EQ(pages.ActivePage(), pages.Page(step.Page)) << step.Page;
    EXPECT_TRUE(edits[step.Page]->hasFocus()) << step.Page;
  }
  combo->setFocus(Qt::TabFocusReason);
  // From page 3, Ctrl+PgUp skips the tabless page 2 and lands on page 1.
  QTest::keyClick(combo, Qt::Key_PageUp, Qt::ControlModifier);
  EXPECT_EQ(pages.ActivePage(), pages.Page(1));
  EXPECT_EQ(combo->currentIndex(), 1);

  // The strip is a Tab stop; its arrows move between the tabs and keep the focus.
  TskTabControlTopPanel* strip = pages.TopPanel();
  // With TabFocus, the strip is reached by the Tab key only, not by a click.
  EXPECT_EQ(strip->focusPolicy(), Qt::TabFocus);
  const TBitmap unfocused = strip->PaintBitmap();
  strip->setFocus(Qt::TabFocusReason);
  const TBitmap focused = strip->PaintBitmap();
  EXPECT_NE(ToQImage(focused), ToQImage(unfocused)) << "the focused strip shows it";
  const struct {
    Qt::Key Key;
    int Page;
  } arrows[] = {{Qt::Key_Right, 3}, {Qt::Key_Right, 3}, {Qt::Key_Left, 1},
                {Qt::Key_Home, 0},  {Qt::Key_End, 3},   {Qt::Key_Up, 1}};
  for (const auto& arrow : arrows) {
    QTest::keyClick(strip, arrow.Key);
    EXPECT_EQ(pages.ActivePage(), pages.Page(arrow.Page)) << arrow.Page;
    EXPECT_TRUE(strip->hasFocus());
  }
}

// A combo box that takes no typing shows its focus: its item on the selection colour.
TEST(GuiSkinComboBox, AFocusedBoxShowsItsItemSelected) {
  // The focus shows as the palette's Highlight colour in the text field of the box.
  skintest::App();
  QWidget window;
  auto* box = new TskComboBox(&window);
  box->addItems({"Alpha", "Beta"});
  auto* other = new QLineEdit(&window);
  other->move(0, 40);
  window.show();
  QApplication::setActiveWindow(&window);
  other->setFocus();
  // The unfocused image is grabbed while the line edit holds the focus.
  const QImage plain = box->grab().toImage();
  box->setFocus(Qt::TabFocusReason);
  const QImage focused = box->grab().toImage();
  const QColor highlight = box->palette().color(QPalette::Highlight);
  auto shows = [&](const QImage& image) {
    // Right of the text, left of the button.
    const QPoint inField(box->width() - TskCustomComboBox::kButtonWidth - 8, box->height() / 2);
    return image.pixelColor(inField) == highlight;
  };
  EXPECT_FALSE(shows(plain));
  EXPECT_TRUE(shows(focused));
}

// For each style, a hovered tool button paints its border and background in that style's built-in
// colours, and a pressed one uses the down background. Only MacOS makes the bar transparent.
TEST(GuiSkinToolBar, HotAndPressedColoursPerStyle) {
  skintest::App();
  for (TskUIStyle style : {MacOS, WinXP, DeepBlue}) {
    SCOPED_TRACE(int(style));
    QWidget window;
    TskToolBar bar(&window);
    bar.SetUIStyle(style);
    EXPECT_EQ(bar.Transparent, style == MacOS);
    QStyleOptionToolButton o;
    // A 30×24 rectangle puts pixel (0,0) on the border and (10,10) inside it.
    o.rect = QRect(0, 0, 30, 24);
    o.state = QStyle::State_Enabled | QStyle::State_MouseOver;
    o.toolButtonStyle = Qt::ToolButtonIconOnly;
    QImage image(30, 24, QImage::Format_RGB32);
    QPainter p(&image);
    bar.ButtonStyle()->drawComplexControl(QStyle::CC_ToolButton, &o, &p, nullptr);
    TBitmap b = FromQImage(image);
    EXPECT_EQ(b.GetPixel(0, 0), GetBuiltInColor(style, tiToolBarButtonBorderColor));
    EXPECT_EQ(b.GetPixel(10, 10), GetBuiltInColor(style, tiToolBarButtonBackgroundColor));
    // Adding Sunken to the hover state draws the pressed look over the same image.
    o.state |= QStyle::State_Sunken;
    bar.ButtonStyle()->drawComplexControl(QStyle::CC_ToolButton, &o, &p, nullptr);
    b = FromQImage(image);
    EXPECT_EQ(b.GetPixel(10, 10), GetBuiltInColor(style, tiToolBarButtonDownBackgroundColor));
    p.end();
  }
}

// Two 100-pixel panels: one with text and one drawn by its callback, which fills its rectangle
// with 0x0000FF. The WinXP bar also draws a size grip in its bottom right corner.
TEST(GuiSkinStatusBar, PanelsAndGrip) {
  skintest::App();
  QWidget window;
  window.resize(300, 200);
  TskStatusBar bar(&window);
  bar.SetUIStyle(WinXP);
  bar.setGeometry(0, 180, 300, 20);
  bar.Panels().push_back({100, "Ready", nullptr});
  bool drawn = false;
  bar.Panels().push_back({100, "", [&](TCanvas& c, const TRect& r) {
                            drawn = true;
                            c.Brush.Color = 0x0000FF;
                            c.FillRect(r);
                          }});
  window.show();
  TBitmap b = bar.PaintBitmap();
  EXPECT_TRUE(drawn);
  // The grey edge at the left and the white pixel at (97,19) near the first panel's lower right
  // corner show its sunken frame.
  EXPECT_EQ(b.GetPixel(0, 2), 0x808080u);  // the lowered edge
  EXPECT_EQ(b.GetPixel(97, 19), 0xFFFFFFu);
  // x = 150 lies in the second panel, so the callback's fill shows there.
  EXPECT_EQ(b.GetPixel(150, 10), 0x0000FFu);
  EXPECT_EQ(bar.Color, 0xDEEBEFu);
  ASSERT_TRUE(bar.GripActive());
  // The grip's diagonals run where x + y is constant. (299,17) and (297,19) both sum to 316,
  // (299,13) sums to 312 for the next one, and (298,17), at 315, is background.
  EXPECT_EQ(b.GetPixel(299, 17), 0x808080u);  // the first diagonal, 4 pixels in
  EXPECT_EQ(b.GetPixel(297, 19), 0x808080u);
  EXPECT_EQ(b.GetPixel(299, 13), 0x808080u);  // the second, 4 further
  EXPECT_EQ(b.GetPixel(298, 17), 0xDEEBEFu);

  // A part of the bar: that part of the whole, drawing only the panels that reach into it.
  drawn = false;
  // The rectangle lies wholly in the first panel, so the owner-drawn panel is not painted and its
  // callback does not run.
  const QRect first(10, 4, 60, 12);
  const TBitmap part = bar.PaintBitmap(first);
  EXPECT_FALSE(drawn);
  ASSERT_EQ(part.Width(), first.width());
  ASSERT_EQ(part.Height(), first.height());
  int differing = 0;
  for (int y = 0; y < part.Height(); ++y)
    for (int x = 0; x < part.Width(); ++x) differing += part.GetPixel(x, y) != b.GetPixel(first.x() + x, first.y() + y);
  EXPECT_EQ(differing, 0);
  // Pixel (5,5) of this part is (145,10) of the bar, inside the second panel, so its callback runs
  // and paints it.
  EXPECT_EQ(bar.PaintBitmap(QRect(140, 5, 20, 10)).GetPixel(5, 5), 0x0000FFu);
  EXPECT_TRUE(drawn);

  // A maximized window turns the grip off, and the corner is no longer drawn grey.
  window.overrideWindowState(Qt::WindowMaximized);
  EXPECT_FALSE(bar.GripActive());
  b = bar.PaintBitmap();
  EXPECT_NE(b.GetPixel(299, 17), 0x808080u);
}

// The WinXP tree draws a grey frame with a white inside. MirrorScrollBars shows the skinned bar in
// step with the view's own vertical scroll bar, and a position set on either side shows on the
// other.
TEST(GuiSkinTreeView, FramesAndMirroredScrollBars) {
  skintest::App();
  TskTreeView tree;
  tree.SetUIStyle(WinXP);
  QStandardItemModel model;
  // 100 rows overflow a 120-pixel-high tree, so the vertical bar has a range to mirror.
  for (int i = 0; i < 100; ++i) model.appendRow(new QStandardItem(QString("Item %1").arg(i)));
  tree.setModel(&model);
  tree.resize(150, 120);
  auto* bar = new TskScrollBar;
  tree.SetVScrollBar(bar);
  tree.show();
  const TBitmap b = skintest::Grab(tree);
  EXPECT_EQ(b.GetPixel(0, 0), 0x686868u);
  EXPECT_EQ(b.GetPixel(149, 119), 0x686868u);
  EXPECT_EQ(b.GetPixel(1, 1), 0xFFFFFFu);
  tree.MirrorScrollBars();
  ASSERT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->Max(), tree.verticalScrollBar()->maximum());
  EXPECT_EQ(bar->SmallChange, 5);
  bar->SetPosition(10);
  EXPECT_EQ(tree.verticalScrollBar()->value(), 10);
  tree.verticalScrollBar()->setValue(20);
  EXPECT_EQ(bar->Position(), 20);
}

// The two flags of DrawCell choose among three cell colours, 0x00FF00, 0x00FFFF and 0xDEEBEF. A
// fixed cell takes the style's selected font colour and its own background colour.
TEST(GuiSkinGrid, CellColours) {
  skintest::App();
  TskStringGrid grid(3, 3);
  grid.SetUIStyle(WinXP);
  TBitmap b(40, 20, pf24bit);
  TCanvas c(b);
  grid.DrawCell(c, {0, 0, 40, 20}, "", true, true);
  EXPECT_EQ(b.GetPixel(5, 5), 0x00FF00u);
  grid.DrawCell(c, {0, 0, 40, 20}, "", true, false);
  EXPECT_EQ(b.GetPixel(5, 5), 0x00FFFFu);
  grid.DrawCell(c, {0, 0, 40, 20}, "", false, false);
  EXPECT_EQ(b.GetPixel(5, 5), 0xDEEBEFu);
  grid.DrawFixedCell(c, {0, 0, 40, 20}, "A");
  EXPECT_EQ(grid.FixedFontColor, 0u);  // WinXP's selected font colour
  EXPECT_EQ(grid.FixedBGColor, 0xEFD3C6u);
  // The bounding box of all black pixels shows where the fixed cell's caption landed: at least 2
  // pixels in from the left and top.
  QRect ink;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 39; ++x)
      if (b.GetPixel(x, y) == 0) ink |= QRect(x, y, 1, 1);
  ASSERT_FALSE(ink.isEmpty());
  EXPECT_GE(ink.left(), 2);
  EXPECT_GE(ink.top(), 2);
  const std::string a = "A";
  (void)a;
}
