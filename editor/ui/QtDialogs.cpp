#include "QtDialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QMimeData>
#include <QTreeView>
#include <algorithm>

#include "editor/core/SystemPassword.h"
#include "editor/ui/DateTimeInput.h"
#include "editor/ui/MessageForm.h"
#include "editor/ui/PreView.h"
#include "editor/ui/ProjectForm.h"
#include "editor/ui/QtText.h"
#include "editor/ui/SystemPassword.h"
#include "editor/ui/TextInput.h"
#include "platform/base/AppPaths.h"
#include "platform/base/DateTime.h"
#include "platform/base/FilePath.h"

namespace editor::ui {

TQtDialogs::TQtDialogs(std::string programDir)
    : programDir_(programDir.empty() ? platform::ProgramDir() : std::move(programDir)) {}

TMessageAnswer TQtDialogs::MessageBox(std::string_view text, std::string_view caption, TMessageIcon icon,
                                      TMessageButtons buttons) {
  TMessageForm box(QStringFromGbk(caption), QStringFromGbk(text), icon, buttons, QApplication::activeWindow());
  ui::RunModal(box, RunModal);
  return box.Answer();
}

namespace {

// "description|pattern|description|pattern" with patterns joined by ";" -> Qt's
// "description (pattern pattern);;description (pattern)". Names on Linux are case-sensitive
// while the patterns were written for a system where they are not ("*.Tim" must list "a.TIM"),
// so each pattern also comes in lower and upper case.
QString QtFilter(std::string_view gbkFilter) {
  const QStringList parts = QStringFromGbk(gbkFilter).split('|');
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns;
    for (const QString& pattern : parts[i + 1].split(';', Qt::SkipEmptyParts))
      for (const QString& variant : {pattern, pattern.toLower(), pattern.toUpper()})
        if (!patterns.contains(variant)) patterns << variant;
    filters << parts[i] + " (" + patterns.join(' ') + ")";
  }
  return filters.join(";;");
}

// A name with wildcards only says what to list; it is no name to offer.
QString QtInitialName(std::string_view gbkName) {
  const QString name = QStringFromGbk(gbkName);
  return name.contains('*') || name.contains('?') ? QString() : name;
}

std::optional<std::string> GbkPath(const QString& chosen) {
  if (chosen.isEmpty()) return std::nullopt;
  return platform::GbkPathFromOs(chosen.toStdString());
}

// The request's folder when it exists, else `lastFolder` (empty: Qt's choice, the working folder).
QString StartFolder(const TFileRequest& request, const QString& lastFolder) {
  if (!request.InitialDir.empty()) {
    const QString folder = QString::fromStdString(platform::OsPathFromGbk(request.InitialDir));
    if (QFileInfo(folder).isDir()) return folder;
  }
  return lastFolder;
}

// The file list in the program's language and formats whatever the system's locale: Qt's list
// writes sizes and dates in the system's locale ("22 bytes", "10 Dec 2026 12:38") and calls a
// folder "Folder", a text Qt's Chinese catalogue does not hold.
class TChineseFileList : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant data(const QModelIndex& index, int role) const override {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (role != Qt::DisplayRole || !files || !index.isValid()) return QIdentityProxyModel::data(index, role);
    const QModelIndex source = mapToSource(index);
    switch (index.column()) {
      case SizeColumn:
        if (!files->isDir(source)) return FileSizeText(files->size(source));
        break;
      case TypeColumn:
        return TypeText(files->fileInfo(source));
      case DateColumn:
        return DateText(files->lastModified(source));
      default:
        break;
    }
    return QIdentityProxyModel::data(index, role);
  }

 private:
  // QFileSystemModel's columns: name, size, type, date modified.
  static constexpr int SizeColumn = 1;
  static constexpr int TypeColumn = 2;
  static constexpr int DateColumn = 3;

