/*
 * A tray icon is made against real counterparts and its callbacks are counted: first as a
 * StatusNotifier item on a private D-Bus bus, then as an XEmbed window inside trayer on a virtual
 * X server. The environment steers which kind is tried, so tests unset DISPLAY or the bus address
 * to rule the other out. The icon acts only while something dispatches it, so the tests wait by
 * alternating a step that drives it with a check of the result. A watcher or tray has to be in
 * place before the icon is created.
 */
#include "ui/platform/tray.h"

#include <SDL2/SDL.h>
#include <dbus/dbus.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

#include "base/main_loop.h"
#include "tests/ui/platform/xvfb_screen.h"
#include "ui/platform/emblem.h"
#include "ui/platform/tray_loop.h"
#include "base/main_thread_calls.h"
#include "ui/platform/memory/memory_screen.h"
#include "ui/view/window.h"
#include "ui/window/window_life.h"
#include "ui/window/window_tray.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace tandrel {
namespace {

using testing::PipedProcess;
using testing::ScopedEnvironment;
using testing::ToolOnPath;

// The callbacks carry a bare pointer to this object, so it must stay where it is and outlive the
// icon that was given them.
struct Heard {
  int activated = 0;
  int exited = 0;
  TrayCallbacks Callbacks() {
    TrayCallbacks callbacks;
    // A lambda without captures converts to a plain function pointer; the object to count in comes
    // back through context.
    callbacks.activate = [](void* self) { ++static_cast<Heard*>(self)->activated; };
    callbacks.exit = [](void* self) { ++static_cast<Heard*>(self)->exited; };
    callbacks.context = this;
    return callbacks;
  }
};

// Repeats step until done holds. The condition is checked first, so one that already holds runs no
// step, and it is checked once more after the last step. The time limit is looked at only between
// steps, so a step that blocks can overrun it, and one that returns at once makes the loop spin.
template <class Step, class Condition>
bool Until(Step&& step, Condition&& done, int timeoutMs = 5000) {
  const uint64_t deadline = MonotonicMillis() + static_cast<uint64_t>(timeoutMs);
  while (!done()) {
    if (MonotonicMillis() >= deadline) return false;
    step();
  }
  return true;
}

// A session bus of the test's own, and on it a StatusNotifierWatcher on a thread of
// its own (the item asks it questions and waits) that records the items that
// register; the test itself plays the tray host on a second connection.
class StatusNotifierTray : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ToolOnPath("dbus-daemon")) GTEST_SKIP() << "dbus-daemon is not installed";
    // The daemon stays in the foreground, so the process held here is the bus itself, and it
    // prints its address on standard output.
    bus.emplace("dbus-daemon", std::vector<std::string>{"--session", "--nofork", "--print-address=1"});
    // Nothing can connect until the address line has arrived.
    ASSERT_TRUE(Until([&] { bus->ReadFor(50); }, [&] { return !bus->Lines().empty(); }));
    address.emplace("DBUS_SESSION_BUS_ADDRESS", bus->Lines()[0].c_str());
    host = Connect();
    ASSERT_NE(host, nullptr);
  }
  // Runs after a skipped or failed SetUp too, so each part may be absent. The icon goes first,
  // while the watcher still answers and before heard, which is destroyed ahead of tray in member
  // order. The thread is joined before its connection is closed under it.
  void TearDown() override {
    tray.reset();
    stop = true;
    if (watcherThread.joinable()) watcherThread.join();
    for (DBusConnection* connection : {host, watcher})
      if (connection) {
        // libdbus requires a private connection to be closed before its last reference is dropped.
        dbus_connection_close(connection);
        dbus_connection_unref(connection);
      }
  }

  // Opens a private connection, since a shared one would make host and watcher the same client.
  // Registering with the bus gives the connection its unique name. Returns null on failure with
  // nothing left open; otherwise the caller closes and releases it.
  DBusConnection* Connect() {
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* connection = dbus_connection_open_private(bus->Lines()[0].c_str(), &error);
    if (connection && !dbus_bus_register(connection, &error)) {
      dbus_connection_close(connection);
      dbus_connection_unref(connection);
      connection = nullptr;
    }
    dbus_error_free(&error);
    return connection;
  }

  // The name is claimed and the object registered before the thread starts, so a call that arrives
  // early waits in the connection until it is dispatched. From then on only the thread uses this
  // connection, until TearDown has joined it.
  void StartWatcher(bool hasHost) {
    hostRegistered = hasHost;
    watcher = Connect();
    ASSERT_NE(watcher, nullptr);
    DBusError error;
    dbus_error_init(&error);
    ASSERT_EQ(dbus_bus_request_name(watcher, "org.kde.StatusNotifierWatcher", DBUS_NAME_FLAG_DO_NOT_QUEUE, &error),
              DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER);
    static const DBusObjectPathVTable table{nullptr, HandleWatcher, nullptr, nullptr, nullptr, nullptr};
    ASSERT_TRUE(dbus_connection_register_object_path(watcher, "/StatusNotifierWatcher", &table, this));
    // The 10 ms limit on each read bounds how long the join in TearDown waits for the stop flag to
    // be seen.
    watcherThread = std::thread([this] {
      while (!stop) dbus_connection_read_write_dispatch(watcher, 10);
    });
  }

  // Runs on the watcher's thread, hence the lock around registered and the atomic hostRegistered.
  // A Get is answered with the same boolean whatever property it names. Other calls are left to
  // libdbus, which answers an unhandled method call with an error.
  static DBusHandlerResult HandleWatcher(DBusConnection* connection, DBusMessage* message, void* data) {
    auto* self = static_cast<StatusNotifierTray*>(data);
    DBusMessage* reply = nullptr;
    if (dbus_message_is_method_call(message, "org.kde.StatusNotifierWatcher", "RegisterStatusNotifierItem")) {
      const char* service = nullptr;
      if (dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &service, DBUS_TYPE_INVALID)) {
        // The service string belongs to the message; push_back makes the copy that outlives it.
        std::lock_guard<std::mutex> hold(self->lock);
        self->registered.push_back(service);
      }
      reply = dbus_message_new_method_return(message);
    } else if (dbus_message_is_method_call(message, "org.freedesktop.DBus.Properties", "Get")) {
      reply = dbus_message_new_method_return(message);
      DBusMessageIter iter, variant;
      dbus_message_iter_init_append(reply, &iter);
      dbus_message_iter_open_container(&iter, DBUS_TYPE_VARIANT, "b", &variant);
      // D-Bus booleans are 32 bits wide in libdbus, so a C++ bool must not be passed by address
      // here.
      const dbus_bool_t value = self->hostRegistered ? TRUE : FALSE;
      dbus_message_iter_append_basic(&variant, DBUS_TYPE_BOOLEAN, &value);
      dbus_message_iter_close_container(&iter, &variant);
    } else {
      return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    }
    dbus_connection_send(connection, reply, nullptr);
    // Sending took its own reference, so this one is dropped.
    dbus_message_unref(reply);
    return DBUS_HANDLER_RESULT_HANDLED;
  }

  // The first service registered, or an empty string before that. It is a copy made under the
  // lock, and host calls use it as their destination.
  std::string Registered() {
    std::lock_guard<std::mutex> hold(lock);
    return registered.empty() ? "" : registered[0];
  }

  // Drives both ends from the test's thread: the item handles what has come, then the host waits
  // up to 10 ms for traffic, which also keeps the waiting loops from spinning.
  void Pump() {
    if (tray) tray->Dispatch();
    dbus_connection_read_write_dispatch(host, 10);
  }

  // Calls the item as a tray host would, keeping the item going meanwhile; the reply.
  DBusMessage* Call(const char* path, const char* interface, const char* member,
                    void (*append)(DBusMessage*) = nullptr) {
    DBusMessage* call = dbus_message_new_method_call(Registered().c_str(), path, interface, member);
    if (append) append(call);
    DBusPendingCall* pending = nullptr;
    // Sent without blocking, because the item answers from Dispatch on this same thread and a
    // blocking call would wait for a reply nobody could produce.
    dbus_connection_send_with_reply(host, call, &pending, 5000);
    dbus_message_unref(call);
    Until([&] { Pump(); }, [&] { return dbus_pending_call_get_completed(pending); });
    // The caller owns the reply and must release it. An error from the item arrives as a message
    // too, so a reply that is not null does not by itself mean success.
    DBusMessage* reply = dbus_pending_call_steal_reply(pending);
    dbus_pending_call_unref(pending);
    return reply;
  }

  std::optional<PipedProcess> bus;
  std::optional<ScopedEnvironment> address;
  DBusConnection* host = nullptr;
  DBusConnection* watcher = nullptr;
  std::thread watcherThread;
  std::atomic<bool> stop{false};
  std::atomic<bool> hostRegistered{true};
  std::mutex lock;
  std::vector<std::string> registered;
  std::unique_ptr<TrayIcon> tray;
  Heard heard;
};

