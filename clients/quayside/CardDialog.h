#pragma once
// "显示卡配置": ten rows "显示卡1" to "显示卡10" with a name, IP address, width, height, address
// and type ("单色显示屏"/"双色显示屏") each. It edits the existing cards only: their rows are filled
// from them and written back on OK; rows past the last card stay empty and disabled. A Type the
// list cannot show stays as it is unless another is picked. "更改密码" opens the change dialog
// through the callback it is given. OK is refused, with a message box that names the card and the
// field, while a card has no name, an IP address that is not dotted IPv4, or a width or height
// (1..65535) or address (0..255) that is not a whole number in its range: such a card could not
// be sent to, or would get another card's program.
#include <QDialog>

#include <array>
#include <functional>
#include <vector>

#include "clients/quayside/Questions.h"
#include "clients/quayside/StationData.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace quayside {

class TCardDialog final : public QDialog {
  Q_OBJECT

 public:
  enum TColumn { ccName, ccIP, ccWidth, ccHeight, ccAddr, ccColumns };
  static constexpr int Rows = int(MaxCards);

  TCardDialog(std::vector<TStationCard> cards, TMessageBoxes& boxes,
              std::function<void()> changePassword, QWidget* parent = nullptr);

  // OK: accepted only when every card's fields are good; else the first bad one is named in a
  // message box with the stop icon and gets the focus.
  void accept() override;

  // The cards as the rows hold them; what OK hands back.
  std::vector<TStationCard> Cards() const;

  QLineEdit* Field(int row, TColumn column) const { return fields_[size_t(row)][column]; }
  QComboBox* TypeBox(int row) const { return types_[size_t(row)]; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* ChangePasswordButton() const { return change_; }

 private:
  std::vector<TStationCard> cards_;
  TMessageBoxes& boxes_;
  std::array<std::array<QLineEdit*, ccColumns>, Rows> fields_{};
  std::array<QComboBox*, Rows> types_{};
  QPushButton* ok_;
  QPushButton* change_;
};

}  // namespace quayside
