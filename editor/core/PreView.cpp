/*
 * Builds preview requests from a screen and a program written into the shared preview stream,
 * shows them one at a time, and plays them through the display simulator. PreviewPage and
 * PreviewAll clear the preview stream, write a program into it, copy its bytes, the screen's size
 * and its parameter block into a TPreviewRequest and hand that to the dialogs' ShowPreview; guard
 * objects undo their changes when the call ends, normally or by an exception. TPreviewQueue holds
 * back requests that arrive while a modal preview is open. TPreviewPlayer loads the library on
 * each Start, creates the simulation over its own copies, steps it on each timer tick and destroys
 * and unloads it on Stop.
 */
#include "PreView.h"

#include <dlfcn.h>

#include <algorithm>
#include <new>

#include "editor/core/Main.h"
#include "model/FormConstructEx.h"
#include "model/ProgramRecords.h"
#include "model/stream/ProgramHeader.h"
#include "model/stream/RecordKinds.h"
#include "model/stream/StreamContext.h"
#include "platform/base/AppPaths.h"
#include "platform/base/ByteOrder.h"
#include "platform/base/GbkText.h"

namespace editor {

namespace {

// Byte offsets in the parameter block: the u16 colour mode, the u16 step time and the u32 flags.
constexpr size_t ColorModeOffset = 4;
constexpr size_t StepTimeOffset = 6;
constexpr size_t FlagsOffset = 8;

// Empties the preview stream when the caller leaves, however it leaves.
struct TPreviewStreamClear {
  // A destructor, so the stream is emptied even when writing or showing the preview throws.
  ~TPreviewStreamClear() { model::StreamContext().PreviewStream().Clear(); }
};

}  // namespace

uint32_t PreviewInterval(int stepTime) {
  // Clamped as int64, so a negative int stays negative: 0 gives 20, -1 gives 20 and 5000 gives
  // 2000.
  return uint32_t(std::clamp<int64_t>(stepTime, MinStepTime, MaxStepTime));
}

int PreviewColorMode(const TPreviewRequest& request) {
  return platform::LoadU16(&request.ParamBlock[ColorModeOffset]);
}

int PreviewStepTime(const TPreviewRequest& request) {
  return platform::LoadU16(&request.ParamBlock[StepTimeOffset]);
}

TPreviewRequest PreviewRequest(const model::TLEDScreen& screen, std::span<const uint8_t> program) {
  TPreviewRequest request;
  request.Width = uint16_t(screen.ScreenWidth());
  request.Height = uint16_t(screen.ScreenHeight());
  request.Program.assign(program.begin(), program.end());
  // Copies the screen's whole block, so request.ParamBlock must be at least that long.
  std::copy(screen.ParamBlock().begin(), screen.ParamBlock().end(), request.ParamBlock.begin());
  return request;
}

void WritePagePreview(const model::TLEDScreen& screen, model::TLeaf& page, model::TProgramStream& stream) {
  const int mode = screen.ColorMode();
  // Set in the shared stream context before the header, so the header and the page record are
  // written for the screen's mode.
  model::StreamContext().SetColorMode(mode);
  model::WriteProgramHead(stream, model::rkSendHeader, mode, 1, 0);
  model::SetRecordSelf(page, stream);
}

void PreviewPage(TDesignForm& form, TDialogs& dialogs, model::TLEDScreen& screen, model::TLeaf& page) {
  // Converted to GBK once and kept.
  static const std::string building = platform::Utf8ToGbk("正在形成预览数据...");
  form.SetStatusText(building);
  // Once the preview has closed (or could not be built) the panel says what is true again: the
  // current card's status.
  struct TStatusBack {
    TDesignForm& Form;
    ~TStatusBack() { Form.ShowCurrentScreenPanels(); }
  } statusBack{form};
  model::TProgramStream& stream = model::StreamContext().PreviewStream();
  TPreviewStreamClear clear;
  // Emptied before writing as well, so bytes left in the stream do not come before the header.
  stream.Clear();
  WritePagePreview(screen, page, stream);
  TPreviewRequest request = PreviewRequest(screen, stream.Bytes());
  // The page may go while the preview is up (messages run inside it): it is looked up again.
  platform::TComponentRef<model::TLeaf> shown(&page);
  // Stays inactive until the TReactivate guard below runs.
  page.SetActive(false);
  struct TReactivate {
    platform::TComponentRef<model::TLeaf>& Page;
    ~TReactivate() {
      // The page is reactivated only when it still exists.
      if (Page) Page->SetActive(true);
    }
  } reactivate{shown};
  // Returns when the preview closes. The guards then run in reverse order: the page is
  // reactivated, the stream cleared, and the status panels restored.
  dialogs.ShowPreview(request);
}

void PreviewAll(TDialogs& dialogs, model::TLEDScreen& screen) {
  model::TProgramStream& stream = model::StreamContext().PreviewStream();
  TPreviewStreamClear clear;
  stream.Clear();
  model::WriteProgramRecords(screen, model::rkSendHeader, stream, screen.ColorMode());
  TPreviewRequest request = PreviewRequest(screen, stream.Bytes());
  // The card's own flags (polarity, cascade type...) stay with the screen: only the preview's
  // copy is cleared.
  platform::StoreU32(&request.ParamBlock[FlagsOffset], 0);
  dialogs.ShowPreview(request);
}

void PreviewPage(TDesignForm& form, TDialogs& dialogs) {
  model::TLEDScreen* screen = form.CurrentScreenObject();
  model::TLeaf* page = form.CurrentLeaf();
  if (screen && page) PreviewPage(form, dialogs, *screen, *page);
}

void PreviewAll(TDesignForm& form, TDialogs& dialogs) {
  if (model::TLEDScreen* screen = form.CurrentScreenObject()) PreviewAll(dialogs, *screen);
}

void ShowReadBackPreview(TDialogs& dialogs, const model::TLEDScreen& source, std::span<const uint8_t> program) {
  // The stream is not used: the program span is copied straight into the request.
  dialogs.ShowPreview(PreviewRequest(source, program));
}

// ---- TPreviewQueue ----------------------------------------------------------------------------

void TPreviewQueue::Show(TPreviewRequest request) {
  if (open_) {
    // A nested call from inside the open preview's modal loop lands here. Run_ is not called
    // again.
    waiting_.push_back(std::move(request));
    return;
  }
  struct TClose {
    TPreviewQueue& Queue;
    bool Done = false;
    // Runs on a normal end and on an exception: open_ is always reset.
    ~TClose() {
      Queue.open_ = false;
      // A preview that failed takes those waiting for it along: nobody is left to show them.
      if (!Done) Queue.waiting_.clear();
    }
  } close{*this};
  open_ = true;
  run_(request);
  // Also runs requests that nested Show calls queued while run_ was open.
  while (!waiting_.empty()) {
    const TPreviewRequest next = std::move(waiting_.front());
    // Taken off the deque before it runs, so nested calls queue behind it and it never runs twice.
    waiting_.pop_front();
    run_(next);
  }
  close.Done = true;
}

// ---- TDisplayLibrary --------------------------------------------------------------------------

bool TDisplayLibrary::Load(const std::string& name) {
  // Drops any earlier handle first, so a second Load does not leak it.
  Unload();
  // RTLD_NOW resolves all of the library's symbols now, so an incomplete library fails here and
  // not at its first call.
  handle_ = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) return false;
  Create = reinterpret_cast<TDisplayCreateProc>(dlsym(handle_, "Display_Create"));
  Step = reinterpret_cast<TDisplayStepProc>(dlsym(handle_, "Display_Step"));
  Destroy = reinterpret_cast<TDisplayDestroyProc>(dlsym(handle_, "Display_Destroy"));
  // All three calls are needed; with any one missing the library is closed again.
  if (Create && Step && Destroy) return true;
  Unload();
  return false;
}