// The string inside a variant reply.
std::string VariantString(DBusMessage* reply) {
  DBusMessageIter iter, variant;
  // An error reply carries a plain string or nothing, not a variant, so it ends here as well.
  if (!reply || !dbus_message_iter_init(reply, &iter) || dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_VARIANT)
    return "<none>";
  dbus_message_iter_recurse(&iter, &variant);
  // Object paths are accepted because the Menu property is one.
  if (dbus_message_iter_get_arg_type(&variant) != DBUS_TYPE_STRING &&
      dbus_message_iter_get_arg_type(&variant) != DBUS_TYPE_OBJECT_PATH)
    return "<not a string>";
  const char* text = nullptr;
  dbus_message_iter_get_basic(&variant, &text);
  // The text points into the message, so it is copied into the returned string before the caller
  // releases the reply.
  return text;
}

TEST_F(StatusNotifierTray, TheItemRegistersAndAnswersItsHost) {
  StartWatcher(true);
  tray = TrayIconCreate("Tandrel", TrayDefaultImage(22), heard.Callbacks());
  ASSERT_TRUE(tray);
  EXPECT_EQ(tray->Kind(), TrayKind::StatusNotifier);
  // Registration is recorded on the watcher's thread, so it is polled for; Call needs the name as
  // its destination.
  ASSERT_TRUE(Until([&] { Pump(); }, [&] { return !Registered().empty(); }));

  auto get = [&](const char* path, const char* interface, const char* name) {
    // The appending lambda must convert to a function pointer and cannot capture, so the two names
    // reach it through static storage.
    static const char* asked[2];
    asked[0] = interface;
    asked[1] = name;
    DBusMessage* reply = Call(path, "org.freedesktop.DBus.Properties", "Get", [](DBusMessage* call) {
      dbus_message_append_args(call, DBUS_TYPE_STRING, &asked[0], DBUS_TYPE_STRING, &asked[1], DBUS_TYPE_INVALID);
    });
    std::string text = VariantString(reply);
    if (reply) dbus_message_unref(reply);
    return text;
  };
  EXPECT_EQ(get("/StatusNotifierItem", "org.kde.StatusNotifierItem", "Title"), "Tandrel");
  EXPECT_EQ(get("/StatusNotifierItem", "org.kde.StatusNotifierItem", "Status"), "Active");
  const std::string menu = get("/StatusNotifierItem", "org.kde.StatusNotifierItem", "Menu");
  EXPECT_EQ(menu, "/MenuBar");

  // The icon is the emblem in every size made, ARGB in network byte order, so that
  // the host takes the size it draws.
  DBusMessage* pixmaps = Call("/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get", [](DBusMessage* call) {
    const char* interface = "org.kde.StatusNotifierItem";
    const char* name = "IconPixmap";
    dbus_message_append_args(call, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID);
  });
  ASSERT_NE(pixmaps, nullptr);
  {
    DBusMessageIter iter, variant, array;
    ASSERT_TRUE(dbus_message_iter_init(pixmaps, &iter));
    dbus_message_iter_recurse(&iter, &variant);
    ASSERT_EQ(dbus_message_iter_get_arg_type(&variant), DBUS_TYPE_ARRAY);
    dbus_message_iter_recurse(&variant, &array);
    std::vector<dbus_int32_t> sizes;
    // Each entry is a struct of width, height and a byte array; the loop ends when the array has
    // no further struct.
    for (; dbus_message_iter_get_arg_type(&array) == DBUS_TYPE_STRUCT; dbus_message_iter_next(&array)) {
      DBusMessageIter entry, bytes;
      dbus_message_iter_recurse(&array, &entry);
      dbus_int32_t width = 0, height = 0;
      dbus_message_iter_get_basic(&entry, &width);
      dbus_message_iter_next(&entry);
      dbus_message_iter_get_basic(&entry, &height);
      dbus_message_iter_next(&entry);
      EXPECT_EQ(width, height);
      sizes.push_back(width);
      dbus_message_iter_recurse(&entry, &bytes);
      const uint8_t* data = nullptr;
      int count = 0;
      dbus_message_iter_get_fixed_array(&bytes, &data, &count);
      const TrayImage emblem = EmblemImage(static_cast<uint32_t>(width));
      // Four bytes a pixel: at 22 pixels, 484 words or 1936 bytes. Asserted first so that the loop
      // stays inside the data.
      ASSERT_EQ(size_t(count), emblem.argb.size() * 4) << width;
      bool same = true;
      // The highest byte comes first, whatever the machine's own order: bytes 80 10 20 30 in hex
      // make 0x80102030.
      for (size_t i = 0; i < emblem.argb.size(); ++i)
        same = same && ((uint32_t(data[4 * i]) << 24) | (uint32_t(data[4 * i + 1]) << 16) |
                        (uint32_t(data[4 * i + 2]) << 8) | data[4 * i + 3]) == emblem.argb[i];
      EXPECT_TRUE(same) << width;
    }
    EXPECT_EQ(sizes, (std::vector<dbus_int32_t>{16, 22, 24, 32, 48, 64}));
  }
  dbus_message_unref(pixmaps);

  // The menu's one item is "Exit Tandrel".
  DBusMessage* layout = Call("/MenuBar", "com.canonical.dbusmenu", "GetLayout", [](DBusMessage* call) {
    // In the dbusmenu protocol parent 0 is the root and depth -1 asks for all levels below it.
    dbus_int32_t parent = 0, depth = -1;
    DBusMessageIter iter, names;
    dbus_message_iter_init_append(call, &iter);
    dbus_message_iter_append_basic(&iter, DBUS_TYPE_INT32, &parent);
    dbus_message_iter_append_basic(&iter, DBUS_TYPE_INT32, &depth);
    // An empty list of names asks for every property.
    dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "s", &names);
    dbus_message_iter_close_container(&iter, &names);
  });
  ASSERT_NE(layout, nullptr);
  // The walk below steps through the reply without testing most types, so it rests on this
  // signature: a revision, then the root as id, properties and children.
  EXPECT_STREQ(dbus_message_get_signature(layout), "u(ia{sv}av)");
  // Walk to the child's label.
  DBusMessageIter iter, root, children, child, item, props, entry, value;
  ASSERT_TRUE(dbus_message_iter_init(layout, &iter));
  dbus_message_iter_next(&iter);
  dbus_message_iter_recurse(&iter, &root);
  // Two steps pass the root's id and properties and reach its children.
  dbus_message_iter_next(&root);
  dbus_message_iter_next(&root);
  dbus_message_iter_recurse(&root, &children);
  ASSERT_EQ(dbus_message_iter_get_arg_type(&children), DBUS_TYPE_VARIANT);
  // A child is a struct wrapped in a variant, so it takes two descents to reach its fields.
  dbus_message_iter_recurse(&children, &child);
  dbus_message_iter_recurse(&child, &item);
  dbus_int32_t id = 0;
  dbus_message_iter_get_basic(&item, &id);
  EXPECT_EQ(id, 1);
  dbus_message_iter_next(&item);
  dbus_message_iter_recurse(&item, &props);
  std::string label;
  // A dictionary promises no order, so the label is searched for by key.
  while (dbus_message_iter_get_arg_type(&props) == DBUS_TYPE_DICT_ENTRY) {
    dbus_message_iter_recurse(&props, &entry);
    const char* key = nullptr;
    dbus_message_iter_get_basic(&entry, &key);
    dbus_message_iter_next(&entry);
    dbus_message_iter_recurse(&entry, &value);
    if (!std::strcmp(key, "label") && dbus_message_iter_get_arg_type(&value) == DBUS_TYPE_STRING) {
      const char* text = nullptr;
      dbus_message_iter_get_basic(&value, &text);
      label = text;
    }
    dbus_message_iter_next(&props);
  }
  dbus_message_unref(layout);
  EXPECT_EQ(label, "Exit Tandrel");

  DBusMessage* reply = Call("/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate", [](DBusMessage* call) {
    dbus_int32_t x = 10, y = 10;
    dbus_message_append_args(call, DBUS_TYPE_INT32, &x, DBUS_TYPE_INT32, &y, DBUS_TYPE_INVALID);
  });
  ASSERT_NE(reply, nullptr);
  dbus_message_unref(reply);
  // Checked with no further pumping: the callback has to have run by the time the reply is in.
  EXPECT_EQ(heard.activated, 1);
  EXPECT_EQ(heard.exited, 0);

  // The event names item 1, the id found in the layout above, then its kind, a variant of data and
  // a time.
  reply = Call("/MenuBar", "com.canonical.dbusmenu", "Event", [](DBusMessage* call) {
    dbus_int32_t id = 1, zero = 0;
    dbus_uint32_t time = 0;
    const char* clicked = "clicked";
    DBusMessageIter iter, variant;
    dbus_message_iter_init_append(call, &iter);
    dbus_message_iter_append_basic(&iter, DBUS_TYPE_INT32, &id);
    dbus_message_iter_append_basic(&iter, DBUS_TYPE_STRING, &clicked);
    dbus_message_iter_open_container(&iter, DBUS_TYPE_VARIANT, "i", &variant);
    dbus_message_iter_append_basic(&variant, DBUS_TYPE_INT32, &zero);
    dbus_message_iter_close_container(&iter, &variant);
    dbus_message_iter_append_basic(&iter, DBUS_TYPE_UINT32, &time);
  });
  ASSERT_NE(reply, nullptr);
  dbus_message_unref(reply);
  EXPECT_EQ(heard.exited, 1);
  EXPECT_EQ(heard.activated, 1);
}

