/*
 * Opens the information window of a call and checks what it shows and what its slider, keys and
 * buttons do. The calls are bare records put straight into the application's list, so no network
 * is involved. Sound runs through the disk sound fixture, and one test opens a real output to see
 * the slider's value arrive there. Clicks and keys go through the in-memory screen, which has to
 * settle before input can count on the window having the focus.
 */
#include "app/call_window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app_core.h"
#include "app/application.h"
#include "app/call.h"
#include "app/commands.h"
#include "sound/sound_output.h"
#include "tests/app/main_window_screen.h"
#include "tests/sound/sound_device_fixture.h"
#include "ui/controls/separator.h"
#include "ui/text/text_field.h"
#include "ui/view/container_view.h"
#include "ui/view/key_codes.h"
#include "ui/window/window_life.h"

namespace tandrel {
namespace {

// Opening an output takes a notice callback; these tests read the volume back and need nothing
// from it.
void IgnoreNotice(void*, SoundOutput*, uint32_t) {}

// Builds the string from pointer and length, so it does not depend on a terminating zero.
std::string TextOf(const ConstLabel* label) {
  return std::string(reinterpret_cast<const char*>(label->Text()), label->TextLength());
}

// A call of the list as an outgoing call to 192.0.2.7:10200 knows itself, its
// connection left out: the window reads only the record.
class CallWindowTest : public sound_test::DiskSoundTest {
 protected:
  // The list owns the call on the heap, so the returned reference survives growth of the list but
  // not the removal of the call.
  Call& AddCall() {
    auto call = std::make_unique<Call>(app);
    call->name = PString::From("Ada");
    call->outgoing = true;
    // The IPv4 address takes the first four bytes and the port the last two, high byte first:
    // 0x27D8 is 10200.
    const uint8_t address[10] = {192, 0, 2, 7, 0, 0, 0, 0, 0x27, 0xD8};
    std::copy(std::begin(address), std::end(address), call->peerAddress);
    call->peerRate = 22050;
    call->peerLatency = 80;
    app.engine.calls.push_back(std::move(call));
    return *app.engine.calls.back();
  }

  // The labels of the window in creation order: captions and values.
  std::vector<std::string> Labels(CallWindow& w) {
    std::vector<std::string> texts;
    // Ticks, slider, buttons and the address field are children of the same container; the cast
    // passes over whatever is not a label.
    auto& root = static_cast<ContainerView&>(*w.root);
    for (size_t i = 0; i < root.ChildCount(); ++i)
      if (auto* label = dynamic_cast<ConstLabel*>(root.Child(i))) texts.push_back(TextOf(label));
    return texts;
  }

  // The screen is built from the application, so the application has to be declared first; it is
  // also destroyed last.
  Application app;
  testing::MainWindowScreen screen{app};
};

// A volume of 0x1000 is 100 %, so the range ends at 200 % or at 400 %. The scale keeps its place
// and the captions change: the tick at 168 reads 100 % in the short range and 200 % in the long
// one. The short range has no tick at its three-quarter point, which would be 150 %.
TEST_F(CallWindowTest, ShowsTheCallAndItsTicksForBothVolumeRanges) {
  struct Case {
    bool overdrive;
    uint32_t maximum;
    std::vector<Rect> ticks;
    std::vector<std::pair<Rect, std::string>> labels;
  } cases[] = {
      {false, 0x2000,
       {{21, 216, 23, 224}, {94, 216, 96, 224}, {168, 216, 170, 224}, {316, 216, 318, 224}},
       {{{11, 224, 41, 240}, "0%"}, {{80, 224, 120, 240}, "50%"}, {{153, 224, 203, 240}, "100%"},
        {{291, 224, 341, 240}, "200%"}}},
      {true, 0x4000,
       {{21, 216, 23, 224}, {94, 216, 96, 224}, {168, 216, 170, 224}, {243, 216, 245, 224}, {316, 216, 318, 224}},
       {{{11, 224, 41, 240}, "0%"}, {{78, 224, 122, 240}, "100%"}, {{153, 224, 203, 240}, "200%"},
        {{228, 224, 278, 240}, "300%"}, {{291, 224, 341, 240}, "400%"}}},
  };
  Call& call = AddCall();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.overdrive);
    app.settings.vovr = c.overdrive;
    OpenCallWindow(app, call);
    CallWindow* w = CallWindowOf(call);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->volume->frame, (Rect{10, 190, 330, 220}));
    EXPECT_EQ(w->volume->maximum, c.maximum);
    EXPECT_EQ(w->volume->value, 0x1000u) << "no output yet: 100 %";
    std::vector<Rect> ticks;
    for (View* tick : w->ticks) ticks.push_back(tick->frame);
    EXPECT_EQ(ticks, c.ticks);
    std::vector<std::pair<Rect, std::string>> labels;
    auto& root = static_cast<ContainerView&>(*w->root);
    for (size_t i = 0; i < root.ChildCount(); ++i) {
      auto* label = dynamic_cast<ConstLabel*>(root.Child(i));
      // The captions of the scale are told from the window's other labels by their top edge, 224.
      if (label && label->frame.top == 224) labels.emplace_back(label->frame, TextOf(label));
    }
    EXPECT_EQ(labels, c.labels);
    // The switch decides only for windows opened afterwards.
    app.settings.vovr = !c.overdrive;
    // Opening a window that is already open gives the same window, still with the range it was
    // built with. Closing it afterwards lets the next pass build one with the other range.
    OpenCallWindow(app, call);
    EXPECT_EQ(CallWindowOf(call), w);
    EXPECT_EQ(w->volume->maximum, c.maximum);
    CloseCallWindow(call);
  }

  app.settings.vovr = true;
  OpenCallWindow(app, call);
  CallWindow& w = *CallWindowOf(call);
  EXPECT_EQ(w.platform->title, "Info: Ada");
  // "Address:" is followed directly by "Login:" because the address stands in a text field, not in
  // a label. It is looked up separately below.
  EXPECT_EQ(Labels(w), (std::vector<std::string>{"Name:", "Ada", "Address:", "Login:", "(outgoing)", "Rate:",
                                                 "22050 Hz", "Latency:", "80 ms", "Data Sent:", "0", "Received:",
                                                 "0", "Volume:", "0%", "100%", "200%", "300%", "400%"}));
  auto& root = static_cast<ContainerView&>(*w.root);
  TextField* address = nullptr;
  for (size_t i = 0; i < root.ChildCount() && !address; ++i) address = dynamic_cast<TextField*>(root.Child(i));
  ASSERT_NE(address, nullptr);
  EXPECT_EQ(address->frame, (Rect{110, 30, 330, 56}));
  EXPECT_EQ(address->Editor().Text(), "192.0.2.7:10200");
}

