/*
 * The project tree: published classes for link settings, sub-card containers, screens and pages,
 * the property-table rows each shows, and the root's creation, lookup, adding, deleting, saving
 * and loading of screens and pages. A screen owns its pages (TLeaf) and a TCards container holding
 * TMultiCard sub-cards. Each screen and each sub-card embeds a TCommunication whose OnChanged
 * swaps the link rows in its table. New components get a name from the name generator and a text
 * made of a GBK prefix and a number. Loading reads the whole file before it tears down the old
 * tree, and falls back to a fresh screen when the text is not a valid project.
 */
#include "FormConstructEx.h"

#include <algorithm>
#include <atomic>
#include <limits>

#include "model/DFMStream.h"
#include "model/IDCreater.h"
#include "model/LoadMode.h"
#include "model/ObjectText.h"
#include "model/ProgramRecords.h"
#include "model/TimerClock.h"
#include "model/stream/PageRecord.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/ByteOrder.h"
#include "platform/base/FilePath.h"
#include "platform/base/GbkText.h"
#include "platform/component/ClassBuilder.h"

namespace model {

using platform::TClassBuilder;
using platform::TClassInfo;
using platform::TComponent;
using platform::TTypeInfo;

namespace {

// Rows and texts are written here in UTF-8 and kept as the GBK bytes the model works in.
std::vector<std::string> Gbk(std::initializer_list<const char*> utf8) {
  // Callers keep the result in a function-local static, so each list is converted once, on first
  // use.
  std::vector<std::string> rows;
  for (const char* row : utf8) rows.push_back(platform::Utf8ToGbk(row));
  return rows;
}

const std::string& ScreenTextPrefix() {
  // Built once and shared: the prefix of every screen text, used both for a new root's first
  // screen and for the text numbers IDCreater hands out.
  static const std::string prefix = platform::Utf8ToGbk("控制卡");
  return prefix;
}

const std::string& PageTextPrefix() {
  static const std::string prefix = platform::Utf8ToGbk("显示页面");
  return prefix;
}

// The rows of the link settings; only those of the current link kind are in a table.
struct TLinkRows {
  std::vector<std::string> All;     // every one of them, for removal
  std::vector<std::string> Serial;  // ComPort, Speed, ZFlowControl
  std::vector<std::string> Network; // IP, RemotePort, LocalPort
};

const TLinkRows& LinkRows() {
  // Built once; Serial and Network copy entries of All, so removing every row of All also removes
  // whatever either subset added.
  static const TLinkRows rows = [] {
    TLinkRows r;
    r.All = Gbk({"Communicate.ComPort|串口号|$000000F0", "Communicate.Speed|波特率|$000000F0",
                 "Communicate.IP|IP地址|$000000F0", "Communicate.ZFlowControl|流控制|$000000F0",
                 "Communicate.RemotePort|远程端口号|$000000F0",
                 "Communicate.LocalPort|本地端口号|$000000F0"});
    // Entries 0, 1 and 3 of All are ComPort, Speed and ZFlowControl; entries 2, 4 and 5 are IP,
    // RemotePort and LocalPort.
    r.Serial = {r.All[0], r.All[1], r.All[3]};
    r.Network = {r.All[2], r.All[4], r.All[5]};
    return r;
  }();
  return rows;
}

void ShowLinkRows(TBasePropertyTable& table, const TCommunication& link) {
  const TLinkRows& rows = LinkRows();
  // Every link row is removed first, so repeated calls never duplicate rows. For example,
  // switching from ctCom to ctNetWork drops ComPort, Speed and ZFlowControl and adds IP,
  // RemotePort and LocalPort.
  for (const std::string& row : rows.All) table.RemoveLine(row);
  // Sub-cards offer no RS-485, but one set to it (by a file) is on a serial link all the same.
  for (const std::string& row : link.IsSerial() ? rows.Serial : rows.Network) table.Add(row);
}

const std::string& CardsRow() {
  static const std::string row = platform::Utf8ToGbk("Cards|子卡参数|$00808000");
  return row;
}
// Where SetRelation inserts the Cards row; it is clamped to the table's current row count.
constexpr int CardsRowIndex = 7;

void AddRows(TBasePropertyTable& table, const std::vector<std::string>& rows) {
  for (const std::string& row : rows) table.Add(row);
}

// Component name from the name generator: the class name without its first letter and the
// smallest number free under `root`.
int NameNumber(TComponent& root, const TClassInfo& cls) {
  return IDCreater().NewNameNumber(root, cls.ClassName());
}

std::string NumberedName(const TClassInfo& cls, int number) {
  // For example, class "TLEDScreen" with number 3 gives "LEDScreen3", and "TLeaf" with 1 gives
  // "Leaf1".
  return cls.ClassName().substr(1) + std::to_string(number);
}

// A loaded project must be made of registered classes, on the root's level and the next.
bool IsValidTree(const TComponent& root, const TComponentManager& registry) {
  // Only two levels are checked: the root's children (screens) and their children (pages, card
  // containers); the sub-cards inside a TCards are not.
  for (const TComponent* child : root.OwnedComponents()) {
    if (!registry.IsRegistered(child->ClassInfo())) return false;
    for (const TComponent* grandchild : child->OwnedComponents())
      if (!registry.IsRegistered(grandchild->ClassInfo())) return false;
  }
  return true;
}

void ParentToOwner(platform::TControl& control, TComponent* owner) {
  // Only a windowed owner becomes the parent; for any other owner, or none, the control's parent
  // is left unchanged.
  if (auto* parent = dynamic_cast<platform::TWinControl*>(owner)) control.SetParent(parent);
}

}  // namespace

// ---- enumerations ----------------------------------------------------------------------------

const TTypeInfo& TypeCommType() {
  // Built once on first use and shared by every property declared with this type.
  static const TTypeInfo type =
      TTypeInfo::Enumeration("TCommType", {"ctCom", "ct485", "ctNetWork"});
  return type;
}

const TTypeInfo& TypeCommSpeed() {
  static const TTypeInfo type = TTypeInfo::Enumeration(
      "TCommSpeed", {"cs9600", "cs14400", "cs19200", "cs38400", "cs57600"});
  return type;
}

const TTypeInfo& TypeFlowControl() {
  static const TTypeInfo type = TTypeInfo::Enumeration("TFlowControl", {"fcNone", "fcHardWare"});
  return type;
}

const TTypeInfo& TypeRelation() {
  static const TTypeInfo type = TTypeInfo::Enumeration("TRelation", {"link_None", "link_Multi"});
  return type;
}

// ---- TCommunication --------------------------------------------------------------------------

const TClassInfo& TCommunication::StaticClassInfo() {
  // These are the properties the object text is written and read by; OnChanged is the event the
  // owner sets to refresh its rows.
  static const TClassInfo info =
      TClassBuilder<TCommunication, platform::TPersistent>("TCommunication")
          .Property("CommunicationType", TypeCommType(), &TCommunication::CommunicationType,
                    &TCommunication::SetCommunicationType)
          .Property("LocalPort", &TCommunication::LocalPort, &TCommunication::SetLocalPort)
          .Property("ComPort", &TCommunication::ComPort, &TCommunication::SetComPort)
          .Property("RemotePort", &TCommunication::RemotePort, &TCommunication::SetRemotePort)
          .Property("IP", &TCommunication::IP, &TCommunication::SetIP)
          .Property("Speed", TypeCommSpeed(), &TCommunication::Speed, &TCommunication::SetSpeed)
          .Property("ZFlowControl", TypeFlowControl(), &TCommunication::ZFlowControl,
                    &TCommunication::SetZFlowControl)
          .Event("OnChanged")
          .Build();
  return info;
}

TCommunication::TCommunication(int32_t localPort) : localPort_(localPort) {}

void TCommunication::SetCommunicationType(TCommType type) {
  type_ = type;
  // The owner is notified on every assignment, even of the same kind, and its handler rebuilds the
  // link rows of its table.
  if (OnChanged) OnChanged(this);
}

// ---- TCards ----------------------------------------------------------------------------------

const TClassInfo& TCards::StaticClassInfo() {
  // TCards publishes nothing of its own; it only groups the sub-cards.
  static const TClassInfo info = TClassBuilder<TCards, TComponent>("TCards").Build();
  return info;
}

TCards::TCards(TComponent* owner) : TComponent(owner) {}

std::vector<TMultiCard*> TCards::SubCards() const {
  // The container's owned TMultiCard components, in ownership order.
  return platform::OwnedOfClass<TMultiCard>(*this);
}

// ---- TMultiCard ------------------------------------------------------------------------------

const TClassInfo& TMultiCard::StaticClassInfo() {
  static const TClassInfo info =
      TClassBuilder<TMultiCard, TComponent>("TMultiCard")
          .Property("Communicate", [](TMultiCard& c) { return &c.Communicate(); }, nullptr)
          .Property("Address", &TMultiCard::Address, &TMultiCard::SetAddress)
          .Property("Text", &TMultiCard::Text, &TMultiCard::SetText)
          .Property("PropertyTable", [](TMultiCard& c) { return &c.PropertyTable(); }, nullptr)
          .Build();
  return info;
}

TMultiCard::TMultiCard(TComponent* owner) : TComponent(owner) {
  // Converted once and shared by every sub-card; unlike a screen's rows, these offer no ct485
  // choice and no Relation or Cards rows.
  static const std::vector<std::string> rows = Gbk({
      "Address|控制卡地址",
      "TCommunication|请选择通讯参数",
      "Communicate|通讯参数",
      "ctCom|串行通讯", "ctNetWork|网络通讯",
      "fcNone|无", "fcHardWare|CTS、RTS流控制",
      "cs9600|9600 bps", "cs14400|14400 bps", "cs19200|19200 bps", "cs38400|38400 bps",
      "cs57600|57600 bps",
      "Communicate.CommunicationType|通讯方式|$000000F0",
      "True|是", "False|否",
  });
  AddRows(table_, rows);
  // communicate_ is a member of the card, so the captured pointer lives exactly as long as the
  // handler does.
  communicate_.OnChanged = [this](platform::TObject*) { RefreshPropertyTable(); };
  // Shows the rows of the default link kind at once, since no change has fired yet.
  RefreshPropertyTable();
}

void TMultiCard::RefreshPropertyTable() { ShowLinkRows(table_, communicate_); }

// ---- TLEDScreen ------------------------------------------------------------------------------

const TClassInfo& TLEDScreen::StaticClassInfo() {
  static const TClassInfo info =
      TClassBuilder<TLEDScreen, platform::TWinControl>("TLEDScreen")
          .Property("ScreenWidth", &TLEDScreen::ScreenWidth, &TLEDScreen::SetScreenWidth)
          .Property("ScreenHeight", &TLEDScreen::ScreenHeight, &TLEDScreen::SetScreenHeight)
          .Property("Text", &TLEDScreen::Text, &TLEDScreen::SetText)
          .Property("Address", &TLEDScreen::Address, &TLEDScreen::SetAddress)
          .Property("Communicate", [](TLEDScreen& s) { return &s.Communicate(); }, nullptr)
          .Property("PropertyTable", [](TLEDScreen& s) { return &s.PropertyTable(); }, nullptr)
          .Property("Status", &TLEDScreen::Status, &TLEDScreen::SetStatus)
          .Property("Power", &TLEDScreen::Power, &TLEDScreen::SetPower)
          .Property("Bright", &TLEDScreen::Bright, &TLEDScreen::SetBright)
          .Property("Relation", TypeRelation(), &TLEDScreen::Relation, &TLEDScreen::SetRelation)
          // The getter makes a missing container; the setter takes nothing, so the container
          // is only ever edited in place.
          .Property("Cards", [](TLEDScreen& s) { return &s.Cards(); },
                    [](TLEDScreen&, TCards*) {})
          .Build();
  return info;
}

namespace {
// Shared by the screens of every root and atomic. Being pre-incremented, the first screen gets 1,
// and 0 is never a screen's identity.
std::atomic<uint64_t> gLastScreenIdentity{0};
}

// Unlike the name and text, the identity is fixed for the screen's life, so lookups by identity
// survive renames.
TLEDScreen::TLEDScreen(TComponent* owner) : TWinControl(owner), identity_(++gLastScreenIdentity) {
  static const std::vector<std::string> rows = Gbk({
      "Address|控制卡地址|$000000F0",
      "ScreenWidth|宽度",
      "ScreenHeight|高度",
      "TCommunication|请选择通讯参数",
      "Communicate|通讯参数|$000000F0",
      "Relation|级联模式",
      "TCards|点击按钮编辑子卡参数",
      "ctCom|串行通讯", "ct485|485通讯", "ctNetWork|网络通讯",
      "fcNone|无", "fcHardWare|CTS、RTS流控制",
      "cs9600|9600 bps", "cs14400|14400 bps", "cs19200|19200 bps", "cs38400|38400 bps",
      "cs57600|57600 bps",
      "Communicate.CommunicationType|通讯方式|$000000F0",
      "link_None|独立使用", "link_Multi|多卡级连",
      "True|是", "False|否",
  });
  // The 16-bit parameter block holds the width at offset 0, the height at 2, the colour count at 4
  // and the step time at 6; ColorMode and StepTime read the last two back.
  SetBounds(0, 0, screenWidth_, screenHeight_);
  platform::StoreU16(&paramBlock_[0], uint16_t(screenWidth_));
  platform::StoreU16(&paramBlock_[2], uint16_t(screenHeight_));
  platform::StoreU16(&paramBlock_[4], 2);   // two colours
  platform::StoreU16(&paramBlock_[6], 50);  // the preview's step time

  AddRows(table_, rows);
  communicate_.OnChanged = [this](platform::TObject*) { RefreshPropertyTable(); };
  RefreshPropertyTable();

  ParentToOwner(*this, owner);
  // Only under normal load mode does a new screen make its container, named "MulCard". While a
  // file is read, the container comes from the file or later from Cards(), which names it
  // "MultiCard".
  if (LoadMode() == LoadModeNormal) (new TCards(this))->SetName("MulCard");
}

void TLEDScreen::RefreshPropertyTable() { ShowLinkRows(table_, communicate_); }

void TLEDScreen::SetRelation(TRelation relation) {
  // Removing first means the row is never present twice, and link_None simply leaves it out.
  table_.RemoveLine(CardsRow());
  if (relation == link_Multi)
    table_.Insert(std::min(CardsRowIndex, table_.Count()), CardsRow());
  relation_ = relation;
}

TCards& TLEDScreen::Cards() {
  // The first owned TCards is returned; when there is none, one is made and owned by the screen,
  // so this getter can change the tree.
  for (TComponent* c : OwnedComponents())
    if (auto* cards = dynamic_cast<TCards*>(c)) return *cards;
  auto* cards = new TCards(this);
  cards->SetName("MultiCard");
  return *cards;
}

// The owned TLeaf components in ownership order; page indices in TConstructer follow this order.
std::vector<TLeaf*> TLEDScreen::Pages() const { return platform::OwnedOfClass<TLeaf>(*this); }

// Both read the 16-bit values the constructor stored at offsets 4 and 6 of the block.
int TLEDScreen::ColorMode() const { return platform::LoadU16(&paramBlock_[4]); }
int TLEDScreen::StepTime() const { return platform::LoadU16(&paramBlock_[6]); }

// ---- TLeaf -----------------------------------------------------------------------------------

const TClassInfo& TLeaf::StaticClassInfo() {
  static const TClassInfo info =
      TClassBuilder<TLeaf, platform::TWinControl>("TLeaf")
          .Property("Text", &TLeaf::Text, &TLeaf::SetText)
          .Property("DisplayTime", &TLeaf::DisplayTime, &TLeaf::SetDisplayTime)
          .Property("PropertyTable", [](TLeaf& l) { return &l.PropertyTable(); }, nullptr)
          .Property("Active", &TLeaf::Active, &TLeaf::SetActive)
          .StreamProperty<TProgramStream>("RecordSelf", &TLeaf::SetRecordSelf)
          .Build();
  return info;
}

TLeaf::TLeaf(TComponent* owner) : TWinControl(owner), repaintTimer_(TimerClock()) {
  static const std::string row = platform::Utf8ToGbk("DisplayTime|页面显示时间(秒)|$000000F0");
  table_.Add(row);
  ParentToOwner(*this, owner);
  SetAlign(platform::alClient);
  // The timer starts enabled; RepaintTick stops it once the page is in no view.
  repaintTimer_.SetInterval(RepaintInterval);
  repaintTimer_.SetOnTimer([this] { RepaintTick(); });
  repaintTimer_.SetEnabled(true);
}

uint32_t TLeaf::DisplayTimeMs() const {
  // Computed in 64 bits and clamped: 5 seconds gives 5000, and a result above 4294967295 gives
  // that maximum instead of wrapping.
  const uint64_t ms = uint64_t(displayTime_) * 1000;
  return uint32_t(std::min<uint64_t>(ms, std::numeric_limits<uint32_t>::max()));
}

void TLeaf::SetActive(bool active) {
  active_ = active;
  // The timer runs only while the page is both active and visible; VisibleChanged goes by
  // visibility alone.
  repaintTimer_.SetEnabled(active && Visible());
}

void TLeaf::VisibleChanged() { repaintTimer_.SetEnabled(Visible()); }

void TLeaf::RepaintTick() {
  // A page no view shows has nothing to repaint: its timer stops until the page is shown and
  // made active again. A project of many pages would otherwise tick every page 20 times a
  // second and keep a core busy.
  if (!InView()) {
    repaintTimer_.SetEnabled(false);
    return;
  }
  // Only what changed: repainting every object 20 times a second costs a share of a core for
  // pages that stand still but for a clock.
  for (auto* object : platform::OwnedOfClass<platform::TGraphicControl>(*this))
    if (object->PictureDue()) object->Invalidate();
  // The timer keeps ticking only while the page stays visible.
  repaintTimer_.SetEnabled(Visible());
}

void TLeaf::SetRecordSelf(TProgramStream* stream) {
  // A null stream writes nothing.
  if (!stream) return;
  // One writer per owned graphic object that publishes RecordSelf, in ownership order; they are
  // passed to WritePageRecord together with the display time in milliseconds.
  std::vector<TRecordWriter> objects;
  for (auto* object : platform::OwnedOfClass<platform::TGraphicControl>(*this))
    if (PublishesRecordSelf(*object))
      objects.push_back([object](TProgramStream& s) { model::SetRecordSelf(*object, s); });
  WritePageRecord(DisplayTimeMs(), objects, *stream);
}

// ---- TConstructer ----------------------------------------------------------------------------

const TClassInfo& TConstructer::StaticClassInfo() {
  static const TClassInfo info =
      TClassBuilder<TConstructer, platform::TWinControl>("TConstructer")
          .Property("Modify", &TConstructer::Modify, &TConstructer::SetModify)
          .Property("ScreenCount", &TConstructer::ScreenCount, nullptr)
          .Event("OnStatusChanged")
          .Event("OnParamChanged")
          .Build();
  return info;
}

// Every new root starts with one screen holding one page.
TConstructer::TConstructer(TComponent* owner) : TWinControl(owner), operations_(*this) {
  // The texts take the numbers of the components' own names.
  const int screenNumber = NameNumber(*this, TLEDScreen::StaticClassInfo());
  auto* screen = new TLEDScreen(this);
  screen->SetName(NumberedName(TLEDScreen::StaticClassInfo(), screenNumber));
  screen->SetText(ScreenTextPrefix() + std::to_string(screenNumber));
  // The page number is drawn from the root, after the screen has been added under it.
  const int pageNumber = NameNumber(*this, TLeaf::StaticClassInfo());
  auto* page = new TLeaf(screen);
  page->SetName(NumberedName(TLeaf::StaticClassInfo(), pageNumber));
  page->SetText(PageTextPrefix() + std::to_string(pageNumber));
}

// The owned screens in ownership order; the indices used by GetScreen, GetLeaf, AddLeaf and
// DeleteScreen refer to this order, which shifts after a delete.
std::vector<TLEDScreen*> TConstructer::Screens() const {
  return platform::OwnedOfClass<TLEDScreen>(*this);
}

int TConstructer::ScreenCount() const { return int(Screens().size()); }

// An index out of range gives null. The list is rebuilt on every call.
TLEDScreen* TConstructer::GetScreen(int index) const {
  const auto screens = Screens();
  if (index < 0 || index >= int(screens.size())) return nullptr;
  return screens[size_t(index)];
}

TLEDScreen* TConstructer::FindScreen(std::string_view text) const {
  // When several screens share a text, the first in ownership order wins.
  for (TLEDScreen* screen : Screens())
    if (platform::GbkSameText(screen->Text(), text)) return screen;
  return nullptr;
}

TLeaf* TConstructer::GetLeaf(int screen, int page) const {
  TLEDScreen* s = GetScreen(screen);
  if (!s) return nullptr;
  const auto pages = s->Pages();
  if (page < 0 || page >= int(pages.size())) return nullptr;
  return pages[size_t(page)];
}

int TConstructer::GetLeafCount(int screen) const {
  TLEDScreen* s = GetScreen(screen);
  return s ? int(s->Pages().size()) : 0;
}

// The name number follows the class name, while the text number follows the pages' text prefix, so
// the two can differ.
TLeaf* TConstructer::NewLeaf(TLEDScreen& screen) {
  const int number = NameNumber(*this, TLeaf::StaticClassInfo());
  const int textNumber = IDCreater().NewTextNumber(*this, PageTextPrefix());
  auto* page = new TLeaf(&screen);
  page->SetName(NumberedName(TLeaf::StaticClassInfo(), number));
  page->SetText(PageTextPrefix() + std::to_string(textNumber));
  return page;
}

TLEDScreen* TConstructer::AddScreen(std::string_view text) {
  const int number = NameNumber(*this, TLEDScreen::StaticClassInfo());
  std::string screenText(text);
  // An empty text gets the prefix and the next free text number; a given text is used as it is,
  // even if another screen already has it.
  if (screenText.empty()) {
    const int textNumber = IDCreater().NewTextNumber(*this, ScreenTextPrefix());
    screenText = ScreenTextPrefix() + std::to_string(textNumber);
  }
  auto* screen = new TLEDScreen(this);
  screen->SetName(NumberedName(TLEDScreen::StaticClassInfo(), number));
  screen->SetText(screenText);
  // Each added screen starts with one page, and the root is marked modified.
  NewLeaf(*screen);
  modify_ = true;
  return screen;
}

TLeaf* TConstructer::AddLeaf(int screen) {
  TLEDScreen* s = GetScreen(screen);
  if (!s) return nullptr;
  TLeaf* page = NewLeaf(*s);
  modify_ = true;
  return page;
}

// Deleting a null pointer does nothing, so an index out of range leaves the tree unchanged.
void TConstructer::DeleteScreen(int screen) { delete GetScreen(screen); }

void TConstructer::DeleteLeaf(int screen, int page) { delete GetLeaf(screen, page); }

bool SaveScreens(platform::TComponent& owner, const std::string& osPath, const TComponentManager& registry,
                 std::string* error) {
  const auto screens = platform::OwnedOfClass<TLEDScreen>(owner);
  // With no screen, nothing is written, false is returned and `error` is left untouched.
  if (screens.empty()) return false;
  // The writer reads Cards like any property; made during the write, a container would get
  // its Cards lines but not its block.
  for (TLEDScreen* screen : screens) screen->Cards();
  TDFMStream text;
  if (!SaveObjectText(owner, text, registry, false)) return false;
  // Only this step fills `error`; a failure of the object text returns false without a reason.
  return text.SaveToFile(osPath, error);
}

bool TConstructer::SaveToFile(const std::string& fileName, const TComponentManager& registry, std::string* error) {
  // The file name arrives in GBK and is converted to an OS path.
  return SaveScreens(*this, platform::OsPathFromGbk(fileName), registry, error);
}

bool TConstructer::LoadFromFile(const std::string& fileName, const TComponentManager& registry) {
  std::string bytes;
  if (!platform::ReadWholeFile(platform::OsPathFromGbk(fileName), bytes)) return false;
  // Refused because the stream's sizes are signed 32-bit.
  if (bytes.size() > size_t(std::numeric_limits<int32_t>::max())) return false;
  TDFMStream text;
  if (text.Write(bytes.data(), int32_t(bytes.size())) != int32_t(bytes.size())) return false;
  // Frees the file's copy before the tree is read, leaving the stream as the only copy of the
  // text.
  bytes = std::string();

  // The old tree is torn down only after the file was read in full, so a file that cannot be read
  // leaves the project as it was.
  DestroyComponents();
  bool loaded;
  {
    // The fallback screen is also made inside this scope, so it gets no TCards until Cards() is
    // first called.
    TLoadModeScope reading;
    // A text without any block is no project, and would leave the editor without a screen.
    loaded = ReadObjectText(*this, *this, text, registry, false) && ComponentCount() > 0 &&
             IsValidTree(*this, registry);
    if (!loaded) {
      DestroyComponents();
      AddScreen("");
    }
  }
  // Every screen, the fallback included, starts as StatusNotKnown, whatever Status the file held.
  for (TLEDScreen* screen : Screens()) screen->SetStatus(TLEDScreen::StatusNotKnown);
  return loaded;
}

}  // namespace model
