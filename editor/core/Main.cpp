/*
 * Runs the editor's main design window without binding to any particular widget toolkit. Create
 * reads the window placement from the "Param" section of Param.ini and may ask for the system
 * password. FirstShow then loads the project root, wires its callbacks and posts itself a start
 * message. From then on timer1_ scrolls the tips marquee along the status bar, and the status
 * panels follow the current screen. CloseQuery may save the edits, and Destroy writes the settings
 * back once; both assume Create succeeded.
 */
#include "Main.h"

#include <algorithm>

#include "editor/core/StatusTexts.h"
#include "model/ComponentManager.h"
#include "model/FormConstructEx.h"
#include "model/LoadMode.h"
#include "model/objects/AVIComponent.h"
#include "model/objects/AnalogClock.h"
#include "model/objects/PhotoComps.h"
#include "model/objects/Temperature.h"
#include "model/objects/Texts.h"
#include "model/objects/TimeComps.h"
#include "model/objects/rtf.h"
#include "platform/base/AppPaths.h"
#include "platform/base/FilePath.h"
#include "platform/base/GbkText.h"
#include "platform/base/StopRequest.h"

namespace editor {

namespace {

// Section of Param.ini that holds every key this window reads and writes.
constexpr std::string_view Param = "Param";

// Fills in a missing program folder and clock, so settings_, timer1_ and tempFiles_ are built from
// usable values.
TMainOptions Resolved(TMainOptions options) {
  if (options.ProgramDir.empty()) options.ProgramDir = platform::ProgramDir();
  if (!options.Clock) options.Clock = &platform::SteadyClock();
  return options;
}

}  // namespace

// Function-local static: converted to GBK on the first call, and every later call returns the same
// string.
const std::string& MessageCaption() {
  static const std::string caption = platform::Utf8ToGbk("提示信息");
  return caption;
}

const std::string& OpenFailureText() {
  static const std::string text = platform::Utf8ToGbk("您所选择文件不是显示内容描述文件,请重新选择");
  return text;
}

// Example: client 800 and panel 600 give 100, which centres the panel. Client 500 with scroll 40
// gives -40, so an oversized panel follows the scroll bar. An equal size also takes the scroll
// branch.
int CentredEdge(int clientSize, int panelSize, int scrollPosition) {
  if (clientSize - panelSize > 0) return (clientSize - panelSize) / 2;
  return -scrollPosition;
}

// Registers the sensor classes, then the display classes. A class that is already registered is
// skipped, so a second call adds nothing.
void RegisterDisplayClasses(model::TComponentManager& registry) {
  model::RegisterSensorClasses(registry);
  const platform::TClassInfo* classes[] = {
      &model::TLEDScreen::StaticClassInfo(),  &model::TLeaf::StaticClassInfo(),
      &model::TText::StaticClassInfo(),       &model::TDateTimeComponent::StaticClassInfo(),
      &model::TMultiText::StaticClassInfo(),  &model::TPhoto::StaticClassInfo(),
      &model::TCountUp::StaticClassInfo(),    &model::TCountDown::StaticClassInfo(),
      &model::TAVIPlayer::StaticClassInfo(),  &model::TAnalogClock::StaticClassInfo(),
      &model::TMultiString::StaticClassInfo(), &model::TMultiCard::StaticClassInfo(),
      &model::TCards::StaticClassInfo(),      &model::TWordObject::StaticClassInfo(),
      &model::TTableObject::StaticClassInfo(), &model::TStringFile::StaticClassInfo(),
      &model::TCampaignTime::StaticClassInfo(),
  };
  for (const platform::TClassInfo* cls : classes)
    if (!registry.IsRegistered(*cls)) registry.RegisterClass(*cls);
}

// When the file does not load, the root is left untouched. An empty project gets one screen and
// returns; otherwise every screen without pages gets one page.
void LoadDefaultProject(model::TConstructer& root, const std::string& gbkPath) {
  if (!root.LoadFromFile(gbkPath)) return;
  if (root.ScreenCount() == 0) {
    root.AddScreen("");
    return;
  }
  for (int i = 0; i < root.ScreenCount(); ++i)
    if (root.GetLeafCount(i) == 0) root.AddLeaf(i);
}

// window_ sends its messages to HandleMessage. The timer stays off until Create succeeds. Panels
// 0, 2, 4 and 6 hold fixed labels, panel 5 starts as unknown power (-1), and panels 1 and 3 are
// filled in when a screen is shown.
TDesignForm::TDesignForm(TMainView& view, TDialogs& dialogs, TClipboardAccess& clipboard, TMainOptions options)
    : view_(view),
      dialogs_(dialogs),
      clipboard_(clipboard),
      options_(Resolved(std::move(options))),
      settings_(options_.ProgramDir + "Param.ini", options_.SettingsStorage),
      window_([this](uint32_t message, uintptr_t wParam, intptr_t lParam) {
        return HandleMessage(message, wParam, lParam);
      }),
      timer1_(std::make_unique<platform::TTimer>(*options_.Clock)),
      tempFiles_(*options_.Clock) {
  timer1_->SetEnabled(false);
  timer1_->SetInterval(Timer1Interval);
  timer1_->SetOnTimer([this] { Timer1Timer(); });
  container_.SetName("Container");
  panels_[0] = platform::Utf8ToGbk("当前控制卡");
  panels_[2] = platform::Utf8ToGbk("系统状态");
  panels_[4] = platform::Utf8ToGbk("电源状态");
  panels_[5] = PowerText(-1);
  panels_[6] = platform::Utf8ToGbk("小帖士");
}

TDesignForm::~TDesignForm() = default;

// Example: "a.spj" gives the program title followed by " - a.spj", and an empty name gives the
// title alone.
std::string TDesignForm::CaptionFor(std::string_view gbkFile) {
  std::string caption = platform::Utf8ToGbk("LED显示屏控制软件");
  if (!gbkFile.empty()) {
    caption += " - ";
    caption += gbkFile;
  }
  return caption;
}

void TDesignForm::SetCurrentFile(std::string gbkPath) {
  currentFile_ = std::move(gbkPath);
  view_.SetCaption(Caption());
}

// With Maximized at 0 the saved bounds are used, defaulting to 0, 0, 640 by 480. A false return
// leaves created_ unset and the timer off, so FirstShow and Destroy do nothing.
bool TDesignForm::Create() {
  model::SetLoadMode(model::LoadModeNormal);
  TWindowPlacement placement;
  placement.Maximized = settings_.ReadInteger(Param, "Maximized", 1) != 0;
  if (!placement.Maximized) {
    placement.Left = int(settings_.ReadInteger(Param, "Left", 0));
    placement.Top = int(settings_.ReadInteger(Param, "Top", 0));
    placement.Width = int(settings_.ReadInteger(Param, "Width", 640));
    placement.Height = int(settings_.ReadInteger(Param, "Height", 480));
  }
  view_.SetPlacement(placement);

  // A start already asked to end (Ctrl+C) asks for no password.
  if (settings_.ReadInteger(Param, "Enter", 0) == 1 && (platform::StopRequested() || !dialogs_.InputPassword()))
    return false;

  currentFile_ = LoadRecentFiles();
  view_.SetCaption(Caption());
  // The marquee starts at the right edge of the tips area and scrolls left from there.
  marqueeOffset_ = view_.StatusBarClientWidth() - TipsAreaLeft;
  timer1_->SetEnabled(true);
  created_ = true;
  return true;
}

// The newest recent file becomes the current file. With an empty list the result is "", and
// LoadProject then uses Default.spj.
std::string TDesignForm::LoadRecentFiles() {
  auto items = RecentMenuItems(ReadRecentFiles(settings_));
  view_.SetRecentFiles(items);
  return items.empty() ? std::string() : items.front().Path;
}

void TDesignForm::AddRecentFile() { editor::AddRecentFile(settings_, currentFile_); }

void TDesignForm::OpenRecentFile(const std::string& gbkPath) {
  if (hooks_.OpenRecentFile) hooks_.OpenRecentFile(gbkPath);
}

// Runs only once, and only after a successful Create. Two arguments, "p" followed by a file, name
// the project to open.
void TDesignForm::FirstShow() {
  if (shown_ || !created_) return;
  shown_ = true;
  tempFolder_ = platform::GbkPathFromOs(platform::TempDir());

  view_.SetObjectListHeight(int(settings_.ReadInteger(Param, "ObjectList Height", 160)));
  view_.SetMenuThreePosition(int(settings_.ReadInteger(Param, "Menu Three Left", 0)),
                             int(settings_.ReadInteger(Param, "Menu Three Top", 34)));
  tips_.SetIndex(int(settings_.ReadInteger(Param, "Tip", 0)));
  LoadTips();

  const auto& args = options_.Args;
  const bool named = args.size() == 2 && platform::GbkSameText(args[0], "p");
  // A relative name is the file in the folder the program was started in; made absolute, it still
  // names that file in the recent list when the program starts elsewhere next.
  if (named) currentFile_ = platform::GbkPathFromOs(platform::AbsolutePath(platform::OsPathFromGbk(args[1])));

  // The root is loaded before ConnectProjectRoot, so its callbacks attach to the new root. The
  // posted message makes the failure box and the preview run after the window shows.
  LoadProject(named);
  view_.SetCaption(Caption());
  ShowCurrentPage();
  if (hooks_.ShowProject) hooks_.ShowProject();
  ConnectProjectRoot();
  if (hooks_.RebuildTree) hooks_.RebuildTree();
  ShowCurrentScreenPanels();
  if (model::TLEDScreen* screen = CurrentScreenObject()) SetEditAreaSize(screen->ScreenWidth(), screen->ScreenHeight());
  platform::PostMessageTo(window_.Handle(), WM_START_PREVIEW);
}

// A new root loads the current file, else "Default.spj". A file named on the command line
// that does not open is reported once the window shows, as any failed open is.
void TDesignForm::LoadProject(bool named) {
  // openFailed_ is set only for a file named on the command line. A recent file that is missing or
  // fails to load quietly leaves the current file empty.
  model::TConstructer& root = NewProjectRoot();
  openFailed_ = false;
  if (!currentFile_.empty() && platform::RegularFileExists(platform::OsPathFromGbk(currentFile_))) {
    // A file that does not load is no longer the current file, so a save asks for a name
    // instead of overwriting it with what the root holds.
    if (!root.LoadFromFile(currentFile_)) {
      currentFile_.clear();
      openFailed_ = named;
    }
  } else {
    editor::LoadDefaultProject(root, platform::GbkPathFromOs(options_.ProgramDir + "Default.spj"));
    currentFile_.clear();
    openFailed_ = named;
  }
  currentScreen_ = 0;
  currentPage_ = 0;
}

// The old root is freed before the new one is built, so only one root exists at a time.
model::TConstructer& TDesignForm::NewProjectRoot() {
  root_.reset();
  root_ = std::make_unique<model::TConstructer>(nullptr);
  root_->SetCardPrompts(options_.CardPrompts);
  return *root_;
}

// The callbacks capture this, so they must be reattached after every NewProjectRoot.
void TDesignForm::ConnectProjectRoot() {
  if (!root_) return;
  root_->OnStatusChanged = [this](platform::TObject* sender) { ProjectStatusChanged(sender); };
  root_->OnParamChanged = [this](platform::TObject*) { ProjectParamChanged(); };
}

// Null while there is no root; otherwise whatever GetScreen returns for the current index.
model::TLEDScreen* TDesignForm::CurrentScreenObject() const {
  return root_ ? root_->GetScreen(currentScreen_) : nullptr;
}

model::TLeaf* TDesignForm::CurrentLeaf() const {
  return root_ ? root_->GetLeaf(currentScreen_, currentPage_) : nullptr;
}

void TDesignForm::ShowCurrentPage() {
  model::TLeaf* page = CurrentLeaf();
  // A project may hold a screen without pages, or no screen: then nothing is shown.
  if (!page) return;
  page->SetParent(&container_);
  page->SetAlign(platform::alClient);
  page->SetActive(true);
}

void TDesignForm::ShowCurrentScreenPanels() {
  model::TLEDScreen* screen = CurrentScreenObject();
  if (screen) ShowScreenPanels(screen->Text(), screen->Status());
  else ShowScreenPanels("", model::TLEDScreen::StatusNotKnown);
}

// Panels 3 and 5 always show the current screen, whichever screen changed.
void TDesignForm::ProjectStatusChanged(platform::TObject* sender) {
  // The panels change only while a current screen exists. The hook still receives any screen that
  // sent the change.
  if (model::TLEDScreen* current = CurrentScreenObject()) {
    panels_[5] = PowerText(current->Power());
    panels_[3] = ScreenStatusText(current->Status());
    screenStatus_ = current->Status();
    view_.StatusPanelsChanged();
  }
  auto* screen = dynamic_cast<model::TLEDScreen*>(sender);
  if (screen && hooks_.ScreenStatusChanged) hooks_.ScreenStatusChanged(*screen);
}

void TDesignForm::ProjectParamChanged() {
  if (model::TLEDScreen* screen = CurrentScreenObject()) SetEditAreaSize(screen->ScreenWidth(), screen->ScreenHeight());
}

// When Tips.txt does not load, the welcome tip is shown and no index is written. An empty file
// shows the built-in tip. Otherwise the list advances from the index stored in Param.ini, and the
// new index is saved.
void TDesignForm::LoadTips() {
  if (!tips_.LoadFromFile(options_.ProgramDir + "Tips.txt")) {
    tips_.SetCurrent(TTips::WelcomeTip());
    return;
  }
  if (tips_.Lines().empty()) tips_.SetCurrent(TTips::BuiltInTip());
  else tips_.Advance();
  WriteTipIndex();
}

void TDesignForm::WriteTipIndex() { settings_.WriteInteger(Param, "Tip", tips_.Index()); }

// Tests only the first argument, so "p" alone also starts the preview, while FirstShow needs a
// file name as well.
bool TDesignForm::StartedWithPreview() const {
  return !options_.Args.empty() && platform::GbkSameText(options_.Args[0], "p");
}

intptr_t TDesignForm::HandleMessage(uint32_t message, uintptr_t wParam, intptr_t) {
  switch (message) {
    // A missing EditObject hook, or one that returns false, falls through to the property editor.
    case WM_EDIT_OBJECT:
      if (hooks_.EditObject && hooks_.EditObject(TControlId(wParam))) break;
      [[fallthrough]];
    case WM_EDIT_PROPERTY:
      if (hooks_.EditProperty) hooks_.EditProperty(TControlId(wParam));
      break;
    case WM_START_PREVIEW:
      // The flag is cleared before the modal box, so messages handled inside that box cannot show
      // it a second time.
      if (openFailed_) {
        openFailed_ = false;
        dialogs_.MessageBox(OpenFailureText(), MessageCaption(), TMessageIcon::None, TMessageButtons::Ok);
      }
      if (StartedWithPreview() && hooks_.PreviewAll) hooks_.PreviewAll();
      break;
    default:
      break;
  }
  return 0;
}

// answerNo discards the edits without asking. Cancel, or a closed box, returns false and keeps the
// window open. Closing stops the timer, records the current file as recent and empties a
// display-format clipboard.
bool TDesignForm::CloseQuery(bool answerNo) {
  if (modified_) {
    TMessageAnswer answer = TMessageAnswer::No;
    if (!answerNo)
      answer = dialogs_.MessageBox(platform::Utf8ToGbk("您已修改过正在编辑的内容，是否保存修改?"), MessageCaption(),
                                   TMessageIcon::Question, TMessageButtons::YesNoCancel);
    if (answer != TMessageAnswer::Yes && answer != TMessageAnswer::No) return false;
    if (answer == TMessageAnswer::Yes) {
      // A save that wrote nothing (its dialog cancelled, the write failed) keeps the window
      // open with the edits.
      if (!hooks_.Save || !hooks_.Save()) {
        modified_ = true;
        return false;
      }
    }
  }
  timer1_->SetEnabled(false);
  AddRecentFile();
  if (clipboard_.HasDisplayFormat()) clipboard_.Clear();
  return true;
}

// Runs at most once, and only after a successful Create. Maximized is written as the text "1" or
// "0", which Create reads back as an integer.
void TDesignForm::Destroy() {
  if (!created_ || destroyed_) return;
  destroyed_ = true;
  const TWindowPlacement placement = view_.Placement();
  settings_.WriteString(Param, "Maximized", placement.Maximized ? "1" : "0");
  settings_.WriteInteger(Param, "Left", placement.Left);
  settings_.WriteInteger(Param, "Top", placement.Top);
  settings_.WriteInteger(Param, "Width", placement.Width);
  settings_.WriteInteger(Param, "Height", placement.Height);
  settings_.WriteInteger(Param, "ObjectList Height", view_.ObjectListHeight());
  settings_.WriteInteger(Param, "Menu Three Left", view_.MenuThreeLeft());
  settings_.WriteInteger(Param, "Menu Three Top", view_.MenuThreeTop());
  // Every key of this run (window, tips, recent files) reaches the file in this one save.
  settings_.Save();
  timer1_->SetEnabled(false);
  tips_ = TTips();
  if (hooks_.FreeProject) hooks_.FreeProject();
  root_.reset();
}

// Example: with a tip 200 pixels wide and the offset at -199, the step to -200 gives 0, which is
// below 1. The tip has then left the area, so the offset resets to 0 and the next tip begins.
void TDesignForm::Timer1Timer() {
  tempFiles_.Tick();
  const int area = std::max(0, view_.StatusBarClientWidth() - TipsAreaLeft);
  // Taken before the offset moves, so it can be compared with the runs after the step.
  const std::vector<TTipRun> shown = TipRuns(area);
  --marqueeOffset_;
  bool stepped = true;  // the strip of tips moved one pixel left, nothing else changed
  if (marqueeOffset_ + view_.TipTextWidth(tips_.Current()) < 1) {
    marqueeOffset_ = 0;
    stepped = false;
    const int before = tips_.Index();
    // The index is stored only when it moved: a list of empty lines would otherwise rewrite the
    // settings file at every tick.
    if (tips_.Advance() && tips_.Index() != before) WriteTipIndex();
  }
  // Drawn again only when what it shows moved: tips of empty lines show nothing at all.
  if (TipRuns(area) == shown) return;
  if (stepped)
    view_.TipsAreaScrolled(-1);
  else
    view_.TipsAreaChanged();
}

std::vector<TTipRun> TDesignForm::TipRuns(int width) const {
  return tips_.Runs(marqueeOffset_, width, [this](const std::string& text) { return view_.TipTextWidth(text); });
}

// The 6 pixels are a 3-pixel border on each side: a 128×64 screen gives a 134×70 edit panel.
void TDesignForm::SetEditAreaSize(int width, int height) {
  editWidth_ = width + 6;
  editHeight_ = height + 6;
  // `Container` fills the edit panel inside its 3-pixel border, so the page shows at the
  // screen's size.
  container_.SetBounds(0, 0, width, height);
  view_.SetEditPanelSize(editWidth_, editHeight_);
}

void TDesignForm::ShowScreenPanels(const std::string& screenText, int status) {
  panels_[1] = screenText;
  panels_[3] = ScreenStatusText(status);
  screenStatus_ = status;
  view_.StatusPanelsChanged();
}

void TDesignForm::ShowPower(int power) {
  panels_[5] = PowerText(power);
  view_.StatusPanelsChanged();
}

void TDesignForm::SetStatusText(std::string gbk) {
  panels_[3] = std::move(gbk);
  view_.StatusPanelsChanged();
}

// An out-of-range index, or the tips panel (which the marquee draws), gives an empty string.
const std::string& TDesignForm::StatusPanelText(int index) const {
  static const std::string none;
  if (index < 0 || index >= StatusPanelCount || index == TipsPanel) return none;
  return panels_[size_t(index)];
}

// Panel 3 is green only while the screen status is 1, and red otherwise. Panels without a colour
// of their own are blue.
uint32_t TDesignForm::StatusPanelColor(int index) const {
  if (index == 3) return screenStatus_ == 1 ? PureGreen : PureRed;
  if (index == TipsPanel) return TipsColor;
  return PureBlue;
}

}  // namespace editor
