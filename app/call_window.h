// A call's information window: its name, address and login, the peer's rate and
// latency, the bytes sent and received, and the volume the call plays at.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/controls/label.h"
#include "ui/controls/slider.h"
#include "ui/view/window.h"
#include "ui/window/deferred_window.h"

namespace tandrel {

struct Application;
struct Call;
struct ViewNotice;

constexpr int32_t CallWindowWidth = 340;
constexpr int32_t CallWindowHeight = 280;
// The byte counts are rewritten at most this often while sound flows.
constexpr uint32_t CallStatisticsIntervalMs = 1000;

struct CallWindow : DeferredWindow {
  Application* app = nullptr;
  Call* call = nullptr;
  Label* rate = nullptr;
  Label* latency = nullptr;
  Label* sent = nullptr;
  Label* received = nullptr;
  Slider* volume = nullptr;
  std::vector<View*> ticks;  // the tick marks under the slider, left to right
};

// The tick marks and percentage labels under the volume slider for the largest
// volume it offers: where each mark stands (its left edge) and the label's span.
struct VolumeTick {
  int32_t x = 0;
  int32_t labelLeft = 0;
  int32_t labelRight = 0;
  const char* text = "";
};
std::vector<VolumeTick> VolumeTicks(bool overdrive);

// Commands 11 and 12: raises the call's window, or opens one. The peer address of an
// outgoing call that is not connected yet raises its socket error, and no window opens.
// Nothing without a screen.
void OpenCallWindow(Application& app, Call& call);
// The open call window of that call, or null.
CallWindow* CallWindowOf(const Call& call);
// The call whose window sent the notice, or null.
Call* CallOfNotice(Application& app, const ViewNotice& notice);

// Command 16: closes the window only; the call goes on.
void CloseCallWindow(Call& call);
// Command 18: the slider's value becomes the call's playback volume.
void TakeCallVolume(Call& call);

// The byte counts, at most once per CallStatisticsIntervalMs; now is the tick count.
void RefreshCallStatistics(Call& call, uint32_t now);
// The peer's rate and latency, at once.
void RefreshCallFormat(Call& call);

}  // namespace tandrel
