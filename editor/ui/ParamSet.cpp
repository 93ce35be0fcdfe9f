/*
 * Builds the control-card parameter dialog, plus a progress dialog and a brightness dialog, as a
 * view driven by TParamSetController. The form creates the link row, four tab sheets, the function
 * buttons and a status bar, then creates the controller with itself as the view. The controller
 * reads the fields through LinkSettings and Controls, writes them through SetLinkSettings and
 * SetControls, and pushes its state through StateChanged. Buttons and field exits call controller
 * methods. The form keeps the enabling rules for the report fields, the cascade method box and the
 * active page, and keeps the scan-mode radios and scan-mode number in step.
 */
#include "ParamSet.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "editor/ui/QtText.h"
#include "editor/ui/Skinning.h"
#include "skin/SkinPageControl.h"

namespace editor::ui {

namespace {

// The length is passed explicitly, so the view need not end in a null character.
QString U(std::string_view utf8) { return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())); }

TSpinEdit* NewSpin(QWidget* parent, const char* name, int low, int high, int value) {
  auto* spin = new TSpinEdit(parent);
  spin->setObjectName(name);
  spin->setRange(low, high);
  // The value is set after the range, so it is judged against this range rather than the spin's
  // default one.
  spin->setValue(value);
  return spin;
}

template <size_t N>
QComboBox* Combo(QWidget* parent, const char* name, const std::array<std::string_view, N>& items) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(name);
  // Items are added in array order, so a combo's index equals its array index. Controls and
  // SetControls store and restore exactly that index.
  for (auto item : items) combo->addItem(U(item));
  return combo;
}

// No validator: one that drops keys would turn "999.1.1.1" into "99.1.1.1", another address.
// What is typed is checked as the field is left (the controller's CardIpEdited, ParamIpsEdited).
QLineEdit* IpEdit(QWidget* parent, const char* name, const char* text) {
  // The default texts are plain ASCII addresses, so Latin-1 conversion is enough.
  auto* edit = new QLineEdit(QString::fromLatin1(text), parent);
  edit->setObjectName(name);
  return edit;
}

skin::TskCheckBox* Check(QWidget* parent, const char* name, const char* caption) {
  auto* check = NewCheckBox(U(caption), parent);
  check->setObjectName(name);
  return check;
}

// A labelled row in a grid; returns the label.
QLabel* Row(QGridLayout* grid, int row, const char* caption, QWidget* field, QWidget* after = nullptr) {
  // The label is made without a parent; adding it to the grid gives it the grid's widget. Row
  // returns it so the network page can recolour its labels together with the fields.
  auto* label = new QLabel(U(caption));
  label->setBuddy(field);
  grid->addWidget(label, row, 0);
  grid->addWidget(field, row, 1);
  if (after) grid->addWidget(after, row, 2);
  return label;
}

// Each radio's id is its index in items, and its object name is name_index. The buttons are laid
// out row by row in `columns` columns. For example, with 4 columns, item 5 goes to row 1, column
// 1.
template <size_t N>
QButtonGroup* RadioGroup(QWidget* box, const char* name, const std::array<std::string_view, N>& items, int columns) {
  auto* group = new QButtonGroup(box);
  group->setObjectName(name);
  auto* grid = new QGridLayout(box);
  for (size_t i = 0; i < N; ++i) {
    auto* radio = new QRadioButton(U(items[i]), box);
    radio->setObjectName(QString("%1_%2").arg(name).arg(i));
    group->addButton(radio, int(i));
    grid->addWidget(radio, int(i) / columns, int(i) % columns);
  }
  return group;
}

// Selects item `id` of a radio group, or none at all for -1 or an unknown item.
void SelectRadio(QButtonGroup* group, int id) {
  QAbstractButton* button = group->button(id);
  if (button) {
    button->setChecked(true);
    return;
  }
  // An exclusive group will not let its checked button be unchecked, so exclusivity is lifted
  // while every button is cleared and then restored.
  group->setExclusive(false);
  for (QAbstractButton* b : group->buttons()) b->setChecked(false);
  group->setExclusive(true);
}

