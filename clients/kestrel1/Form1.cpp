#include "Form1.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

#include "NotifyTitle.h"
#include "platform/comm/ComPortNames.h"
#include "platform/comm/SerialPort.h"

namespace kestrel1 {

namespace {

// Where the buttons address the card. The link Command1 opens is serial, which uses neither
// the IP nor the port: they are passed as a UDP link would need them.
constexpr uint8_t CardAddress = 0;
constexpr const char* CardIP = "192.168.0.99";
constexpr int32_t CardPort = 6666;

// The port Command1 opens: COM5 at 115200 bit/s without flow control.
constexpr int32_t ComPort = 5;
constexpr int32_t SpeedIndex = 5;

constexpr int PictureWidth = 128;
constexpr int PictureHeight = 64;

}  // namespace

QImage DrawPicture1() {
  QImage canvas(PictureWidth, PictureHeight, QImage::Format_RGB32);
  canvas.fill(Qt::black);
  QPainter painter(&canvas);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setRenderHint(QPainter::TextAntialiasing, false);
  QFont font = painter.font();
  font.setPixelSize(20);
  font.setBold(true);
  font.setStyleStrategy(QFont::NoAntialias);
  painter.setFont(font);
  painter.setPen(QColor(255, 0, 0));
  painter.drawText(QRect(0, 0, PictureWidth, 32), Qt::AlignCenter, QStringLiteral("Kestrel1"));
  painter.fillRect(8, 36, PictureWidth - 16, 8, QColor(0, 255, 0));
  painter.fillRect(8, 50, PictureWidth - 16, 8, QColor(255, 255, 0));
  painter.end();

  // A font engine may still shade glyph edges: every component goes to 0 or 255, so each pixel
  // is black, red, green or yellow and packs the same in every colour mode.
  QImage picture = canvas.convertToFormat(QImage::Format_BGR888);
  for (int y = 0; y < picture.height(); ++y) {
    uchar* row = picture.scanLine(y);
    for (int i = 0; i < picture.width() * 3; ++i) row[i] = row[i] > 127 ? 255 : 0;
  }
  return picture;
}

TForm1::TForm1(std::string library, TMessageService& messages, QWidget* parent)
    : QWidget(parent),
      messages_(messages),
      module_(std::move(library),
              [this](uint32_t message, uintptr_t, intptr_t) { Notify(message); }),
      picture_(DrawPicture1()) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Kestrel1"));

  auto* picture1 = new QLabel(this);
  picture1->setObjectName(QStringLiteral("Picture1"));
  picture1->setPixmap(QPixmap::fromImage(picture_).scaled(picture_.size() * 2));
  picture1->setAlignment(Qt::AlignCenter);

  struct TButton {
    const char* Name;
    const char* Caption;
    void (TForm1::*Click)();
  };
  const TButton buttons[] = {
      {"Command1", "打开串口", &TForm1::Command1Click},
      {"Command2", "查询", &TForm1::Command2Click},
      {"Command3", "打开电源", &TForm1::Command3Click},
      {"Command4", "关闭电源", &TForm1::Command4Click},
      {"Command5", "发送数据", &TForm1::Command5Click},
      {"Command6", "电源状态", &TForm1::Command6Click},
  };
  auto* grid = new QGridLayout;
  int i = 0;
  for (const TButton& b : buttons) {
    auto* button = new QPushButton(QString::fromUtf8(b.Caption), this);
    button->setObjectName(QString::fromLatin1(b.Name));
    connect(button, &QPushButton::clicked, this, b.Click);
    grid->addWidget(button, i / 3, i % 3);
    // The window opens with the focus on "打开串口", the first thing to do.
    if (i == 0) button->setFocus(Qt::OtherFocusReason);
    ++i;
  }

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(picture1);
  layout->addLayout(grid);

  // Runs from the start and drives nothing; sending stops it.
  timer1_ = new QTimer(this);
  timer1_->setObjectName(QStringLiteral("Timer1"));
  timer1_->setInterval(1000);
  timer1_->start();
}

TForm1::~TForm1() { Shutdown(); }

template <typename F>
F TForm1::Bind(const char* name) {
  std::string error;
  F call = module_.Find<F>(name, error);
  if (!call) messages_.Show(MessageTitle, QString::fromStdString(error));
  return call;
}

void TForm1::Asking(bool transfer, const QString& title) {
  ++clicks_;
  asked_.push_back({transfer, clicks_});
  setWindowTitle(title);
}