// In the program the main loop answers the host.
TEST_F(StatusNotifierTray, TheMainLoopAnswersTheHost) {
  StartWatcher(true);
  std::unique_ptr<TrayIcon> icon = TrayIconCreate("Tandrel", TrayDefaultImage(22), heard.Callbacks());
  ASSERT_TRUE(icon);
  // The loop is given a bare pointer, so it is detached at the end of the test before the icon is
  // destroyed.
  TrayLoopAttach(icon.get());
  // The main loop does the waiting, so the host only takes what is already there.
  auto loop = [&] {
    RunMessageLoopOnce(10);
    dbus_connection_read_write_dispatch(host, 0);
  };
  ASSERT_TRUE(Until(loop, [&] { return !Registered().empty(); }));
  DBusMessage* call =
      dbus_message_new_method_call(Registered().c_str(), "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate");
  dbus_int32_t x = 1, y = 1;
  dbus_message_append_args(call, DBUS_TYPE_INT32, &x, DBUS_TYPE_INT32, &y, DBUS_TYPE_INVALID);
  dbus_connection_send(host, call, nullptr);
  dbus_message_unref(call);
  // Pushes the call out now, before the loop first waits.
  dbus_connection_flush(host);
  EXPECT_TRUE(Until(loop, [&] { return heard.activated == 1; }));
  TrayLoopAttach(nullptr);
}