void TDisplayLibrary::Unload() {
  Create = nullptr;
  Step = nullptr;
  Destroy = nullptr;
  if (handle_) dlclose(handle_);
  handle_ = nullptr;
}

// ---- TPreviewPlayer ---------------------------------------------------------------------------

TPreviewPlayer::TPreviewPlayer(TDialogs& dialogs, TPreviewOptions options)
    : dialogs_(dialogs), options_(std::move(options)), timer_(*options_.Clock) {
  if (options_.ProgramDir.empty()) options_.ProgramDir = platform::ProgramDir();
  // Off until Start succeeds. Running(), and with it Step and Stop, depend on this state.
  timer_.SetEnabled(false);
  timer_.SetOnTimer([this] { Step(); });
}

TPreviewPlayer::~TPreviewPlayer() { Stop(); }

std::string TPreviewPlayer::FontPath() const { return options_.ProgramDir + DisplayFontFile; }

void TPreviewPlayer::Start(const TPreviewRequest& request) {
  // Ends any simulation an earlier Start left running before the copies it reads are replaced.
  Stop();
  request_ = request;
  // Zeroed pixels give a black screen; the stride is width times 4 bytes per row.
  pixels_.assign(size_t(request_.Width) * request_.Height, 0);
  surface_ = {pixels_.data(), request_.Width, request_.Height, int32_t(request_.Width) * 4};

  if (!library_.Load(options_.Library)) {
    static const std::string text = platform::Utf8ToGbk("软件不全，无法执行预览功能，请与软件供应商联系!");
    static const std::string caption = platform::Utf8ToGbk("错误信息");
    dialogs_.MessageBox(text, caption, TMessageIcon::Error, TMessageButtons::Ok);
    // The timer stays off, so Step and Stop do nothing after this failure.
    return;
  }
  const std::string font = FontPath();
  // The simulator keeps reading what it is given until Display_Destroy: the player's own copies,
  // which nothing else changes while it plays.
  library_.Create(font.c_str(), PreviewColorMode(request_), request_.Width, request_.Height, &surface_,
                  request_.Program.data(), request_.ParamBlock.data(), uint32_t(request_.Program.size()));
  // A zeroed block's step time of 0 gives a 20 ms interval here.
  timer_.SetInterval(PreviewInterval(PreviewStepTime(request_)));
  timer_.SetEnabled(true);
}

void TPreviewPlayer::Step() {
  if (!Running()) return;
  library_.Step(&surface_);
  if (OnPainted) OnPainted();
}

void TPreviewPlayer::Stop() {
  // The timer runs only after a successful Create, so Destroy is called only for a simulation that
  // exists.
  if (!Running()) return;
  timer_.SetEnabled(false);
  // Destroy comes before Unload because it lives in the library.
  library_.Destroy();
  library_.Unload();
}

}  // namespace editor
