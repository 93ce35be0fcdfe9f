// Buttons and check boxes, offscreen, with a fake clock for the repeat.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <map>
#include <tuple>

#include "SkinTestUtil.h"
#include "platform/base/Clock.h"
#include "platform/base/GbkText.h"
#include "platform/base/MessageWindow.h"
#include "platform/gfx/TextLayout.h"
#include "skin/SkinButton.h"

using namespace skin;
using namespace platform;
using skintest::Click;
using skintest::Key;
using skintest::Send;

namespace {

// A parent of one plain colour.
class TGround : public QWidget {
 public:
  // Gives a transparent button a known colour to show through in its key-colour pixels.
  explicit TGround(QColor c) : colour_(c) { resize(400, 200); }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colour_); }

 private:
  QColor colour_;
};

// Takes frame `index` of the three frames in the style's built-in button picture; the tests use
// indices 1 to 3 and compare painted pixels with this frame.
TBitmap Frame(TskUIStyle style, int index) {
  TBitmap f;
  GetBuiltInImage(style, tiButtonImage, &f, index, 3);
  return f;
}

}  // namespace

// A 200 x 40 button drawn from an 84 x 23 frame copies each 42 x 11 corner quarter unscaled. The
// band between the quarters repeats the frame's column 42 or row 11, and any key-colour pixel
// becomes the parent's green.
TEST(GuiSkinButton, AStretchedMacButtonKeepsItsCornersSharp) {
  skintest::App();
  TGround ground(QColor(0, 128, 0));  // $008000
  TskButton button(&ground);
  button.SetUIStyle(MacOS);
  button.setGeometry(10, 10, 200, 40);
  ground.show();
  ASSERT_TRUE(button.Transparent());
  const TBitmap b = button.PaintBitmap();
  const TBitmap f = Frame(MacOS, 1);
  ASSERT_EQ(f.Width(), 84);
  ASSERT_EQ(f.Height(), 23);
  // The frame's top-left pixel is taken as its key colour.
  const TColor key = f.GetPixel(0, 0), parent = 0x008000;
  auto expect = [&](int x, int y, int fx, int fy) {
    const TColor want = f.GetPixel(fx, fy) == key ? parent : f.GetPixel(fx, fy);
    EXPECT_EQ(b.GetPixel(x, y), want) << x << "," << y;
  };
  for (int y = 0; y < 11; ++y)
    for (int x = 0; x < 42; ++x) {
      expect(x, y, x, y);                       // top-left quarter, unscaled
      // Example: the button's bottom-right pixel (199, 39) maps to the frame's bottom-right pixel
      // (83, 22).
      expect(199 - x, 39 - y, 83 - x, 22 - y);  // bottom-right quarter
      expect(199 - x, y, 83 - x, y);
      expect(x, 39 - y, x, 22 - y);
    }
  // Columns 42 to 157 lie between the left quarter and the right quarter, which starts at 200 - 42
  // = 158.
  for (int x = 42; x < 158; ++x) expect(x, 0, 42, 0);  // top edge from the cut column
  for (int y = 11; y < 29; ++y) expect(0, y, 0, 11);   // left edge from the cut row
  expect(100, 20, 42, 11);                             // the middle
}

