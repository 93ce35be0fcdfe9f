/*
 * Converts rich text between the program's platform::TRichDocument (paragraphs of runs, each with
 * a face, a size in half points, style bits, an optional colour and a charset) and Qt's
 * QTextDocument, and builds the two text-entry dialogs. FillTextDocument writes one Qt block per
 * paragraph and inserts each run with its own character format; RichDocument reads the blocks and
 * fragments back, taking from a fallback format whatever Qt leaves unset. The dialog views only
 * lay out widgets and pass each button click to their controller (TMultiInputForm or
 * TMultiStringInputForm), which fills and reads the view through SetDocument/Document,
 * SetLines/Lines and SetEditorFont and ends it with Close. Execute asks the controller to show its
 * input, plays the modal run and hands back the controller's result only when it was accepted.
 */
#include "TextInput.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "editor/ui/FormLayout.h"
#include "editor/ui/QtText.h"
#include "editor/ui/Skinning.h"

namespace editor::ui {

namespace {

// Turns a UTF-8 literal, such as a Chinese caption, into a QString.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// The character set of a run; Qt has no place for it.
constexpr int CharsetProperty = QTextFormat::UserProperty + 1;

// Shared by the rich-text formats and the lines dialog's font, which keep their styles in the same
// bit set.
bool HasStyle(platform::TFontStyles styles, platform::TFontStyle style) {
  return (styles & platform::FontStyleBit(style)) != 0;
}

// paLeft, and any value the switch does not name, falls through to AlignLeft.
Qt::Alignment QtAlignment(platform::TParaAlignment alignment) {
  switch (alignment) {
    case platform::paCenter: return Qt::AlignHCenter;
    case platform::paRight: return Qt::AlignRight;
    case platform::paJustify: return Qt::AlignJustify;
    case platform::paLeft: break;
  }
  return Qt::AlignLeft;
}

// The checks run in order: centre, then right, then justify. Any other value, AlignLeft or no
// horizontal flag at all, reads as left.
platform::TParaAlignment RichAlignment(Qt::Alignment alignment) {
  if (alignment & Qt::AlignHCenter) return platform::paCenter;
  if (alignment & Qt::AlignRight) return platform::paRight;
  if (alignment & Qt::AlignJustify) return platform::paJustify;
  return platform::paLeft;
}

// A run's text for Qt: line breaks inside a paragraph are Qt's line separators.
QString QtText(std::u32string_view text) {
  // The length comes from the view, so the text needs no terminating NUL.
  QString out = QString::fromUcs4(text.data(), qsizetype(text.size()));
  // QTextCursor::insertText would start a new block at each '\n' and so split one paragraph into
  // several; as U+2028 the break stays inside the paragraph's block.
  out.replace(QChar('\n'), QChar::LineSeparator);
  return out;
}

// Qt's text for a run, kept to the document's rules: line separators become line breaks, frame
// marks and other controls but tabs go, a lone surrogate becomes U+FFFD.
std::u32string RichText(const QString& text) {
  std::u32string out;
  for (char32_t c : text.toUcs4()) {
    // A break typed inside a paragraph and a paragraph separator found inside a fragment's text
    // both come back as '\n' within the same run.
    if (c == QChar::LineSeparator || c == QChar::ParagraphSeparator) c = U'\n';
    if (c == 0xFDD0 || c == 0xFDD1 || c == 0xFFFC) continue;  // frame marks, object places
    // Every other C0 control is dropped. For example "a\rb" comes back as "ab", while tabs and
    // line breaks stay.
    if (c < 0x20 && c != U'\t' && c != U'\n') continue;
    // Any surrogate value left in the UCS-4 result becomes U+FFFD, so the stored text holds only
    // real code points.
    if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
    out += c;
  }
  return out;
}

}  // namespace

// Half points become points: 21 half points give 10.5 pt. A colour is set only when the run has
// one, so text without a colour takes the edit palette's Text colour. The charset always goes into
// CharsetProperty.
QTextCharFormat QtCharFormat(const platform::TRichFormat& format) {
  QTextCharFormat f;
  f.setFontFamilies(QStringList{QString::fromStdString(format.FaceName)});
  f.setFontPointSize(format.HalfPoints / 2.0);
  f.setFontWeight(HasStyle(format.Style, platform::fsBold) ? QFont::Bold : QFont::Normal);
  f.setFontItalic(HasStyle(format.Style, platform::fsItalic));
  f.setFontUnderline(HasStyle(format.Style, platform::fsUnderline));
  f.setFontStrikeOut(HasStyle(format.Style, platform::fsStrikeOut));
  if (format.Color) f.setForeground(QColorFromColorRef(*format.Color));
  f.setProperty(CharsetProperty, int(format.Charset));
  return f;
}

// Starts from `fallback`, so its face, size and charset remain wherever Qt's format leaves those
// unset. Style and colour, however, are always rebuilt from `f`. The size rounds to whole half
// points and is clamped to the format's range: 10.3 pt becomes 20.6, then 21. Any weight from Bold
// upward (Bold, ExtraBold, Black) counts as bold.
platform::TRichFormat RichFormat(const QTextCharFormat& f, const platform::TRichFormat& fallback) {
  platform::TRichFormat format = fallback;
  const QStringList families = f.fontFamilies().toStringList();
  // An empty family list, or an empty first name, keeps the fallback's face.
  if (!families.isEmpty() && !families.front().isEmpty()) format.FaceName = families.front().toStdString();
  // Only an explicit positive point size counts; a pixel-sized font or one with no size keeps the
  // fallback's half points.
  if (f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0)
    format.HalfPoints = std::clamp(int(std::lround(f.fontPointSize() * 2)), platform::TRichFormat::kMinHalfPoints,
                                   platform::TRichFormat::kMaxHalfPoints);
  platform::TFontStyles style = 0;
  if (f.fontWeight() >= QFont::Bold) style |= platform::FontStyleBit(platform::fsBold);
  if (f.fontItalic()) style |= platform::FontStyleBit(platform::fsItalic);
  if (f.fontUnderline()) style |= platform::FontStyleBit(platform::fsUnderline);
  if (f.fontStrikeOut()) style |= platform::FontStyleBit(platform::fsStrikeOut);
  format.Style = style;
  // Cleared first, so a fragment without a foreground brush reads as having no colour of its own
  // rather than the fallback's.
  format.Color.reset();
  if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush) {
    const QColor c = f.foreground().color();
    // Only red, green and blue are kept; alpha is dropped.
    format.Color = platform::RGB(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue()));
  }
  // The int property is cut to a byte, as it was stored from one.
  if (f.hasProperty(CharsetProperty)) format.Charset = uint8_t(f.intProperty(CharsetProperty));
  return format;
}

