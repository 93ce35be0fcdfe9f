// The message queue and timers of platform/base running inside Qt's event loop, and the error
// guard.
#include "editor/ui/MessagePump.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <stdexcept>
#include <thread>

#include "editor/core/tests/Fakes.h"
#include "editor/ui/ErrorGuard.h"
#include "platform/base/GbkText.h"
#include "platform/base/MessageWindow.h"
#include "platform/base/Timer.h"

namespace editor::ui {
namespace {

constexpr int Generous = 10000;  // ms; reached only when something is broken

// Runs a loop until `loop.quit()` or the safety limit; false when the limit ended it.
bool RunLoop(QEventLoop& loop) {
  bool timedOut = false;
  QTimer limit;
  limit.setSingleShot(true);
  // The limit is a local with the loop as context, so its timeout can only set timedOut while exec
  // runs; a quit from anywhere else leaves it false and RunLoop returns true.
  QObject::connect(&limit, &QTimer::timeout, &loop, [&] {
    timedOut = true;
    loop.quit();
  });
  limit.start(Generous);
  loop.exec();
  return !timedOut;
}

// A thread's blocking send must be answered by the handler on the thread running the Qt loop, and
// its return value must reach the sender.
TEST(MessagePump, AThreadsBlockingSendIsHandledInTheQtLoop) {
  TMessagePump pump;
  QEventLoop loop;
  std::thread::id handledOn;
  platform::TMessageWindow window([&](uint32_t message, uintptr_t, intptr_t) -> intptr_t {
    handledOn = std::this_thread::get_id();
    loop.quit();
    return message + 1;
  });
  std::optional<intptr_t> result;
  // SendMessageTo blocks this thread until the handler returns message + 1, so 0x401 comes back as
  // 0x402 and result is set before join.
  std::thread sender([&] { result = platform::SendMessageTo(window.Handle(), 0x401); });
  EXPECT_TRUE(RunLoop(loop));
  sender.join();
  // The handler must not run on the sender thread.
  EXPECT_EQ(handledOn, std::this_thread::get_id());
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(*result, 0x402);
}

TEST(MessagePump, AHandlersNestedLoopKeepsMessagesComing) {
  TMessagePump pump;
  QEventLoop outer;
  bool innerHandled = false;
  std::thread sender;
  platform::TMessageWindow inner([&](uint32_t, uintptr_t, intptr_t) -> intptr_t {
    innerHandled = true;
    return 7;
  });
  std::optional<intptr_t> result;
  platform::TMessageWindow window([&](uint32_t, uintptr_t, intptr_t) -> intptr_t {
    // As a modal dialog would: a nested loop inside the handler, while a link thread sends.
    QEventLoop nested;
    sender = std::thread([&] {
      result = platform::SendMessageTo(inner.Handle(), 0x401);
      // Queued, so quit runs on the thread that owns nested, after the sender's blocking send has
      // been answered inside the nested loop.
      QMetaObject::invokeMethod(&nested, "quit", Qt::QueuedConnection);
    });
    EXPECT_TRUE(RunLoop(nested));
    outer.quit();
    return 0;
  });
  // Posted, not sent, so the handler runs from within the outer Qt loop and its nested loop sits
  // inside it.
  platform::PostMessageTo(window.Handle(), 0x401);
  EXPECT_TRUE(RunLoop(outer));
  // sender is only assigned inside the handler, so it can be joined only after the outer loop
  // ends.
  sender.join();
  EXPECT_TRUE(innerHandled);
  EXPECT_EQ(result, 7);
}

TEST(MessagePump, ATimerFiresWithNothingElseQueued) {
  TMessagePump pump;
  QEventLoop loop;
  int fired = 0;
  platform::TTimer timer;
  timer.SetInterval(5);
  timer.SetOnTimer([&] {
    // Nothing is posted, so only the timer wakes the loop; the third tick quits it.
    if (++fired == 3) loop.quit();
  });
  EXPECT_TRUE(RunLoop(loop));
  EXPECT_EQ(fired, 3);
}

TEST(MessagePump, AThrowingHandlerIsShownAndTheLoopGoesOn) {
  TMessagePump pump;
  test::TFakeDialogs dialogs;
  TErrorGuard::SetDialogs(&dialogs);
  QEventLoop loop;
  std::vector<int> handled;
  platform::TMessageWindow* self = nullptr;
  platform::TMessageWindow window([&](uint32_t message, uintptr_t, intptr_t) -> intptr_t {
    handled.push_back(int(message));
    if (message == 1) throw std::runtime_error(platform::Utf8ToGbk("坏了"));
    if (message == 2) {
      // A Qt event handler that throws: caught where the application delivers events.
      QTimer::singleShot(0, [&] {
        // Posted before the throw, so message 3 arrives only if the loop survives the exception
        // from the Qt timer.
        platform::PostMessageTo(self->Handle(), 3);
        throw std::logic_error("from a Qt timer");
      });
    }
    if (message == 3) loop.quit();
    return 0;
  });
  self = &window;
  platform::PostMessageTo(window.Handle(), 1);
  platform::PostMessageTo(window.Handle(), 2);
  EXPECT_TRUE(RunLoop(loop));
  // Cleared before the assertions, so an early return cannot leave the guard pointing at the
  // destroyed fake.
  TErrorGuard::SetDialogs(nullptr);
  EXPECT_EQ(handled, (std::vector<int>{1, 2, 3}));
  // One box for the handler's exception and one for the Qt timer's.
  ASSERT_EQ(dialogs.Boxes.size(), 2u);
  EXPECT_EQ(dialogs.Boxes[0].Text, platform::Utf8ToGbk("坏了"));
  EXPECT_EQ(dialogs.Boxes[0].Caption, platform::Utf8ToGbk("提示信息"));
  EXPECT_EQ(dialogs.Boxes[0].Icon, TMessageIcon::Error);
  EXPECT_EQ(dialogs.Boxes[0].Buttons, TMessageButtons::Ok);
  EXPECT_EQ(dialogs.Boxes[1].Text, "from a Qt timer");
}

}  // namespace
}  // namespace editor::ui