TEST(GuiSkinButton, StatesPickTheirFrames) {
  skintest::App();
  TGround ground(QColor(0, 128, 0));
  TskButton button(&ground);
  button.SetUIStyle(WinXP);
  button.setGeometry(0, 0, 60, 21);
  ground.show();
  // The stretched middle of the button comes from one fixed frame pixel, so comparing the centre
  // with that pixel shows which frame was drawn.
  auto centre = [&] { return button.PaintBitmap().GetPixel(30, 10); };
  EXPECT_EQ(centre(), Frame(WinXP, 1).GetPixel(9, 10));
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QApplication::sendEvent(&button, &enter);
  EXPECT_EQ(centre(), Frame(WinXP, 2).GetPixel(9, 10));
  Send(&button, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(centre(), Frame(WinXP, 3).GetPixel(9, 10));
  // The release clears the pressed state before disabling, so the last check sees the disabled
  // look rather than the pressed frame.
  Send(&button, QEvent::MouseButtonRelease, {5, 5}, Qt::LeftButton, Qt::NoButton);
  button.setEnabled(false);
  EXPECT_EQ(centre(), Frame(WinXP, 1).GetPixel(9, 10));
}

TEST(GuiSkinButton, AutoSize) {
  skintest::App();
  TskButton mac;
  mac.SetUIStyle(MacOS);
  mac.SetAutoSize(true);
  EXPECT_EQ(mac.size(), QSize(84, 23));
  TskButton themed;
  themed.SetUIStyle(FromThemeFile);  // no built-in picture
  themed.SetAutoSize(true);
  // With no built-in picture the auto size cannot come from a frame and falls back to 74 x 21.
  EXPECT_EQ(themed.size(), QSize(74, 21));
}

TEST(GuiSkinButton, GlyphLayouts) {
  skintest::App();
  TGround ground(QColor(0, 128, 0));
  TskButton button(&ground);
  button.SetUIStyle(DeepBlue);
  button.setGeometry(0, 0, 101, 41);
  button.SetCaption("Go");
  button.SetSpacing(3);
  // The key pixel sits in a corner, but pixels (1, 0) and (0, 1) are red, so the red bounding box
  // still spans the full 7 x 5.
  TBitmap glyph(7, 5, pf24bit);  // red, with its key colour at (0, 0)
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) glyph.SetPixel(x, y, x == 0 && y == 0 ? 0x00FF00 : 0x0000FF);
  button.SetGlyph(glyph);
  const TSize text = TextExtent(button.Font(), "Go");
  const int tw = text.cx, th = text.cy, gw = 7, gh = 5, s = 3, W = 101, H = 41;
  struct TCase {
    TButtonLayout Layout;
    int Gx, Gy;
  };
  // Glyph, spacing and caption are centred together as one block. Example: if the caption were 14
  // wide, a left glyph would start at (101 - (14 + 7 + 3)) / 2 = 38, and at (41 - 5) / 2 = 18
  // down.
  const TCase cases[] = {
      {blGlyphLeft, (W - (tw + gw + s)) / 2, (H - gh) / 2},
      {blGlyphRight, (W + tw + s - gw) / 2, (H - gh) / 2},
      {blGlyphTop, (W - gw) / 2, (H - (th + gh + s)) / 2},
      {blGlyphBottom, (W - gw) / 2, (H + th + s - gh) / 2},
  };
  for (const TCase& c : cases) {
    button.SetLayout(c.Layout);
    const TBitmap b = button.PaintBitmap();
    QRect red;
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x)
        if (b.GetPixel(x, y) == 0x0000FF) red |= QRect(x, y, 1, 1);
    EXPECT_EQ(red.topLeft(), QPoint(c.Gx, c.Gy)) << int(c.Layout);
    EXPECT_EQ(red.size(), QSize(7, 5)) << int(c.Layout);
  }
}

TEST(GuiSkinButton, GlyphFramesAndGreying) {
  skintest::App();
  TGround ground(QColor(0, 128, 0));
  TskButton button(&ground);
  button.SetUIStyle(DeepBlue);
  button.setGeometry(0, 0, 80, 30);
  // A 32 x 16 glyph holds two 16 x 16 frames, enabled on the left and disabled on the right, each
  // with its own key pixel.
  TBitmap two(32, 16, pf24bit);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) two.SetPixel(x, y, x < 16 ? 0x0000FF : 0xFF0000);
  two.SetPixel(0, 0, 0x00FF00);
  two.SetPixel(16, 0, 0x00FF00);
  button.SetGlyph(two);
  auto count = [&](TColor c) { return skintest::CountColour(button.PaintBitmap(), c); };
  // 16 * 16 - 1 = 255.
  EXPECT_EQ(count(0x0000FF), 255);  // the enabled frame, 16 x 16 less its key pixel
  EXPECT_EQ(count(0xFF0000), 0);
  button.setEnabled(false);
  EXPECT_EQ(count(0xFF0000), 255);  // the disabled frame, as drawn
  TBitmap one(16, 16, pf24bit);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) one.SetPixel(x, y, 0x0000FF);
  one.SetPixel(0, 0, 0x00FF00);
  // A single-frame glyph has no disabled frame, so disabling greys it instead of drawing it in its
  // own colours.
  button.SetGlyph(one);
  EXPECT_EQ(count(0x0000FF), 0);
  EXPECT_GT(count(0x808080), 200);  // greyed
}