// Clears the target first. N paragraphs make N blocks, but an empty document still leaves Qt's one
// empty block behind. Each run goes in with its own character format, so neighbouring runs keep
// their formats apart.
void FillTextDocument(QTextDocument& target, const platform::TRichDocument& document) {
  target.clear();
  QTextCursor cursor(&target);
  bool first = true;
  for (const auto& paragraph : document.Paragraphs) {
    QTextBlockFormat block;
    block.setAlignment(QtAlignment(paragraph.Alignment));
    // A cleared QTextDocument already holds one block. The first paragraph reuses it; inserting a
    // block here as well would leave an extra empty paragraph at the top.
    if (first) cursor.setBlockFormat(block);
    else cursor.insertBlock(block);
    first = false;
    for (const auto& run : paragraph.Runs) cursor.insertText(QtText(run.Text), QtCharFormat(run.Format));
  }
}

// Reads one paragraph per block and appends each valid fragment as text in its format, with
// `fallback` supplying what the fragment's format leaves unset.
platform::TRichDocument RichDocument(const QTextDocument& source, const platform::TRichFormat& fallback) {
  platform::TRichDocument document;
  for (QTextBlock block = source.begin(); block.isValid(); block = block.next()) {
    platform::TRichParagraph& paragraph = document.Paragraphs.emplace_back();
    paragraph.Alignment = RichAlignment(block.blockFormat().alignment());
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (fragment.isValid()) paragraph.Append(RichFormat(fragment.charFormat(), fallback), RichText(fragment.text()));
    }
  }
  // A Qt document always has at least one block, so one empty paragraph is read as no paragraphs.
  // An empty TRichDocument therefore comes back empty after FillTextDocument.
  if (document.Paragraphs.size() == 1 && document.Paragraphs.front().Empty()) document.Paragraphs.clear();
  return document;
}

