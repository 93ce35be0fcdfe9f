/*
 * Builds a grid that edits the station cards passed in, with one row of line edits and a type
 * combo per card, up to Rows rows. The constructor fills and enables only rows that have a card.
 * accept() checks those rows before letting the dialog close. Cards() then copies the edited text
 * back over the original cards. Password changes are left to the callback given to the
 * constructor.
 */
#include "CardDialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>
#include <string>
#include <utility>

#include "clients/quayside/FieldChecks.h"
#include "clients/quayside/QtText.h"
#include "platform/comm/IpAddress.h"

namespace quayside {

TCardDialog::TCardDialog(std::vector<TStationCard> cards, TMessageBoxes& boxes,
                         std::function<void()> changePassword, QWidget* parent)
    : QDialog(parent), cards_(std::move(cards)), boxes_(boxes) {
  setWindowTitle(QStringLiteral("显示卡配置"));
  auto* grid = new QGridLayout;
  const QString headings[] = {QStringLiteral("显示名称"), QStringLiteral("IP地址"),
                              QStringLiteral("宽度"),     QStringLiteral("高度"),
                              QStringLiteral("地址"),     QStringLiteral("显示")};
  // Column 0 holds the row labels, so the six headings (five fields plus the type combo) start at
  // column 1.
  for (int c = 0; c < 6; ++c) grid->addWidget(new QLabel(headings[c], this), 0, c + 1);

  for (int row = 0; row < Rows; ++row) {
    grid->addWidget(new QLabel(QStringLiteral("显示卡%1").arg(row + 1), this), row + 1, 0);
    for (int c = 0; c < ccColumns; ++c) {
      // Every widget is parented to the dialog, so Qt deletes them with it; fields_ and types_
      // only point at them.
      fields_[size_t(row)][size_t(c)] = new QLineEdit(this);
      grid->addWidget(fields_[size_t(row)][size_t(c)], row + 1, c + 1);
    }
    auto* type = new QComboBox(this);
    type->addItem(QStringLiteral("单色显示屏"));
    type->addItem(QStringLiteral("双色显示屏"));
    // Starting with no selection means a card whose Type is neither 0 nor 1 shows a blank combo,
    // and Cards() then leaves that Type untouched.
    type->setCurrentIndex(-1);
    types_[size_t(row)] = type;
    grid->addWidget(type, row + 1, ccColumns + 1);

    // Rows at or past cards_.size() keep empty fields and are disabled, so the dialog never
    // creates cards, it only edits the ones passed in.
    const bool exists = size_t(row) < cards_.size();
    if (exists) {
      const TStationCard& card = cards_[size_t(row)];
      Field(row, ccName)->setText(FromGbk(card.Name));
      Field(row, ccIP)->setText(FromGbk(card.IP));
      Field(row, ccWidth)->setText(QString::number(card.Width));
      Field(row, ccHeight)->setText(QString::number(card.Height));
      Field(row, ccAddr)->setText(QString::number(card.Addr));
      if (card.Type == 0 || card.Type == 1) type->setCurrentIndex(card.Type);
    }
    for (QLineEdit* field : fields_[size_t(row)]) field->setEnabled(exists);
    type->setEnabled(exists);
  }

  ok_ = new QPushButton(QStringLiteral("确定"), this);
  ok_->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("取消"), this);
  change_ = new QPushButton(QStringLiteral("更改密码"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(change_);
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons);

  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // The callback is copied into the lambda, and an empty std::function is skipped, so the button
  // does nothing when no callback was given.
  connect(change_, &QPushButton::clicked, this, [changePassword] {
    if (changePassword) changePassword();
  });
}

namespace {

// A dotted IPv4 address, four decimal parts 0..255: what the library can send to.
bool DottedIPv4(const QString& typed) {
  return platform::ParseIPv4(typed.trimmed().toStdString()).has_value();
}

}  // namespace

void TCardDialog::accept() {
  // Only rows backed by a card are checked, the same rows Cards() writes back, so disabled empty
  // rows never block OK.
  for (size_t row = 0; row < cards_.size() && row < size_t(Rows); ++row) {
    const int r = int(row);
    const std::string card = "显示卡" + std::to_string(r + 1) + "的";
    struct TCheck {
      TColumn Column;
      bool Good;
      std::string Message;
    };
    const auto number = [&](TColumn column, int32_t low, int32_t high) {
      return WholeNumber(Field(r, column)->text().toStdString(), low, high).has_value();
    };
    const std::string unsavableName =
        GbkRefusal(card + "显示名称", Field(r, ccName)->text().toStdString());
    const auto range = [](int32_t low, int32_t high) {
      return "必须是" + std::to_string(low) + "至" + std::to_string(high) + "之间的整数";
    };
    // The order matters because the first failure wins: an empty name is reported before
    // characters GBK cannot hold, then the IP address, width, height and address, left to right.
    const TCheck checks[] = {
        {ccName, !Field(r, ccName)->text().trimmed().isEmpty(), card + "显示名称不能为空"},
        {ccName, unsavableName.empty(), unsavableName},
        {ccIP, DottedIPv4(Field(r, ccIP)->text()),
         card + "IP地址必须是点分的IPv4地址，如192.168.0.99"},
        {ccWidth, number(ccWidth, 1, MaxCardSide), card + "宽度" + range(1, MaxCardSide)},
        {ccHeight, number(ccHeight, 1, MaxCardSide), card + "高度" + range(1, MaxCardSide)},
        {ccAddr, number(ccAddr, 0, MaxCardAddress), card + "地址" + range(0, MaxCardAddress)},
    };
    // On the first bad check the message is shown, and the field gets focus with its text
    // selected. The return skips QDialog::accept, so the dialog stays open with the other rows as
    // typed.
    for (const TCheck& check : checks) {
      if (check.Good) continue;
      boxes_.Show(check.Message, biStop);
      QLineEdit* field = Field(r, check.Column);
      field->setFocus();
      field->selectAll();
      return;
    }
  }
  QDialog::accept();
}

std::vector<TStationCard> TCardDialog::Cards() const {
  // Starting from a copy keeps every card member the grid does not show, and any cards past Rows,
  // exactly as they came in.
  std::vector<TStationCard> cards = cards_;
  for (size_t row = 0; row < cards.size() && row < size_t(Rows); ++row) {
    TStationCard& card = cards[row];
    const int r = int(row);
    card.Name = ToGbk(Field(r, ccName)->text());
    card.IP = ToGbk(Field(r, ccIP)->text().trimmed());
    const auto number = [&](TColumn column) {
      // A field that is not a whole number in 0..INT32_MAX falls back to ReadNumber on its GBK
      // text. value_or's argument is computed even when the parse succeeds.
      return WholeNumber(Field(r, column)->text().toStdString(), 0, INT32_MAX)
          .value_or(ReadNumber(ToGbk(Field(r, column)->text())));
    };
    card.Width = number(ccWidth);
    card.Height = number(ccHeight);
    card.Addr = number(ccAddr);
    if (TypeBox(r)->currentIndex() >= 0) card.Type = TypeBox(r)->currentIndex();
  }
  return cards;
}

}  // namespace quayside
