/*
 * Puts an icon into the system tray over an X connection of its own and turns clicks on it into
 * the caller's callbacks. The factory opens the connection, and the start step finds the tray's
 * window and asks it to embed the icon. After that everything runs from the dispatch loop, which
 * sorts events by window: the icon's lead to painting, activation or opening the menu, the menu's
 * to exit or closing. The menu window exists only while it is open, and it holds the pointer and
 * keyboard grabs for that time.
 */
#include "ui/platform/sdl/xembed_tray.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "ui/platform/emblem.h"
#include "ui/platform/emblem_data.h"
#include "ui/platform/sdl/sdl_display.h"
#include "ui/platform/sdl/x11_selection.h"

namespace tandrel {

namespace {

constexpr long SystemTrayRequestDock = 0;
constexpr long XEmbedMapped = 1;
constexpr const char* ExitLabel = "Exit Tandrel";
constexpr int MenuWidth = 120;
constexpr int MenuHeight = 22;

// Owns the display connection from construction on, so dropping the object after a failed Start
// also closes the connection.
class XEmbedTray final : public TrayIcon {
 public:
  XEmbedTray(Display* display, TrayImage image, TrayCallbacks callbacks)
      : display_(display), image_(std::move(image)), callbacks_(callbacks) {}

  ~XEmbedTray() override {
    // The menu goes first, while the connection that its grabs and window belong to is still open.
    CloseMenu();
    if (icon_) XDestroyWindow(display_, icon_);
    XCloseDisplay(display_);
  }

  // True means that the dock request was sent without an X error, not that the tray has embedded
  // the icon. False comes back when no window owns the tray selection or the send failed.
  bool Start(const std::string& tooltip) {
    const int screen = DefaultScreen(display_);
    const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(screen);
    const Window manager = XGetSelectionOwner(display_, XInternAtom(display_, selection.c_str(), False));
    if (manager == None) return false;
    const int size = image_.width ? static_cast<int>(image_.width) : 22;
    XSetWindowAttributes attributes{};
    attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask;
    attributes.background_pixel = BackgroundPixel();
    icon_ = XCreateWindow(display_, RootWindow(display_, screen), 0, 0, size, size, 0, CopyFromParent,
                          InputOutput, CopyFromParent, CWEventMask | CWBackPixel, &attributes);
    // The tray maps the icon itself once it has embedded it.
    const long info[2] = {0, XEmbedMapped};
    // Format 32 data is passed to Xlib as an array of longs, whatever their width, hence the type
    // of info.
    XChangeProperty(display_, icon_, XInternAtom(display_, "_XEMBED_INFO", False),
                    XInternAtom(display_, "_XEMBED_INFO", False), 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(info), 2);
    // Trays size their icons from the hints; without them trayer gives a 1-pixel strip.
    XSizeHints* hints = XAllocSizeHints();
    if (hints) {
      hints->flags = PMinSize | PBaseSize;
      hints->min_width = hints->base_width = size;
      hints->min_height = hints->base_height = size;
      XSetWMNormalHints(display_, icon_, hints);
      XFree(hints);
    }
    XStoreName(display_, icon_, tooltip.c_str());
    XClassHint hint{const_cast<char*>(WindowClassName), const_cast<char*>(WindowClassName)};
    XSetClassHint(display_, icon_, &hint);

    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = manager;
    request.xclient.message_type = XInternAtom(display_, "_NET_SYSTEM_TRAY_OPCODE", False);
    request.xclient.format = 32;
    request.xclient.data.l[0] = CurrentTime;
    request.xclient.data.l[1] = SystemTrayRequestDock;
    request.xclient.data.l[2] = static_cast<long>(icon_);
    // The tray may go away meanwhile: its missing window must not end the program.
    X11ErrorTrap trap(display_);
    XSendEvent(display_, manager, False, NoEventMask, &request);
    // Caught syncs with the server first, so an error for a vanished manager window is counted
    // before the result is returned.
    return !trap.Caught();
  }

  TrayKind Kind() const override { return TrayKind::XEmbed; }
  // Xlib may already have read events into its own queue, as the syncs in Start can, and those do
  // not make the descriptor readable.
  int Fd() const override { return ConnectionNumber(display_); }

  // Both callbacks run inside this loop, which goes on using the connection afterwards, so a
  // callback must not destroy the tray object.
  void Dispatch() override {
    while (XPending(display_)) {
      XEvent event;
      XNextEvent(display_, &event);
      Handle(event);
    }
    XFlush(display_);
  }

  // The icon's window, for tests that click it.
  Window IconWindow() const { return icon_; }