  // Whole kilobytes, rounded up, with thousands grouped ("1 KB", "2,049 KB"): the size column of
  // the file dialogs the program's users know.
  static QString FileSizeText(qint64 bytes) {
    const qint64 kilobytes = (std::max<qint64>(bytes, 0) + 1023) / 1024;
    QString digits = QString::number(kilobytes);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, QChar(','));
    return digits + QStringLiteral(" KB");
  }

  // "文件夹", else the extension and "文件" ("FMT 文件"): Qt names a type by the system's
  // catalogue of kinds of files, which knows none of the program's and calls them "未知".
  static QString TypeText(const QFileInfo& file) {
    if (file.isDir()) return QString::fromUtf8("文件夹");
    const QString suffix = file.suffix().toUpper();
    return suffix.isEmpty() ? QString::fromUtf8("文件") : suffix + QString::fromUtf8(" 文件");
  }

  // The program's own way of writing a moment ("2026-12-10 12:38:05").
  static QString DateText(const QDateTime& moment) {
    const QDate d = moment.date();
    const QTime t = moment.time();
    const std::optional<platform::TDateTime> value =
        platform::EncodeDateTime({d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), 0});
    return value ? QString::fromStdString(platform::FormatDateTime(*value)) : QString();
  }
};

// Qt's own file dialog with the program's file list, its columns as wide as what they show: the
// name takes the room the others leave.
void UseProgramFileList(QFileDialog& dialog) {
  // Qt's own dialog: it matches the patterns in any case ("*.fmt" lists "a.Fmt"), where a
  // desktop's dialog may not.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setProxyModel(new TChineseFileList(&dialog));
  if (auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
    QHeaderView* header = view->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
  }
}

// Qt's file dialog reads a typed name that holds a double quote as a list of quoted names
// ("a.fmt" "b.fmt") and keeps what stands between the quotes: `q"uote.fmt` would be "uote.fmt",
// another file or none. The program's dialogs take one file, so such a name is taken as typed.
class TOneFileDialog : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;

  // The file the dialog ended with ("" when none).
  QString Chosen() const {
    if (!typed_.isEmpty()) return typed_;
    const QStringList files = selectedFiles();
    return files.isEmpty() ? QString() : files.first();
  }

  void accept() override {
    auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    const QString name = edit ? edit->text() : QString();
    if (!name.contains('"')) return QFileDialog::accept();
    QFileInfo file(directory().absoluteFilePath(name));
    if (file.isDir()) {  // a folder typed is entered, not chosen
      setDirectory(file.absoluteFilePath());
      edit->clear();
      return;
    }
    // As Qt does for the names it reads: a default extension for a name without any.
    if (!defaultSuffix().isEmpty() && !file.fileName().contains('.')) file.setFile(file.filePath() + '.' + defaultSuffix());
    // Qt's own words and checks, about the file typed.
    if (fileMode() == ExistingFile && !file.exists()) {
      QMessageBox::warning(this, windowTitle(),
                           tr("%1\nFile not found.\nPlease verify the correct file name was given.").arg(file.fileName()));
      return;
    }
    if (acceptMode() == AcceptSave && file.exists() && !testOption(DontConfirmOverwrite) &&
        QMessageBox::warning(this, windowTitle(), tr("%1 already exists.\nDo you want to replace it?").arg(file.fileName()),
                             QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
      return;
    typed_ = file.absoluteFilePath();
    QDialog::accept();
  }

 private:
  QString typed_;
};

// A file dialog as the request describes it; a typed name without an extension gets the
// request's default one. `lastFolder` is where the previous one ended, and becomes where this one
// does.
std::optional<std::string> RunFileDialog(const TFileRequest& request, QFileDialog::AcceptMode mode,
                                         QString& lastFolder, const TModalRun& run, bool confirmOverwrite = false) {
  TOneFileDialog dialog(QApplication::activeWindow(), QStringFromGbk(request.Title), StartFolder(request, lastFolder),
                        QtFilter(request.Filter));
  dialog.setAcceptMode(mode);
  UseProgramFileList(dialog);
  if (mode == QFileDialog::AcceptOpen) {
    dialog.setFileMode(QFileDialog::ExistingFile);
  } else if (!confirmOverwrite) {
    // The caller asks before overwriting, so the dialog does not.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
  }
  if (!request.DefaultExt.empty()) dialog.setDefaultSuffix(QStringFromGbk(request.DefaultExt));
  const QString initial = QtInitialName(request.FileName);
  if (!initial.isEmpty()) dialog.selectFile(initial);
  dialog.setObjectName(mode == QFileDialog::AcceptOpen ? "OpenDialog" : "SaveDialog");
  RunModal(dialog, run);
  const QString chosen = dialog.Chosen();
  if (dialog.result() != QDialog::Accepted || chosen.isEmpty()) return std::nullopt;
  lastFolder = QFileInfo(chosen).absolutePath();
  return GbkPath(chosen);
}

}  // namespace

