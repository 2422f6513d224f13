/*
 * Serves the tray icon over a private libdbus connection by answering the host's method calls. The
 * create function opens the connection, checks that a watcher with a host is present, and hands
 * the connection to a tray object, which sets up two object paths and a signal filter. After that,
 * incoming messages are handled inside Dispatch: libdbus passes them to the static handlers, which
 * build replies with the append helpers or run the caller's callbacks. The same path registers the
 * item again when the watcher's name gets a new owner.
 */
#include "ui/platform/status_notifier_tray.h"

#include <dbus/dbus.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "ui/platform/emblem.h"
#include "ui/platform/emblem_data.h"

namespace tandrel {

namespace {

constexpr const char* ItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* MenuInterface = "com.canonical.dbusmenu";
constexpr const char* PropertiesInterface = "org.freedesktop.DBus.Properties";
constexpr const char* WatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* ExitLabel = "Exit Tandrel";

void AppendString(DBusMessageIter* iter, const char* text) {
  // libdbus wants the address of the value, and for a string the value is the pointer itself,
  // hence &text. The text must be non-null, valid UTF-8.
  dbus_message_iter_append_basic(iter, DBUS_TYPE_STRING, &text);
}

void AppendVariantString(DBusMessageIter* iter, const char* text) {
  DBusMessageIter variant;
  // A container opened inside another must be closed before the parent is written to again; the
  // helpers below keep that nesting.
  dbus_message_iter_open_container(iter, DBUS_TYPE_VARIANT, "s", &variant);
  AppendString(&variant, text);
  dbus_message_iter_close_container(iter, &variant);
}

// T must have the size libdbus reads for the type code: a boolean is a 32-bit dbus_bool_t, so a
// C++ bool here would be read past its end. For an object path T is const char*, and &value is
// then the pointer to a pointer that libdbus expects.
template <class T>
void AppendVariantBasic(DBusMessageIter* iter, int type, const char* signature, T value) {
  DBusMessageIter variant;
  dbus_message_iter_open_container(iter, DBUS_TYPE_VARIANT, signature, &variant);
  dbus_message_iter_append_basic(&variant, type, &value);
  dbus_message_iter_close_container(iter, &variant);
}

// One (iiay) of the array: the image, ARGB in network byte order.
void AppendPixmap(DBusMessageIter* array, const TrayImage& image) {
  DBusMessageIter entry, bytes;
  // An image with a zero side, or with a word count that does not match its sides, adds no entry:
  // 2 by 2 with 3 words is skipped and the array stays well formed.
  if (image.width && image.height && image.argb.size() == size_t(image.width) * image.height) {
    dbus_message_iter_open_container(array, DBUS_TYPE_STRUCT, nullptr, &entry);
    const dbus_int32_t width = static_cast<dbus_int32_t>(image.width);
    const dbus_int32_t height = static_cast<dbus_int32_t>(image.height);
    dbus_message_iter_append_basic(&entry, DBUS_TYPE_INT32, &width);
    dbus_message_iter_append_basic(&entry, DBUS_TYPE_INT32, &height);
    std::vector<unsigned char> data;
    data.reserve(image.argb.size() * 4);
    // Shifting gives the same byte order on any host: 0x80112233 becomes 80 11 22 33.
    for (uint32_t pixel : image.argb)
      for (int shift = 24; shift >= 0; shift -= 8) data.push_back(static_cast<unsigned char>(pixel >> shift));
    const unsigned char* first = data.data();
    dbus_message_iter_open_container(&entry, DBUS_TYPE_ARRAY, "y", &bytes);
    // The count is in bytes, four to a pixel: a 22 by 22 image gives 1936. The bytes are copied
    // into the message here, so data need not outlive the call.
    dbus_message_iter_append_fixed_array(&bytes, DBUS_TYPE_BYTE, &first, static_cast<int>(data.size()));
    dbus_message_iter_close_container(&entry, &bytes);
    dbus_message_iter_close_container(array, &entry);
  }
}

// The "a(iiay)" of the image; the emblem in every size made, so that the host takes
// the one it draws instead of scaling.
void AppendPixmaps(DBusMessageIter* iter, const TrayImage& image) {
  DBusMessageIter array;
  dbus_message_iter_open_container(iter, DBUS_TYPE_ARRAY, "(iiay)", &array);
  // The flag wins over the image's own pixels, which are not sent then. Without it the array holds
  // one size, or nothing if AppendPixmap skips the image.
  if (image.emblem) {
    for (const EmblemBitmap& bitmap : EmblemBitmaps) AppendPixmap(&array, EmblemImage(bitmap.size));
  } else {
    AppendPixmap(&array, image);
  }
  dbus_message_iter_close_container(iter, &array);
}

void AppendDictEntryString(DBusMessageIter* dict, const char* key, const char* value) {
  DBusMessageIter entry;
  // Dict entries and structs are opened with a null signature, as libdbus takes their types from
  // what is appended; arrays and variants must name theirs.
  dbus_message_iter_open_container(dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
  AppendString(&entry, key);
  AppendVariantString(&entry, value);
  dbus_message_iter_close_container(dict, &entry);
}

void AppendDictEntryBool(DBusMessageIter* dict, const char* key, bool value) {
  DBusMessageIter entry;
  dbus_message_iter_open_container(dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
  AppendString(&entry, key);
  AppendVariantBasic<dbus_bool_t>(&entry, DBUS_TYPE_BOOLEAN, "b", value ? TRUE : FALSE);
  dbus_message_iter_close_container(dict, &entry);
}

// The properties of a menu item: the root holds the one item "Exit Tandrel".
void AppendMenuProperties(DBusMessageIter* iter, int id) {
  DBusMessageIter dict;
  dbus_message_iter_open_container(iter, DBUS_TYPE_ARRAY, "{sv}", &dict);
  // Any id other than 0 gets the exit item's properties, so callers pass only 0 or TrayMenuExitId.
  if (id == 0) {
    AppendDictEntryString(&dict, "children-display", "submenu");
  } else {
    AppendDictEntryString(&dict, "label", ExitLabel);
    AppendDictEntryBool(&dict, "enabled", true);
    AppendDictEntryBool(&dict, "visible", true);
  }
  dbus_message_iter_close_container(iter, &dict);
}

// "(ia{sv}av)" for the item and, for the root, its child.
void AppendLayout(DBusMessageIter* iter, int id) {
  DBusMessageIter item, children;
  dbus_message_iter_open_container(iter, DBUS_TYPE_STRUCT, nullptr, &item);
  const dbus_int32_t number = id;
  dbus_message_iter_append_basic(&item, DBUS_TYPE_INT32, &number);
  AppendMenuProperties(&item, id);
  // The children array is written for the exit item too, where it stays empty, because the
  // signature has the field in every item.
  dbus_message_iter_open_container(&item, DBUS_TYPE_ARRAY, "v", &children);
  if (id == 0) {
    DBusMessageIter variant;
    dbus_message_iter_open_container(&children, DBUS_TYPE_VARIANT, "(ia{sv}av)", &variant);
    // Goes one level deep: the root's call nests the exit item's, whose id is not 0 and so adds no
    // child. TrayMenuExitId must stay nonzero, or this recursion would not end.
    AppendLayout(&variant, TrayMenuExitId);
    dbus_message_iter_close_container(&children, &variant);
  }
  dbus_message_iter_close_container(&item, &children);
  dbus_message_iter_close_container(iter, &item);
}

// Whether the watcher has a host that shows items: a watcher alone shows nothing, and
// the program must not hide its windows behind an icon nobody draws.
bool HostRegistered(DBusConnection* connection) {
  DBusMessage* call =
      dbus_message_new_method_call(WatcherName, "/StatusNotifierWatcher", PropertiesInterface, "Get");
  if (!call) return false;
  const char* interface = WatcherName;
  const char* property = "IsStatusNotifierHostRegistered";
  dbus_message_append_args(call, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &property, DBUS_TYPE_INVALID);
  DBusError error;
  dbus_error_init(&error);
  // Blocks for up to 2000 ms. An error or a timeout gives a null reply, which counts as no host.
  DBusMessage* reply = dbus_connection_send_with_reply_and_block(connection, call, 2000, &error);
  dbus_message_unref(call);
  dbus_error_free(&error);
  if (!reply) return false;
  bool registered = false;
  DBusMessageIter iter, variant;
  // Properties.Get answers with a variant. The types are checked before each read, so a reply of
  // another shape leaves the result false.
  if (dbus_message_iter_init(reply, &iter) && dbus_message_iter_get_arg_type(&iter) == DBUS_TYPE_VARIANT) {
    dbus_message_iter_recurse(&iter, &variant);
    if (dbus_message_iter_get_arg_type(&variant) == DBUS_TYPE_BOOLEAN) {
      dbus_bool_t value = FALSE;
      dbus_message_iter_get_basic(&variant, &value);
      registered = value;
    }
  }
  dbus_message_unref(reply);
  return registered;
}

// Owns the connection it is given. libdbus holds the raw this pointer for the handlers, so the
// object must stay at one address for as long as the connection can dispatch.
class StatusNotifierTray final : public TrayIcon {
 public:
  StatusNotifierTray(DBusConnection* connection, std::string tooltip, TrayImage image, TrayCallbacks callbacks)
      : connection_(connection), tooltip_(std::move(tooltip)), image_(std::move(image)), callbacks_(callbacks) {}

  // The flush sends what is still queued, so it comes before the close. A private connection must
  // be closed before its last reference is dropped.
  ~StatusNotifierTray() override {
    dbus_connection_unregister_object_path(connection_, StatusNotifierItemPath);
    dbus_connection_unregister_object_path(connection_, StatusNotifierMenuPath);
    dbus_connection_flush(connection_);
    dbus_connection_close(connection_);
    dbus_connection_unref(connection_);
  }

  // To be called once, before the first Dispatch. The object paths are set up before Register,
  // since the host may ask for properties as soon as it hears of the item. True means that the
  // registration was queued, not that the watcher accepted it.
  bool Start() {
    // The second slot is the message handler. The first, called on unregistering, is null because
    // the user data is the tray itself and there is nothing to free.
    static const DBusObjectPathVTable item{nullptr, HandleItem, nullptr, nullptr, nullptr, nullptr};
    static const DBusObjectPathVTable menu{nullptr, HandleMenu, nullptr, nullptr, nullptr, nullptr};
    if (!dbus_connection_register_object_path(connection_, StatusNotifierItemPath, &item, this) ||
        !dbus_connection_register_object_path(connection_, StatusNotifierMenuPath, &menu, this))
      return false;
    // A watcher that comes back (a restarted panel) is told about us again.
    dbus_bus_add_match(connection_,
                       "type='signal',interface='org.freedesktop.DBus',member='NameOwnerChanged',"
                       "arg0='org.kde.StatusNotifierWatcher'",
                       nullptr);
    // The match rule above makes the bus send the signal to this connection; the filter is what
    // receives it.
    dbus_connection_add_filter(connection_, HandleSignal, this, nullptr);
    return Register();
  }

  TrayKind Kind() const override { return TrayKind::StatusNotifier; }

  // Gives -1 when the connection has no descriptor to offer.
  int Fd() const override {
    int fd = -1;
    return dbus_connection_get_unix_fd(connection_, &fd) ? fd : -1;
  }

  void Dispatch() override {
    // A timeout of 0 reads and writes what is possible now and does not wait.
    dbus_connection_read_write(connection_, 0);
    // One read can bring several messages. The loop empties the queue, since messages already read
    // would not make the descriptor readable again.
    while (dbus_connection_dispatch(connection_) == DBUS_DISPATCH_DATA_REMAINS) {
    }
    dbus_connection_flush(connection_);
  }

 private:
  bool Register() {
    DBusMessage* call = dbus_message_new_method_call(WatcherName, "/StatusNotifierWatcher", WatcherName,
                                                     "RegisterStatusNotifierItem");
    if (!call) return false;
    // The unique name, such as ":1.42", was assigned by dbus_bus_register in the create function,
    // which therefore has to come first.
    const char* name = dbus_bus_get_unique_name(connection_);
    dbus_message_append_args(call, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID);
    // The answer is not waited for: the watcher may be busy, and nothing here needs it.
    dbus_message_set_no_reply(call, TRUE);
    const bool sent = dbus_connection_send(connection_, call, nullptr);
    dbus_message_unref(call);
    dbus_connection_flush(connection_);
    return sent;
  }

  // Takes over the caller's reference to reply, whether or not it is sent; libdbus holds its own
  // while the message is queued. A null reply is ignored, and a caller that asked for no reply
  // gets none.
  void Reply(DBusMessage* message, DBusMessage* reply) {
    if (!reply) return;
    if (!dbus_message_get_no_reply(message)) dbus_connection_send(connection_, reply, nullptr);
    dbus_message_unref(reply);
  }

  // For methods without a result: a caller waiting for the return would otherwise wait until its
  // timeout.
  void ReplyEmpty(DBusMessage* message) { Reply(message, dbus_message_new_method_return(message)); }

  // Writes exactly one variant for a name it knows. For another name it writes nothing and clears
  // *known, which HandleProperties relies on to choose between a value and an error.
  void AppendItemProperty(DBusMessageIter* iter, const char* name, bool* known) {
    *known = true;
    if (!std::strcmp(name, "Category")) {
      AppendVariantString(iter, "ApplicationStatus");
    } else if (!std::strcmp(name, "Id")) {
      AppendVariantString(iter, "tandrel");
    } else if (!std::strcmp(name, "Title")) {
      AppendVariantString(iter, tooltip_.c_str());
    } else if (!std::strcmp(name, "Status")) {
      AppendVariantString(iter, "Active");
    } else if (!std::strcmp(name, "IconName") || !std::strcmp(name, "OverlayIconName") ||
               !std::strcmp(name, "AttentionIconName") || !std::strcmp(name, "IconThemePath")) {
      AppendVariantString(iter, "");
    } else if (!std::strcmp(name, "WindowId")) {
      AppendVariantBasic<dbus_int32_t>(iter, DBUS_TYPE_INT32, "i", 0);
    } else if (!std::strcmp(name, "ItemIsMenu")) {
      // False tells the host that a plain click should call Activate rather than open the menu.
      AppendVariantBasic<dbus_bool_t>(iter, DBUS_TYPE_BOOLEAN, "b", FALSE);
    } else if (!std::strcmp(name, "Menu")) {
      AppendVariantBasic<const char*>(iter, DBUS_TYPE_OBJECT_PATH, "o", StatusNotifierMenuPath);
    } else if (!std::strcmp(name, "IconPixmap")) {
      DBusMessageIter variant;
      dbus_message_iter_open_container(iter, DBUS_TYPE_VARIANT, "a(iiay)", &variant);
      AppendPixmaps(&variant, image_);
      dbus_message_iter_close_container(iter, &variant);
    } else if (!std::strcmp(name, "ToolTip")) {
      DBusMessageIter variant, tip;
      dbus_message_iter_open_container(iter, DBUS_TYPE_VARIANT, "(sa(iiay)ss)", &variant);
      dbus_message_iter_open_container(&variant, DBUS_TYPE_STRUCT, nullptr, &tip);
      AppendString(&tip, "");
      // The empty image has zero width, so this writes an empty pixmap array and the tooltip
      // struct keeps its signature.
      AppendPixmaps(&tip, TrayImage{});
      AppendString(&tip, tooltip_.c_str());
      AppendString(&tip, "");
      dbus_message_iter_close_container(&variant, &tip);
      dbus_message_iter_close_container(iter, &variant);
    } else {
      *known = false;
    }
  }

  // Keeps the same contract as AppendItemProperty, for the menu object.
  void AppendMenuProperty(DBusMessageIter* iter, const char* name, bool* known) {
    *known = true;
    if (!std::strcmp(name, "Version"))
      AppendVariantBasic<dbus_uint32_t>(iter, DBUS_TYPE_UINT32, "u", 3);
    else if (!std::strcmp(name, "TextDirection"))
      AppendVariantString(iter, "ltr");
    else if (!std::strcmp(name, "Status"))
      AppendVariantString(iter, "normal");
    else
      *known = false;
  }

  using PropertyWriter = void (StatusNotifierTray::*)(DBusMessageIter*, const char*, bool*);

  // Get and GetAll of org.freedesktop.DBus.Properties for one interface.
  bool HandleProperties(DBusMessage* message, const char* interface, PropertyWriter write,
                        std::initializer_list<const char*> names) {
    // Both object paths share this code: interface names the one being served and write fills in
    // its values. A true result means the message was answered.
    if (dbus_message_is_method_call(message, PropertiesInterface, "Get")) {
      const char* asked = nullptr;
      const char* name = nullptr;
      if (!dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &asked, DBUS_TYPE_STRING, &name,
                                 DBUS_TYPE_INVALID))
        return false;
      DBusMessage* reply = dbus_message_new_method_return(message);
      DBusMessageIter iter;
      dbus_message_iter_init_append(reply, &iter);
      bool known = false;
      // A question about another interface skips the writer, so known stays false and the error
      // below is sent.
      if (!std::strcmp(asked, interface)) (this->*write)(&iter, name, &known);
      if (!known) {
        // The unfilled reply is dropped for an error message. The iterator belongs to the dropped
        // message and must not be used after this.
        dbus_message_unref(reply);
        reply = dbus_message_new_error(message, DBUS_ERROR_UNKNOWN_PROPERTY, "no such property");
      }
      Reply(message, reply);
      return true;
    }
    if (dbus_message_is_method_call(message, PropertiesInterface, "GetAll")) {
      DBusMessage* reply = dbus_message_new_method_return(message);
      DBusMessageIter iter, dict, entry;
      dbus_message_iter_init_append(reply, &iter);
      dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "{sv}", &dict);
      const char* asked = nullptr;
      dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &asked, DBUS_TYPE_INVALID);
      // GetAll for another interface is answered with an empty dictionary, where Get answers with
      // an error.
      if (asked && !std::strcmp(asked, interface))
        for (const char* name : names) {
          // The key goes in before the writer runs, so each entry of names must be one the writer
          // knows; an unknown one would leave a dict entry without its value.
          dbus_message_iter_open_container(&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
          AppendString(&entry, name);
          bool known = false;
          (this->*write)(&entry, name, &known);
          dbus_message_iter_close_container(&dict, &entry);
        }
      dbus_message_iter_close_container(&iter, &dict);
      Reply(message, reply);
      return true;
    }
    return false;
  }

  // The data pointer is the this that Start registered. Property calls are tried first, then the
  // item's own methods.
  static DBusHandlerResult HandleItem(DBusConnection*, DBusMessage* message, void* data) {
    auto* self = static_cast<StatusNotifierTray*>(data);
    if (self->HandleProperties(message, ItemInterface, &StatusNotifierTray::AppendItemProperty,
                               {"Category", "Id", "Title", "Status", "WindowId", "IconName", "IconPixmap",
                                "ToolTip", "ItemIsMenu", "Menu"}))
      return DBUS_HANDLER_RESULT_HANDLED;
    if (dbus_message_is_method_call(message, ItemInterface, "Activate") ||
        dbus_message_is_method_call(message, ItemInterface, "SecondaryActivate")) {
      // The answer is queued before the callback runs, so the host's reply does not depend on what
      // the callback does.
      self->ReplyEmpty(message);
      if (self->callbacks_.activate) self->callbacks_.activate(self->callbacks_.context);
      return DBUS_HANDLER_RESULT_HANDLED;
    }
    if (dbus_message_is_method_call(message, ItemInterface, "ContextMenu") ||
        dbus_message_is_method_call(message, ItemInterface, "Scroll")) {
      // The host shows the menu from the Menu object itself.
      self->ReplyEmpty(message);
      return DBUS_HANDLER_RESULT_HANDLED;
    }
    // Leaves the message to libdbus, which answers an unhandled method call with an unknown-method
    // error.
    return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
  }

  static DBusHandlerResult HandleMenu(DBusConnection*, DBusMessage* message, void* data) {
    auto* self = static_cast<StatusNotifierTray*>(data);
    if (self->HandleProperties(message, MenuInterface, &StatusNotifierTray::AppendMenuProperty,
                               {"Version", "TextDirection", "Status"}))
      return DBUS_HANDLER_RESULT_HANDLED;
    if (dbus_message_is_method_call(message, MenuInterface, "GetLayout")) {
      dbus_int32_t parent = 0;
      // Only the leading parent id is read. If it cannot be, parent stays 0 and the root is
      // described.
      dbus_message_get_args(message, nullptr, DBUS_TYPE_INT32, &parent, DBUS_TYPE_INVALID);
      DBusMessage* reply = dbus_message_new_method_return(message);
      DBusMessageIter iter;
      dbus_message_iter_init_append(reply, &iter);
      // The revision can stay constant because the menu's contents do not change while the program
      // runs.
      const dbus_uint32_t revision = 1;
      dbus_message_iter_append_basic(&iter, DBUS_TYPE_UINT32, &revision);
      // A parent of 1 gives the exit item alone; any other value, say 7, gives the root with its
      // child.
      AppendLayout(&iter, parent == TrayMenuExitId ? TrayMenuExitId : 0);
      self->Reply(message, reply);
      return DBUS_HANDLER_RESULT_HANDLED;
    }
    if (dbus_message_is_method_call(message, MenuInterface, "GetGroupProperties")) {
      DBusMessage* reply = dbus_message_new_method_return(message);
      DBusMessageIter iter, array, entry;
      dbus_message_iter_init_append(reply, &iter);
      dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "(ia{sv})", &array);
      // Describes both items, the whole menu, without reading the ids in the request.
      for (dbus_int32_t id : {0, TrayMenuExitId}) {
        dbus_message_iter_open_container(&array, DBUS_TYPE_STRUCT, nullptr, &entry);
        dbus_message_iter_append_basic(&entry, DBUS_TYPE_INT32, &id);
        AppendMenuProperties(&entry, id);
        dbus_message_iter_close_container(&array, &entry);
      }
      dbus_message_iter_close_container(&iter, &array);
      self->Reply(message, reply);
      return DBUS_HANDLER_RESULT_HANDLED;
    }
    if (dbus_message_is_method_call(message, MenuInterface, "Event")) {
      // These starting values match no menu action, so an event whose arguments have other types
      // is answered but triggers nothing.
      dbus_int32_t id = -1;
      const char* event = nullptr;
      DBusMessageIter iter;
      if (dbus_message_iter_init(message, &iter) && dbus_message_iter_get_arg_type(&iter) == DBUS_TYPE_INT32) {
        dbus_message_iter_get_basic(&iter, &id);
        if (dbus_message_iter_next(&iter) && dbus_message_iter_get_arg_type(&iter) == DBUS_TYPE_STRING)
          dbus_message_iter_get_basic(&iter, &event);
      }
      // As with Activate, the reply is queued before the callback, here the one that asks the
      // program to exit.
      self->ReplyEmpty(message);
      if (id == TrayMenuExitId && event && !std::strcmp(event, "clicked") && self->callbacks_.exit)
        self->callbacks_.exit(self->callbacks_.context);
      return DBUS_HANDLER_RESULT_HANDLED;
    }
    if (dbus_message_is_method_call(message, MenuInterface, "AboutToShow")) {
      DBusMessage* reply = dbus_message_new_method_return(message);
      // False tells the host that the layout it already has is still current.
      const dbus_bool_t changed = FALSE;
      dbus_message_append_args(reply, DBUS_TYPE_BOOLEAN, &changed, DBUS_TYPE_INVALID);
      self->Reply(message, reply);
      return DBUS_HANDLER_RESULT_HANDLED;
    }
    return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
  }