// ---- Rich-text dialog -------------------------------------------------------------------------

TMultiInputFormView::TMultiInputFormView(TDialogs& dialogs, TPropertyChooser& chooser, QWidget* parent)
    : QDialog(parent) {
  // The tests and the modal run find the dialog and its edit by these object names.
  setObjectName("MultiInputForm");
  setWindowTitle(U("文字输入"));
  resize(560, 400);
  auto* column = new QVBoxLayout(this);
  memo_ = new QTextEdit(this);
  memo_->setObjectName("Memo1");
  // Pasted rich text keeps its formats, which Document() then reads back as runs.
  memo_->setAcceptRichText(true);
  // Tab goes on to the buttons, as in any dialog: "确 定" is reached without the mouse.
  memo_->setTabChangesFocus(true);
  // Text without a colour of its own shows as the card shows it: red.
  QPalette palette = memo_->palette();
  // Applies to text whose format has no foreground of its own, which is also the text QtCharFormat
  // writes for runs without a colour.
  palette.setColor(QPalette::Text, QColorFromColorRef(platform::kAutomaticColor));
  memo_->setPalette(palette);
  // Stretch 1 gives the edit all the spare height, leaving the button row at its natural size.
  column->addWidget(memo_, 1);
  ok_ = NewButton(this, "Button1", "确 定");
  font_ = NewButton(this, "Button2", "字 体");
  load_ = NewButton(this, "Button3", "调 入");
  cancel_ = NewButton(this, "Button4", "放 弃");
  column->addLayout(ButtonRow({ok_, font_, load_, cancel_}));
  // Made after the widgets it drives and before the connections that call it.
  controller_.reset(new TMultiInputForm(*this, dialogs, chooser));
  connect(ok_, &QPushButton::clicked, this, [this] { controller_->Confirm(); });
  connect(font_, &QPushButton::clicked, this, [this] { controller_->ChooseFont(); });
  connect(load_, &QPushButton::clicked, this, [this] { controller_->LoadFile(); });
  connect(cancel_, &QPushButton::clicked, this, [this] { controller_->Cancel(); });
  // Runs last so the skin reaches every child made above.
  Skinning(this);
}

TMultiInputFormView::~TMultiInputFormView() = default;

// Show loads `gbkFileName` into the view before the run. The result is the controller's file name
// only when it accepted: the tests save a new text chosen as "typed" as "typed.RTF".
std::optional<std::string> TMultiInputFormView::Execute(const std::string& gbkFileName, const TModalRun& run) {
  controller_->Show(gbkFileName);
  RunModal(*this, run);
  if (!controller_->Accepted()) return std::nullopt;
  return controller_->FileName();
}

// Undo is off while filling, so loading cannot be undone. The cursor then goes to the end with the
// typing format, so new text takes that format. Clearing the modified flag comes last, so
// Modified() reports only the user's changes.
void TMultiInputFormView::SetDocument(const platform::TRichDocument& document, const platform::TRichFormat& typing) {
  typing_ = typing;
  QTextDocument* target = memo_->document();
  target->setUndoRedoEnabled(false);
  FillTextDocument(*target, document);
  target->setUndoRedoEnabled(true);
  memo_->moveCursor(QTextCursor::End);
  memo_->setCurrentCharFormat(QtCharFormat(typing));
  target->setModified(false);
}

// Formats that Qt leaves unset read as the typing format from the last SetDocument.
platform::TRichDocument TMultiInputFormView::Document() const { return RichDocument(*memo_->document(), typing_); }