void SetLabelColour(QWidget* widget, uint32_t colour) {
  QPalette palette = widget->palette();
  // Setting both WindowText and Text lets the one call colour labels, group box titles and the
  // text inside edits.
  palette.setColor(QPalette::WindowText, QColorFromColorRef(colour));
  palette.setColor(QPalette::Text, QColorFromColorRef(colour));
  widget->setPalette(palette);
}

}  // namespace

// ---- TColourPanel ----

TColourPanel::TColourPanel(const char* name, QWidget* parent) : QWidget(parent) { setObjectName(name); }

void TColourPanel::SetText(const QString& text, uint32_t colour) {
  text_ = text;
  colour_ = colour;
  update();
}

// The hint is one line of text plus 6 pixels, with a width of 200.
QSize TColourPanel::sizeHint() const { return QSize(200, fontMetrics().height() + 6); }

void TColourPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The panel paints its whole rectangle itself, so the window colour is laid down before the
  // centred text.
  painter.fillRect(rect(), palette().window());
  painter.setPen(QColorFromColorRef(colour_));
  painter.drawText(rect(), Qt::AlignCenter, text_);
}

// ---- TStatusForm ----

TStatusForm::TStatusForm(QWidget* parent) : QDialog(parent) {
  setObjectName("StatusForm");
  setWindowTitle(U("命令执行情况"));
  auto* layout = new QGridLayout(this);
  auto* executing = new QLabel(U("正在执行"), this);
  executing->setObjectName("Panel2");
  command_ = new QLabel(this);
  command_->setObjectName("CommandPanel");
  message_ = new QLabel(this);
  message_->setObjectName("MessagePanel");
  message_->setAlignment(Qt::AlignCenter);
  message_->setMinimumWidth(360);
  message_->setFrameShape(QFrame::Panel);
  message_->setFrameShadow(QFrame::Sunken);
  message_->setAutoFillBackground(true);
  layout->addWidget(executing, 0, 0);
  layout->addWidget(command_, 0, 1);
  layout->addWidget(message_, 1, 0, 1, 2);
  Skinning(this);
}

void TStatusForm::SetCommand(const QString& command) { command_->setText(command); }

void TStatusForm::SetMessage(const QString& message, uint32_t colour) {
  message_->setText(message);
  QPalette palette = message_->palette();
  palette.setColor(QPalette::WindowText,
                   colour == clParamPanelFace ? palette.color(QPalette::Window) : QColorFromColorRef(colour));
  message_->setPalette(palette);
}

void TStatusForm::reject() {
  // reject covers Escape and closeEvent covers the title-bar close, and both ask CloseQuery. With
  // no CloseQuery set, the dialog always closes.
  if (CloseQuery && !CloseQuery()) return;
  QDialog::reject();
}

