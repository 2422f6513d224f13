// The application's windows and what their views show meanwhile: the one place the
// window layer fills. The windows are made at start-up and live until the process
// ends; a closed window is made again when it is next shown.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/address_book_commands.h"
#include "app/main_window.h"
#include "ui/chooser/file_chooser.h"
#include "ui/window/window_life.h"
// The Connect dialog, the address book, the item editors, chat, the UPnP journal and
// the sending window.
#include "app/address_book_window.h"
#include "app/chat_window.h"
#include "app/connect_window.h"
#include "app/item_editor_window.h"
#include "app/journal_window.h"
#include "app/sending_window.h"

namespace tandrel {

struct Appearance;
struct NameDialog;
struct SettingsWindow;
struct Alert;

struct AppWindows {
  AppWindows();
  ~AppWindows();
  AppWindows(const AppWindows&) = delete;
  AppWindows& operator=(const AppWindows&) = delete;

  // The windows, each owned here (a call's own window is the call's); none is made
  // before the window layer is up.
  WindowOwner<MainWindow> main;
  WindowOwner<SettingsWindow> settings;  // while open
  WindowOwner<NameDialog> nameDialog;    // up at start-up until a name is given
  // The file chooser of "Send Sound File...", while it is open.
  FileChooserOwner fileChooser;
  // Borrowed: the appearance layer owns the chosen appearance.
  Appearance* appearance = nullptr;

  // The Connect dialog, the address book window (made hidden at start-up) and the
  // open item editors, the chat window (made hidden at start-up), the UPnP journal
  // (made hidden with its first line), the sending window (while a sound is sent),
  // and the About alert, which closes itself when answered (borrowed).
  WindowOwner<ConnectDialog> connectDialog;
  WindowOwner<AddressBookWindow> addressBook;
  std::vector<WindowOwner<ItemEditor>> itemEditors;
  WindowOwner<ChatWindow> chat;
  WindowOwner<JournalWindow> journal;
  WindowOwner<SendingWindow> sending;
  Alert* about = nullptr;
};

}  // namespace tandrel