  static DBusHandlerResult HandleSignal(DBusConnection*, DBusMessage* message, void* data) {
    auto* self = static_cast<StatusNotifierTray*>(data);
    if (dbus_message_is_signal(message, "org.freedesktop.DBus", "NameOwnerChanged")) {
      const char* name = nullptr;
      const char* oldOwner = nullptr;
      const char* newOwner = nullptr;
      // The new owner is an empty string when the name was given up, and then there is nobody to
      // register with. A change from "" to ":1.9" registers the item again.
      if (dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING, &oldOwner,
                                DBUS_TYPE_STRING, &newOwner, DBUS_TYPE_INVALID) &&
          !std::strcmp(name, WatcherName) && newOwner[0])
        self->Register();
    }
    // Also returned after registering, since a filter that claims a message keeps it from the
    // handlers after it.
    return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
  }

  // Private to this tray and owned by it; the destructor closes and releases it.
  DBusConnection* connection_;
  std::string tooltip_;
  // Kept for the tray's whole life, as the host may ask for IconPixmap at any time.
  TrayImage image_;
  // Either function may be null and is tested before its call. The context pointer is passed
  // through untouched and must stay valid while the tray can dispatch.
  TrayCallbacks callbacks_;
};

}  // namespace

std::unique_ptr<TrayIcon> StatusNotifierTrayCreate(const std::string& tooltip, const TrayImage& image,
                                                   const TrayCallbacks& callbacks) {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (!address || !address[0]) return nullptr;
  DBusError error;
  dbus_error_init(&error);
  // The address as it is now: libdbus's own session lookup keeps the first one it saw.
  DBusConnection* connection = dbus_connection_open_private(address, &error);
  if (!connection) {
    dbus_error_free(&error);
    return nullptr;
  }
  // Private connections are not registered automatically; this makes the bus assign the unique
  // name, without which other calls are refused.
  if (!dbus_bus_register(connection, &error)) {
    dbus_error_free(&error);
    dbus_connection_close(connection);
    dbus_connection_unref(connection);
    return nullptr;
  }
  // The program decides when it ends, not the bus.
  dbus_connection_set_exit_on_disconnect(connection, FALSE);
  // The ownership test comes first and is cheap; the property is asked for only if the watcher is
  // there. A failed test counts as no watcher.
  const bool watched = dbus_bus_name_has_owner(connection, WatcherName, &error) && HostRegistered(connection);
  dbus_error_free(&error);
  if (!watched) {
    dbus_connection_close(connection);
    dbus_connection_unref(connection);
    return nullptr;
  }
  // From here the tray owns the connection, so a failed Start needs no cleanup of its own: the
  // destructor does it.
  auto tray = std::make_unique<StatusNotifierTray>(connection, tooltip, image, callbacks);
  if (!tray->Start()) return nullptr;
  return tray;
}

}  // namespace tandrel
