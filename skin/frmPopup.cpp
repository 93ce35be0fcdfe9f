/*
 * Paints and animates a notice window that is sized to the built-in POPUPFORM picture, with a
 * title and word-wrapped text drawn over a copy of that picture on every paint. ShowAt fixes the
 * final rectangle and either shows the window at once or starts a slide-in. SlideTick grows or
 * shrinks the window upward from the bottom edge of that rectangle through SetShownHeight.
 * StayTick starts the slide-out once StayTime has passed since the window became fully shown. Each
 * phase owns its timer through a unique_ptr and drops it when the phase ends, and Finish is the
 * only place the state returns to psHidden.
 */
#include "skin/frmPopup.h"

#include <QMouseEvent>
#include <QPainter>
#include <span>

#include "skin/BuiltInArt.h"
#include "platform/gfx/FontEngine.h"
#include "platform/gfx/TextLayout.h"
#include "skin/SkinButton.h"

namespace skin {

using namespace platform;

namespace {

// The title's box, also used to hit-test title clicks; its right side is the 181-pixel window
// width less 30, which keeps it left of the close box starting at x 162.
const TRect kTitleRect = Bounds(10, 5, 181 - 30, 18);
// The text box, 10 pixels in from the right and bottom of the 181 x 116 window; PaintBitmap clips
// to it and wraps to its width.
const TRect kTextRect = Bounds(8, 28, 181 - 10, 116 - 10);

// Title and text both start as the default control font in colour 0x800000; callers may replace
// TitleFont and TextFont afterwards.
TFontDescription NoticeFont() {
  TFontDescription f = DefaultControlFont();
  f.Color = 0x800000;
  return f;
}

}  // namespace

// Uses the same layout flags and phrase breaking as PaintBitmap, so for the same font and width
// these are exactly the lines the window draws; LineText copies each line's bytes back out of
// `gbk`.
std::vector<std::string> NoticeTextLines(const TFontDescription& font, std::string_view gbk, int width) {
  const std::shared_ptr<TRealizedFont> realized = RealizeFont(font);
  TTextLayout layout = LayoutText(*realized, gbk, width, DT_WORDBREAK | DT_NOPREFIX);
  std::vector<std::string> lines;
  for (const TLaidLine& line : BreakPhraseLines(layout.Chars, width)) lines.push_back(LineText(gbk, layout.Chars, line));
  return lines;
}

TfrmPopupForm::TfrmPopupForm(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      TitleFont(NoticeFont()),
      TextFont(NoticeFont()) {
  // Together with the flags above, this keeps the notice from taking focus or activating itself,
  // so the application's active window stays active when the notice appears.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::NoFocus);
  const TBitmap* background = BuiltInPicture("POPUPFORM");
  // final_ starts at the picture's size so that ShowAt, which keeps final_.size(), has a full
  // height to work from on the first show.
  resize(background->Width(), background->Height());
  final_ = QRect(QPoint(0, 0), size());
}

TfrmPopupForm::~TfrmPopupForm() = default;

// Draws on a copy so the shared built-in picture is never changed; the clear brush lets the
// picture show behind the title.
TBitmap TfrmPopupForm::PaintBitmap() const {
  const TBitmap* background = BuiltInPicture("POPUPFORM");
  TBitmap b = *background;
  TCanvas c(b);
  c.Brush.Style = bsClear;
  c.Font = TitleFont;
  TRect title = kTitleRect;
  c.DrawText(Title, title, DT_SINGLELINE | DT_NOPREFIX);
  const std::shared_ptr<TRealizedFont> font = RealizeFont(TextFont);
  TTextLayout layout = LayoutText(*font, Text, kTextRect.Width(), DT_WORDBREAK | DT_NOPREFIX);
  c.SetClipRect(kTextRect);
  int y = kTextRect.Top;
  for (const TLaidLine& line : BreakPhraseLines(layout.Chars, kTextRect.Width())) {
    // A line is the half-open range [First, Last) of the layout's characters; its baseline sits
    // one ascent below the line top, and y then steps down by the layout's line height.
    c.DrawChars(*font, TextFont, std::span(layout.Chars).subspan(line.First, line.Last - line.First), kTextRect.Left,
                y + font->Metrics().Ascent);
    y += layout.LineHeight;
  }
  return b;
}

std::vector<std::string> TfrmPopupForm::TextLines() const {
  return NoticeTextLines(TextFont, Text, kTextRect.Width());
}

void TfrmPopupForm::paintEvent(QPaintEvent*) {
  // Content top first: the shown part is the top of the notice.
  QPainter p(this);
  PaintToWidget(p, PaintBitmap());
}

// The bottom edge stays fixed while the top moves, so the window grows upward. The clamp keeps at
// least 1 pixel. Example: final_ at y 500 with height 116 has bottom 615, so h 40 puts the top at
// 615 + 1 - 40 = 576.
void TfrmPopupForm::SetShownHeight(int h) {
  h = std::clamp(h, 1, final_.height());
  setGeometry(final_.x(), final_.bottom() + 1 - h, final_.width(), h);
}

void TfrmPopupForm::ShowAt(QPoint at) {
  // Finishing first drops the state to psHidden, so the code below starts a fresh show; Finish
  // also calls OnClose for the notice that was sliding out.
  if (state_ == psSlidingOut) Finish();
  if (state_ == psShown || state_ == psSlidingIn) {
    stayStart_ = SkinClock().NowMs();  // the stay starts again; no second slide
    update();
    return;
  }
  final_ = QRect(at, final_.size());
  pressedInBox_ = false;
  // The stay timer runs during the slide-in as well; StayTick ignores it until the state is
  // psShown.
  stay_ = std::make_unique<TTimer>(SkinClock());
  stay_->SetInterval(kStayCheckMs);
  stay_->SetOnTimer([this] { StayTick(); });
  if (AnimateTime <= 0) {
    state_ = psShown;
    setGeometry(final_);
    stayStart_ = SkinClock().NowMs();
  } else {
    state_ = psSlidingIn;
    slideFrom_ = 0;
    slideStart_ = SkinClock().NowMs();
    SetShownHeight(1);
    slide_ = std::make_unique<TTimer>(SkinClock());
    slide_->SetInterval(kSlideStepMs);
    slide_->SetOnTimer([this] { SlideTick(); });
  }
  show();
  raise();
}

void TfrmPopupForm::SlideTick() {
  const int64_t elapsed = SkinClock().NowMs() - slideStart_;
  const int full = final_.height();
  if (state_ == psSlidingIn) {
    // The 64-bit product avoids overflow. Example: full 116, AnimateTime 400 and elapsed 100 give
    // 116 * 100 / 400 = 29 pixels.
    const int h = elapsed >= AnimateTime ? full : int(int64_t(full) * elapsed / AnimateTime);
    SetShownHeight(h);
    if (h >= full) {
      slide_.reset();
      state_ = psShown;
      stayStart_ = SkinClock().NowMs();  // the stay counts from the end of the slide
    }
  } else if (state_ == psSlidingOut) {
    // The time is scaled by the share of the height still shown, so a partial window leaves at the
    // full-slide speed. Example: 58 of 116 pixels with AnimateTime 400 gives span 200, and at
    // elapsed 100 h = 58 - 58 * 100 / 200 = 29. The minimum of 1 keeps the divisor nonzero.
    const int64_t span = std::max<int64_t>(1, int64_t(AnimateTime) * slideFrom_ / full);
    const int h = elapsed >= span ? 0 : int(slideFrom_ - int64_t(slideFrom_) * elapsed / span);
    if (h <= 0) {
      Finish();
      return;
    }
    SetShownHeight(h);
  }
}

void TfrmPopupForm::StayTick() {
  if (state_ != psShown) return;
  // 64-bit monotonic time: the notice always stays its time.
  if (SkinClock().NowMs() - stayStart_ >= StayTime) HideNotice(true);
}

void TfrmPopupForm::HideNotice(bool animated) {
  if (state_ == psHidden || state_ == psSlidingOut) return;
  // Stopping the stay timer first prevents StayTick from starting a second hide while the window
  // slides out.
  stay_.reset();
  if (!animated || AnimateTime <= 0) {
    Finish();
    return;
  }
  state_ = psSlidingOut;
  // A slide-out that interrupts a slide-in starts from the height reached so far.
  slideFrom_ = height();
  slideStart_ = SkinClock().NowMs();
  slide_ = std::make_unique<TTimer>(SkinClock());
  slide_->SetInterval(kSlideStepMs);
  slide_->SetOnTimer([this] { SlideTick(); });
}

void TfrmPopupForm::Finish() {
  auto slide = std::move(slide_);  // may be the timer running this
  stay_.reset();
  hide();
  setGeometry(final_);
  state_ = psHidden;
  // OnClose runs after the state is already psHidden, so State() reads hidden inside the callback.
  if (OnClose) OnClose();
}

void TfrmPopupForm::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // The window shows the top of the notice, from its own top.
  const QPoint p = event->position().toPoint();
  if (kCloseBox.Contains(p.x(), p.y())) {
    // Marks the press so that the matching release is not taken as a click on the notice.
    pressedInBox_ = true;
    HideNotice(false);
  }
}

void TfrmPopupForm::mouseReleaseEvent(QMouseEvent* event) {
  // A release that follows a close-box press is swallowed, and any non-left release also clears
  // the mark.
  if (event->button() != Qt::LeftButton || pressedInBox_) {
    pressedInBox_ = false;
    return;
  }
  const QPoint p = event->position().toPoint();
  // The title is checked before the body, so a title click never calls OnClick and never hides the
  // notice, even with ClickHide set.
  if (kTitleRect.Contains(p.x(), p.y())) {
    if (OnTitleClick) OnTitleClick();
    return;
  }
  // The text covers most of the window: a click on it counts as one on the background.
  if (OnClick) OnClick();
  if (ClickHide) HideNotice(true);
}

}  // namespace skin