TEST(GuiSkinButton, DisabledCaptionHasAWhiteShadow) {
  skintest::App();
  TGround ground(QColor(0, 128, 0));
  TskButton button(&ground);
  button.SetUIStyle(DeepBlue);
  button.setGeometry(0, 0, 80, 30);
  button.SetCaption("Cancel");
  button.setEnabled(false);
  const TBitmap b = button.PaintBitmap();
  int grey = 0;
  // The loops stop one short of the last row and column so that the down-right neighbour always
  // exists.
  for (int y = 0; y + 1 < b.Height(); ++y)
    for (int x = 0; x + 1 < b.Width(); ++x)
      if (b.GetPixel(x, y) == 0x808080) {
        ++grey;
        const TColor below = b.GetPixel(x + 1, y + 1);
        // The grey caption is drawn over a white copy shifted one pixel right and down, so every
        // grey pixel has white or more grey below and to its right.
        EXPECT_TRUE(below == 0xFFFFFF || below == 0x808080) << x << "," << y;
      }
  EXPECT_GT(grey, 10);
}

TEST(GuiSkinButton, Focus) {
  skintest::App();
  TGround ground(QColor(0, 128, 0));
  TskButton mac(&ground), blue(&ground);
  mac.SetUIStyle(MacOS);
  blue.SetUIStyle(DeepBlue);
  mac.setGeometry(0, 0, 90, 30);
  blue.setGeometry(0, 40, 90, 30);
  mac.SetCaption("OK");
  blue.SetCaption("OK");
  ground.show();
  QApplication::setActiveWindow(&ground);
  auto ink = [](const TBitmap& b, TColor c) { return skintest::CountColour(b, c); };
  blue.setFocus();
  ASSERT_TRUE(blue.hasFocus());
  // Painted while the other button holds the focus, so this is the Mac button's unfocused look.
  const TBitmap macPlain = mac.PaintBitmap();
  mac.setFocus();
  ASSERT_TRUE(mac.hasFocus());
  const TBitmap macFocused = mac.PaintBitmap(), bluePlain = blue.PaintBitmap();
  // Colour 0 is the caption ink; more of it means the caption turned bold.
  EXPECT_GT(ink(macFocused, 0), ink(macPlain, 0));  // bold
  EXPECT_EQ(macFocused.GetPixel(2, 2), macPlain.GetPixel(2, 2));  // no dots
  blue.setFocus();
  const TBitmap blueFocused = blue.PaintBitmap();
  // DeepBlue marks focus with a dotted rectangle of inverted pixels 2 in from the edge: (2, 2) and
  // (4, 2) are inverted, (3, 2) between them is not, and (1, 1) outside the rectangle is
  // untouched.
  EXPECT_EQ(blueFocused.GetPixel(2, 2), ~bluePlain.GetPixel(2, 2) & 0xFFFFFF);  // dots 2 pixels in
  EXPECT_EQ(blueFocused.GetPixel(3, 2), bluePlain.GetPixel(3, 2));
  EXPECT_EQ(blueFocused.GetPixel(4, 2), ~bluePlain.GetPixel(4, 2) & 0xFFFFFF);
  EXPECT_EQ(blueFocused.GetPixel(1, 1), bluePlain.GetPixel(1, 1));
}

TEST(GuiSkinButton, RepeatWhileHeld) {
  skintest::App();
  skintest::TTestClock clock;
  TskButton button;
  button.resize(50, 20);
  int calls = 0;
  button.OnMouseContinuouslyDown = [&] { ++calls; };
  // Advances the fake clock, which fires the button's repeat timer.
  auto hold = [&](int ms) { clock.Run(ms); };
  Send(&button, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton);
  hold(350);
  EXPECT_EQ(calls, 3);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&button, &leave);
  hold(300);
  EXPECT_EQ(calls, 3);  // leaving stops it
  Send(&button, QEvent::MouseButtonRelease, {5, 5}, Qt::LeftButton, Qt::NoButton);
  // An interval of zero turns repeating off rather than firing without pause.
  button.MouseContinuouslyDownInterval = 0;
  Send(&button, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton);
  hold(300);
  EXPECT_EQ(calls, 3);  // no pause at all would be no repeat
  Send(&button, QEvent::MouseButtonRelease, {5, 5}, Qt::LeftButton, Qt::NoButton);
}

