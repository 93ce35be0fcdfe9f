/*
 * Builds the system-password prompt and the set-password dialog as Qt views over their
 * controllers. Each constructor lays out its edits and buttons, creates the controller with the
 * dialog itself as the view, and wires clicks, Enter and `finished` to controller calls. Skinning
 * comes last so the frame fits the finished layout. Execute asks the controller to show, runs the
 * dialog modally and returns the controller's verdict. The controller reads the passwords through
 * the private overrides, which return GBK text, and ends the dialog through Close. TPassFormView
 * also gets state snapshots through StateChanged.
 */
#include "SystemPassword.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "editor/ui/FormLayout.h"
#include "editor/ui/QtText.h"
#include "editor/ui/Skinning.h"

namespace editor::ui {

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// A password edit; the skin's style shows "*" for each character.
QLineEdit* PasswordEdit(QWidget* parent, const char* name) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  // Password mode hides the text; the "*" itself comes from TControlStyle's
  // SH_LineEdit_PasswordCharacter hint, which Skinning later gives to plain line edits.
  edit->setEchoMode(QLineEdit::Password);
  return edit;
}

void SetTextColor(QWidget* widget, uint32_t color) {
  // A copy of the palette is changed and set back with only WindowText altered, the role QLabel
  // draws its text in; `color` is converted by QColorFromColorRef.
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, QColorFromColorRef(color));
  widget->setPalette(palette);
}

}  // namespace

// Counts GBK bytes, not QString characters, so a Chinese character uses two bytes of the limit:
// with a limit of 8, eight ASCII letters fit but only four Chinese characters. Invalid makes the
// line edit refuse the keystroke or paste that would pass the limit and keep its previous text.
QValidator::State TGbkLengthValidator::validate(QString& input, int&) const {
  return GbkFromQString(input).size() <= limit_ ? Acceptable : Invalid;
}

// ---- Prompt -----------------------------------------------------------------------------------

TInputPassWordFormView::TInputPassWordFormView(TDialogs& dialogs, std::string passwordFile, QWidget* parent)
    : QDialog(parent) {
  setObjectName("InputPassWordForm");
  setWindowTitle(U("请输入系统密码"));
  auto* column = new QVBoxLayout(this);
  edit_ = PasswordEdit(this, "Edit1");
  column->addWidget(edit_);
  ok_ = NewButton(this, "Button1", "确  定");
  return_ = NewButton(this, "Button2", "返  回");
  column->addLayout(ButtonRow({ok_, return_}));
  // The controller is made once every widget exists, because it takes this dialog as its view and
  // reaches the edits through the overrides.
  controller_.reset(new TInputPassWordForm(*this, dialogs, std::move(passwordFile)));
  connect(ok_, &QPushButton::clicked, this, [this] { controller_->Confirm(); });
  connect(edit_, &QLineEdit::returnPressed, this, [this] { controller_->Confirm(); });
  connect(return_, &QPushButton::clicked, this, [this] { controller_->Return(); });
  // `finished` is emitted however the dialog ends, through Close's done() or the frame's close, so
  // Closed is called every time.
  connect(this, &QDialog::finished, this, [this] { controller_->Closed(); });
  // Skinning sizes the window from the layout as it stands and styles the child widgets it finds
  // now, so it must follow the last addWidget.
  Skinning(this);
}

TInputPassWordFormView::~TInputPassWordFormView() = default;

// Show comes before RunModal so the controller sets the starting state. The result is the
// controller's, not the dialog code.
bool TInputPassWordFormView::Execute(const TModalRun& run) {
  controller_->Show();
  RunModal(*this, run);
  return controller_->Accepted();
}

std::string TInputPassWordFormView::Password() const { return GbkFromQString(edit_->text()); }
void TInputPassWordFormView::ClearPassword() { edit_->clear(); }
void TInputPassWordFormView::FocusPassword() { edit_->setFocus(); }
// Maps the controller's verdict onto the QDialog result, so `finished` reports the same outcome as
// Execute.
void TInputPassWordFormView::Close() { done(controller_->Accepted() ? Accepted : Rejected); }

// ---- Set-password dialog ----------------------------------------------------------------------

