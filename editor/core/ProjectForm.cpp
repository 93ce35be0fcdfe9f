/*
 * Runs two list-with-inspector dialogs. A shared TListForm base keeps the view's nodes, the
 * selection and the inspector's root in step with the items that a subclass supplies. TProjectForm
 * reads "Default.spj" or an imported .spj file twice, into an edit copy shown in the inspector and
 * a shadow copy that keeps the last unique screen texts. It writes the edit copy back on export or
 * when the copy is made the default. TMultiCardForm edits a TCards object's sub-cards in place, up
 * to MaxSubCards. Nodes find their items again by identity, so Rebuild must follow every add,
 * delete or rename, and Show must come before the edit commands, which do nothing without copies
 * or cards.
 */
#include "ProjectForm.h"

#include <sys/stat.h>

#include <limits>
#include <string_view>

#include "model/DFMStream.h"
#include "model/IDCreater.h"
#include "model/LoadMode.h"
#include "model/ObjectText.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/FilePath.h"
#include "platform/base/GbkText.h"

namespace editor {

using platform::TComponent;

namespace {

// An error or information box with an Ok button; the UTF-8 text is converted to GBK first.
void Tell(TDialogs& dialogs, const char* utf8, TMessageIcon icon) {
  dialogs.MessageBox(platform::Utf8ToGbk(utf8), MessageCaption(), icon, TMessageButtons::Ok);
}

// True only when the answer is Yes.
bool Ask(TDialogs& dialogs, const char* utf8) {
  return dialogs.MessageBox(platform::Utf8ToGbk(utf8), MessageCaption(), TMessageIcon::Question,
                            TMessageButtons::YesNo) == TMessageAnswer::Yes;
}

bool PathExists(const std::string& osPath) {
  struct stat st;
  // Anything that stat finds, a directory included, counts as existing.
  return ::stat(osPath.c_str(), &st) == 0;
}

// For example, ("控制卡", 3) gives the GBK text of 控制卡 followed by "3".
std::string Numbered(const char* utf8Prefix, int n) { return platform::Utf8ToGbk(utf8Prefix) + std::to_string(n); }

}  // namespace

// ---- The list beside the inspector ------------------------------------------------------------

void TListForm::NodeSelected(int index) {
  // An index outside the nodes becomes -1, and the inspector root then becomes null.
  selected_ = index >= 0 && index < int(nodes_.size()) ? index : -1;
  UpdateDeleteButton();
  view_.Inspector().SetRoot(ItemOf(selected_));
}

// A delete needs a selected node.
void TListForm::UpdateDeleteButton() { view_.SetDeleteEnabled(selected_ >= 0 && DeleteEnabled()); }

void TListForm::Rebuild() {
  nodes_.clear();
  // Each node records its item's identity at rebuild time, and ItemOf uses it later.
  for (TComponent* item : Items()) nodes_.push_back({TextOf(*item), ImageIndexOf(*item), IdentityOf(*item)});
  view_.SetNodes(nodes_);
  // A selection past the new end is dropped: with 3 nodes, index 3 becomes -1.
  if (selected_ >= int(nodes_.size())) selected_ = -1;
  UpdateDeleteButton();
  view_.SelectNode(selected_);
}

void TListForm::RebuildAndSelect(int index) {
  // Set before Rebuild, so Rebuild checks it against the new node count and selects it in the
  // view.
  selected_ = index;
  Rebuild();
  // Rebuild only selects the node, so the inspector root is set here.
  view_.Inspector().SetRoot(ItemOf(selected_));
}

void TListForm::EndShowing() {
  TPropertyEditor& inspector = view_.Inspector();
  // The root and the callback are cleared first, so the inspector stops showing and calling into
  // this form's items.
  inspector.SetRoot(nullptr);
  inspector.OnChanged = nullptr;
  ClearNodes();
}

void TListForm::ClearNodes() {
  nodes_.clear();
  selected_ = -1;
  view_.SetNodes(nodes_);
  UpdateDeleteButton();
}

TComponent* TListForm::ItemOf(int index) const {
  if (index < 0 || index >= int(nodes_.size())) return nullptr;
  // Compares with the items present now, so a node whose item is gone yields null.
  for (TComponent* item : Items())
    if (IdentityOf(*item) == nodes_[size_t(index)].Identity) return item;
  return nullptr;
}

int TListForm::LeaveSelected() {
  const int count = int(nodes_.size());
  int next = -1;
  // The following node is preferred, then the one before: with 3 nodes and 2 selected, next is 1;
  // with a single node, next is -1.
  if (selected_ + 1 < count) next = selected_ + 1;
  else if (selected_ > 0) next = selected_ - 1;
  // The inspector moves away before the caller deletes the selected item.
  view_.Inspector().SetRoot(ItemOf(next));
  // After the deletion the next node takes the deleted one's place.
  return next > selected_ ? next - 1 : next;
}

// ---- Project dialog ---------------------------------------------------------------------------

TProjectForm::TProjectForm(TListFormView& view, TDialogs& dialogs, std::string programDir,
                           const model::TComponentManager& registry)
    : TListForm(view), dialogs_(dialogs), programDir_(std::move(programDir)), registry_(registry) {}

TProjectForm::~TProjectForm() { Closed(); }

std::vector<TComponent*> TProjectForm::Items() const {
  std::vector<TComponent*> items;
  // Only the edit copy's TLEDScreen children are listed; the shadow copy never is.
  if (edit_)
    for (model::TLEDScreen* screen : platform::OwnedOfClass<model::TLEDScreen>(*edit_)) items.push_back(screen);
  return items;
}

std::string TProjectForm::TextOf(const TComponent& item) const {
  // The static_cast holds because Items yields only screens.
  return static_cast<const model::TLEDScreen&>(item).Text();
}

uint64_t TProjectForm::IdentityOf(const TComponent& item) const {
  return static_cast<const model::TLEDScreen&>(item).Identity();
}

void TProjectForm::EmptyCopies() {
  // The root is cleared first because the inspector may show a screen that is about to be
  // destroyed.
  view_.Inspector().SetRoot(nullptr);
  if (edit_) edit_->DestroyComponents();
  if (shadow_) shadow_->DestroyComponents();
}

bool TProjectForm::ReadCopies(const std::string& osPath) {
  std::string bytes;
  // The size limit lets the length fit the int32 that TDFMStream::Write takes.
  bool read = platform::ReadWholeFile(osPath, bytes) && bytes.size() <= size_t(std::numeric_limits<int32_t>::max());
  if (read) {
    model::TDFMStream text;
    // Only a complete write counts.
    read = text.Write(bytes.data(), int32_t(bytes.size())) == int32_t(bytes.size());
    // Frees the file bytes before the components are read.
    bytes = std::string();
    // The text brings the screens' sub-card containers with it.
    model::TLoadModeScope reading;
    const auto onlyScreens = [](const TComponent& copy) {
      for (TComponent* c : copy.OwnedComponents())
        if (!dynamic_cast<model::TLEDScreen*>(c)) return false;
      return true;
    };
    // Both copies come from the same text. The read succeeds only if each copy holds only screens
    // and both have the same count. InspectorChanged and DeleteScreen rely on that when they pair
    // screens by position.
    read = read && model::ReadObjectText(*edit_, *edit_, text, registry_, false) && onlyScreens(*edit_) &&
           model::ReadObjectText(*shadow_, *shadow_, text, registry_, false) && onlyScreens(*shadow_) &&
           edit_->ComponentCount() == shadow_->ComponentCount();
  }
  // A failed read leaves both copies empty, not half filled.
  if (!read) EmptyCopies();
  return read;
}

bool TProjectForm::WriteEditCopy(const std::string& osPath) {
  // Only the edit copy is saved.
  if (model::SaveScreens(*edit_, osPath, registry_)) return true;
  Tell(dialogs_, "文件保存失败，请检查文件名和磁盘空间!", TMessageIcon::Error);
  return false;
}

void TProjectForm::Show() {
  ClearNodes();
  // The copies are made on the first Show and kept until Closed.
  if (!edit_) edit_ = std::make_unique<TComponent>(nullptr);
  if (!shadow_) shadow_ = std::make_unique<TComponent>(nullptr);
  EmptyCopies();
  view_.Inspector().OnChanged = [this](platform::TObject* sender) { InspectorChanged(sender); };
  // The result is not checked: a missing or bad default file just gives an empty list.
  ReadCopies(programDir_ + "Default.spj");
  Rebuild();
}

// A screen's Text stays unique among the edit copy's components: a clash takes back the last
// unique one, which the shadow copy keeps.
void TProjectForm::InspectorChanged(platform::TObject* sender) {
  auto* screen = dynamic_cast<model::TLEDScreen*>(sender);
  // Only screens of the edit copy are checked.
  if (!screen || !edit_ || screen->Owner() != edit_.get()) return;
  const auto edited = platform::OwnedOfClass<model::TLEDScreen>(*edit_);
  const auto shadows = platform::OwnedOfClass<model::TLEDScreen>(*shadow_);
  for (size_t i = 0; i < edited.size() && i < shadows.size(); ++i) {
    if (edited[i] != screen) continue;
    // For example, renaming a screen to an existing "控制卡1" restores the shadow copy's text.
    if (model::IDCreater().IsTextUnique(*edit_, screen, screen->Text())) shadows[i]->SetText(screen->Text());
    else screen->SetText(shadows[i]->Text());
  }
  // Rebuilt so the node shows the accepted or restored text.
  view_.Inspector().SetRoot(screen);
  Rebuild();
}

void TProjectForm::AddScreen() {
  if (!edit_) return;
  // Numbers from the edit copy are used for both new screens, so the copies get matching names and
  // stay paired by index.
  const int n = model::IDCreater().NewNameNumber(*edit_, "TLEDScreen");
  const int i = model::IDCreater().NewTextNumber(*edit_, platform::Utf8ToGbk("控制卡"));
  for (TComponent* copy : {edit_.get(), shadow_.get()}) {
    auto* screen = new model::TLEDScreen(copy);
    screen->SetName("LEDScreen" + std::to_string(n));
    screen->SetText(Numbered("控制卡", i));
  }
  // The new screen is selected and shown, as a new sub-card is.
  RebuildAndSelect(int(Items().size()) - 1);
}

void TProjectForm::DeleteScreen() {
  TComponent* screen = ItemOf(selected_);
  // The last screen stays, as in the main window: a project holds at least one.
  if (!screen || Items().size() <= 1) return;
  // Gathered before anything is deleted, so the indices still match the shadow's.
  const auto edited = Items();
  const auto shadows = platform::OwnedOfClass<model::TLEDScreen>(*shadow_);
  // Called while the node is still there, so the neighbour is computed and the inspector moved
  // first.
  const int next = LeaveSelected();
  for (size_t i = 0; i < edited.size(); ++i) {
    if (edited[i] != screen) continue;
    // The shadow screen at the same position goes too, keeping both counts equal.
    if (i < shadows.size()) delete shadows[i];
    delete screen;
    break;
  }
  RebuildAndSelect(next);
}

void TProjectForm::Import() {
  if (!edit_) return;
  const auto chosen = dialogs_.OpenFileName({"", platform::Utf8ToGbk("显示屏工程文件|*.spj"), "*.spj"});
  if (!chosen) return;
  // The old selection is dropped because its nodes refer to copies about to be emptied.
  selected_ = -1;
  EmptyCopies();
  // The chosen GBK name is turned into an OS path. On a failure, ReadCopies has already emptied
  // both copies.
  if (!ReadCopies(platform::OsPathFromGbk(*chosen)))
    Tell(dialogs_, "所选择文件不是显示屏工程文件,请重新选择", TMessageIcon::Error);
  Rebuild();
}

// A file without screens would open nowhere: none is written, and the one there stays.
bool TProjectForm::HasScreens() {
  if (!Items().empty()) return true;
  Tell(dialogs_, "没有显示屏，无法保存，请先增加显示屏!", TMessageIcon::Error);
  return false;
}

void TProjectForm::Export() {
  if (!edit_ || !HasScreens()) return;
  const auto chosen = dialogs_.SaveFileName({"", platform::Utf8ToGbk("显示屏工程文件|*.spj"), "*.spj"});
  if (!chosen) return;
  // The extension is forced to .spj before the existence check, so the overwrite question is about
  // the file that is written.
  const std::string osPath = platform::OsPathFromGbk(platform::SetFileExt(*chosen, ".spj"));
  // Declining the overwrite writes nothing.
  if (PathExists(osPath) && !Ask(dialogs_, "导出文件已存在，是否覆盖(y/n)?")) return;
  WriteEditCopy(osPath);
}

void TProjectForm::SetDefault() {
  if (!edit_ || !HasScreens()) return;
  // No file is written unless the answer is Yes.
  if (!Ask(dialogs_, "您确定要将当前编辑的内容设为系统的缺省值(y/n)?")) return;
  WriteEditCopy(programDir_ + "Default.spj");
}

void TProjectForm::Exit() { view_.Close(); }

void TProjectForm::Closed() {
  EndShowing();
  // Destroying the copies frees all their screens.
  edit_.reset();
  shadow_.reset();
}

// ---- Sub-card dialog --------------------------------------------------------------------------

TMultiCardForm::TMultiCardForm(TMultiCardView& view) : TListForm(view), cardView_(view) {}

TMultiCardForm::~TMultiCardForm() { Closed(); }

std::vector<TComponent*> TMultiCardForm::Items() const {
  std::vector<TComponent*> items;
  if (cards_)
    for (model::TMultiCard* card : cards_->SubCards()) items.push_back(card);
  return items;
}

std::string TMultiCardForm::TextOf(const TComponent& item) const {
  return static_cast<const model::TMultiCard&>(item).Text();
}

// A sub-card is known by its address: a node and its card leave together, and a lookup only
// compares it with the cards that are there.
uint64_t TMultiCardForm::IdentityOf(const TComponent& item) const { return uint64_t(uintptr_t(&item)); }

void TMultiCardForm::UpdateAddButton() {
  // Disabled without cards or at MaxSubCards.
  addEnabled_ = cards_ && int(cards_->SubCards().size()) < MaxSubCards;
  cardView_.SetAddEnabled(addEnabled_);
}

void TMultiCardForm::Show(model::TCards& cards) {
  // From here the form works on the caller's cards in place; Closed drops the reference.
  cards_.Set(&cards);
  ClearNodes();
  // The list follows what the inspector writes, names above all.
  view_.Inspector().OnChanged = [this](platform::TObject*) { Rebuild(); };
  // The first card is selected when there is one.
  RebuildAndSelect(Items().empty() ? -1 : 0);
  UpdateAddButton();
}

void TMultiCardForm::AddCard() {
  // The limit is checked here too, whatever state the button is in.
  if (!cards_ || int(cards_->SubCards().size()) >= MaxSubCards) return;
  // Name and text numbers come from the naming root, so the new card's name is unique across that
  // root.
  TComponent& root = model::NamingRoot(*cards_);
  const int n = model::IDCreater().NewNameNumber(root, "TMultiCard");
  const int i = model::IDCreater().NewTextNumber(root, platform::Utf8ToGbk("子卡"));
  // Created with cards_ as its owner, so it joins SubCards.
  auto* card = new model::TMultiCard(cards_.Get());
  card->SetName("MultiCard" + std::to_string(n));
  card->SetText(Numbered("子卡", i));
  RebuildAndSelect(int(Items().size()) - 1);
  UpdateAddButton();
}

void TMultiCardForm::DeleteCard() {
  TComponent* card = ItemOf(selected_);
  if (!card) return;
  // The neighbour is chosen and the inspector moved before the card is deleted.
  const int next = LeaveSelected();
  delete card;
  RebuildAndSelect(next);
  // A deletion below the limit enables Add again.
  UpdateAddButton();
}

void TMultiCardForm::Exit() { view_.Close(); }

void TMultiCardForm::Closed() {
  EndShowing();
  // The cards are dropped after EndShowing has cleared the inspector and the nodes.
  cards_.Set(nullptr);
}

}  // namespace editor