void TStatusForm::closeEvent(QCloseEvent* event) {
  if (CloseQuery && !CloseQuery()) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

// ---- TBrightSetForm ----

TBrightSetForm::TBrightSetForm(QWidget* parent) : QDialog(parent) {
  setObjectName("BrightSetForm");
  setWindowTitle(U("显示屏亮度调整"));
  auto* layout = new QGridLayout(this);
  layout->addWidget(new QLabel(U("请输入亮度值:"), this), 0, 0);
  spin_ = NewSpin(this, "SpinEdit1", 0, 7, 0);
  layout->addWidget(spin_, 0, 1);
  layout->addWidget(new QLabel(U("(亮度值在 0 - 7 之间, 0最暗 7最亮)"), this), 1, 0, 1, 2);
  auto* buttons = new QHBoxLayout;
  auto* adjust = NewButton(U("调  节"), this);
  adjust->setObjectName("AdjustButton");
  adjust->setDefault(true);  // Enter after typing a level applies it
  auto* read = NewButton(U("读  取"), this);
  read->setObjectName("ReadButton");
  auto* back = NewButton(U("返  回"), this);
  back->setObjectName("ReturnButton");
  buttons->addWidget(adjust);
  buttons->addWidget(read);
  buttons->addWidget(back);
  layout->addLayout(buttons, 2, 0, 1, 2);
  connect(adjust, &QPushButton::clicked, this, [this] {
    // Unset callbacks leave the adjust and read buttons doing nothing.
    if (OnAdjust) OnAdjust(spin_->value());
  });
  connect(read, &QPushButton::clicked, this, [this] {
    if (OnRead) OnRead();
  });
  connect(back, &QPushButton::clicked, this, &QDialog::close);
  Skinning(this);
}

void TBrightSetForm::SetValue(int value) { spin_->setValue(value); }
int TBrightSetForm::Value() const { return spin_->value(); }

// ---- TParamSetForm ----

TParamSetForm::TParamSetForm(TDialogs& dialogs, cardlink::TLEDManager& manager, const platform::TSettingsFile& settings,
                             TParamSetOptions options, QWidget* parent)
    : QDialog(parent), status_(std::make_unique<TStatusForm>(this)), bright_(std::make_unique<TBrightSetForm>(this)) {
  setObjectName("ParamSetForm");
  setWindowTitle(U("控制卡设置"));
  // RunModal is a replaceable callable. By default it runs the dialog's own event loop through
  // exec.
  RunModal = [](QDialog& dialog) { dialog.exec(); };

  auto* layout = new QVBoxLayout(this);
  auto* linkArea = new QWidget(this);
  BuildLinkArea(linkArea);
  layout->addWidget(linkArea);

  pages_ = new skin::TskPageControl(this);
  pages_->setObjectName("PageControl1");
  // Each builder gives its page a TabSheetN name. The loop below moves that name onto the tab
  // sheet and clears it from the page, so lookups by name find the sheet.
  const std::pair<QWidget*, const char*> sheets[] = {{BuildBasicPage(), "基本参数"},
                                                     {BuildNetworkPage(), "网络通讯参数"},
                                                     {BuildScanPage(), "扫描输出参数"},
                                                     {BuildCascadePage(), "级连参数"}};
  QSize content;
  for (const auto& [page, caption] : sheets) {
    skin::TskTabSheet* sheet = pages_->AddSheet(U(caption));
    sheet->setObjectName(page->objectName());
    page->setObjectName(QString());
    auto* fill = new QVBoxLayout(sheet);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(page);
    // content grows to the widest and tallest of all sheets. For example, hints of 300×200 and
    // 250×260 give 300×260.
    content = content.expandedTo(fill->sizeHint());
    // Every sheet starts disabled and is enabled when it becomes the active page.
    sheet->setEnabled(false);
  }
  // The sheets lie on the control, outside any layout: the largest one gives its least size.
  const QMargins strip = pages_->contentsMargins();
  // The control's own margins are added on top, so the largest sheet fits without being clipped.
  pages_->setMinimumSize(content + QSize(strip.left() + strip.right(), strip.top() + strip.bottom()));
  // Only the newly active page is enabled. Pages that were active before stay enabled.
  pages_->OnChange = [this] { EnableActivePage(); };
  layout->addWidget(pages_, 1);
  layout->addWidget(BuildButtons());

  auto* bar = new QWidget(this);
  bar->setObjectName("StatusBar1");
  auto* barLayout = new QHBoxLayout(bar);
  barLayout->setContentsMargins(0, 0, 0, 0);
  auto* panel0 = new QLabel(U("执行操作"), bar);
  panel0->setObjectName("StatusPanel0");
  panel0->setFrameShape(QFrame::Panel);
  panel0->setFrameShadow(QFrame::Sunken);
  operationPanel_ = new TColourPanel("StatusPanel1", bar);
  outcomePanel_ = new TColourPanel("StatusPanel2", bar);
  barLayout->addWidget(panel0);
  barLayout->addWidget(operationPanel_, 1);
  barLayout->addWidget(outcomePanel_, 2);
  layout->addWidget(bar);

  // The controller is created once every field exists, since its constructor receives this view.
  // The button lambdas read controller_ only when clicked, so they can be connected before this
  // line.
  controller_ = std::make_unique<TParamSetController>(*this, dialogs, manager, settings, std::move(options));

  connect(cardIp_, &QLineEdit::editingFinished, this, [this] { controller_->CardIpEdited(); });
  // The four address fields of the sheets share one handler. The link row's card address has its
  // own handler above.
  for (QLineEdit* edit : {ip_, remoteHost_, gateIp_, ipMask_})
    connect(edit, &QLineEdit::editingFinished, this, [this] { controller_->ParamIpsEdited(); });
  status_->CloseQuery = [this] { return controller_->ProgressCloseQuery(); };
  bright_->OnAdjust = [this](int value) { controller_->BrightnessAdjust(value); };
  bright_->OnRead = [this] { controller_->BrightnessRead(); };
  // Applied once here so the defaults (report unchecked, cascade kind alone) start with their
  // dependent controls disabled.
  ApplyReportEnabling();
  ApplyCascadeEnabling();
  Skinning(this);
}

TParamSetForm::~TParamSetForm() {
  // The controller goes first: its link may still deliver to this view while it closes.
  controller_.reset();
}

void TParamSetForm::BuildLinkArea(QWidget* area) {
  auto* grid = new QGridLayout(area);
  commType_ = Combo(area, "CommType", kCommTypeItems);
  cardAddress_ = NewSpin(area, "Card_Address", 0, 255, 0);
  locPort_ = NewSpin(area, "locPort", 1, 64, 1);
  cardIp_ = IpEdit(area, "Card_IP_Address", "192.168.0.99");
  cardIp_->setMaxLength(int(kCardIpTextMax));
  // Each caption and field pair takes two columns of row 0: captions go in columns 0, 2, 4 and 6,
  // and the link button in column 8.
  auto add = [&](int column, const char* caption, QWidget* field) {
    auto* label = new QLabel(U(caption), area);
    label->setBuddy(field);
    grid->addWidget(label, 0, column);
    grid->addWidget(field, 0, column + 1);
  };
  add(0, "通讯方式:", commType_);
  add(2, "控制卡地址:", cardAddress_);
  add(4, "串口号:", locPort_);
  add(6, "IP地址:", cardIp_);
  auto* establish = NewButton(U("建立通讯"), area);
  establish->setObjectName("LinkButton");
  grid->addWidget(establish, 0, 8);
  connect(establish, &QPushButton::clicked, this, [this] { controller_->EstablishLink(); });
}

QWidget* TParamSetForm::BuildBasicPage() {
  auto* page = new QWidget;
  page->setObjectName("TabSheet1");
  auto* grid = new QGridLayout(page);
  width_ = NewSpin(page, "LED_Width", 8, 2048, 64);
  height_ = NewSpin(page, "LED_Height", 16, 512, 16);
  type_ = Combo(page, "LED_Type", kLedTypeItems);
  freq_ = NewSpin(page, "LED_Freq", 20, 2000, 20);
  ip_ = IpEdit(page, "IPAddress", "192.168.0.99");
  brightness_ = NewSpin(page, "Brightness", 0, 7, 0);
  uartSpeed_ = Combo(page, "uart_Speed", kUartSpeedItems);
  uartSpeed_->setCurrentIndex(4);
  address_ = NewSpin(page, "Address", 0, 31, 0);
  displaySendFlag_ = Check(page, "DisplaySendFlag", " 是否显示通讯标志");

  Row(grid, 0, "宽度:", width_);
  Row(grid, 1, "高度:", height_);
  Row(grid, 2, "类型:", type_);
  Row(grid, 3, "单步时间:", freq_, new QLabel(U("毫秒"), page));
  Row(grid, 4, "IP地址:", ip_);
  auto* macRow = new QWidget(page);
  auto* macLayout = new QHBoxLayout(macRow);
  macLayout->setContentsMargins(0, 0, 0, 0);
  for (size_t i = 0; i < mac_.size(); ++i) {
    mac_[i] = new QLineEdit("00", macRow);
    mac_[i]->setObjectName(QString("MAC%1").arg(i));
    mac_[i]->setMaxLength(2);
    macLayout->addWidget(mac_[i]);
    // Made after the fields below them: Tab goes by the rows.
    QWidget::setTabOrder(i == 0 ? static_cast<QWidget*>(ip_) : mac_[i - 1], mac_[i]);
  }
  Row(grid, 5, "MAC地址:", macRow);
  Row(grid, 6, "亮度:", brightness_);
  Row(grid, 7, "串行通讯速度:", uartSpeed_);
  Row(grid, 8, "硬件地址:", address_);
  grid->addWidget(displaySendFlag_, 9, 0, 1, 2);
  return page;
}

QWidget* TParamSetForm::BuildNetworkPage() {
  auto* page = new QWidget;
  page->setObjectName("TabSheet2");
  auto* grid = new QGridLayout(page);
  remoteHost_ = IpEdit(page, "RemoteHost", "0.0.0.0");
  report_ = Check(page, "Report_Self_Address", "  是否向远程IP报告控制地址");
  remotePort_ = NewSpin(page, "RemotePort", 0, 65535, 0);
  gateIp_ = IpEdit(page, "GateIP", "0.0.0.0");
  ipMask_ = IpEdit(page, "IPMask", "255.255.255.0");
  cardName_ = new QLineEdit(page);
  cardName_->setObjectName("CardName");

  grid->addWidget(report_, 0, 0, 1, 2);
  QWidget::setTabOrder(report_, remoteHost_);  // the flag heads the page
  // The labels and the controls list the same five rows in the same order. ApplyReportEnabling
  // enables the controls and colours both lists alike.
  reportLabels_ = {Row(grid, 1, "远程IP地址:", remoteHost_), Row(grid, 2, "远程端口号:", remotePort_),
                   Row(grid, 3, "网关IP地址:", gateIp_), Row(grid, 4, "子网掩码:", ipMask_),
                   Row(grid, 5, "控制卡名称:", cardName_)};
  reportControls_ = {remoteHost_, remotePort_, gateIp_, ipMask_, cardName_};
  auto* explanation = new QLabel(
      U("选中\"是否向远程IP报告控制地址\"后, 控制卡通过网关向远程IP地址的远程端口报告自己的地址和名称。"), page);
  explanation->setObjectName("StaticText1");
  explanation->setWordWrap(true);
  grid->addWidget(explanation, 6, 0, 1, 2);
  // clicked fires only on user action, not on setChecked. SetControls therefore reapplies the
  // enabling itself.
  connect(report_, &QAbstractButton::clicked, this, [this] { ApplyReportEnabling(); });
  return page;
}

QWidget* TParamSetForm::BuildScanPage() {
  auto* page = new QWidget;
  page->setObjectName("TabSheet3");
  auto* layout = new QGridLayout(page);
  auto* scanBox = NewGroupBox(QString(), page);
  scanBox->setObjectName("ScanMode");
  scanMode_ = RadioGroup(scanBox, "ScanMode", kScanModeItems, 4);
  layout->addWidget(scanBox, 0, 0, 1, 2);

  auto* fields = new QGridLayout;
  scanModeIndex_ = NewSpin(page, "ScanModeIndex", 0, 63, 0);
  lineOrder_ = Combo(page, "Line_Order", kLineOrderItems);
  oeTime_ = Combo(page, "OE_Time", kOeTimeItems);
  shiftFrequency_ = Combo(page, "Shift_Frequency", kShiftFrequencyItems);
  refreshFreq_ = Combo(page, "RefreshFreq", kRefreshFreqItems);
  Row(fields, 0, "方式编号", scanModeIndex_);
  Row(fields, 1, "行顺序:", lineOrder_);
  Row(fields, 2, "关断时间:", oeTime_);
  Row(fields, 3, "移位频率:", shiftFrequency_);
  Row(fields, 4, "刷新频率:", refreshFreq_);
  layout->addLayout(fields, 1, 0);

  auto* signalBox = NewGroupBox(U("控制信号特性"), page);
  signalBox->setObjectName("SignalBox");
  auto* signalLayout = new QVBoxLayout(signalBox);
  polarity_ = Check(signalBox, "Polarity", " 极性相反");
  rgReverse_ = Check(signalBox, "RG_Reverse", " 红绿反色");
  scan_ = Check(signalBox, "Scan", " 逆向扫描");
  rowProp_ = Check(signalBox, "Row_Prop", " 行取反");
  en_ = Check(signalBox, "EN", " 使能相反");
  for (QWidget* w : std::initializer_list<QWidget*>{polarity_, rgReverse_, scan_, rowProp_, en_})
    signalLayout->addWidget(w);
  layout->addWidget(signalBox, 1, 1);

  SelectRadio(scanMode_, 0);
  // idClicked comes only from the user, while valueChanged follows every setValue, including the
  // one in ScanModeClicked. The syncingScanMode_ flag keeps each side from echoing back to the
  // other.
  connect(scanMode_, &QButtonGroup::idClicked, this, [this](int id) { ScanModeClicked(id); });
  connect(scanModeIndex_, &TSpinEdit::valueChanged, this, [this](int n) { ScanModeNumberChanged(n); });
  return page;
}

QWidget* TParamSetForm::BuildCascadePage() {
  auto* page = new QWidget;
  page->setObjectName("TabSheet4");
  auto* layout = new QGridLayout(page);
  auto* propBox = NewGroupBox(U("控制卡级连类型"), page);
  propBox->setObjectName("Link_Prop");
  linkProp_ = RadioGroup(propBox, "Link_Prop", kLinkPropItems, 1);
  linkMethodBox_ = NewGroupBox(U("级连通讯方式"), page);
  linkMethodBox_->setObjectName("Link_method");
  linkMethod_ = RadioGroup(linkMethodBox_, "Link_method", kLinkMethodItems, 1);
  // With the kind set to alone, ApplyCascadeEnabling keeps the method box disabled until another
  // kind is chosen.
  SelectRadio(linkProp_, lpAlone);
  SelectRadio(linkMethod_, lmRs232);
  left_ = NewSpin(page, "LED_Left", 0, 65535, 0);
  top_ = NewSpin(page, "LED_Top", 0, 65535, 0);
  layout->addWidget(propBox, 0, 0);
  layout->addWidget(linkMethodBox_, 0, 1);
  auto* corner = new QGridLayout;
  Row(corner, 0, "左上角X坐标:", left_);
  Row(corner, 1, "左上角Y坐标:", top_);
  layout->addLayout(corner, 1, 0, 1, 2);
  connect(linkProp_, &QButtonGroup::idClicked, this, [this] { ApplyCascadeEnabling(); });
  return page;
}

QWidget* TParamSetForm::BuildButtons() {
  auto* box = NewGroupBox(U("设置功能"), this);
  box->setObjectName("FunctionBox");
  auto* grid = new QGridLayout(box);
  // Each entry pairs a button with a controller method through a pointer to member. Every button
  // starts disabled until StateChanged reports ButtonsEnabled.
  const struct {
    const char* Name;
    const char* Caption;
    void (TParamSetController::*Press)();
  } buttons[] = {
      {"QueryButton", "查询状态", &TParamSetController::QueryStatus},
      {"TimeButton", "校正时钟", &TParamSetController::AdjustTime},
      {"FontButton", "下载字库", &TParamSetController::DownloadFonts},
      {"PowerOnButton", "打开电源", &TParamSetController::PowerOn},
      {"PowerOffButton", "关闭电源", &TParamSetController::PowerOff},
      {"ProgramButton", "更新程序", &TParamSetController::UpdateFirmware},
      {"SetParamButton", "设置参数", &TParamSetController::SetParams},
      {"ReadParamButton", "读取参数", &TParamSetController::ReadParams},
      {"BrightButton", "调节亮度", &TParamSetController::AdjustBrightness},
      {"ImportButton", "导入设置", &TParamSetController::ImportParams},
      {"ExportButton", "导出设置", &TParamSetController::ExportParams},
  };
  int i = 0;
  for (const auto& b : buttons) {
    auto* button = NewButton(U(b.Caption), box);
    button->setObjectName(b.Name);
    button->setEnabled(false);
    const auto press = b.Press;
    // The method is captured by value and controller_ is read at click time, so the controller
    // created after this loop is the one called.
    connect(button, &QPushButton::clicked, this, [this, press] { (controller_.get()->*press)(); });
    // Six buttons per row: the eleven entries fill row 0 with six and row 1 with five.
    grid->addWidget(button, i / 6, i % 6);
    functionButtons_.push_back(button);
    ++i;
  }
  return box;
}

// ---- the view ----

void TParamSetForm::StateChanged(const TParamSetState& s) {
  setWindowTitle(QStringFromGbk(s.Caption));
  // A single flag from the controller enables or disables all function buttons together.
  for (QPushButton* b : functionButtons_) b->setEnabled(s.ButtonsEnabled);
  operationPanel_->SetText(QStringFromGbk(s.OperationText), clParamOperation);
  outcomePanel_->SetText(QStringFromGbk(s.OutcomeText), OutcomeColour(s));

  status_->SetCommand(QStringFromGbk(s.ProgressCommand));
  status_->SetMessage(QStringFromGbk(s.ProgressMessage), s.ProgressColour);
  // Shown modally without a loop of its own: the window blocks input to the others while the
  // dialog's code returns at once.
  const Qt::WindowModality modality = s.ProgressModal ? Qt::ApplicationModal : Qt::NonModal;
  if (!s.ProgressVisible) {
    if (status_->isVisible()) status_->hide();
  } else if (!status_->isVisible() || status_->windowModality() != modality) {
    status_->hide();
    status_->setWindowModality(modality);
    status_->show();
  }
  // The spin is set only when the level differs, so an unchanged state leaves the brightness
  // dialog as it is.
  if (bright_->Value() != s.BrightnessValue) bright_->SetValue(s.BrightnessValue);
}

TCardLinkSettings TParamSetForm::LinkSettings() const {
  TCardLinkSettings link;
  link.CommTypeIndex = commType_->currentIndex();
  link.CardAddress = cardAddress_->value();
  link.locPort = locPort_->value();
  // The address text is passed as GBK, the same encoding used for all strings exchanged with the
  // controller.
  link.CardIPAddress = GbkFromQString(cardIp_->text());
  return link;
}

void TParamSetForm::SetLinkSettings(const TCardLinkSettings& link) {
  commType_->setCurrentIndex(link.CommTypeIndex);
  cardAddress_->setValue(link.CardAddress);
  locPort_->setValue(link.locPort);
  cardIp_->setText(QStringFromGbk(link.CardIPAddress));
}

TParamControls TParamSetForm::Controls() const {
  TParamControls c;
  c.LED_Width = width_->value();
  c.LED_Height = height_->value();
  c.LED_Type = type_->currentIndex();
  c.LED_Freq = freq_->value();
  c.IPAddress = GbkFromQString(ip_->text());
  for (size_t i = 0; i < mac_.size(); ++i) c.MAC[i] = GbkFromQString(mac_[i]->text());
  c.Brightness = uint32_t(brightness_->value());
  c.uart_Speed = uartSpeed_->currentIndex();
  c.Address = uint32_t(address_->value());
  c.DisplaySendFlag = displaySendFlag_->isChecked();
  c.RemoteHost = GbkFromQString(remoteHost_->text());
  c.Report_Self_Address = report_->isChecked();
  c.RemotePort = remotePort_->value();
  c.GateIP = GbkFromQString(gateIp_->text());
  c.IPMask = GbkFromQString(ipMask_->text());
  c.CardName = GbkFromQString(cardName_->text());
  c.ScanModeIndex = scanModeIndex_->value();
  c.Line_Order = lineOrder_->currentIndex();
  c.OE_Time = oeTime_->currentIndex();
  c.Shift_Frequency = shiftFrequency_->currentIndex();
  c.RefreshFreq = refreshFreq_->currentIndex();
  c.Polarity = polarity_->isChecked();
  c.RG_Reverse = rgReverse_->isChecked();
  c.Scan = scan_->isChecked();
  c.Row_Prop = rowProp_->isChecked();
  c.EN = en_->isChecked();
  // checkedId gives -1 when no radio is checked. SelectRadio shows -1 as no selection, so the
  // value survives a round trip.
  c.Link_Prop = linkProp_->checkedId();
  c.Link_method = linkMethod_->checkedId();
  c.LED_Left = uint32_t(left_->value());
  c.LED_Top = uint32_t(top_->value());
  return c;
}

void TParamSetForm::SetControls(const TParamControls& c) {
  auto setSpin = [](TSpinEdit* spin, int64_t value) {
    // The 64-bit value is clamped into the spin's range before it is narrowed. For example, a
    // LED_Width of 5000 shows as 2048, and 3 shows as 8.
    spin->setValue(int(std::clamp<int64_t>(value, spin->minimum(), spin->maximum())));
  };
  // An index outside the list shows no item.
  auto setCombo = [](QComboBox* combo, int item) { combo->setCurrentIndex(item < combo->count() ? item : -1); };
  setSpin(width_, c.LED_Width);
  setSpin(height_, c.LED_Height);
  setCombo(type_, c.LED_Type);
  setSpin(freq_, c.LED_Freq);
  ip_->setText(QStringFromGbk(c.IPAddress));
  for (size_t i = 0; i < mac_.size(); ++i) mac_[i]->setText(QStringFromGbk(c.MAC[i]));
  setSpin(brightness_, c.Brightness);
  setCombo(uartSpeed_, c.uart_Speed);
  setSpin(address_, c.Address);
  displaySendFlag_->setChecked(c.DisplaySendFlag);
  remoteHost_->setText(QStringFromGbk(c.RemoteHost));
  report_->setChecked(c.Report_Self_Address);
  setSpin(remotePort_, c.RemotePort);
  gateIp_->setText(QStringFromGbk(c.GateIP));
  ipMask_->setText(QStringFromGbk(c.IPMask));
  cardName_->setText(QStringFromGbk(c.CardName));
  setSpin(scanModeIndex_, c.ScanModeIndex);
  // The radios are synced explicitly in case setting the spin produced no change signal, for
  // example when the number did not change.
  ScanModeNumberChanged(scanModeIndex_->value());
  setCombo(lineOrder_, c.Line_Order);
  setCombo(oeTime_, c.OE_Time);
  setCombo(shiftFrequency_, c.Shift_Frequency);
  setCombo(refreshFreq_, c.RefreshFreq);
  polarity_->setChecked(c.Polarity);
  rgReverse_->setChecked(c.RG_Reverse);
  scan_->setChecked(c.Scan);
  rowProp_->setChecked(c.Row_Prop);
  en_->setChecked(c.EN);
  SelectRadio(linkProp_, c.Link_Prop);
  SelectRadio(linkMethod_, c.Link_method);
  setSpin(left_, c.LED_Left);
  setSpin(top_, c.LED_Top);
  // Values set from code emit no clicked or idClicked, so both enabling rules are reapplied once
  // everything is set.
  ApplyReportEnabling();
  ApplyCascadeEnabling();
}

void TParamSetForm::RunBrightnessDialog() { RunModal(*bright_); }

// ---- showing and closing ----

void TParamSetForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A spontaneous show comes from the window system, such as a restore. Only a show made by the
  // program starts the controller and enables the pages.
  if (event->spontaneous()) return;
  controller_->Show();
  EnableActivePage();
  ApplyReportEnabling();
}

