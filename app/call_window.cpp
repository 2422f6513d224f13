/*
 * Shows one call's details in a window and lets the user set its volume, close the window or
 * disconnect. OpenCallWindow fills the controls from the call and hands the window to it, so the
 * window cannot outlive the call. Commands go from the window to HandleCommand, and CallOfNotice
 * finds the call a notice belongs to by its window. The refresh functions rewrite the kept labels
 * as the call's numbers change; they and TakeCallVolume do nothing while CallWindowOf finds no
 * live window.
 */
#include "app/call_window.h"

#include <string>

#include "app/app_core.h"
#include "app/application.h"
#include "app/call.h"
#include "app/commands.h"
#include "app/dialog_window.h"
#include "app/voice_path.h"
#include "base/clock.h"
#include "base/format_number.h"
#include "net/async_socket.h"
#include "net/net_address.h"
#include "net/txp_connection.h"
#include "sound/sound_output.h"
#include "ui/controls/push_button.h"
#include "ui/controls/separator.h"
#include "ui/draw/canvas.h"
#include "ui/draw/text_drawing.h"
#include "ui/draw/text_layout.h"
#include "ui/look/appearance.h"
#include "ui/look/control_look.h"
#include "ui/text/text_field.h"
#include "ui/view/container_view.h"
#include "ui/window/platform_window.h"
#include "ui/window/window_life.h"