TEST_F(StatusNotifierTray, ABusWithoutAWatcherAndNoScreenGivesNoTray) {
  // With DISPLAY unset an X tray cannot stand in for the missing watcher.
  ScopedEnvironment noDisplay("DISPLAY", nullptr);
  EXPECT_FALSE(TrayIconCreate("Tandrel", TrayDefaultImage(22), heard.Callbacks()));
}

// A watcher with no host to show the items would leave the windows hidden for good.
TEST_F(StatusNotifierTray, AWatcherWithoutAHostGivesNoTray) {
  ScopedEnvironment noDisplay("DISPLAY", nullptr);
  StartWatcher(false);
  EXPECT_FALSE(TrayIconCreate("Tandrel", TrayDefaultImage(22), heard.Callbacks()));
  // The item must not have registered either.
  EXPECT_EQ(Registered(), "");
}

// The window layer going to a real tray: the windows hide behind the item, the host's
// activation shows them again; with no tray they never hide.
TEST_F(StatusNotifierTray, TheWindowsHideBehindTheItemAndComeBackWhenTheHostActivatesIt) {
  MainThreadCallsStart();
  MemoryScreen memory;
  StartWindowLayer(memory);
  WindowOwner<> window = CreateWindow<>({100, 100, 300, 200}, WindowCloseBox | 0x10, "Tray");
  {
    ScopedEnvironment noDisplay("DISPLAY", nullptr);
    // A failed attempt must leave the window showing, which the next check confirms.
    EXPECT_FALSE(PlatformMinimiseToTray(true));  // no watcher yet: no tray
  }
  EXPECT_TRUE(window->platform->visible);

  StartWatcher(true);
  ASSERT_TRUE(PlatformMinimiseToTray(true));
  EXPECT_FALSE(window->platform->visible);
  // The icon is not held by the fixture here, so Pump could not drive it; the main loop does.
  auto loop = [&] {
    RunMessageLoopOnce(10);
    dbus_connection_read_write_dispatch(host, 0);
  };
  ASSERT_TRUE(Until(loop, [&] { return !Registered().empty(); }));
  DBusMessage* call =
      dbus_message_new_method_call(Registered().c_str(), "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate");
  dbus_int32_t x = 1, y = 1;
  dbus_message_append_args(call, DBUS_TYPE_INT32, &x, DBUS_TYPE_INT32, &y, DBUS_TYPE_INVALID);
  dbus_connection_send(host, call, nullptr);
  dbus_message_unref(call);
  dbus_connection_flush(host);
  EXPECT_TRUE(Until(loop, [&] { return window->platform->visible; }));
  EXPECT_FALSE(PlatformInTray());
  // The window is destroyed while its layer still runs.
  window.reset();
  StopWindowLayer();
}