std::optional<std::string> TQtDialogs::OpenFileName(const TFileRequest& request) {
  return RunFileDialog(request, QFileDialog::AcceptOpen, lastFolder_, RunModal);
}

std::optional<std::string> TQtDialogs::SaveFileName(const TFileRequest& request) {
  return RunFileDialog(request, QFileDialog::AcceptSave, lastFolder_, RunModal);
}

bool TQtDialogs::InputPassword() {
  if (Forms.InputPassWord) return Forms.InputPassWord->Execute(RunModal);
  TInputPassWordFormView prompt(*this, PasswordFilePath(programDir_));
  return prompt.Execute(RunModal);
}

bool TQtDialogs::SetPassword() { return Forms.Pass && Forms.Pass->Execute(RunModal); }

void TQtDialogs::ProjectSettings() {
  if (Forms.Project) Forms.Project->Execute(RunModal);
}

bool TQtDialogs::SetCampaignTime() { return Forms.Campaign && Forms.Campaign->Execute(RunModal); }

void TQtDialogs::EditSubCards(model::TCards& cards) {
  if (Forms.MultiCard) Forms.MultiCard->Execute(cards, RunModal);
}

std::optional<std::string> TQtDialogs::InputDateTime(platform::TDateTime initial) {
  if (!Forms.DateTimeInput) return std::nullopt;
  return Forms.DateTimeInput->Execute(initial, RunModal);
}

std::optional<std::string> TQtDialogs::EditRichText(const std::string& gbkFileName) {
  if (!Forms.MultiInput) return std::nullopt;
  return Forms.MultiInput->Execute(gbkFileName, RunModal);
}

std::optional<std::vector<std::string>> TQtDialogs::EditTextLines(const std::vector<std::string>& gbkLines,
                                                                  const platform::TFontDescription& font) {
  if (!Forms.MultiStringInput) return std::nullopt;
  return Forms.MultiStringInput->Execute(gbkLines, font, RunModal);
}

void TQtDialogs::ShowPreview(const TPreviewRequest& request) {
  if (previewForm_) previewForm_->Execute(request);
}

bool TQtCardPrompts::AskYesNo(std::string_view caption, std::string_view text) {
  return dialogs_.MessageBox(text, caption, TMessageIcon::Question, TMessageButtons::YesNo) == TMessageAnswer::Yes;
}

std::optional<std::string> TQtCardPrompts::AskSaveFileName(std::string_view filter, std::string_view fileName) {
  // The saver writes over what is there: the dialog asks first.
  return RunFileDialog(TFileRequest({}, std::string(filter), std::string(fileName)), QFileDialog::AcceptSave,
                       lastFolder_, RunModal, true);
}

void TQtCardPrompts::ShowPreview(const model::TLEDScreen& source, std::span<const uint8_t> program) {
  ShowReadBackPreview(dialogs_, source, program);
}

bool TQtClipboard::HasDisplayFormat() const {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data && data->hasFormat(DisplayFormatMime);
}

std::string TQtClipboard::DisplayFormat() const {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (!data) return {};
  return data->data(DisplayFormatMime).toStdString();
}

void TQtClipboard::SetDisplayFormat(const std::string& bytes) {
  auto* data = new QMimeData;
  data->setData(DisplayFormatMime, QByteArray(bytes.data(), qsizetype(bytes.size())));
  QGuiApplication::clipboard()->setMimeData(data);
}

void TQtClipboard::Clear() { QGuiApplication::clipboard()->clear(); }

}  // namespace editor::ui
