// A view that records the hooks it is called with and fills its frame in one colour,
// for tests of routing and painting.
#pragma once

#include <string>
#include <vector>

#include "ui/draw/canvas.h"
#include "ui/view/view.h"
#include "ui/view/view_class.h"

namespace tandrel::testing {

class RecordingView : public View {
 public:
  static const ViewClass& Class() {
    static const ViewClass viewClass{FourCC("TREC"), "RecordingView", &MakeViewOf<RecordingView>};
    return viewClass;
  }

  void Draw(Canvas& canvas, const Rect& update, uint32_t) override {
    ++draws;
    lastUpdate = update;
    CanvasSetColour(&canvas, colour);
    CanvasFillRect(&canvas, frame);
  }
  void MouseDown(const MouseEvent& e) override {
    Log("down", e);
    View::MouseDown(e);
  }
  void MouseUp(const MouseEvent& e) override {
    Log("up", e);
    View::MouseUp(e);
  }
  void MouseEnter(const MouseEvent& e) override {
    Log("enter", e);
    View::MouseEnter(e);
  }
  void MouseLeave(const MouseEvent& e) override {
    Log("leave", e);
    View::MouseLeave(e);
  }
  void MouseMove(const MouseEvent& e) override { Log("move", e); }
  void KeyDown(const KeyEvent& e) override {
    calls.push_back("key");
    lastKey = e;
  }
  void KeyRepeat(const KeyEvent& e) override {
    calls.push_back("repeat");
    lastKey = e;
  }
  void StateChanged(uint16_t, uint16_t) override { ++stateChanges; }
  void FrameChanged(const Rect&, const Rect&) override { ++frameChanges; }

  void Log(const char* what, const MouseEvent& e) {
    calls.push_back(what);
    lastMouse = e;
  }
  // Drops the hover and move entries: what is left is the presses.
  std::vector<std::string> Presses() const {
    std::vector<std::string> out;
    for (const auto& c : calls)
      if (c == "down" || c == "up") out.push_back(c);
    return out;
  }

  Colour colour = 0x00336699;
  int draws = 0;
  int stateChanges = 0;
  int frameChanges = 0;
  Rect lastUpdate;
  MouseEvent lastMouse;
  KeyEvent lastKey;
  std::vector<std::string> calls;
};

// A recording view that can hold the keyboard focus, as text fields do.
class FocusableView : public RecordingView {
 public:
  FocusableView() { flags |= FlagFocusable; }
  static const ViewClass& Class() {
    static const ViewClass viewClass{FourCC("TFOC"), "FocusableView", &MakeViewOf<FocusableView>};
    return viewClass;
  }
};

}  // namespace tandrel::testing