// trayer as the X tray: the icon is embedded, clicks reach it, and its menu exits.
class XEmbedTray : public testing::XvfbTest {
 protected:
  void SetUp() override {
    XvfbTest::SetUp();
    // A skip or fatal failure in the base SetUp returns only from that function, so it is tested
    // for here.
    if (IsSkipped() || HasFatalFailure()) return;
    if (!ToolOnPath("trayer") || !ToolOnPath("xdotool")) GTEST_SKIP() << "trayer or xdotool is not installed";
  }

  // The anchored pattern matches the whole title. The id is the first line xdotool prints, or an
  // empty string while no such window exists, so callers can poll.
  std::string IconWindow() {
    PipedProcess search("xdotool", {"search", "--name", "^Tandrel Tray Test$"}, {"DISPLAY=" + server.Display()});
    search.Wait(5000);
    return search.Lines().empty() ? "" : search.Lines()[0];
  }

  // Whether the icon window shows the emblem in its own size (the smaller side),
  // centred, every pixel blended over the icon's background.
  bool ShowsEmblem(::Window icon) {
    Display* x = SdlX11Display();
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(x, icon, &attributes) || attributes.width <= 0 || attributes.height <= 0) return false;
    const int side = std::min(attributes.width, attributes.height);
    const TrayImage emblem = EmblemImage(static_cast<uint32_t>(side));
    int rootX = 0, rootY = 0;
    ::Window child;
    XTranslateCoordinates(x, icon, DefaultRootWindow(x), 0, 0, &rootX, &rootY, &child);
    // Read from the root window at the icon's place, so the check sees what is on the screen.
    XImage* image = XGetImage(x, DefaultRootWindow(x), rootX, rootY, unsigned(attributes.width),
                              unsigned(attributes.height), AllPlanes, ZPixmap);
    if (!image) return false;
    // An icon window of 26 by 24 gives side 24, left 1 and top 0, leaving one column of background
    // on each side.
    const int left = (attributes.width - side) / 2, top = (attributes.height - side) / 2;
    bool same = true;
    for (int py = 0; py < attributes.height && same; ++py)
      for (int px = 0; px < attributes.width && same; ++px) {
        uint32_t expected = 0x404040;
        const int ix = px - left, iy = py - top;
        if (ix >= 0 && iy >= 0 && ix < side && iy < side) {
          const uint32_t argb = emblem.argb[size_t(iy) * side + ix], alpha = argb >> 24;
          expected = 0;
          // The comparison is exact, so the division must truncate: 255 at alpha 128 over 0x40 is
          // 40768 / 255 = 159, not the nearer 160.
          for (int shift = 0; shift <= 16; shift += 8)
            expected |= ((((argb >> shift) & 0xFF) * alpha + ((0x404040u >> shift) & 0xFF) * (255 - alpha)) / 255)
                        << shift;
        }
        same = (XGetPixel(image, px, py) & 0xFFFFFF) == expected;
      }
    XDestroyImage(image);
    return same;
  }

  // Nothing is dispatched while xdotool runs, so its events wait until the test next calls
  // Dispatch.
  void Xdotool(const std::vector<std::string>& arguments) { ASSERT_EQ(RunTool("xdotool", arguments), 0); }

  // Unset as the fixture is constructed, so no session bus offers a StatusNotifier tray ahead of
  // the X one.
  ScopedEnvironment noBus{"DBUS_SESSION_BUS_ADDRESS", nullptr};
  Heard heard;
};