TEST_F(CallWindowTest, ByteCountsAreRewrittenAtMostOncePerSecond) {
  Call& call = AddCall();
  OpenCallWindow(app, call);
  CallWindow& w = *CallWindowOf(call);
  // Opening the window sets lastRefresh. Counting from it keeps the test independent of the clock.
  const uint32_t opened = call.lastRefresh;
  call.sent = 5000;
  call.received = 2048;
  RefreshCallStatistics(call, opened + 999);
  EXPECT_EQ(TextOf(w.sent), "0");
  // A full second has passed, so the counts are rewritten. They are cut, not rounded: 5000 / 1024
  // is 4.88 and shows as 4.8K.
  RefreshCallStatistics(call, opened + 1000);
  EXPECT_EQ(TextOf(w.sent), "4.8K");
  EXPECT_EQ(TextOf(w.received), "2.0K");
  call.sent = 6000;
  // The rewrite at 1000 started a new second, so at 1500 the old text stays although 6000 bytes
  // would read 5.8K.
  RefreshCallStatistics(call, opened + 1500);
  EXPECT_EQ(TextOf(w.sent), "4.8K");
  // The peer's format shows at once.
  call.peerRate = 44100;
  call.peerLatency = 1000;
  RefreshCallFormat(call);
  EXPECT_EQ(TextOf(w.rate), "44100 Hz");
  EXPECT_EQ(TextOf(w.latency), "1000 ms");
}

TEST_F(CallWindowTest, VolumeSliderSetsTheCallsOutput) {
  Call& call = AddCall();
  call.output.reset(SoundOpenOutput(IgnoreNotice, &call, 0, 1, 22050, 16, 0, SoundOutputManySlots));
  // 0x0800 is 50 %, different from the 100 % shown without an output, so the slider must have read
  // it from the output.
  uint16_t start = 0x0800;
  SoundSetVolume(call.output.get(), &start, 1);
  OpenCallWindow(app, call);
  CallWindow& w = *CallWindowOf(call);
  EXPECT_EQ(w.volume->value, 0x0800u) << "the slider starts at the output's volume";
  screen.screen.Settle();
  // A press far right on the track moves the thumb there, and the call plays louder.
  screen.screen.Click(screen.At(&w, 320, 205));
  // The bounds are loose, as the exact value depends on where the thumb lands. What must match
  // exactly is the slider and the output.
  EXPECT_GT(w.volume->value, 0x1800u);
  uint16_t volume = 0;
  SoundGetVolume(call.output.get(), &volume, 1);
  EXPECT_EQ(volume, w.volume->value);
  // Every further change is taken too: the notice is read each time.
  screen.screen.Click(screen.At(&w, 20, 205));
  SoundGetVolume(call.output.get(), &volume, 1);
  EXPECT_EQ(volume, w.volume->value);
  EXPECT_LT(volume, 0x0400u);
}

TEST_F(CallWindowTest, CloseKeysCloseTheWindowAndDisconnectEndsTheCall) {
  Call& call = AddCall();
  for (uint16_t key : {uint16_t{KeyReturn}, uint16_t{KeyEscape}}) {
    OpenCallWindow(app, call);
    // Lets the new window get the keyboard focus; the key goes to whichever window holds it.
    screen.screen.Settle();
    ASSERT_EQ(screen.screen.Focused(), CallWindowOf(call)->platform->backendId);
    screen.screen.KeyDown(key, key == KeyReturn ? '\r' : 27);
    EXPECT_EQ(CallWindowOf(call), nullptr) << key;
    EXPECT_EQ(app.engine.calls.size(), 1u) << "the call goes on";
  }
  // "Close" at 240, 250, 330, 270: the window goes from inside its own click.
  OpenCallWindow(app, call);
  screen.screen.Settle();
  // The middle of the "Close" button.
  screen.screen.Click(screen.At(CallWindowOf(call), 285, 260));
  screen.screen.Settle();
  EXPECT_EQ(CallWindowOf(call), nullptr);
  EXPECT_EQ(app.engine.calls.size(), 1u);
  OpenCallWindow(app, call);
  CallWindow* w = CallWindowOf(call);
  screen.screen.Settle();
  // "Disconnect" at 10, 250, 120, 270.
  screen.screen.Click(screen.At(w, 60, 260));
  // Disconnecting removes the call from the list that owns it, and its window goes too. Neither
  // call nor w may be used from here on, so the list alone is checked.
  EXPECT_TRUE(app.engine.calls.empty());
}

}  // namespace
}  // namespace tandrel
