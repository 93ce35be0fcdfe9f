/*
 * Two modal dialogs sit on the core online-list logic. TOnLineForm shows the core grid through a
 * table model in which view row r reads grid row r + 1, because grid row 0 holds the headings. It
 * refreshes that grid when the dialog is shown and whenever its message window receives
 * RefreshMessage. A row click asks the logic whether the import button should be enabled.
 * TSetRemoteServerForm loads the stored remote-server settings each time it is shown. Its OK
 * button passes the typed text to AcceptRemoteServerFields, and the dialog writes and closes only
 * when that returns settings.
 */
#include "OnLineList.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "editor/ui/ErrorGuard.h"
#include "editor/ui/QtText.h"
#include "platform/base/SettingsFile.h"
#include "editor/ui/Skinning.h"

namespace editor::ui {

namespace {
QString Text(const char* utf8) { return QString::fromUtf8(utf8); }
}  // namespace

// The grid's cells from the core grid, queried only for the rows in view.
class TOnLineGridModel : public QAbstractTableModel {
 public:
  TOnLineGridModel(const TOnLineGrid& grid, QObject* parent) : QAbstractTableModel(parent), grid_(grid) {
    // The cached count of data rows leaves out the heading row, so a grid whose RowCount is 1
    // gives an empty view. Changed compares this count with the grid's new count to know which
    // rows to insert.
    rows_ = grid_.RowCount() - 1;
  }

  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : rows_; }
  int columnCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : TOnLineGrid::ColumnCount;
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    // The view row is shifted by one to skip the heading row. The cell text is GBK and is
    // converted on every read, so nothing is cached beyond the row count.
    return QStringFromGbk(grid_.Cell(index.column(), index.row() + 1));
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal && section >= 0 && section < TOnLineGrid::ColumnCount) {
      // The section is checked against ColumnCount on the line above, so this index stays inside
      // Headings.
      std::string_view heading = TOnLineGrid::Headings()[size_t(section)];
      return QString::fromUtf8(heading.data(), qsizetype(heading.size()));
    }
    return {};
  }

  // The grid changed: new rows are inserted (it never shrinks) and every cell is repainted, so
  // the selection stays where it was.
  void Changed() {
    const int rows = grid_.RowCount() - 1;
    if (rows > rows_) {
      // New rows run from the old count to the new count minus one. For example, going from 3 rows
      // to 5 inserts rows 3 and 4. rows_ is updated between begin and end, so rowCount already
      // reports the new total when the views query it after endInsertRows.
      beginInsertRows({}, rows_, rows - 1);
      rows_ = rows;
      endInsertRows();
    }
    // With no rows, index(0, 0) and index(-1, …) would be invalid, so the signal is skipped.
    if (rows_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, TOnLineGrid::ColumnCount - 1));
  }

 private:
  const TOnLineGrid& grid_;
  int rows_ = 0;
};

TOnLineForm::TOnLineForm(TOnLineTable& table, TOnLineImportHooks hooks, TDialogs& dialogs, QWidget* parent)
    : QDialog(parent),
      logic_(table, std::move(hooks), dialogs),
      window_([this](uint32_t message, uintptr_t, intptr_t) -> intptr_t {
        // Only RefreshMessage is handled, and it runs through TErrorGuard::Run like the button
        // handlers. Every message, handled or not, returns 0.
        if (message == RefreshMessage) TErrorGuard::Run([this] { RefreshGrid(); });
        return 0;
      }) {
  setObjectName("OnLineForm");
  setWindowTitle(Text("在线显示屏列表"));
  resize(760, 480);

  auto* layout = new QVBoxLayout(this);
  model_ = new TOnLineGridModel(logic_.Grid(), this);
  grid_ = new QTableView(this);
  grid_->setObjectName("sg");
  grid_->setModel(model_);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->verticalHeader()->hide();
  grid_->horizontalHeader()->setStretchLastSection(true);
  // There is one width per column, and the array is sized by ColumnCount. A change in the number
  // of columns therefore needs a matching list here.
  const int widths[TOnLineGrid::ColumnCount] = {150, 70, 110, 60, 100, 150};
  for (int c = 0; c < TOnLineGrid::ColumnCount; ++c) grid_->setColumnWidth(c, widths[c]);
  layout->addWidget(grid_, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  import_ = NewButton(Text("引入选中控制卡"), this);
  import_->setObjectName("ImportButton");
  buttons->addWidget(import_);
  close_ = NewButton(Text("退出[&X]"), this);
  close_->setObjectName("CloseButton");
  buttons->addWidget(close_);
  layout->addLayout(buttons);

  // As in a string grid, the first row is current from the start.
  grid_->setCurrentIndex(model_->index(0, 0));
  // Both a click and a change of current row lead to RowClicked. The click covers clicking the row
  // that is already current, which fires no currentRowChanged. Keyboard moves arrive through
  // currentRowChanged.
  connect(grid_, &QTableView::clicked, this, [this](const QModelIndex& index) { RowClicked(index.row()); });
  connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current, const QModelIndex&) {
            if (current.isValid()) RowClicked(current.row());
          });
  connect(import_, &QPushButton::clicked, this, [this] { TErrorGuard::Run([this] { logic_.Import(); }); });
  connect(close_, &QPushButton::clicked, this, [this] { reject(); });
  Skinning(this);
}