TEST_F(XEmbedTray, TheIconIsEmbeddedAndAnswersClicksAndItsMenu) {
  PipedProcess trayer("trayer", {"--edge", "top", "--align", "left", "--widthtype", "pixel", "--width", "100"},
                      {"DISPLAY=" + server.Display()});
  Display* x = SdlX11Display();
  const Atom selection = XInternAtom(x, "_NET_SYSTEM_TRAY_S0", False);
  // The tray of screen 0 announces itself by owning this selection; the icon is created only once
  // there is an owner.
  ASSERT_TRUE(Until([] { SDL_Delay(10); }, [&] { return XGetSelectionOwner(x, selection) != None; }));

  std::unique_ptr<TrayIcon> tray = TrayIconCreate("Tandrel Tray Test", TrayDefaultImage(22), heard.Callbacks());
  ASSERT_TRUE(tray);
  EXPECT_EQ(tray->Kind(), TrayKind::XEmbed);
  // Embedded: the icon's window now lives inside the tray's.
  std::string icon;
  // Embedding shows as a parent other than the root and a viewable window. The id found stays in
  // icon for the steps that follow.
  auto embedded = [&] {
    icon = IconWindow();
    if (icon.empty()) return false;
    ::Window root, parent, *children = nullptr;
    unsigned count = 0;
    XQueryTree(x, std::stoul(icon), &root, &parent, &children, &count);
    if (children) XFree(children);
    XWindowAttributes attributes;
    return parent != root && XGetWindowAttributes(x, std::stoul(icon), &attributes) &&
           attributes.map_state == IsViewable;
  };
  ASSERT_TRUE(Until([&] { tray->Dispatch(); SDL_Delay(10); }, embedded));

  // The emblem is drawn in the size the tray gave the icon.
  auto drawn = [&] { return ShowsEmblem(std::stoul(icon)); };
  EXPECT_TRUE(Until([&] { tray->Dispatch(); SDL_Delay(10); }, drawn));

  Xdotool({"mousemove", "--window", icon, "5", "5", "click", "1"});
  ASSERT_TRUE(Until([&] { tray->Dispatch(); SDL_Delay(5); }, [&] { return heard.activated == 1; }));

  // The right button opens the menu at the pointer; its release there chooses
  // nothing, and a press elsewhere closes the menu.
  auto settle = [&] {
    // These steps expect nothing to happen, so there is no condition to wait for; about 100 ms of
    // dispatching gives a wrong callback time to show itself.
    for (int i = 0; i < 10; ++i) {
      tray->Dispatch();
      SDL_Delay(10);
    }
  };
  Xdotool({"mousedown", "3"});
  settle();
  Xdotool({"mouseup", "3"});
  settle();
  EXPECT_EQ(heard.exited, 0);
  Xdotool({"mousemove", "900", "700", "click", "1"});
  settle();
  EXPECT_EQ(heard.exited, 0);

  // Opened again, a click on its item exits.
  Xdotool({"mousemove", "--window", icon, "5", "5", "mousedown", "3"});
  settle();
  Xdotool({"mouseup", "3"});
  settle();
  // The menu opened at the pointer, so 20 right and 8 down lands on its one item.
  Xdotool({"mousemove_relative", "20", "8", "click", "1"});
  ASSERT_TRUE(Until([&] { tray->Dispatch(); SDL_Delay(5); }, [&] { return heard.exited == 1; }));
  // Still the single activation from the first click: none of the menu's presses counted as one.
  EXPECT_EQ(heard.activated, 1);
}