 private:
  unsigned long BackgroundPixel() const { return 0x404040; }

  void Handle(const XEvent& event) {
    if (event.xany.window == menu_) {
      HandleMenu(event);
      return;
    }
    // Events still queued for a menu already destroyed match neither window and are dropped here.
    if (event.xany.window != icon_) return;
    switch (event.type) {
      case Expose:
        // A nonzero count means that more Expose events follow; the whole icon is painted, so once
        // at the last is enough.
        if (event.xexpose.count == 0) DrawIcon();
        break;
      case ConfigureNotify:
        // Only the size is kept here. With the default bit gravity a resize discards the contents,
        // and the Expose that follows repaints at the new size.
        iconWidth_ = event.xconfigure.width;
        iconHeight_ = event.xconfigure.height;
        break;
      case ButtonPress:
        // The right button opens the menu; any other shows the windows again.
        if (event.xbutton.button == Button3)
          OpenMenu(event.xbutton.x_root, event.xbutton.y_root);
        else if (callbacks_.activate)
          callbacks_.activate(callbacks_.context);
        break;
      default:
        break;
    }
  }

  // The image centred over the background, blended by its alpha.
  void DrawIcon() {
    const int width = iconWidth_ ? iconWidth_ : static_cast<int>(image_.width);
    const int height = iconHeight_ ? iconHeight_ : static_cast<int>(image_.height);
    if (width <= 0 || height <= 0 || image_.argb.empty()) return;
    // The emblem in the size the tray gave the icon, made once for each size; a tray
    // larger than the largest made gets that one, centred, not a new copy per paint.
    const uint32_t side = std::min(static_cast<uint32_t>(std::min(width, height)),
                                   EmblemBitmaps[EmblemBitmapCount - 1].size);
    if (image_.emblem && side != image_.width) {
      image_ = EmblemImage(side);
      // The assignment replaced the flag along with the pixels; without setting it again a later
      // resize would no longer remake the emblem.
      image_.emblem = true;
    }
    const int screen = DefaultScreen(display_);
    Visual* visual = DefaultVisual(display_, screen);
    const int depth = DefaultDepth(display_, screen);
    // The loop below packs three 8-bit channels at shifts 0, 8 and 16, which other depths would
    // not hold.
    if (depth != 24 && depth != 32) return;
    // Created without a buffer because Xlib works out bytes_per_line, which the allocation needs.
    // The buffer must come from the malloc family, since XDestroyImage frees it together with the
    // structure.
    XImage* picture = XCreateImage(display_, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                                   static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
    if (!picture) return;
    // The size is the tray's: a buffer that cannot be had leaves the icon unpainted.
    picture->data = static_cast<char*>(std::calloc(static_cast<size_t>(picture->bytes_per_line) * height, 1));
    if (!picture->data) {
      XDestroyImage(picture);
      return;
    }
    // Negative when the image is larger than the window, which crops it evenly: 22 pixels in a
    // width of 16 give left = -3, so column 0 shows image column 3.
    const int left = (width - static_cast<int>(image_.width)) / 2;
    const int top = (height - static_cast<int>(image_.height)) / 2;
    const uint32_t background = static_cast<uint32_t>(BackgroundPixel());
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        uint32_t pixel = background;
        const int ix = x - left, iy = y - top;
        if (ix >= 0 && iy >= 0 && ix < static_cast<int>(image_.width) && iy < static_cast<int>(image_.height)) {
          const uint32_t argb = image_.argb[static_cast<size_t>(iy) * image_.width + ix];
          const uint32_t alpha = argb >> 24;
          pixel = 0;
          for (int shift = 0; shift <= 16; shift += 8) {
            const uint32_t over = (argb >> shift) & 0xFF, under = (background >> shift) & 0xFF;
            // The colours are not premultiplied. For example, 255 at alpha 128 over the
            // background's 64 gives (255 * 128 + 64 * 127) / 255 = 159.
            pixel |= ((over * alpha + under * (255 - alpha)) / 255) << shift;
          }
        }
        XPutPixel(picture, x, y, pixel);
      }
    GC gc = XCreateGC(display_, icon_, 0, nullptr);
    XPutImage(display_, icon_, gc, picture, 0, 0, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XFreeGC(display_, gc);
    XDestroyImage(picture);
  }

  // A small override-redirect window at the pointer, holding the pointer grab so
  // that a press anywhere else closes it.
  void OpenMenu(int x, int y) {
    CloseMenu();
    // Kept before x and y are moved to fit the screen, so that the drag distance is measured from
    // where the pointer really was.
    openX_ = x;
    openY_ = y;
    const int screen = DefaultScreen(display_);
    const int screenWidth = DisplayWidth(display_, screen), screenHeight = DisplayHeight(display_, screen);
    // On a 1920 by 1080 screen a click at (1850, 1070) puts the menu at (1800, 1048): shifted left
    // to fit, and flipped above the pointer.
    if (x + MenuWidth > screenWidth) x = screenWidth - MenuWidth;
    if (y + MenuHeight > screenHeight) y = y - MenuHeight;
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | KeyPressMask;
    attributes.background_pixel = WhitePixel(display_, screen);
    attributes.border_pixel = BlackPixel(display_, screen);
    menu_ = XCreateWindow(display_, RootWindow(display_, screen), x, y, MenuWidth, MenuHeight, 1, CopyFromParent,
                          InputOutput, CopyFromParent, CWOverrideRedirect | CWEventMask | CWBackPixel | CWBorderPixel,
                          &attributes);
    XMapRaised(display_, menu_);
    // With owner_events False every pointer event is reported relative to the menu, which Inside
    // relies on. This also takes over the automatic grab of the press on the icon, so that press's
    // release arrives at the menu.
    XGrabPointer(display_, menu_, False, ButtonPressMask | ButtonReleaseMask, GrabModeAsync, GrabModeAsync, None,
                 None, CurrentTime);
    XGrabKeyboard(display_, menu_, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    XFlush(display_);
  }

  // Takes coordinates relative to the menu's area; the one-pixel border lies outside it, at -1 or
  // at MenuWidth and MenuHeight.
  static bool Inside(int x, int y) { return x >= 0 && y >= 0 && x < MenuWidth && y < MenuHeight; }

  void CloseMenu() {
    // Reset even when no menu is open, so each opening starts without a remembered press.
    menuPressed_ = false;
    if (!menu_) return;
    XUngrabPointer(display_, CurrentTime);
    XUngrabKeyboard(display_, CurrentTime);
    XDestroyWindow(display_, menu_);
    menu_ = 0;
    XFlush(display_);
  }

  void HandleMenu(const XEvent& event) {
    switch (event.type) {
      case Expose: {
        GC gc = XCreateGC(display_, menu_, 0, nullptr);
        XSetForeground(display_, gc, BlackPixel(display_, DefaultScreen(display_)));
        XDrawString(display_, menu_, gc, 8, 15, ExitLabel, static_cast<int>(std::char_traits<char>::length(ExitLabel)));
        XFreeGC(display_, gc);
        break;
      }
      case ButtonPress:
        // With the grab, presses elsewhere arrive here too, outside the window's area:
        // they close the menu.
        if (Inside(event.xbutton.x, event.xbutton.y))
          menuPressed_ = true;
        else
          CloseMenu();
        break;
      case ButtonRelease: {
        const bool inside = Inside(event.xbutton.x, event.xbutton.y);
        // The release of the press that opened the menu chooses only after a drag onto
        // the item; a plain right click leaves the menu open.
        const bool dragged = std::abs(event.xbutton.x_root - openX_) + std::abs(event.xbutton.y_root - openY_) >= 4;
        if (!menuPressed_ && !dragged) break;
        // Closed before the callback, so the grabs are already released while the exit code runs.
        // A release outside closes the menu without choosing.
        CloseMenu();
        if (inside && callbacks_.exit) callbacks_.exit(callbacks_.context);
        break;
      }
      case KeyPress:
        CloseMenu();
        break;
      default:
        break;
    }
  }

  Display* display_;
  TrayImage image_;
  TrayCallbacks callbacks_;
  Window icon_ = 0;
  Window menu_ = 0;
  bool menuPressed_ = false;  // a press inside the menu since it opened
  int openX_ = 0;
  int openY_ = 0;
  // Zero until the first ConfigureNotify; DrawIcon uses the image's own size until then.
  int iconWidth_ = 0;
  int iconHeight_ = 0;
};

}  // namespace

// Null when DISPLAY is unset or empty, the connection cannot be opened, or Start fails.
std::unique_ptr<TrayIcon> XEmbedTrayCreate(const std::string& tooltip, const TrayImage& image,
                                           const TrayCallbacks& callbacks) {
  const char* name = std::getenv("DISPLAY");
  if (!name || !name[0]) return nullptr;
  Display* display = XOpenDisplay(name);
  if (!display) return nullptr;
  auto tray = std::make_unique<XEmbedTray>(display, image, callbacks);
  if (!tray->Start(tooltip)) return nullptr;
  return tray;
}

}  // namespace tandrel