TEST(GuiSkinButton, DialogKeysAndModalResult) {
  skintest::App();
  QDialog dialog;
  TskButton ok(&dialog), cancel(&dialog);
  ok.SetCaption("OK");
  cancel.SetCaption("Cancel");
  ok.setGeometry(10, 10, 75, 25);
  cancel.setGeometry(100, 10, 75, 25);
  ok.SetDefault(true);
  cancel.SetCancel(true);
  int okClicks = 0, cancelClicks = 0;
  ok.OnClick = [&] { ++okClicks; };
  cancel.OnClick = [&] { ++cancelClicks; };
  dialog.show();
  QApplication::setActiveWindow(&dialog);
  dialog.setFocus();
  QTest::keyClick(&dialog, Qt::Key_Return);
  EXPECT_EQ(okClicks, 1);
  QTest::keyClick(&dialog, Qt::Key_Escape);
  EXPECT_EQ(cancelClicks, 1);
  // Escape clicks the Cancel button, but with a ModalResult of zero the dialog stays open.
  EXPECT_TRUE(dialog.isVisible());  // Escape clicked Cancel, which has no modal result
  ok.ModalResult = 1;
  ok.click();
  // QDialog::Accepted is 1, so a ModalResult of 1 accepts and closes the dialog.
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_FALSE(dialog.isVisible());
  // Shown again so that the next button can close it with a different result.
  dialog.show();
  cancel.ModalResult = 7;
  cancel.click();
  EXPECT_EQ(dialog.result(), 7);
}

// Enter clicks the focused button, else the Default button and never one that merely had the
// focus before; a caption's letter answers with Alt anywhere, alone only where it is no typing.
TEST(GuiSkinButton, EnterAndTheCaptionsLetters) {
  skintest::App();
  QDialog dialog;
  QLineEdit edit(&dialog);
  QListWidget list(&dialog);
  list.addItem("alpha");
  TskButton add(&dialog), other(&dialog), named(&dialog), bold(&dialog), back(&dialog);
  TskCheckBox check(&dialog);
  add.SetCaption("&Add");
  other.SetCaption("Other");
  named.SetCaption("Named");
  bold.SetCaption("&Bold");
  back.SetCaption("&Back");
  check.SetCaption("&Check");
  int y = 0;
  // Stacks the widgets 22 pixels apart so that none overlaps another.
  for (QWidget* w : std::initializer_list<QWidget*>{&edit, &list, &add, &other, &named, &bold, &back, &check})
    w->setGeometry(0, y, 90, 20), y += 22;
  std::map<const QAbstractButton*, int> clicks;
  for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{&add, &other, &named, &bold, &back, &check})
    QObject::connect(b, &QAbstractButton::clicked, [&clicks, b] { ++clicks[b]; });
  dialog.show();
  QApplication::setActiveWindow(&dialog);
  // Clears the counts, moves the real focus, then sends the key to that widget.
  auto press = [&](QWidget* focus, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    clicks.clear();
    focus->setFocus();
    QTest::keyClick(focus, key, modifiers);
  };

  press(&other, Qt::Key_Return);
  EXPECT_EQ(clicks, (std::map<const QAbstractButton*, int>{{&other, 1}}));
  // The edit has the focus and there is no Default button, so Return clicks nothing, even though
  // Other held the focus a moment ago.
  press(&edit, Qt::Key_Return);  // Other had the focus; no button is Default
  EXPECT_TRUE(clicks.empty());
  named.SetDefault(true);
  press(&edit, Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(clicks, (std::map<const QAbstractButton*, int>{{&named, 1}}));
  // A focused button wins over the Default one.
  press(&other, Qt::Key_Return);
  EXPECT_EQ(clicks, (std::map<const QAbstractButton*, int>{{&other, 1}}));

  struct TCase {
    QWidget* Focus;
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    const QAbstractButton* Clicked;  // null: none
  } cases[] = {
      {&other, Qt::Key_A, Qt::NoModifier, &add},     {&other, Qt::Key_A, Qt::ShiftModifier, &add},
      {&list, Qt::Key_A, Qt::NoModifier, &add},      {&check, Qt::Key_A, Qt::NoModifier, &add},
      {&edit, Qt::Key_A, Qt::NoModifier, nullptr},   {&edit, Qt::Key_A, Qt::AltModifier, &add},
      {&list, Qt::Key_A, Qt::AltModifier, &add},     {&other, Qt::Key_A, Qt::ControlModifier, nullptr},
      {&other, Qt::Key_Z, Qt::NoModifier, nullptr},  {&other, Qt::Key_C, Qt::NoModifier, &check},
      {&edit, Qt::Key_C, Qt::AltModifier, &check},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Focus->metaObject()->className() + (" " + QKeySequence(c.Modifiers | c.Key).toString().toStdString()));
    // Cleared before every case, so the text check sees only this case's typing.
    edit.clear();
    const bool checked = check.isChecked();
    press(c.Focus, c.Key, c.Modifiers);
    const std::map<const QAbstractButton*, int> expected =
        c.Clicked ? std::map<const QAbstractButton*, int>{{c.Clicked, 1}} : std::map<const QAbstractButton*, int>{};
    EXPECT_EQ(clicks, expected);
    // The check box is ticked and takes the focus; the edit keeps its letter.
    EXPECT_EQ(check.isChecked(), c.Clicked == &check ? !checked : checked);
    if (c.Clicked == &check) {
      EXPECT_TRUE(check.hasFocus());
    }
    EXPECT_EQ(edit.text(), c.Focus == &edit && c.Modifiers == Qt::NoModifier ? "a" : "");
  }

  // Two captions with one letter: the focus goes from one to the other, nothing is clicked.
  press(&list, Qt::Key_B);
  EXPECT_TRUE(bold.hasFocus());
  clicks.clear();
  QTest::keyClick(&bold, Qt::Key_B);
  EXPECT_TRUE(back.hasFocus());
  EXPECT_TRUE(clicks.empty());
  // A disabled button's letter does nothing.
  add.setEnabled(false);
  press(&other, Qt::Key_A);
  EXPECT_TRUE(clicks.empty());
}