namespace tandrel {

namespace {

// Volumes are fixed-point with 0x1000 as 100 %, so the two slider maxima below are 200 % and 400
// %.
constexpr uint16_t NormalVolume = 0x1000;
constexpr uint32_t NormalMaximum = 0x2000;
constexpr uint32_t OverdriveMaximum = 0x4000;
constexpr Rect SliderFrame{10, 190, 330, 220};
constexpr int32_t TickWidth = 2;
// Ticks reach this far above and below the slider's bottom edge at 220, from 216 to 224, where the
// labels begin.
constexpr int32_t TickReach = 4;
constexpr int32_t TickLabelTop = 224;
constexpr int32_t TickLabelBottom = 240;

// A percentage under its tick mark, centred on its span.
class TickLabel : public ConstLabel {
 public:
  void Draw(Canvas& canvas, const Rect&, uint32_t) override {
    CanvasSetColour(&canvas, LookColour(5));
    DrawTextTruncated(&canvas, fontId, frame, Text(), TextLength(), TextAlignCentre);
  }
};

Label* Value(ViewOwner* owner, const Rect& frame, std::string_view text) {
  return CreateLabel(owner, frame, OptionVisible, reinterpret_cast<const uint8_t*>(text.data()), text.size(), 0, 0);
}

void SetText(Label* label, std::string_view text) {
  SetLabelText(label, reinterpret_cast<const uint8_t*>(text.data()), text.size(), 0);
}

std::string ByteSize(uint64_t bytes) {
  char text[16];
  return std::string(text, FormatByteSize(bytes, text, sizeof text));
}

std::string PeerAddressText(Call& call) {
  // An incoming call has its address from the accept. For an outgoing one the bytes are still
  // zero, so the socket is asked, and the answer stays in the call for the next opening.
  const bool unknown = call.peerAddress[0] == 0 && call.peerAddress[1] == 0 && call.peerAddress[2] == 0 &&
                       call.peerAddress[3] == 0;
  if (unknown) SocketPeerAddress(call.socket.get(), call.peerAddress, NetAddressSize);
  char text[128];
  return std::string(text, FormatNetAddress(call.peerAddress, NetAddressSize, text, sizeof text));
}

std::string LoginText(Call& call) {
  if (call.outgoing) return "(outgoing)";
  const uint8_t* peer = call.transport ? TxpPeerName(call.transport.get()) : nullptr;
  // The name starts with its length byte: 5 followed by "guest" gives "guest". Without a transport
  // or a name the text is empty.
  return peer ? std::string(reinterpret_cast<const char*>(peer + 1), peer[0]) : std::string();
}

void HandleCallWindowNotice(CallWindow& window, const ViewNotice& notice) {
  if (window.app) HandleCommand(*window.app, notice);
}

void BuildControls(CallWindow& w, Call& call, const std::string& addressText, uint16_t volume, bool overdrive) {
  auto* root = CreateView<ContainerView>(&w, {0, 0, CallWindowWidth, CallWindowHeight}, OptionVisible);
  root->returnCommand = CmdCloseCallWindow;
  root->escapeCommand = CmdCloseCallWindow;
  CreateFixedLabel(root, {10, 10, 90, 26}, "Name:");
  Value(root, {110, 10, 340, 26}, call.name.View());
  CreateFixedLabel(root, {10, 35, 90, 51}, "Address:");
  TextField* address = CreateTextField(root, {110, 30, 330, 56}, OptionVisible, 0, 0, 0);
  address->SetText(reinterpret_cast<const uint8_t*>(addressText.data()), addressText.size());
  address->SetEditable(false);
  CreateFixedLabel(root, {10, 60, 90, 76}, "Login:");
  Value(root, {110, 60, 340, 76}, LoginText(call));
  CreateFixedLabel(root, {10, 80, 90, 96}, "Rate:");
  // The labels stored in the window are the ones rewritten later; name, address and login keep the
  // text they have at opening.
  w.rate = Value(root, {110, 80, 210, 96}, std::to_string(call.peerRate) + " Hz");
  CreateFixedLabel(root, {10, 100, 90, 116}, "Latency:");
  w.latency = Value(root, {110, 100, 210, 116}, std::to_string(call.peerLatency) + " ms");
  CreateFixedLabel(root, {10, 120, 100, 136}, "Data Sent:");
  w.sent = Value(root, {110, 120, 210, 136}, ByteSize(call.sent));
  CreateFixedLabel(root, {10, 140, 100, 156}, "Received:");
  w.received = Value(root, {110, 140, 210, 156}, ByteSize(call.received));
  CreateFixedLabel(root, {10, 170, 100, 186}, "Volume:");
  const uint32_t maximum = overdrive ? OverdriveMaximum : NormalMaximum;
  // Only the slider's position is limited, not the call's volume: an output at 0x3000 (300 %)
  // opened without overdrive shows at 0x2000 and keeps playing at 300 % until the slider's value
  // is taken.
  w.volume = CreateSlider(root, SliderFrame, OptionVisible, CmdCallVolume, volume < maximum ? volume : maximum, maximum);
  for (const VolumeTick& tick : VolumeTicks(overdrive)) {
    w.ticks.push_back(CreateSeparator(
        root, {tick.x, SliderFrame.bottom - TickReach, tick.x + TickWidth, SliderFrame.bottom + TickReach},
        OptionVisible));
    auto* label = CreateView<TickLabel>(root, Rect{tick.labelLeft, TickLabelTop, tick.labelRight, TickLabelBottom},
                                        OptionVisible);
    const uint8_t* text = FixedText(tick.text);
    // The label points into the fixed text, past its length byte, instead of copying it, so that
    // text must outlive the view.
    label->text = text + 1;
    label->length = text[0];
  }
  CreateTitledButton(root, {240, 250, 330, 270}, OptionVisible, CmdCloseCallWindow, "Close");
  CreateTitledButton(root, {10, 250, 120, 270}, OptionVisible, CmdCallWindowDisconnect, "Disconnect");
}

}  // namespace

// Both sets span the same slider travel, x 21 to 316, so a tick's percentage depends on the
// maximum: the middle one at 168 is 200 % of 400 with overdrive and 100 % of 200 without. The
// positions must move together with SliderFrame.
std::vector<VolumeTick> VolumeTicks(bool overdrive) {
  if (overdrive)
    return {{21, 11, 41, "0%"}, {94, 78, 122, "100%"}, {168, 153, 203, "200%"}, {243, 228, 278, "300%"},
            {316, 291, 341, "400%"}};
  return {{21, 11, 41, "0%"}, {94, 80, 120, "50%"}, {168, 153, 203, "100%"}, {316, 291, 341, "200%"}};
}

CallWindow* CallWindowOf(const Call& call) {
  Window* window = call.callWindow.get();
  // A held pointer counts only while the window is still among the live ones. The cast relies on
  // OpenCallWindow having stored a CallWindow.
  return window && LiveWindows().Contains(window) ? static_cast<CallWindow*>(window) : nullptr;
}

void OpenCallWindow(Application& app, Call& call) {
  if (CallWindow* open = CallWindowOf(call)) {
    PlatformShow(open->platform);
    return;
  }
  if (!WindowLayerStarted()) return;
  // A call not yet connected has no address to show, and gets no window.
  const std::string addressText = PeerAddressText(call);
  // Without an output, as before the peer's audio format arrives, the slider starts at 100 %.
  uint16_t volume = NormalVolume;
  if (call.output) SoundGetVolume(call.output.get(), &volume, 1);
  const std::string title = "Info: " + std::string(call.name.View());
  // This owner destroys the half-built window if building the controls raises; the call receives
  // it only once it is complete.
  WindowOwner<CallWindow> window = CreateWindow<CallWindow>({0, 0, CallWindowWidth, CallWindowHeight},
                                                            WindowCloseBox | PlaceCentred, title, DeferredWindowEvent);
  CallWindow& w = *window;
  w.app = &app;
  w.call = &call;
  w.closeCommand = CmdCloseCallWindow;
  w.commandHandler = [](Window& from, const ViewNotice& notice) {
    HandleCallWindowNotice(static_cast<CallWindow&>(from), notice);
  };
  BuildControls(w, call, addressText, volume, app.settings.vovr);
  // The labels have just been filled, so the first refresh waits a full interval.
  call.lastRefresh = TickCount();
  call.callWindow = DeferredWindowOwner<>(window.release());
  PlatformShow(call.callWindow->platform);
}

Call* CallOfNotice(Application& app, const ViewNotice& notice) {
  // Needed because a call without a window holds null, which a notice without a window would
  // otherwise match.
  if (!notice.window) return nullptr;
  for (const std::unique_ptr<Call>& call : app.engine.calls)
    if (call->callWindow.get() == notice.window) return call.get();
  return nullptr;
}

// The call itself goes on; opening again builds a new window from its current values.
void CloseCallWindow(Call& call) { call.callWindow.reset(); }

void TakeCallVolume(Call& call) {
  CallWindow* w = CallWindowOf(call);
  if (!w) return;
  // Read: the slider reports its next change again.
  w->volume->flags &= static_cast<uint16_t>(~FlagChanged);
  // The cast loses nothing, as the slider's maximum is at most 0x4000.
  SetCallVolume(call, static_cast<uint16_t>(w->volume->value));
}

// The unsigned difference stays right when the tick count wraps: from 0xFFFFFF00 to 0x100 is
// 0x200, or 512 ms.
void RefreshCallStatistics(Call& call, uint32_t now) {
  // Per packet: the interval is checked before the window is looked up.
  if (now - call.lastRefresh < CallStatisticsIntervalMs) return;
  CallWindow* w = CallWindowOf(call);
  if (!w) return;
  call.lastRefresh = now;
  SetText(w->sent, ByteSize(call.sent));
  SetText(w->received, ByteSize(call.received));
}

// Not held to the interval. With no window open nothing is lost, since opening one reads the same
// fields.
void RefreshCallFormat(Call& call) {
  CallWindow* w = CallWindowOf(call);
  if (!w) return;
  SetText(w->rate, std::to_string(call.peerRate) + " Hz");
  SetText(w->latency, std::to_string(call.peerLatency) + " ms");
}

}  // namespace tandrel
