/*
 * Builds the program's message box. AnswersOf chooses the buttons in order and EscapeAnswer
 * chooses what Escape gives. The text has its line ends made LF and is broken into phrases by
 * PhraseLines when it is wider than MaxTextWidth. Each button records its answer and accepts,
 * while reject applies the escape answer or leaves the box open. The dialog is then skinned, fixed
 * at its laid-out size, and loses its minimise and maximise title buttons.
 */
#include "MessageForm.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>
#include <vector>

#include "editor/ui/Skinning.h"
#include "platform/gfx/TextLayout.h"

namespace editor::ui {

namespace {

struct TAnswerButton {
  const char* Name;
  const char* Caption;  // UTF-8
  TMessageAnswer Answer;
};

// Buttons appear in the order returned here, and the first one becomes the default button.
std::vector<TAnswerButton> AnswersOf(TMessageButtons buttons) {
  const TAnswerButton ok{"OkButton", "确定", TMessageAnswer::Ok};
  const TAnswerButton cancel{"CancelButton", "取消", TMessageAnswer::Cancel};
  const TAnswerButton yes{"YesButton", "是(&Y)", TMessageAnswer::Yes};
  const TAnswerButton no{"NoButton", "否(&N)", TMessageAnswer::No};
  switch (buttons) {
    case TMessageButtons::Ok: return {ok};
    case TMessageButtons::OkCancel: return {ok, cancel};
    case TMessageButtons::YesNo: return {yes, no};
    case TMessageButtons::YesNoCancel: return {yes, no, cancel};
  }
  // Reached only for a value outside the four enumerators, which gets a lone Ok.
  return {ok};
}

// The text in lines no wider than `width` in `metrics`, broken between phrases as the notices
// are (a path too long for a line breaks inside it). Line ends are LF.
QString PhraseLines(const QString& text, const QFontMetrics& metrics, int width) {
  std::vector<platform::TLaidChar> chars;
  for (qsizetype i = 0; i < text.size();) {
    // A surrogate pair counts as one character; a high surrogate at the very end counts alone.
    const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    platform::TLaidChar c;
    c.Char.Offset = size_t(i);
    c.Char.Length = uint8_t(length);
    c.Char.Code = length == 2 ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1)) : text.at(i).unicode();
    // A line feed has no width, so it never pushes a line past `width`.
    c.Advance = c.Char.Code == '\n' ? 0 : metrics.horizontalAdvance(text.mid(i, length));
    chars.push_back(c);
    i += length;
  }
  QStringList lines;
  for (const platform::TLaidLine& line :
       platform::BreakPhraseLines(chars, width, platform::DT_WORDBREAK | platform::DT_EDITCONTROL)) {
    // An empty range is a blank line, such as the one between two consecutive line feeds.
    if (line.First == line.Last) {
      lines << QString();
      continue;
    }
    const platform::TGbkChar& first = chars[line.First].Char;
    const platform::TGbkChar& last = chars[line.Last - 1].Char;
    // The slice runs from the first character's offset to the end of the last one; for first
    // offset 10 and a last character at 17 with length 2, this is mid(10, 9).
    lines << text.mid(qsizetype(first.Offset), qsizetype(last.Offset + last.Length - first.Offset));
  }
  return lines.join(QChar('\n'));
}

// A question without Cancel has no escape answer: Escape must not throw away what its Yes would
// keep.
std::optional<TMessageAnswer> EscapeAnswer(TMessageButtons buttons) {
  switch (buttons) {
    case TMessageButtons::Ok: return TMessageAnswer::Ok;
    case TMessageButtons::YesNo: return std::nullopt;
    case TMessageButtons::OkCancel:
    case TMessageButtons::YesNoCancel: break;
  }
  return TMessageAnswer::Cancel;
}

}  // namespace

QString TMessageForm::DefaultCaption() { return QString::fromUtf8("提示信息"); }

TMessageForm::TMessageForm(const QString& caption, const QString& text, TMessageIcon icon, TMessageButtons buttons,
                           QWidget* parent)
    : QDialog(parent), escape_(EscapeAnswer(buttons)), answer_(escape_.value_or(TMessageAnswer::No)) {
  setObjectName("MessageForm");
  setWindowTitle(caption.isEmpty() ? DefaultCaption() : caption);
  // The window font must be in place before sizeHint and fontMetrics are read below.
  setFont(WindowFont());  // the text is measured below
  auto* column = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  // SP_CustomBase stands for no icon, and the check after the switch depends on that.
  QStyle::StandardPixmap pixmap = QStyle::SP_CustomBase;
  switch (icon) {
    case TMessageIcon::None: break;
    case TMessageIcon::Information: pixmap = QStyle::SP_MessageBoxInformation; break;
    case TMessageIcon::Question: pixmap = QStyle::SP_MessageBoxQuestion; break;
    case TMessageIcon::Warning: pixmap = QStyle::SP_MessageBoxWarning; break;
    case TMessageIcon::Error: pixmap = QStyle::SP_MessageBoxCritical; break;
  }
  if (pixmap != QStyle::SP_CustomBase) {
    auto* picture = new QLabel(this);
    picture->setObjectName("Icon");
    picture->setPixmap(style()->standardIcon(pixmap, nullptr, this).pixmap(32, 32));
    picture->setAlignment(Qt::AlignTop);
    row->addWidget(picture);
  }
  QString lines = text;
  // CR LF is replaced before lone CR, so that one CR LF does not become two line ends.
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  lines.replace(QChar('\r'), QChar('\n'));
  text_ = new QLabel(lines, this);
  text_->setObjectName("Text");
  text_->setTextFormat(Qt::PlainText);
  text_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // Only text wider than MaxTextWidth is broken, and its label is then held to exactly that width.
  if (text_->sizeHint().width() > MaxTextWidth) {
    text_->setText(PhraseLines(lines, text_->fontMetrics(), MaxTextWidth));
    text_->setFixedWidth(MaxTextWidth);
  }
  row->addWidget(text_, 1);
  column->addLayout(row);

  auto* answers = new QHBoxLayout;
  answers->addStretch(1);
  for (const TAnswerButton& a : AnswersOf(buttons)) {
    skin::TskButton* button = NewButton(QString::fromUtf8(a.Caption), this);
    button->setObjectName(a.Name);
    // Enter gives the first answer, as long as no other button has the focus; the letter of
    // "是(&Y)" and "否(&N)" answers with or without Alt (the skin's buttons see to both).
    if (answers->count() == 1) button->setDefault(true);
    connect(button, &QPushButton::clicked, this, [this, answer = a.Answer] {
      answer_ = answer;
      accept();
    });
    answers->addWidget(button);
  }
  answers->addStretch(1);
  column->addLayout(answers);

  skin::TskForm* frame = Skinning(this);
  // The size is taken after Skinning has added its frame.
  setFixedSize(size());  // a box is as large as what it says
  skin::TskTitleBarButtons& titleButtons = frame->TitleBarButtons();
  for (int i = 0; i < titleButtons.Count(); ++i)
    if (titleButtons[i].ButtonType() == skin::skMin || titleButtons[i].ButtonType() == skin::skMax)
      titleButtons[i].Visible = false;
}

void TMessageForm::reject() {
  // Without an escape answer, Escape and the close box do nothing and the question stays open.
  if (!escape_) return;
  answer_ = *escape_;
  QDialog::reject();
}

}  // namespace editor::ui