TOnLineForm::~TOnLineForm() = default;

void TOnLineForm::RefreshGrid() {
  // The logic refreshes first, so Changed reads the new grid when it counts rows and repaints.
  logic_.Refresh();
  model_->Changed();
}

void TOnLineForm::showEvent(QShowEvent* event) {
  // The grid is refreshed before the base showEvent, so the first paint already shows the current
  // table.
  RefreshGrid();
  QDialog::showEvent(event);
}

void TOnLineForm::RowClicked(int viewRow) {
  // The view row is turned back into grid numbering. ClickRow's answer enables or disables the
  // import button.
  TErrorGuard::Run([&] { import_->setEnabled(logic_.ClickRow(viewRow + 1)); });
}

TSetRemoteServerForm::TSetRemoteServerForm(platform::TSettingsFile settings, TDialogs& dialogs, QWidget* parent)
    : QDialog(parent), settings_(std::move(settings)), dialogs_(dialogs) {
  setObjectName("SetRemoteServerForm");
  setWindowTitle(Text("远程服务器设置"));

  auto* layout = new QVBoxLayout(this);
  auto* fields = new QGridLayout;
  fields->addWidget(new QLabel(Text("远程服务器IP地址:"), this), 0, 0);
  ip_ = new QLineEdit(this);
  ip_->setObjectName("RemoteServerIP");
  ip_->setMaxLength(int(RemoteServerIpLength));
  fields->addWidget(ip_, 0, 1);
  fields->addWidget(new QLabel(Text("远程服务器端口:"), this), 1, 0);
  port_ = new TSpinEdit(this);
  port_->setObjectName("RemoteServerPort");
  port_->setRange(0, 65535);
  // "确  定" refuses a port outside 1-65535: leaving the field must not turn 70000 into 65535 first.
  port_->SetClampOnLeave(false);
  // This default is replaced by the stored port as soon as the dialog is shown.
  port_->setValue(DefaultOnLinePort);
  fields->addWidget(port_, 1, 1);
  layout->addLayout(fields);
  autoDownLoad_ = NewCheckBox(Text("自动从远程服务器下载在线控制卡信息"), this);
  autoDownLoad_->setObjectName("AutoDownLoadSelect");
  layout->addWidget(autoDownLoad_);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  ok_ = NewButton(Text("确  定"), this);
  ok_->setObjectName("OkButton");
  buttons->addWidget(ok_);
  back_ = NewButton(Text("返  回"), this);
  back_->setObjectName("BackButton");
  buttons->addWidget(back_);
  layout->addLayout(buttons);

  connect(ok_, &QPushButton::clicked, this, [this] { TErrorGuard::Run([this] { Save(); }); });
  connect(back_, &QPushButton::clicked, this, [this] { reject(); });
  Skinning(this);
}

void TSetRemoteServerForm::showEvent(QShowEvent* event) {
  // The settings are read again on every show, so reopening the dialog drops edits that were never
  // saved. shown_ is kept as the baseline handed to AcceptRemoteServerFields.
  shown_ = ReadRemoteServerSettings(settings_);
  // The spin only covers 0-65535, so a stored port outside that range is clamped before display.
  // For example, 70000 shows as 65535.
  shown_.Port = std::clamp<int64_t>(shown_.Port, 0, 65535);
  ip_->setText(QStringFromGbk(shown_.Ip));
  port_->setValue(int(shown_.Port));
  autoDownLoad_->setChecked(shown_.AutoDownLoad);
  QDialog::showEvent(event);
}

void TSetRemoteServerForm::Save() {
  // The port as typed, not as the spin clamps it: 70000 is refused, not taken as 65535.
  TRemoteServerFields fields{GbkFromQString(ip_->text()), GbkFromQString(port_->text()), autoDownLoad_->isChecked()};
  const std::optional<TRemoteServerSettings> accepted = AcceptRemoteServerFields(dialogs_, fields, shown_);
  // The fields are written back after the call, whether or not they were accepted. Any change
  // AcceptRemoteServerFields made to them therefore appears in the edits.
  ip_->setText(QStringFromGbk(fields.Ip));
  port_->setText(QStringFromGbk(fields.Port));
  if (!accepted) return;
  WriteRemoteServerSettings(settings_, *accepted);
  accept();
}

}  // namespace editor::ui
