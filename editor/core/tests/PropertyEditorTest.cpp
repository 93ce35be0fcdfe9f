// The inspector grid's logic against a recording window: the double-click time shared by the
// value column and the edit, dragging past the grid, the pop-up list's place, scrolling rows
// into view, and the drawn image.
#include "editor/core/PropertyEditor.h"

#include <gtest/gtest.h>

#include "editor/core/Design.h"

#include "editor/core/tests/Fakes.h"
#include "editor/core/tests/InspectorFixtures.h"
#include "model/FormConstructEx.h"
#include "model/LoadMode.h"
#include "model/objects/Texts.h"
#include "platform/base/GbkText.h"
#include "platform/gfx/Canvas.h"

namespace editor {
namespace {

using test::SetRows;
using test::TDated;
using test::TSample;

using TFakeWindow = test::TFakeInspectorWindow;

struct TGrid {
  TFakeWindow Window;
  test::TFakeDialogs Dialogs;
  test::TFakeChooser Chooser;
  TPropertyDescription Editors;
  TPropertyEditor Editor{Window, Dialogs, Chooser, Editors};
  int Changes = 0;
  TGrid() {
    Editor.Resized();
    Editor.OnChanged = [this](platform::TObject*) { ++Changes; };
  }
};

TEST(PropertyGrid, DoubleClickTimeIsSharedByTheValueColumnAndTheEdit) {
  TGrid g;
  TDated dated(nullptr);
  SetRows(dated.PropertyTable(), {"Text|名称", "Shade|色调"});
  g.Editor.SetRoot(&dated);
  // A press in the value column of the shade row, then one on the edit that now sits there.
  g.Editor.MouseDown(g.Editor.Border() + 30, RowHeight + 9, 1000);
  g.Editor.MouseUp();
  EXPECT_EQ(g.Editor.CurrentRow(), 1);
  EXPECT_TRUE(g.Editor.EditPressed(1300));
  g.Editor.EditAction(eaDblClick);
  EXPECT_EQ(dated.Shade(), 1);
  // The next press starts afresh; one too late is no double click.
  EXPECT_FALSE(g.Editor.EditPressed(1400));
  EXPECT_FALSE(g.Editor.EditPressed(1900));
  // A press in the name column records nothing.
  g.Editor.MouseDown(20, RowHeight + 9, 5000);
  EXPECT_FALSE(g.Editor.EditPressed(5100));
}

TEST(PropertyGrid, DraggingPastTheGridStepsThroughTheRows) {
  TGrid g;
  TSample sample(nullptr);
  SetRows(sample.PropertyTable(), {"Text|名称", "Left|X", "Top|Y", "Width|W", "Height|H", "Tag|T", "Name|N"});
  g.Editor.SetRoot(&sample);
  EXPECT_EQ(g.Editor.RowCount(), 7);
  EXPECT_EQ(g.Editor.RowsPerPage(), 5);
  EXPECT_TRUE(g.Window.BarVisible);
  g.Editor.MouseDown(20, 9, 0);
  EXPECT_EQ(g.Editor.MouseMode(), 2);
  auto below = g.Editor.MouseMove(20, g.Window.Height + 10);
  EXPECT_TRUE(below.KeepScrolling);
  EXPECT_EQ(g.Editor.CurrentRow(), 1);
  for (int i = 0; i < 10; ++i) g.Editor.MouseMove(20, g.Window.Height + 10);  // the timer's repeats
  EXPECT_EQ(g.Editor.CurrentRow(), 6);
  EXPECT_EQ(g.Editor.TopRow(), 2);
  EXPECT_EQ(g.Window.BarPosition, 2);
  EXPECT_EQ(g.Window.EditBounds.Top, (6 - 2) * RowHeight + 4);
  EXPECT_TRUE(g.Editor.MouseMove(20, -5).KeepScrolling);
  EXPECT_EQ(g.Editor.CurrentRow(), 5);
  EXPECT_FALSE(g.Editor.MouseMove(20, 9).KeepScrolling);  // back over the rows: row top + 0
  EXPECT_EQ(g.Editor.CurrentRow(), 2);
  g.Editor.MouseUp();
  EXPECT_EQ(g.Editor.MouseMode(), 0);
  // Selecting beyond the last row takes the last, with the top where it shows.
  g.Editor.ScrollTo(0);
  g.Editor.SelectRow(40, g.Editor.Border(), false);
  EXPECT_EQ(g.Editor.CurrentRow(), 6);
  EXPECT_EQ(g.Editor.TopRow(), 2);
  g.Editor.SelectRow(-3, g.Editor.Border(), false);
  EXPECT_EQ(g.Editor.CurrentRow(), 0);
  EXPECT_EQ(g.Editor.TopRow(), 0);
}

TEST(PropertyGrid, AListWiderThanTheValueColumnKeepsItsRightEdge) {
  TGrid g;
  TDated dated(nullptr);
  SetRows(dated.PropertyTable(), {"Shade|色调", "shDark|a very long caption of the dark shade"});
  g.Editor.SetRoot(&dated);
  g.Editor.ButtonClick();
  ASSERT_EQ(g.Window.ListItems.size(), 3u);
  const int widest = g.Window.ListTextWidth(g.Window.ListItems);
  EXPECT_EQ(g.Window.ListBounds.Width(), widest);
  EXPECT_EQ(g.Window.ListBounds.Right, g.Window.Width);
  EXPECT_EQ(g.Window.ListBounds.Top, RowHeight);
  EXPECT_EQ(g.Window.ListIndex, 0);
  // Narrow items: from the border to the client's right edge.
  SetRows(dated.PropertyTable(), {"Shade|色调"});
  g.Editor.SetRoot(&dated);
  g.Editor.ButtonClick();
  EXPECT_EQ(g.Window.ListBounds.Left, g.Editor.Border() + 1);
  EXPECT_EQ(g.Window.ListBounds.Right, g.Window.Width);
  EXPECT_EQ(g.Window.ListBounds.Height(), 3 * ListItemHeight + 2);
}

TEST(PropertyGrid, TheImageHoldsCaptionsValuesAndIcons) {
  TGrid g;
  TSample sample(nullptr);
  sample.SetColor(0x00FF00);
  SetRows(sample.PropertyTable(), {"Color|颜色|$000000F0", "Font|字体", "Font.Size|大小"});
  g.Editor.SetRoot(&sample);
  const platform::TBitmap& image = g.Editor.Image();
  EXPECT_EQ(image.Width(), 2 * g.Window.Width);
  EXPECT_EQ(image.Height(), 3 * RowHeight + 1);
  EXPECT_EQ(image.GetPixel(1, 1), InspectorBackground);
  EXPECT_EQ(image.GetPixel(0, 0), platform::clBlack);  // the dotted line
  EXPECT_EQ(image.GetPixel(1, 0), InspectorBackground);
  // The colour row's swatch, in the value half.
  EXPECT_EQ(image.GetPixel(g.Window.Width + 9, 9), 0x00FF00u);
  // The open font row's icon at level 0 (a minus), and its child's caption indented.
  bool iconInk = false;
  for (int x = 2; x < 11; ++x) iconInk |= image.GetPixel(x, RowHeight + 9) == platform::clBlack;
  EXPECT_TRUE(iconInk);
  bool caption = false;
  for (int x = 0; x < g.Window.Width; ++x)
    for (int y = 2 * RowHeight + 1; y < 3 * RowHeight; ++y) caption |= image.GetPixel(x, y) == platform::clBlack;
  EXPECT_TRUE(caption);

  // The client: rows from the image, the border lines, the current row's white value cell.
  platform::TBitmap client(g.Window.Width, g.Window.Height);
  platform::TCanvas canvas(client);
  g.Editor.Paint(canvas);
  const int border = g.Editor.Border();
  EXPECT_EQ(client.GetPixel(border + 1, 30), platform::RGB(128, 128, 128));
  EXPECT_EQ(client.GetPixel(border + 2, 30), platform::clWhite);
  EXPECT_EQ(client.GetPixel(g.Window.Width - 3, 9), platform::clWhite);
  EXPECT_EQ(client.GetPixel(10, g.Window.Height - 2), InspectorBackground);  // below the rows
}

// The link settings of a screen, and of a sub-card through the same rows: the IP takes only a
// dotted IPv4 address, the remote port 1-65535, the local port also 0 (a port the system picks).
// Anything else is refused with a message that names the row and what was typed; the row and
// the setting keep their value.
TEST(PropertyGrid, LinkAddressesAndPortsTakeOnlyWhatMeansACard) {
  model::SetLoadMode(model::LoadModeNormal);
  TGrid g;
  model::TLEDScreen screen(nullptr);
  model::TMultiCard subCard(nullptr);
  struct TCase {
    const char* Path;
    const char* Typed;
    const char* Stored;  // the setting afterwards
    const char* Field;   // the row named by the message; null when taken
  };
  const TCase cases[] = {
      {"Communicate.IP", "999.1.1.1", "192.168.0.99", "IP地址"},
      {"Communicate.IP", "192.168.1", "192.168.0.99", "IP地址"},
      {"Communicate.IP", "card.local", "192.168.0.99", "IP地址"},
      {"Communicate.IP", "", "192.168.0.99", "IP地址"},
      {"Communicate.IP", " 10.0.0.7 ", "10.0.0.7", nullptr},
      {"Communicate.IP", "127.0.0.1", "127.0.0.1", nullptr},
      {"Communicate.RemotePort", "70000", "6666", "远程端口号"},
      {"Communicate.RemotePort", "0", "6666", "远程端口号"},
      {"Communicate.RemotePort", "-1", "6666", "远程端口号"},
      {"Communicate.RemotePort", "port", "6666", "远程端口号"},
      {"Communicate.RemotePort", "65535", "65535", nullptr},
      {"Communicate.RemotePort", "$1A0A", "6666", nullptr},
      {"Communicate.LocalPort", "0", "0", nullptr},
      {"Communicate.LocalPort", "65536", "1025", "本地端口号"},
      {"Communicate.LocalPort", "-1", "1025", "本地端口号"},
      {"Communicate.LocalPort", "40000", "40000", nullptr},
  };
  for (platform::TObject* root : {static_cast<platform::TObject*>(&screen), static_cast<platform::TObject*>(&subCard)}) {
    model::TCommunication& link = root == &screen ? screen.Communicate() : subCard.Communicate();
    for (const TCase& c : cases) {
      link.SetIP("192.168.0.99");
      link.SetRemotePort(6666);
      link.SetLocalPort(1025);
      g.Editor.SetRoot(root);
      g.Dialogs.Boxes.clear();
      int row = -1;
      for (int i = 0; i < g.Editor.List().ItemCount(); ++i)
        if (g.Editor.List().Items(i)->Path == c.Path) row = i;
      ASSERT_GE(row, 0) << c.Path;
      g.Editor.SelectRow(row, g.Editor.Border(), false);
      const std::string before = g.Window.Text;
      g.Window.Text = platform::Utf8ToGbk(c.Typed);
      g.Editor.Commit(true);
      const std::string what = root->ClassName() + " " + c.Path + " " + c.Typed;
      const std::string stored = c.Path == std::string("Communicate.IP") ? link.IP()
                                 : c.Path == std::string("Communicate.RemotePort")
                                     ? std::to_string(link.RemotePort())
                                     : std::to_string(link.LocalPort());
      EXPECT_EQ(stored, c.Stored) << what;
      if (!c.Field) {
        EXPECT_TRUE(g.Dialogs.Boxes.empty()) << what;
        continue;
      }
      EXPECT_EQ(g.Window.Text, before) << what << ": the row shows its value again";
      ASSERT_EQ(g.Dialogs.Boxes.size(), 1u) << what;
      EXPECT_EQ(g.Dialogs.Boxes[0].Text.rfind(platform::Utf8ToGbk(std::string(c.Field) + "“" + c.Typed + "”"), 0),
                0u)
          << what;
    }
  }
}

// A display object's bounds and font size take only what a card holds: sizes of at least 1,
// positions of at least 0, right and bottom edges at most 65535 (the record's 16-bit
// rectangle), font sizes of at least 1. Anything else, text that is no number included, is
// refused with a message naming the field, and the object and the row keep their value.
TEST(PropertyGrid, BoundsAndFontSizesTakeOnlyWhatACardHolds) {
  model::SetLoadMode(model::LoadModeNormal);
  TGrid g;
  model::TLeaf page(nullptr);
  auto* text = new model::TText(&page);
  auto* other = new model::TText(&page);
  struct TCase {
    const char* Path;
    const char* Typed;
    int Stored;             // the value afterwards
    const char* Refusal;    // the message after the field and the typed text; null when taken
  };
  // The text sits at (100, 50), 160 x 20, in "宋体" 12 pt.
  const TCase cases[] = {
      {"Width", "1", 1, nullptr},
      {"Width", "0", 160, "超出允许范围（1 至 65435）"},
      {"Width", "-50", 160, "超出允许范围（1 至 65435）"},
      {"Width", "65435", 65435, nullptr},
      {"Width", "65436", 160, "超出允许范围（1 至 65435）"},
      {"Width", "99999", 160, "超出允许范围（1 至 65435）"},
      {"Width", "100000000", 160, "超出允许范围（1 至 65435）"},
      {"Width", "abc", 160, "不是有效的数值"},
      {"Width", "99999999999", 160, "不是有效的数值"},
      {"Height", "1", 1, nullptr},
      {"Height", "0", 20, "超出允许范围（1 至 65485）"},
      {"Height", "-30", 20, "超出允许范围（1 至 65485）"},
      {"Height", "65485", 65485, nullptr},
      {"Height", "65486", 20, "超出允许范围（1 至 65485）"},
      {"Left", "0", 0, nullptr},
      {"Left", "-1", 100, "超出允许范围（0 至 65375）"},
      {"Left", "-100", 100, "超出允许范围（0 至 65375）"},
      {"Left", "65375", 65375, nullptr},
      {"Left", "65376", 100, "超出允许范围（0 至 65375）"},
      {"Top", "0", 0, nullptr},
      {"Top", "-1", 50, "超出允许范围（0 至 65515）"},
      {"Top", "65515", 65515, nullptr},
      {"Top", "65516", 50, "超出允许范围（0 至 65515）"},
      {"Top", "70000", 50, "超出允许范围（0 至 65515）"},
      {"CanvasFont.Size", "1", 1, nullptr},
      {"CanvasFont.Size", "0", 12, "超出允许范围（1 至 2147483647）"},
      {"CanvasFont.Size", "-5", 12, "超出允许范围（1 至 2147483647）"},
      {"CanvasFont.Size", "72", 72, nullptr},
      {"CanvasFont.Size", "十二", 12, "不是有效的数值"},
  };
  auto value = [&](model::TText& t, const std::string& path) {
    if (path == "Width") return t.Width();
    if (path == "Height") return t.Height();
    if (path == "Left") return t.Left();
    if (path == "Top") return t.Top();
    return t.CanvasFont().Size();
  };
  auto commit = [&](platform::TObject* root, const std::string& path, const std::string& typed) {
    g.Editor.SetRoot(root);
    g.Dialogs.Boxes.clear();
    int row = -1;
    for (int i = 0; i < g.Editor.List().ItemCount(); ++i)
      if (g.Editor.List().Items(i)->Path == path) row = i;
    EXPECT_GE(row, 0) << path;
    g.Editor.SelectRow(row, g.Editor.Border(), false);
    g.Window.Text = platform::Utf8ToGbk(typed);
    g.Editor.Commit(true);
    return g.Editor.List().Items(row)->Caption;
  };
  for (const TCase& c : cases) {
    const std::string what = std::string(c.Path) + " " + c.Typed;
    text->SetBounds(100, 50, 160, 20);
    text->CanvasFont().SetSize(12);
    const std::string field = commit(text, c.Path, c.Typed);
    EXPECT_EQ(value(*text, c.Path), c.Stored) << what;
    if (!c.Refusal) {
      EXPECT_TRUE(g.Dialogs.Boxes.empty()) << what;
      continue;
    }
    EXPECT_EQ(g.Window.Text, std::to_string(c.Stored)) << what << ": the row shows its value again";
    ASSERT_EQ(g.Dialogs.Boxes.size(), 1u) << what;
    EXPECT_EQ(platform::GbkToUtf8(g.Dialogs.Boxes[0].Text),
              platform::GbkToUtf8(field) + "“" + c.Typed + "”" + c.Refusal)
        << what;
  }

  // A multi-selection: every member must take the value.
  text->SetBounds(100, 50, 160, 20);
  other->SetBounds(1000, 0, 40, 16);
  TComponentCollection both;
  both.Add(text);
  both.Add(other);
  commit(&both, "Width", "64536");
  EXPECT_EQ(text->Width(), 160);
  EXPECT_EQ(other->Width(), 40);
  ASSERT_EQ(g.Dialogs.Boxes.size(), 1u);
  EXPECT_EQ(platform::GbkToUtf8(g.Dialogs.Boxes[0].Text), "宽度“64536”超出允许范围（1 至 64535）");
  commit(&both, "Width", "64535");
  EXPECT_EQ(text->Width(), 64535);
  EXPECT_EQ(other->Width(), 64535);
  EXPECT_TRUE(g.Dialogs.Boxes.empty());
}

}  // namespace
}  // namespace editor