void TParamSetForm::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  // controller_ is null once the destructor has reset it, and a hide can still follow then. The
  // controller is closed only when it reports itself visible.
  if (!event->spontaneous() && controller_ && controller_->Visible()) controller_->Close();
}

// ---- rules of the controls ----

void TParamSetForm::EnableActivePage() {
  // ActivePage may return no page, in which case nothing is enabled.
  if (QWidget* page = pages_->ActivePage()) page->setEnabled(true);
}

void TParamSetForm::ApplyReportEnabling() {
  const bool on = report_->isChecked();
  for (QWidget* w : reportControls_) {
    w->setEnabled(on);
    // Each control also gets the label colour, so the text inside a disabled edit takes the same
    // colour as its caption.
    SetLabelColour(w, LabelColour(on));
  }
  for (QLabel* l : reportLabels_) SetLabelColour(l, LabelColour(on));
}

void TParamSetForm::ApplyCascadeEnabling() {
  // Any kind other than alone enables the method box, and that includes no kind checked (-1).
  const bool on = linkProp_->checkedId() != lpAlone;
  linkMethodBox_->setEnabled(on);
  SetLabelColour(linkMethodBox_, LabelColour(on));
}

void TParamSetForm::ScanModeClicked(int item) {
  // setValue emits valueChanged, which reaches ScanModeNumberChanged. The flag makes that call
  // return at once instead of reselecting a radio.
  if (syncingScanMode_) return;
  syncingScanMode_ = true;
  scanModeIndex_->setValue(item);
  syncingScanMode_ = false;
}

void TParamSetForm::ScanModeNumberChanged(int number) {
  if (syncingScanMode_) return;
  syncingScanMode_ = true;
  // A number whose item has no button clears every radio through SelectRadio, rather than leaving
  // a stale selection.
  SelectRadio(scanMode_, ScanModeItem(number));
  syncingScanMode_ = false;
}

}  // namespace editor::ui