// A tray that gives the icon another size than its image's gets the emblem drawn in
// that size: here a 32-pixel emblem in trayer's panel of 26 pixels.
TEST_F(XEmbedTray, TheEmblemIsDrawnInTheSizeTheTrayGives) {
  PipedProcess trayer("trayer", {"--edge", "top", "--align", "left", "--widthtype", "pixel", "--width", "100"},
                      {"DISPLAY=" + server.Display()});
  Display* x = SdlX11Display();
  const Atom selection = XInternAtom(x, "_NET_SYSTEM_TRAY_S0", False);
  ASSERT_TRUE(Until([] { SDL_Delay(10); }, [&] { return XGetSelectionOwner(x, selection) != None; }));
  std::unique_ptr<TrayIcon> tray = TrayIconCreate("Tandrel Tray Test", TrayDefaultImage(32), heard.Callbacks());
  ASSERT_TRUE(tray);
  std::string icon;
  XWindowAttributes attributes{};
  ASSERT_TRUE(Until([&] { tray->Dispatch(); SDL_Delay(10); }, [&] {
    icon = IconWindow();
    return !icon.empty() && XGetWindowAttributes(x, std::stoul(icon), &attributes) &&
           attributes.map_state == IsViewable;
  }));
  // At 32 pixels the image could be shown unscaled and the test would prove nothing.
  ASSERT_NE(std::min(attributes.width, attributes.height), 32) << "the tray gave the icon the image's size";
  EXPECT_TRUE(Until([&] { tray->Dispatch(); SDL_Delay(10); }, [&] { return ShowsEmblem(std::stoul(icon)); }));
}

// The X server runs but no trayer was started and the bus address is unset, so neither kind can be
// made.
TEST_F(XEmbedTray, NoTrayAtAllGivesNone) {
  EXPECT_FALSE(TrayIconCreate("Tandrel", TrayDefaultImage(22), heard.Callbacks()));
}

}  // namespace
}  // namespace tandrel
