/*
 * Runs timers on the real event loop and checks when their callbacks fire and what those callbacks
 * may do to timers. A test starts timers with a context structure, pumps the loop until a
 * condition holds or a limit passes, then reads what the callbacks recorded. Timers stay valid
 * after they stop, so a test has to destroy its own; the last test relies on none being left
 * pending.
 */
#include "base/timer.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/clock.h"
#include "base/error.h"
#include "tests/support/alert_capture.h"
#include "tests/support/loop_pump.h"
#include "tests/support/raised_code.h"

namespace tandrel {
namespace {

struct Log {
  int fired = 0;
  int restartsLeft = 0;
  // Starts as true, so reading false later proves that a callback ran and found its timer stopped.
  bool runningInCallback = true;
  std::vector<uint64_t> times;
};

void Fire(void* context, Timer* timer) {
  auto* log = static_cast<Log*>(context);
  ++log->fired;
  log->times.push_back(MonotonicMillis());
  log->runningInCallback = TimerIsRunning(timer);
}

void FireAndRestart(void* context, Timer* timer) {
  auto* log = static_cast<Log*>(context);
  Fire(context, timer);
  // The count is tested before it is lowered: starting from 3, three firings restart the timer and
  // the fourth does not, which makes 4 in all.
  if (log->restartsLeft-- > 0) TimerRestart(timer, 5, false);
}

TEST(Timer, OneShotIsStoppedBeforeItsCallbackAndMayRestartItself) {
  Log log;
  log.restartsLeft = 3;
  Timer* timer = TimerStart(FireAndRestart, &log, 5, false);
  EXPECT_TRUE(testing::PumpUntil([&] { return log.fired == 4; }, 3000));
  EXPECT_FALSE(log.runningInCallback);
  // After the last callback declined to restart it, it stays stopped but valid.
  testing::PumpUntil([] { return false; }, 40);
  EXPECT_EQ(log.fired, 4);
  EXPECT_FALSE(TimerIsRunning(timer));
  TimerRestart(timer, 1, false);
  EXPECT_TRUE(testing::PumpUntil([&] { return log.fired == 5; }, 3000));
  TimerDestroy(timer);
}

TEST(Timer, RepeatingKeepsFiringUntilStopped) {
  Log log;
  // Read before the timer starts, so the measured gaps can only come out longer than the true ones
  // and the lower bounds below hold.
  uint64_t started = MonotonicMillis();
  Timer* timer = TimerStart(Fire, &log, 10, true);
  EXPECT_TRUE(testing::PumpUntil([&] { return log.fired >= 5; }, 3000));
  EXPECT_TRUE(log.runningInCallback);
  TimerStop(timer);
  int fired = log.fired;
  testing::PumpUntil([] { return false; }, 40);
  EXPECT_EQ(log.fired, fired);
  // Never early: the n-th firing comes n intervals after the start at the soonest (a
  // late one may be followed by a shorter gap, which keeps the rate).
  for (size_t i = 0; i < log.times.size(); ++i) EXPECT_GE(log.times[i] - started, 10u * (i + 1));
  TimerDestroy(timer);
}

void Raise(void*, Timer*) { RaiseError(ErrHardwareBusy); }

TEST(Timer, CallbackErrorsAreReportedAndTheLoopGoesOn) {
  testing::AlertCapture capture;
  Log log;
  Timer* raising = TimerStart(Raise, nullptr, 1, false);
  Timer* after = TimerStart(Fire, &log, 2, false);
  EXPECT_TRUE(testing::PumpUntil([&] { return log.fired == 1; }, 3000));
  // The loop was pumped until the second timer fired, which is due after the raising one. One
  // alert and one firing together show that the error did not stop the loop.
  ASSERT_EQ(capture.shown().size(), 1u);
  EXPECT_EQ(capture.shown()[0].text, "Hardware is busy.\r(ID 1/22)");
  TimerDestroy(raising);
  TimerDestroy(after);
}

struct Pair {
  Timer* other = nullptr;
  int fired = 0;
};

void DestroyOther(void* context, Timer*) {
  auto* pair = static_cast<Pair*>(context);
  ++pair->fired;
  TimerDestroy(pair->other);
  pair->other = nullptr;
}

TEST(Timer, ACallbackMayDestroyAnotherDueTimer) {
  Pair first;
  Pair second;
  Timer* a = TimerStart(DestroyOther, &first, 0, false);
  Timer* b = TimerStart(DestroyOther, &second, 0, false);
  first.other = b;
  second.other = a;
  // Both links are set before the loop is pumped, so whichever callback runs first finds its
  // target.
  testing::PumpUntil([] { return false; }, 30);
  // Whichever ran first destroyed the other before it could run.
  EXPECT_EQ(first.fired + second.fired, 1);
  // The timer that fired is the one still alive, because it destroyed the other.
  TimerDestroy(first.fired ? a : b);
}

TEST(Timer, BadArgumentsAndStaleTimers) {
  EXPECT_EQ(testing::RaisedCode([] { TimerStart(nullptr, nullptr, 10, false); }), ErrInvalidValue);
  Log log;
  Timer* timer = TimerStart(Fire, &log, 10, false);
  TimerDestroy(timer);
  TimerDestroy(timer);  // stale: ignored
  TimerDestroy(nullptr);
  // Destroying a stale or null timer is ignored, but stopping or restarting one raises an error,
  // with different codes for stale and null.
  EXPECT_EQ(testing::RaisedCode([&] { TimerStop(timer); }), ErrInvalidObject);
  EXPECT_EQ(testing::RaisedCode([] { TimerRestart(nullptr, 1, false); }), ErrInvalidValue);
  // -1 means that no timer is waiting. A zero would instead be a timer due now.
  EXPECT_EQ(TimerMillisUntilNext(), -1);
}

}  // namespace
}  // namespace tandrel
