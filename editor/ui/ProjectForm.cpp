/*
 * Builds the two list-and-inspector dialogs. TListFormBase lays out a flat list (stretch 1), the
 * property inspector (stretch 2) and a column of buttons made from {object name, caption} pairs,
 * and carries out the view calls a controller makes: SetNodes, SelectNode, Inspector and the
 * enable calls. Each derived view creates its controller with itself as the view. It then calls
 * Connect, which routes list selections to NodeSelected, and wires each button, by its index in
 * the pair list, to a controller method. The syncing_ flag is raised while the view rewrites or
 * reselects the list itself, so the controller hears only the user's selections. Execute has the
 * controller Show before the modal run, and the finished signal reports Closed.
 */
#include "ProjectForm.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "editor/ui/FormLayout.h"
#include "editor/ui/ImageList.h"
#include "editor/ui/QtText.h"
#include "editor/ui/Skinning.h"

namespace editor::ui {

namespace {

// Turns the UTF-8 caption literals passed in by the derived views into QStrings.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace

TListFormBase::TListFormBase(TDialogs& dialogs, const char* listCaption, const char* propertyCaption,
                             const std::vector<std::pair<const char*, const char*>>& buttons, QWidget* parent)
    : QDialog(parent) {
  resize(640, 480);
  auto* row = new QHBoxLayout(this);
  listPanel_ = NewCaptionPanel(U(listCaption), this);
  listPanel_->setObjectName("ListPanel");
  auto* listLayout = new QVBoxLayout(listPanel_);
  listLayout->setContentsMargins(0, 0, 0, 0);
  list_ = new QTreeWidget(listPanel_);
  list_->setObjectName("LEDTreeView");
  // No header and no root decoration: the list is a flat, single-column list, and a node's row
  // index is all that NodeSelected reports.
  list_->header()->hide();
  list_->setRootIsDecorated(false);
  // Watched by eventFilter so that tabbing into an empty selection can pick the first node.
  list_->installEventFilter(this);
  listLayout->addWidget(list_);
  row->addWidget(listPanel_, 1);

  propertyPanel_ = NewCaptionPanel(U(propertyCaption), this);
  propertyPanel_->setObjectName("PropertyPanel");
  auto* propertyLayout = new QVBoxLayout(propertyPanel_);
  propertyLayout->setContentsMargins(0, 0, 0, 0);
  // The inspector uses this dialog's chooser_ for its font and colour pickers.
  inspector_ = new TPropertyEditorView(dialogs, chooser_, propertyPanel_);
  propertyLayout->addWidget(inspector_);
  row->addWidget(propertyPanel_, 2);

  auto* column = new QVBoxLayout;
  // Buttons are kept in the order given, so buttons_[i] is the i-th pair; the derived views'
  // wiring and SetAddEnabled/SetDeleteEnabled index into that order.
  for (const auto& [name, caption] : buttons) {
    QPushButton* button = NewButton(this, name, caption);
    column->addWidget(button);
    buttons_.push_back(button);
  }
  // The stretch below the buttons keeps them packed at the top of the column.
  column->addStretch(1);
  row->addLayout(column);
}

TListFormBase::~TListFormBase() = default;

void TListFormBase::Connect(TListForm& controller) {
  // Drops changes made while syncing_ is set, and a null item (the list emptied). Otherwise it
  // reports the item's top-level row index.
  const auto selected = [this, &controller](QTreeWidgetItem* item) {
    if (!syncing_ && item) controller.NodeSelected(list_->indexOfTopLevelItem(item));
  };
  connect(list_, &QTreeWidget::currentItemChanged, this, [selected](QTreeWidgetItem* item) { selected(item); });
  // currentItemChanged covers keyboard moves, but a click on the item that is already current
  // emits nothing there. itemClicked makes that click reach the controller too. A click on a new
  // item therefore reports twice.
  connect(list_, &QTreeWidget::itemClicked, this, [selected](QTreeWidgetItem* item) { selected(item); });
}

bool TListFormBase::eventFilter(QObject* watched, QEvent* event) {
  // Tabbed into with nothing selected, the list selects its first node: the focus shows on it
  // and the inspector beside it has something to show.
  if (watched == list_ && event->type() == QEvent::FocusIn) {
    // A FocusIn event is a QFocusEvent, so the cast holds; only Tab and Backtab count, so a mouse
    // focus leaves the selection to the click.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && !list_->currentItem() &&
        list_->topLevelItemCount() > 0)
      list_->setCurrentItem(list_->topLevelItem(0));
  }
  // The event is never consumed here; the list still receives its focus.
  return QDialog::eventFilter(watched, event);
}

QPushButton* TListFormBase::ButtonNamed(const char* name) const {
  // Linear search by object name, as given in the constructor's pairs; null when no button has
  // that name.
  for (QPushButton* button : buttons_)
    if (button->objectName() == name) return button;
  return nullptr;
}

void TListFormBase::SetNodes(const std::vector<TListNode>& nodes) {
  syncing_ = true;
  while (list_->topLevelItemCount() > int(nodes.size())) delete list_->takeTopLevelItem(list_->topLevelItemCount() - 1);
  for (size_t i = 0; i < nodes.size(); ++i) {
    QTreeWidgetItem* item = list_->topLevelItem(int(i));
    if (!item) {
      item = new QTreeWidgetItem;
      list_->addTopLevelItem(item);
    }
    // Node text is GBK; the node's identity is kept in Qt::UserRole as a qulonglong.
    item->setText(0, QStringFromGbk(nodes[i].Text));
    item->setIcon(0, ImageListIcon(nodes[i].ImageIndex));
    item->setData(0, Qt::UserRole, QVariant::fromValue<qulonglong>(nodes[i].Identity));
  }
  syncing_ = false;
}

void TListFormBase::SelectNode(int index) {
  syncing_ = true;
  // A negative index, or one past the end (topLevelItem gives null), clears the current item
  // without telling the controller.
  list_->setCurrentItem(index >= 0 ? list_->topLevelItem(index) : nullptr);
  syncing_ = false;
}

TPropertyEditor& TListFormBase::Inspector() { return inspector_->Editor(); }

void TListFormBase::SetAddEnabled(bool enabled) {
  // The Add button is the first pair in both dialogs.
  if (!buttons_.empty()) buttons_.front()->setEnabled(enabled);
}

// Both dialogs' delete button comes second.
void TListFormBase::SetDeleteEnabled(bool enabled) {
  if (buttons_.size() > 1) buttons_[1]->setEnabled(enabled);
}

// ---- Project dialog ---------------------------------------------------------------------------

TProjectFormView::TProjectFormView(TDialogs& dialogs, std::string programDir, QWidget* parent)
    : TListFormBase(dialogs, "显示屏列表", "显示屏属性",
                    {{"AddButton", "增加显示屏[&A]"},
                     {"DeleteButton", "删除选中显示屏[&D]"},
                     {"ImportButton", "导入设置[&I]"},
                     {"ExportButton", "导出设置[&O]"},
                     {"DefaultButton", "设为缺省[&F]"},
                     {"ExitButton", "退出[&X]"}},
                    parent) {
  setObjectName("ProjectForm");
  setWindowTitle(U("系统工程设置"));
  // The controller is made only after the base has built every widget, since it takes this dialog
  // as its view. Connect and the button wiring need the controller, so they follow.
  controller_.reset(new TProjectForm(*this, dialogs, std::move(programDir)));
  Connect(*controller_);
  TProjectForm* c = controller_.get();
  // Indices 0 to 5 match the six pairs above: add, delete, import, export, default, exit.
  connect(buttons_[0], &QPushButton::clicked, this, [c] { c->AddScreen(); });
  connect(buttons_[1], &QPushButton::clicked, this, [c] { c->DeleteScreen(); });
  connect(buttons_[2], &QPushButton::clicked, this, [c] { c->Import(); });
  connect(buttons_[3], &QPushButton::clicked, this, [c] { c->Export(); });
  connect(buttons_[4], &QPushButton::clicked, this, [c] { c->SetDefault(); });
  connect(buttons_[5], &QPushButton::clicked, this, [c] { c->Exit(); });
  // finished fires however the dialog ends, through Close's done(Accepted) or a reject, so the
  // controller always hears Closed.
  connect(this, &QDialog::finished, this, [c] { c->Closed(); });
  // Skinning runs last, once every child widget exists.
  Skinning(this);
}

// The controller goes first: it empties the inspector, which goes with the widgets after it.
TProjectFormView::~TProjectFormView() { controller_.reset(); }

void TProjectFormView::Execute(const TModalRun& run) {
  // The controller fills the list and inspector before the modal run shows the dialog.
  controller_->Show();
  RunModal(*this, run);
}

// Reached when the controller calls Close; done ends the modal run and emits finished.
void TProjectFormView::Close() { done(Accepted); }

// ---- Sub-card dialog --------------------------------------------------------------------------

TMultiCardFormView::TMultiCardFormView(TDialogs& dialogs, QWidget* parent)
    : TListFormBase(dialogs, "子卡列表", "子卡通讯参数",
                    {{"AddButton", "增加子卡[&A]"}, {"DeleteButton", "删除子卡[&D]"}, {"ExitButton", "返回[&X]"}},
                    parent) {
  setObjectName("MultiCardForm");
  setWindowTitle(U("子卡通讯参数设置"));
  // This controller is made without the dialogs, unlike the project one.
  controller_.reset(new TMultiCardForm(*this));
  Connect(*controller_);
  TMultiCardForm* c = controller_.get();
  // Indices 0 to 2 match the three pairs: add, delete, return.
  connect(buttons_[0], &QPushButton::clicked, this, [c] { c->AddCard(); });
  connect(buttons_[1], &QPushButton::clicked, this, [c] { c->DeleteCard(); });
  connect(buttons_[2], &QPushButton::clicked, this, [c] { c->Exit(); });
  connect(this, &QDialog::finished, this, [c] { c->Closed(); });
  Skinning(this);
}

TMultiCardFormView::~TMultiCardFormView() { controller_.reset(); }

void TMultiCardFormView::Execute(model::TCards& cards, const TModalRun& run) {
  // The controller receives the screen's card container before the dialog is shown.
  controller_->Show(cards);
  RunModal(*this, run);
}

void TMultiCardFormView::Close() { done(Accepted); }

}  // namespace editor::ui