TEST(GuiSkinButton, ArrowTriangles) {
  skintest::App();
  TGround ground(QColor(255, 255, 255));
  TskArrowButton button(&ground);
  button.setGeometry(0, 0, 16, 11);
  auto shape = [&] {
    const TBitmap b = button.PaintBitmap();
    std::vector<std::string> rows;
    // The triangle is expected at (5, 4); the sampled window reaches one pixel beyond it on each
    // side, so the border rows and columns must stay blank.
    const int x0 = (16 - 6) / 2, y0 = (11 - 3) / 2;
    for (int y = y0 - 1; y <= y0 + 4; ++y) {
      std::string row;
      for (int x = x0 - 1; x <= x0 + 7; ++x) row += b.GetPixel(x, y) == 0 ? '#' : '.';
      rows.push_back(row);
    }
    return rows;
  };
  EXPECT_EQ(shape(), (std::vector<std::string>{".........", "....#....", "...###...", "..#####..", ".#######.", "........."}));
  button.SetArrow(skDown);
  EXPECT_EQ(shape(), (std::vector<std::string>{".........", ".#######.", "..#####..", "...###...", "....#....", "........."}));
}

TEST(GuiSkinCheckBox, FramesSizeAndClicks) {
  skintest::App();
  TGround ground(QColor(255, 255, 255));
  TskCheckBox box(&ground);
  box.SetUIStyle(WinXP);
  box.SetCaption("Power");
  const int w = TextExtent(box.Font(), "W").cy;
  // The height is the caption height plus 2, at least 13, with 4 more added.
  EXPECT_EQ(box.height(), std::max(w + 2, 13) + 4);
  EXPECT_EQ(box.width(), 13 + 8 + TextExtent(box.Font(), "Power").cx);
  // Checks that frame `frame` of the four check-box frames is drawn at x 1, centred vertically,
  // skipping its key-colour pixels.
  auto frameAt = [&](int frame) {
    TBitmap f;
    GetBuiltInImage(WinXP, tiCheckBoxImage, &f, frame, 4);
    const TBitmap b = box.PaintBitmap();
    const int top = (box.height() - f.Height()) / 2;
    for (int y = 0; y < f.Height(); ++y)
      for (int x = 0; x < f.Width(); ++x)
        if (f.GetPixel(x, y) != clSkinKey && b.GetPixel(1 + x, top + y) != f.GetPixel(x, y)) return false;
    return true;
  };
  // Frame order as these checks show it: 1 checked, 2 unchecked, 3 checked and disabled, 4
  // unchecked and disabled.
  EXPECT_TRUE(frameAt(2));  // unchecked
  int clicks = 0;
  box.OnClick = [&] { ++clicks; };
  box.SetChecked(false);
  EXPECT_EQ(clicks, 0);  // its own value: nothing
  box.SetChecked(true);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(frameAt(1));
  box.setEnabled(false);
  EXPECT_TRUE(frameAt(3));
  box.SetChecked(false);
  EXPECT_TRUE(frameAt(4));
  box.setEnabled(true);
  clicks = 0;
  box.click();
  EXPECT_TRUE(box.Checked());
  EXPECT_EQ(clicks, 1);
  // While Loading is set, changing the value does not call OnClick.
  box.Loading = true;
  box.SetChecked(false);
  EXPECT_EQ(clicks, 1);
}