bool TMultiInputFormView::Modified() const { return memo_->document()->isModified(); }

// Ends the dialog with the result the controller decided.
void TMultiInputFormView::Close() { done(controller_->Accepted() ? Accepted : Rejected); }

// ---- Text-lines dialog ------------------------------------------------------------------------

TMultiStringInputFormView::TMultiStringInputFormView(TDialogs& dialogs, QWidget* parent) : QDialog(parent) {
  setObjectName("MultiStringInputForm");
  setWindowTitle(U("文字输入"));
  resize(480, 320);
  auto* column = new QVBoxLayout(this);
  memo_ = new QPlainTextEdit(this);
  memo_->setObjectName("Memo1");
  // Tab moves the focus on to the buttons instead of typing a tab character.
  memo_->setTabChangesFocus(true);
  column->addWidget(memo_, 1);
  ok_ = NewButton(this, "Button1", "确 定");
  load_ = NewButton(this, "Button2", "调 入");
  cancel_ = NewButton(this, "Button3", "放 弃");
  column->addLayout(ButtonRow({ok_, load_, cancel_}));
  // Made after its widgets and before the connections that call it, as in the rich-text dialog.
  controller_.reset(new TMultiStringInputForm(*this, dialogs));
  connect(ok_, &QPushButton::clicked, this, [this] { controller_->Confirm(); });
  connect(load_, &QPushButton::clicked, this, [this] { controller_->LoadFile(); });
  connect(cancel_, &QPushButton::clicked, this, [this] { controller_->Cancel(); });
  Skinning(this);
}

TMultiStringInputFormView::~TMultiStringInputFormView() = default;

// Show puts the caller's lines and font into the view before the run. Lines are returned only when
// the controller accepted.
std::optional<std::vector<std::string>> TMultiStringInputFormView::Execute(const std::vector<std::string>& gbkLines,
                                                                           const platform::TFontDescription& font,
                                                                           const TModalRun& run) {
  controller_->Show(gbkLines, font);
  RunModal(*this, run);
  if (!controller_->Accepted()) return std::nullopt;
  return controller_->Lines();
}

// An empty list leaves the edit empty; two lines become "a\nb".
void TMultiStringInputFormView::SetLines(const std::vector<std::string>& gbkLines) {
  QStringList lines;
  for (const std::string& line : gbkLines) lines << QStringFromGbk(line);
  memo_->setPlainText(lines.join('\n'));
}

// An empty edit gives no lines rather than one empty line. Otherwise the text splits on '\n', so a
// trailing break adds an empty last line: "a\n" gives {"a", ""}.
std::vector<std::string> TMultiStringInputFormView::Lines() const {
  std::vector<std::string> lines;
  const QString text = memo_->toPlainText();
  if (text.isEmpty()) return lines;
  for (const QString& line : text.split('\n')) lines.push_back(GbkFromQString(line));
  return lines;
}

// The height's absolute value is taken as a pixel size of at least 1, so -24 and 24 both give 24
// pixels and 0 gives 1. The description's colour becomes the edit's text colour.
void TMultiStringInputFormView::SetEditorFont(const platform::TFontDescription& font) {
  QFont qfont(QStringFromGbk(font.Name));
  qfont.setPixelSize(std::max(1, std::abs(font.Height)));
  qfont.setBold(HasStyle(font.Style, platform::fsBold));
  qfont.setItalic(HasStyle(font.Style, platform::fsItalic));
  qfont.setUnderline(HasStyle(font.Style, platform::fsUnderline));
  qfont.setStrikeOut(HasStyle(font.Style, platform::fsStrikeOut));
  memo_->setFont(qfont);
  QPalette palette = memo_->palette();
  palette.setColor(QPalette::Text, QColorFromColorRef(font.Color));
  memo_->setPalette(palette);
}

void TMultiStringInputFormView::Close() { done(controller_->Accepted() ? Accepted : Rejected); }

}  // namespace editor::ui
