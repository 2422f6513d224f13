// A user at a private X server: finds the program's windows by their titles
// (xdotool search), presses keys and clicks through XTest, and reads back what the
// server shows (pixels of the root window, the CLIPBOARD selection through xclip).
// Shared by the end-to-end tests and the screen tools, so no test framework here.
#pragma once

#include <png.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/support/piped_process.h"

namespace tandrel::testing {

// Modifier keys held around a key press.
enum : uint32_t {
  HoldShift = 1,
  HoldControl = 2,
  HoldAlt = 4,
};

// Calls the condition every few milliseconds until it holds or the time is up;
// whether it held.
inline bool PollUntil(const std::function<bool()>& condition, int timeoutMs, int everyMs = 10) {
  const uint64_t deadline = NowMs() + static_cast<uint64_t>(timeoutMs);
  for (;;) {
    if (condition()) return true;
    if (NowMs() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(everyMs));
  }
}

// Pixels of a rectangle of the screen, 0x00RRGGBB row by row.
struct ScreenImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;

  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + x]; }
  bool Empty() const { return pixels.empty(); }
};

// Writes the image as an 8-bit RGB PNG; whether it worked.
inline bool SavePng(const ScreenImage& image, const std::string& path) {
  if (image.Empty()) return false;
  std::vector<uint8_t> rgb;
  rgb.reserve(image.pixels.size() * 3);
  for (uint32_t pixel : image.pixels) {
    rgb.push_back(static_cast<uint8_t>(pixel >> 16));
    rgb.push_back(static_cast<uint8_t>(pixel >> 8));
    rgb.push_back(static_cast<uint8_t>(pixel));
  }
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB;
  return png_image_write_to_file(&png, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

// How many pixels differ between two images of the same size (all of them when the
// sizes differ).
inline size_t DifferingPixels(const ScreenImage& a, const ScreenImage& b) {
  if (a.width != b.width || a.height != b.height) return std::max(a.pixels.size(), b.pixels.size());
  size_t count = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) count += a.pixels[i] != b.pixels[i];
  return count;
}

// One of the program's windows as the server shows it: the whole window (our own
// frame included) on the root window, and where its content begins. The program
// draws side and bottom borders of one width, so the content's place follows from
// the window's size and the content's size.
struct ShownWindow {
  unsigned long id = 0;
  int x = 0, y = 0, width = 0, height = 0;
  int contentX = 0, contentY = 0;
  int contentWidth = 0, contentHeight = 0;

  // A point of the content on the screen.
  int ScreenX(int contentLeft) const { return contentX + contentLeft; }
  int ScreenY(int contentTop) const { return contentY + contentTop; }
};

class XDesktop {
 public:
  explicit XDesktop(const std::string& display) : displayName_(display) {
    display_ = XOpenDisplay(display.c_str());
    if (!display_) {
      problem_ = "cannot open the display " + display;
      return;
    }
    int event, error, major, minor;
    if (!XTestQueryExtension(display_, &event, &error, &major, &minor)) problem_ = "the server lacks XTest";
    // The program's windows can go between listing and looking at them; Xlib's own
    // handler would end the test there, where each query reports it by its result.
    static XErrorHandler previous = XSetErrorHandler([](::Display* d, XErrorEvent* e) {
      return e->error_code == BadWindow ? 0 : previous(d, e);
    });
  }
  ~XDesktop() {
    if (display_) XCloseDisplay(display_);
  }
  XDesktop(const XDesktop&) = delete;
  XDesktop& operator=(const XDesktop&) = delete;

  const std::string& Problem() const { return problem_; }
  const std::string& DisplayName() const { return displayName_; }
  Display* Connection() const { return display_; }

  // The mapped windows whose title is exactly the text, newest last.
  std::vector<unsigned long> WindowsTitled(const std::string& title) const {
    PipedProcess search("xdotool", {"search", "--onlyvisible", "--name", "^" + RegexQuoted(title) + "$"},
                        {"DISPLAY=" + displayName_});
    std::vector<unsigned long> ids;
    if (!search.Started() || search.Wait(5000) < 0) return ids;
    for (const std::string& line : search.Lines())
      if (!line.empty()) ids.push_back(std::stoul(line));
    return ids;
  }

  // Where the window is and where its content of that size begins; nothing when the
  // window is gone or too small for that content.
  std::optional<ShownWindow> Locate(unsigned long id, int contentWidth, int contentHeight) const {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display_, id, &attributes) || attributes.map_state != IsViewable) return std::nullopt;
    ::Window child;
    int x = 0, y = 0;
    if (!XTranslateCoordinates(display_, id, DefaultRootWindow(display_), 0, 0, &x, &y, &child)) return std::nullopt;
    ShownWindow shown{id, x, y, attributes.width, attributes.height, 0, 0, contentWidth, contentHeight};
    // A frame is a few pixels at the sides and a title bar on top: a bigger window
    // is another one of the same title.
    const int sides = attributes.width - contentWidth;
    const int top = attributes.height - contentHeight - sides / 2;
    if (sides < 0 || sides % 2 != 0 || sides / 2 > 32 || top < sides / 2 || top > 64) return std::nullopt;
    shown.contentX = x + sides / 2;
    shown.contentY = y + top;
    return shown;
  }

  // The newest mapped window of that title whose size fits a content of that size
  // (titles alone can repeat: the name dialog and the main window share theirs).
  std::optional<ShownWindow> FindWindow(const std::string& title, int contentWidth, int contentHeight) const {
    std::vector<unsigned long> ids = WindowsTitled(title);
    for (auto it = ids.rbegin(); it != ids.rend(); ++it)
      if (std::optional<ShownWindow> shown = Locate(*it, contentWidth, contentHeight)) return shown;
    return std::nullopt;
  }

  std::optional<ShownWindow> WaitForWindow(const std::string& title, int contentWidth, int contentHeight,
                                           int timeoutMs = 10000) const {
    std::optional<ShownWindow> found;
    PollUntil([&] { return (found = FindWindow(title, contentWidth, contentHeight)).has_value(); }, timeoutMs, 20);
    return found;
  }

  // Waits until no window of that title is mapped; whether that happened in time.
  bool WaitUntilGone(const std::string& title, int timeoutMs = 10000) const {
    return PollUntil([&] { return WindowsTitled(title).empty(); }, timeoutMs, 20);
  }

  // The topmost mapped pop-up (a window the window manager leaves alone, as menus
  // are), waiting for one to come up; nothing when none did in time.
  std::optional<ShownWindow> WaitForPopup(int timeoutMs = 5000) const {
    std::optional<ShownWindow> found;
    PollUntil(
        [&] {
          ::Window root, parent, *children = nullptr;
          unsigned count = 0;
          if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) return false;
          for (unsigned i = count; i-- > 0 && !found;) {
            XWindowAttributes a;
            if (XGetWindowAttributes(display_, children[i], &a) && a.override_redirect && a.map_state == IsViewable &&
                a.width > 20 && a.height > 20)
              found = ShownWindow{children[i], a.x, a.y, a.width, a.height, a.x, a.y, a.width, a.height};
          }
          if (children) XFree(children);
          return found.has_value();
        },
        timeoutMs, 20);
    return found;
  }

  // Whether the window shows it has the keyboard: the program's built-in look draws
  // that window's title bar in blue, every other one grey. A user types once it does.
  bool LooksFocused(const ShownWindow& window) const {
    const ScreenImage strip = Grab(window.x + window.width / 4, window.y + 4, window.width / 2, 1);
    if (strip.Empty()) return false;
    long blueOverRed = 0;
    for (uint32_t pixel : strip.pixels) blueOverRed += static_cast<long>(pixel & 0xFF) - static_cast<long>(pixel >> 16 & 0xFF);
    return blueOverRed / static_cast<long>(strip.pixels.size()) > 25;
  }
  bool WaitUntilFocused(const ShownWindow& window, int timeoutMs = 3000) const {
    return PollUntil([&] { return LooksFocused(window); }, timeoutMs);
  }

  // The window that has the keyboard focus (0 for none, 1 for the pointer's window).
  unsigned long FocusedWindow() const {
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    return focus;
  }

  // Whether a window manager has announced itself on the root window.
  bool HasWindowManager() const {
    Atom check = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    const bool found = XGetWindowProperty(display_, DefaultRootWindow(display_), check, 0, 1, False, AnyPropertyType,
                                          &type, &format, &count, &after, &data) == Success &&
                       data && count == 1;
    if (data) XFree(data);
    return found;
  }

  // Input as a user gives it: through XTest, to whatever the server says is under
  // the pointer or has the keyboard focus.
  void MoveTo(int x, int y) {
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    XFlush(display_);
  }
  void Click(int x, int y, unsigned button = 1, int count = 1) {
    MoveTo(x, y);
    for (int i = 0; i < count; ++i) {
      XTestFakeButtonEvent(display_, button, True, CurrentTime);
      XTestFakeButtonEvent(display_, button, False, CurrentTime);
    }
    XFlush(display_);
  }
  void ClickContent(const ShownWindow& window, int x, int y, unsigned button = 1, int count = 1) {
    Click(window.ScreenX(x), window.ScreenY(y), button, count);
  }
  // Presses and releases the button with pauses the program sees as a drag.
  void Drag(int fromX, int fromY, int toX, int toY) {
    MoveTo(fromX, fromY);
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XFlush(display_);
    Settle();
    const int steps = 8;
    for (int i = 1; i <= steps; ++i) {
      MoveTo(fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps);
      Settle();
    }
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    XFlush(display_);
  }

  // A key by its key symbol with the modifiers held around it.
  void Press(KeySym symbol, uint32_t hold = 0) {
    KeyCode code = XKeysymToKeycode(display_, symbol);
    if (code == 0) return;
    // A symbol on the shifted level of its key needs Shift.
    if (XkbKeycodeToKeysym(display_, code, 0, 0) != symbol && XkbKeycodeToKeysym(display_, code, 0, 1) == symbol)
      hold |= HoldShift;
    HoldModifiers(hold, true);
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    HoldModifiers(hold, false);
    XFlush(display_);
  }
  void KeyDown(KeySym symbol) { FakeKey(symbol, true); }
  void KeyUp(KeySym symbol) { FakeKey(symbol, false); }

  // Types printable ASCII text key by key.
  void Type(const std::string& text) {
    for (char c : text) {
      if (c == '\n') {
        Press(XK_Return);
      } else if (c >= 0x20 && c < 0x7F) {
        Press(static_cast<KeySym>(static_cast<unsigned char>(c)));
      }
    }
  }

  // What the screen shows in the rectangle; empty when it is off the screen.
  ScreenImage Grab(int x, int y, int width, int height) const {
    ScreenImage image;
    XImage* got = XGetImage(display_, DefaultRootWindow(display_), x, y, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!got) return image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int row = 0; row < height; ++row)
      for (int column = 0; column < width; ++column)
        image.pixels[static_cast<size_t>(row) * static_cast<size_t>(width) + column] =
            static_cast<uint32_t>(XGetPixel(got, column, row)) & 0xFFFFFF;
    XDestroyImage(got);
    return image;
  }
  ScreenImage GrabWindow(const ShownWindow& window) const {
    return Grab(window.x, window.y, window.width, window.height);
  }
  // A rectangle of a window's content, in content coordinates.
  ScreenImage GrabContent(const ShownWindow& window, int left, int top, int right, int bottom) const {
    return Grab(window.ScreenX(left), window.ScreenY(top), right - left, bottom - top);
  }

  // Waits until the rectangle shows something other than before; whether it did.
  bool WaitForChange(const ShownWindow& window, int left, int top, int right, int bottom, const ScreenImage& before,
                     int timeoutMs = 5000) const {
    return PollUntil([&] { return DifferingPixels(GrabContent(window, left, top, right, bottom), before) > 0; },
                     timeoutMs);
  }

  // The text on the CLIPBOARD selection as its owner hands it out (UTF-8); nullopt
  // when nobody holds it or it did not come.
  std::optional<std::string> ClipboardText() const {
    PipedProcess reader("xclip", {"-o", "-selection", "clipboard"}, {"DISPLAY=" + displayName_});
    if (!reader.Started() || reader.Wait(5000) != 0) return std::nullopt;
    // Lines as they came, carriage returns of CR LF line ends dropped.
    std::string text;
    for (size_t i = 0; i < reader.Lines().size(); ++i) {
      std::string line = reader.Lines()[i];
      if (!line.empty() && line.back() == '\r') line.pop_back();
      text += (i ? "\n" : "") + line;
    }
    return text;
  }

  // Chooses the numbered item (from 0) of the main menu, which opens from the
  // window-menu box left in the main window's title bar (rows of 16 pixels below a
  // margin of 2); whether the menu came.
  bool ChooseFromMainMenu(const ShownWindow& main, int item) {
    Click(main.x + 42, main.y + 11);
    std::optional<ShownWindow> menu = WaitForPopup();
    if (!menu) return false;
    Click(menu->x + 40, menu->y + 2 + 16 * item + 8);
    return true;
  }

  // What a read-only text view holds, copied as a user copies it: a click into it,
  // then select all and copy until the clipboard holds `awaited` (the view may still
  // be filling); the last text copied, nullopt when nothing was.
  std::optional<std::string> CopyAllFrom(const ShownWindow& window, int x, int y, const std::string& awaited,
                                         int timeoutMs, int everyMs) {
    std::optional<std::string> copied;
    ClickContent(window, x, y);
    PollUntil(
        [&] {
          Press(XK_a, HoldControl);
          Press(XK_c, HoldControl);
          Settle(30);
          copied = ClipboardText();
          return copied && copied->find(awaited) != std::string::npos;
        },
        timeoutMs, everyMs);
    return copied;
  }

  // Replaces a text field's contents as a user does: a click, and once the field
  // shows it has the keyboard (it may have had it already), select all and type.
  void Retype(const ShownWindow& window, int left, int top, int right, int bottom, const std::string& text) {
    const ScreenImage before = GrabContent(window, left, top, right, bottom);
    ClickContent(window, (left + right) / 2, (top + bottom) / 2);
    WaitForChange(window, left, top, right, bottom, before, 1000);
    Press(XK_a, HoldControl);
    Type(text);
  }

  // Lets the program take what was sent before the next step: the server has
  // handed it everything once a round trip is done; a short pause covers the
  // program's own loop.
  void Settle(int ms = 15) {
    XSync(display_, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }

 private:
  static std::string RegexQuoted(const std::string& text) {
    std::string quoted;
    for (char c : text) {
      if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) quoted += '\\';
      quoted += c;
    }
    return quoted;
  }

  void FakeKey(KeySym symbol, bool down) {
    KeyCode code = XKeysymToKeycode(display_, symbol);
    if (code == 0) return;
    XTestFakeKeyEvent(display_, code, down ? True : False, CurrentTime);
    XFlush(display_);
  }

  void HoldModifiers(uint32_t hold, bool down) {
    const KeySym keys[] = {XK_Shift_L, XK_Control_L, XK_Alt_L};
    for (int i = 0; i < 3; ++i)
      if (hold & (1u << i)) XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, keys[i]), down, CurrentTime);
  }

  std::string displayName_;
  Display* display_ = nullptr;
  std::string problem_;
};

}  // namespace tandrel::testing
