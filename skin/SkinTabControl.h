#pragma once
// SkinTabControl: the tab strip (TskTabControlTopPanel) and the tab control around it (TskTab).
// The strip draws each tab from the style's tab picture, cuts the last tab that does not fit and
// shows scroll buttons then; its per-tab data grows with the tabs. The keyboard reaches the tabs
// as on the desktop: Ctrl+Tab and Ctrl+PgDn (Ctrl+Shift+Tab, Ctrl+PgUp back) anywhere in the
// control, the arrows on the strip, which is a Tab stop and shows its focus.
#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

#include "platform/gfx/FontDescription.h"
#include "skin/Skinnable.h"

namespace skin {

class TskTab;

class TskTabControlTopPanel : public QWidget, public TSkinnable {
  Q_OBJECT
  Q_PROPERTY(skin::TskUIStyle UIStyle READ UIStyle WRITE SetUIStyle)
  Q_PROPERTY(skin::TskFileTheme* FileTheme READ FileTheme WRITE SetFileTheme)

 public:
  explicit TskTabControlTopPanel(TskTab* owner);

  const QStringList& Tabs() const { return tabs_; }
  void SetTabs(const QStringList& tabs);
  int TabIndex() const { return tabIndex_; }
  // -1..count - 1; -1 when there are no tabs.
  void SetTabIndex(int index);
  int LeftMargin = 10;
  TColor Color = clBtnFace;
  bool TabVisible(int index) const;
  void SetTabVisible(int index, bool visible);
  int FirstShown() const { return firstShown_; }

  // A tab's width: its caption + 20, 80 without caption, at least 15.
  int TabWidth(int index) const;
  int StripHeight() const;
  // Where the tabs and the scroll buttons were drawn in the last layout (empty when not).
  struct TLayout {
    std::vector<QRect> Tabs;
    bool Cut = false;
    QRect ScrollLeft, ScrollRight;
  };
  TLayout Layout() const;
  TBitmap PaintBitmap();
  // What a click at the point does.
  void ClickAt(QPoint p);
  // Chooses a tab as a click on it does: the owner may refuse (OnChanging), else it is told.
  void SelectTab(int index);
  // The visible tab `steps` away from the active one (negative: before it), wrapping round the
  // ends or stopping there; the active one when there is none other.
  int NeighbourTab(int steps, bool wrap) const;
  // While a tab is being chosen by the arrows on the focused strip (the focus stays there).
  bool ArrowChange() const { return arrowChange_; }

 protected:
  void StyleChanged(const TThemeSource& source) override;
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  // Scrolls the strip so that the tab is drawn whole where it can be.
  void ScrollToTab(int index);
  TskTab* owner_;
  QStringList tabs_;
  std::vector<bool> visible_;  // one per tab, however many
  int tabIndex_ = 0;
  int firstShown_ = 0;
  TBitmap active_, inactive_, bar_, scroll_;
  QPoint mouse_{-1, -1};
  bool arrowChange_ = false;
};

class TskTab : public QWidget, public TSkinnable {
  Q_OBJECT
  Q_PROPERTY(skin::TskUIStyle UIStyle READ UIStyle WRITE SetUIStyle)
  Q_PROPERTY(skin::TskFileTheme* FileTheme READ FileTheme WRITE SetFileTheme)

 public:
  explicit TskTab(QWidget* parent = nullptr);

  TskTabControlTopPanel* TopPanel() const { return top_; }
  int LeftMargin() const { return top_->LeftMargin; }
  void SetLeftMargin(int m);
  TColor BorderColor = 0;
  TColor Color = clBtnFace;
  platform::TFontDescription Font;
  std::function<void(int index)> OnTabActive;
  std::function<void()> OnChange;
  std::function<void(bool& allow)> OnChanging;

  // The strip tells its owner: a tab may change (OnChanging), did change.
  virtual bool Changing();
  virtual void TabChanged(int index);
  TBitmap PaintBitmap();

 protected:
  void StyleChanged(const TThemeSource& source) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void LayoutStrip();

  TskTabControlTopPanel* top_;
};

}  // namespace skin