TPassFormView::TPassFormView(TDialogs& dialogs, std::string passwordFile, platform::TSettingsFile settings,
                             QWidget* parent)
    : QDialog(parent) {
  setObjectName("PassForm");
  setWindowTitle(U("口令设置"));
  auto* column = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  // Index 0 is the old password, 1 the new one and 2 the confirmation. StateChanged and the three
  // password getters rely on the same order.
  const char* captions[3] = {"旧口令：", "新口令：", "口令确认："};
  const char* names[3] = {"Edit1", "Edit2", "Edit3"};
  for (int i = 0; i < 3; ++i) {
    edits_[i] = PasswordEdit(this, names[i]);
    // The validator is parented to its edit, so it is deleted with it. It limits each password to
    // PasswordEditLimit GBK bytes.
    edits_[i]->setValidator(new TGbkLengthValidator(PasswordEditLimit, edits_[i]));
    labels_[i] = new QLabel(U(captions[i]), this);
    labels_[i]->setObjectName(QStringLiteral("Label%1").arg(i + 1));
    labels_[i]->setBuddy(edits_[i]);
    grid->addWidget(labels_[i], i, 0);
    grid->addWidget(edits_[i], i, 1);
  }
  column->addLayout(grid);
  check_ = NewCheckBox(U("  启动软件时是否要输入密码"), this);
  check_->setObjectName("CheckBox1");
  column->addWidget(check_);
  ok_ = NewButton(this, "Button1", "确  定");
  return_ = NewButton(this, "Button2", "返  回");
  column->addLayout(ButtonRow({ok_, return_}));
  controller_.reset(new TPassForm(*this, dialogs, std::move(passwordFile), std::move(settings)));
  // Enter in the old-password edit checks it (eventFilter); anywhere else it gives "确  定".
  edits_[0]->installEventFilter(this);
  // As the default button, OK takes Enter from the new and confirm edits. The old edit's filter
  // catches Enter before the dialog sees it.
  ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, [this] { controller_->Confirm(); });
  connect(return_, &QPushButton::clicked, this, [this] { controller_->Return(); });
  connect(this, &QDialog::finished, this, [this] { controller_->Closed(); });
  Skinning(this);
  // Wide enough for the captions it shows: they tell which key confirms.
  for (const char* caption : {PassCaptionFirst, PassCaptionChange}) WidenForCaption(this, U(caption));
}

TPassFormView::~TPassFormView() = default;

bool TPassFormView::Execute(const TModalRun& run) {
  controller_->Show();
  RunModal(*this, run);
  return controller_->Stored();
}

bool TPassFormView::eventFilter(QObject* watched, QEvent* event) {
  // The key goes no further: "确  定", which a right password has just enabled, waits for the
  // new one to be typed.
  if (watched == edits_[0] && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      controller_->OldPasswordEntered();
      return true;
    }
  }
  // Keys other than Return and Enter, and all events of other objects, go on as usual.
  return QDialog::eventFilter(watched, event);
}

// Applies one snapshot of the controller's state to the title, the three edits, their label
// colours, OK and the check box, in that index order.
void TPassFormView::StateChanged(const TPassFormState& s) {
  setWindowTitle(QStringFromGbk(s.Caption));
  const bool enabled[3] = {s.OldEnabled, s.NewEnabled, s.ConfirmEnabled};
  const uint32_t colors[3] = {s.OldLabelColor, s.NewLabelColor, s.ConfirmLabelColor};
  for (int i = 0; i < 3; ++i) {
    edits_[i]->setEnabled(enabled[i]);
    SetTextColor(labels_[i], colors[i]);
  }
  ok_->setEnabled(s.OkEnabled);
  check_->setEnabled(s.CheckEnabled);
  // Focus goes to the old-password edit whenever the snapshot enables it.
  if (s.OldEnabled) edits_[0]->setFocus();
}

std::string TPassFormView::OldPassword() const { return GbkFromQString(edits_[0]->text()); }
std::string TPassFormView::NewPassword() const { return GbkFromQString(edits_[1]->text()); }
std::string TPassFormView::ConfirmPassword() const { return GbkFromQString(edits_[2]->text()); }
void TPassFormView::ClearEdits() {
  for (QLineEdit* edit : edits_) edit->clear();
}
bool TPassFormView::Checked() const { return check_->isChecked(); }
void TPassFormView::SetChecked(bool checked) { check_->setChecked(checked); }
void TPassFormView::FocusNewPassword() { edits_[1]->setFocus(); }
// Maps the controller's verdict onto the QDialog result.
void TPassFormView::Close() { done(controller_->Stored() ? Accepted : Rejected); }

}  // namespace editor::ui