namespace {

// Columns [first, last + 1) where `painted` differs from `ground` (the same button without its
// caption); {0, 0} when none.
std::pair<int, int> CaptionColumns(const TBitmap& painted, const TBitmap& ground) {
  // first starts past the last column and end at 0, so when nothing differs end does not exceed
  // first and the pair comes out {0, 0}.
  int first = painted.Width(), end = 0;
  for (int y = 0; y < painted.Height(); ++y)
    for (int x = 0; x < painted.Width(); ++x)
      if (painted.GetPixel(x, y) != ground.GetPixel(x, y)) first = std::min(first, x), end = std::max(end, x + 1);
  return end > first ? std::pair{first, end} : std::pair{0, 0};
}

// Counts the differing pixels, used here as the amount of caption ink.
int InkCount(const TBitmap& painted, const TBitmap& ground) {
  int n = 0;
  for (int y = 0; y < painted.Height(); ++y)
    for (int x = 0; x < painted.Width(); ++x) n += painted.GetPixel(x, y) != ground.GetPixel(x, y);
  return n;
}

}  // namespace

// A MacOS button shows its focus with a bold caption. Laid out, it asks for room for the bold
// caption; given a width it is short of, the emboldening gives way before the caption is cut.
TEST(GuiSkinButton, AFocusedBoldCaptionKeepsInsideTheButton) {
  skintest::App();
  TGround ground(QColor(0, 128, 0));
  TskButton button(&ground), other(&ground);
  button.SetUIStyle(MacOS);
  other.move(0, 100);
  const QString caption = QString::fromUtf8("删除选中显示屏[&D]");
  // Measured on the caption with its ampersand removed, as it is drawn.
  const int plainWidth = TextExtent(DefaultControlFont(), Utf8ToGbk("删除选中显示屏[D]")).cx;
  ground.show();
  QApplication::setActiveWindow(&ground);
  // The button at `width`: without a caption, with it plain, with it focused.
  struct TLooks {
    TBitmap Ground, Plain, Focused;
  };
  auto looks = [&](int width) {
    button.resize(width, 25);
    TLooks l;
    // Focus goes to the other button first, so Ground and Plain are painted unfocused.
    other.setFocus();
    // A single-space caption leaves no ink, which gives the button's background alone.
    button.SetCaption(" ");
    l.Ground = button.PaintBitmap();
    button.SetCaption(caption);
    l.Plain = button.PaintBitmap();
    button.setFocus();
    l.Focused = button.PaintBitmap();
    return l;
  };
  // The margin a focus rectangle would leave: the caption keeps inside it.
  const int margin = button.FocusedRectMargin + 1;

  button.SetCaption(caption);
  const int laidOut = button.sizeHint().width();
  EXPECT_GE(laidOut, plainWidth + 10 + 2 * margin);  // a pixel more for each of the ten characters
  const TLooks wide = looks(laidOut);
  EXPECT_TRUE(skintest::MatchesReference("focused-caption", wide.Focused));
  auto [first, end] = CaptionColumns(wide.Focused, wide.Ground);
  EXPECT_GE(first, margin);
  EXPECT_LE(end, laidOut - margin);

  // Two pixels short: the added advances go where the characters keep apart.
  const TLooks shorter = looks(laidOut - 2);
  std::tie(first, end) = CaptionColumns(shorter.Focused, shorter.Ground);
  EXPECT_GE(first, margin);
  EXPECT_LE(end, laidOut - 2 - margin);
  EXPECT_GT(InkCount(shorter.Focused, shorter.Ground), InkCount(shorter.Plain, shorter.Ground));  // bold
  // No room for bold: plain, as the caption of a button without the focus; cut at the edges only
  // where plain type does not fit either.
  for (int width : {plainWidth + 2 * margin, plainWidth - 10}) {
    SCOPED_TRACE(width);
    const TLooks narrow = looks(width);
    for (int y = 0; y < narrow.Focused.Height(); ++y)
      for (int x = 0; x < width; ++x)
        ASSERT_EQ(narrow.Focused.GetPixel(x, y), narrow.Plain.GetPixel(x, y)) << x << "," << y;
  }
}