void TForm1::Command1Click() {
  auto open = Bind<decltype(&LED_Open)>("LED_Open");
  if (!open) return;
  // What the old link had in hand is dropped with it: no outcome of it is to come, and the title
  // no longer speaks of any.
  ++clicks_;
  asked_.clear();
  setWindowTitle(QStringLiteral("Kestrel1"));
  // The library gives back the link it already has for this port, even one whose device went
  // away meanwhile: close it, so the port is opened afresh and the result says whether the
  // device is there now.
  if (open_) {
    auto close = Bind<decltype(&LED_Close)>("LED_Close");
    if (!close) return;
    close(device_);
    open_ = false;
  }
  TDeviceRecord record;
  std::memset(&record, 0, sizeof record);
  record.LinkKind = LED_LINK_SERIAL;
  record.SpeedIndex = SpeedIndex;
  record.ComPort = ComPort;
  record.Handshake = 0;
  const int32_t device = open(&record, 1, module_.Window(), NotifyMessage);
  if (device == -1) {
    messages_.Show(MessageTitle, QStringLiteral("无法打开指定端口\n") + OpenFailure());
    return;
  }
  device_ = device;
  open_ = true;
  setWindowTitle(QStringLiteral("打开串口成功"));
}

QString TForm1::OpenFailure() {
  // The library says only that the open failed; opening the device the same way says why.
  const std::string path = platform::ResolveComPort(ComPort);
  platform::TSerialPort probe;
  if (probe.Open(path, {platform::SpeedFromIndex(SpeedIndex), false}))
    return QString::fromStdString(path) + QStringLiteral("：原因不明");
  return QString::fromStdString(probe.Error());
}

bool TForm1::RequireOpen() {
  if (open_) return true;
  messages_.Show(MessageTitle, QStringLiteral("串口没有打开，请先点击“打开串口”"));
  return false;
}

void TForm1::Command2Click() {
  if (!RequireOpen()) return;
  if (auto query = Bind<decltype(&LED_Query)>("LED_Query")) {
    Asking(false, QStringLiteral("Kestrel1"));
    query(device_, CardAddress, CardIP, CardPort);
  }
}

void TForm1::SetPower(int32_t value) {
  if (!RequireOpen()) return;
  if (auto setPower = Bind<decltype(&LED_SetPower)>("LED_SetPower")) {
    Asking(false, QStringLiteral("Kestrel1"));
    setPower(device_, CardAddress, CardIP, CardPort, value);
  }
}

void TForm1::Command3Click() { SetPower(1); }

void TForm1::Command4Click() { SetPower(0); }

void TForm1::Command5Click() {
  if (!RequireOpen()) return;
  // Every call first, so a missing one changes nothing.
  auto makeRoot = Bind<decltype(&MakeRoot)>("MakeRoot");
  if (!makeRoot) return;
  auto addLeaf = Bind<decltype(&AddLeaf)>("AddLeaf");
  if (!addLeaf) return;
  auto addWindow = Bind<decltype(&AddWindow)>("AddWindow");
  if (!addWindow) return;
  auto send = Bind<decltype(&LED_SendToScreen)>("LED_SendToScreen");
  if (!send) return;

  timer1_->stop();
  makeRoot(17, 2);  // a program to send, for a red and green card
  addLeaf(1000);
  const TLEDRect rect = {0, 0, picture_.width(), picture_.height()};
  const TLEDImage image = {picture_.constBits(), int32_t(picture_.bytesPerLine()),
                           picture_.width(), picture_.height()};
  addWindow(&image, picture_.width(), picture_.height(), &rect, 1, 1, 1);
  Asking(true, QStringLiteral("正在发送数据..."));
  send(device_, CardAddress, CardIP, CardPort);
}

void TForm1::Command6Click() {
  if (!RequireOpen()) return;
  if (auto getPower = Bind<decltype(&LED_GetPower)>("LED_GetPower")) {
    Asking(false, QStringLiteral("Kestrel1"));
    getPower(device_, CardAddress, CardIP, CardPort);
  }
}

void TForm1::Notify(uint32_t message) {
  if (message != NotifyMessage) return;
  std::string error;
  auto get = module_.Find<decltype(&LED_GetNotifyMessage)>("LED_GetNotifyMessage", error);
  if (!get) return;
  TNotifyRecord record;
  std::memset(&record, 0, sizeof record);
  get(&record);
  const auto title = NotifyTitle(record.Code, record.Kind, record.Status, record.Number);
  if (!title) return;
  // A send ends in code 2 or in a code 4 without a command; a command in code 3 or a code 4
  // that carries it. One the demo did not ask for (another caller of the library) shows as well.
  const bool transfer =
      record.Code == LED_NOTIFY_SEND_DONE || (record.Code == LED_NOTIFY_TIMEOUT && !record.Data);
  const auto answered = std::find_if(asked_.begin(), asked_.end(),
                                     [&](const TAsked& a) { return a.Transfer == transfer; });
  if (answered != asked_.end()) {
    const bool latest = answered->Click == clicks_;
    asked_.erase(answered);
    if (!latest) return;
  }
  setWindowTitle(QString::fromStdString(*title));
}

void TForm1::closeEvent(QCloseEvent* event) {
  Shutdown();
  event->accept();
}

void TForm1::Shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  module_.Close(open_ ? device_ : -1);
}

}  // namespace kestrel1
