#include "app/app_core.h"

#include "app/address_book_commands.h"
#include "app/app_alerts.h"
#include "app/call.h"
#include "app/call_window.h"
#include "app/main_window.h"
#include "app/window_places.h"
#include "app/chat.h"
#include "app/name_dialog.h"
#include "app/settings_window.h"
#include "app/command_line.h"
#include "app/settings_store.h"
#include "app/sound_sending.h"
#include "app/sound_file_command.h"
#include "app/commands.h"
#include "app/port_mapping.h"
#include "app/voice_path.h"
#include "base/dispatch_guard.h"
#include "ui/alert/alert_windows.h"
#include "base/error_report.h"
#include "base/exit_routine.h"
#include "base/descriptor_limit.h"
#include "base/main_loop.h"
#include "net/async_socket.h"
#include "net/net_address.h"
#include "net/port_mapper.h"
#include "net/random_pool.h"
#include "sound/sound_input.h"
#include "sound/sound_startup.h"
#include "ui/look/appearance_look.h"
#include "ui/platform/clipboard.h"
#include "ui/platform/sdl/real_screen.h"
#include "ui/services/interface_services.h"
#include "ui/window/window_tray.h"

namespace tandrel {

namespace {

Application* runningApplication = nullptr;

void QuitOnSignal() {
  if (runningApplication) RequestQuit(*runningApplication);
}

// The listening socket's address as a peer would dial it, for the user to hand on.
void CopyAddressToClipboard(Application& app) {
  uint8_t address[NetAddressSize] = {};
  const size_t addressLength = SocketLocalAddress(app.engine.listeningSocket.get(), address, sizeof address);
  char text[128];
  const size_t textLength = FormatNetAddress(address, addressLength, text, sizeof text - 1);
  ClipboardPutText(text, textLength);
}

}  // namespace

// Out of line: the calls and the editors are complete here.
AppEngine::AppEngine() = default;
AppEngine::~AppEngine() = default;
AppWindows::AppWindows() = default;
AppWindows::~AppWindows() = default;

Application* TheApplication() { return runningApplication; }

void RequestQuit(Application& app) {
  try {
    SaveSettings(app);
  } catch (const SError&) {
    // At quit nothing could be done about it: the program ends regardless.
  }
  SetLoopQuitFlag();
}

void AppCreate(Application& app) {
  SocketLayerInit();
  SoundStartup();
  // Before any window and before the settings, whose appearance choice may replace it.
  InstallAppearanceLook();
  app.engine.connectionCounter = Random32();
  // The main window, with its device popups filled (none without a screen).
  CreateMainWindow(app);
  RemoveStaleSaves();
  // Hidden until asked for; the address book's list is the book loaded next.
  CreateAddressBookWindow(app);
  CreateChatWindow(app);
  LoadSettings(app);
  RestoreWindowPlaces(app);
  RefreshAddressBookList(app);
  // The defaults are the record's own; loading the settings may change any of them.
  if (app.settings.name.Length() == 0) app.settings.name = PString::From("unnamed");
  SelectMainWindowSettings(app);
  RebuildConnectMenu(app);
}

void AppStart(Application& app) {
  // In every window, also while a text field has the focus; without a screen no key
  // or window notice can come.
  if (WindowLayerStarted()) {
    SetAppShortcuts({std::begin(GlobalShortcuts), std::end(GlobalShortcuts)});
    Application* handled = &app;
    SetAppCommandHandler([handled](const ViewNotice& notice) { HandleCommand(*handled, notice); });
  }
  const bool named = app.settings.name.View() != "unnamed";
  // Posted, so it runs once the windows of the start are up; with no tray on the
  // desktop they stay shown. A program still to be named keeps its name dialog up.
  if (app.settings.shid && named) PlatformRequestTray(true);
  // The first window: the name dialog while the user has no name of their own.
  if (named) {
    ShowMainWindow(app);
  } else {
    ShowNameDialog(app);
  }
  try {
    StartListening(app, static_cast<uint16_t>(app.settings.port));
  } catch (const SError& error) {
    // Another program holding the port is no reason not to run: calls can still go out.
    if (error.code != ErrNetAddressInUse) {
      // The start has failed: only its message is left on the screen.
      HideMainWindow(app);
      throw;
    }
    ShowAddressInUseAlert();
  }
  if (app.settings.upnp) {
    StartPortMapping(app);
  } else if (!app.settings.upnpOfferAnswered) {
    ShowUpnpOfferAlert();
  }
}

namespace {

// A row or position from a notice; none for a notice sent away from any row.
bool NoticeRow(int32_t value, size_t* row) {
  if (value < 0) return false;
  *row = static_cast<size_t>(value);
  return true;
}

}  // namespace

void HandleCommand(Application& app, const ViewNotice& notice) {
  size_t row = 0;
  switch (notice.command) {
    case CmdCallAddressBookEntry:
      if (NoticeRow(notice.argument2, &row)) CallAddressBookEntry(app, row);
      break;
    case CmdCallDisconnect:
      if (NoticeRow(notice.argument, &row) && row < app.engine.calls.size())
        CloseCall(app, app.engine.calls[row].get());
      break;
    case CmdOpenCallWindow:
    case CmdCallGetInfo:
      if (NoticeRow(notice.argument, &row) && row < app.engine.calls.size())
        OpenCallWindow(app, *app.engine.calls[row]);
      break;
    case CmdCloseCallWindow:
      if (Call* call = CallOfNotice(app, notice)) CloseCallWindow(*call);
      break;
    case CmdCallWindowDisconnect:
      if (Call* call = CallOfNotice(app, notice)) CloseCall(app, call);
      break;
    case CmdCallVolume:
      if (Call* call = CallOfNotice(app, notice)) TakeCallVolume(*call);
      break;
    case CmdStartRecording:
      StartCapture(app);
      break;
    case CmdStopRecording:
      StopCapture(app);
      break;
    case CmdRecordingSource:
      SetRecordingSource(app, static_cast<uint16_t>(notice.argument));
      break;
    case CmdOutputDevice:
      SetOutputDevice(app, static_cast<uint32_t>(notice.argument2));
      break;
    case CmdRate:
      SetRate(app, static_cast<uint32_t>(notice.argument2));
      break;
    case CmdLatency:
      SetLatency(app, static_cast<uint32_t>(notice.argument2));
      break;
    case CmdNewItem:
      OpenNewItemEditor(app);
      break;
    case CmdEditItem:
      if (NoticeRow(notice.argument, &row)) OpenItemEditor(app, row);
      break;
    case CmdConnectToItem:
      if (NoticeRow(notice.argument, &row)) OpenConnectDialogForItem(app, row);
      break;
    case CmdDeleteItem:
      if (NoticeRow(notice.argument, &row)) DeleteItemAt(app, row);
      break;
    case CmdSaveItem:
      if (ItemEditor* editor = FindItemEditor(app, notice)) SaveItemEditor(app, *editor);
      break;
    case CmdDeleteEditedItem:
      if (ItemEditor* editor = FindItemEditor(app, notice)) DeleteEditedItem(app, *editor);
      break;
    case CmdCancelItemEditor:
      if (ItemEditor* editor = FindItemEditor(app, notice)) CloseItemEditor(app, *editor);
      break;
    case CmdSilenceSensitivity:
      app.settings.silence = static_cast<uint32_t>(notice.argument2);
      break;
    case CmdCopyAddress:
      if (!app.engine.listeningSocket) {
        ShowAddressInUseAlert();
        break;
      }
      CopyAddressToClipboard(app);
      break;
    case CmdSendClipboard:
      SendClipboardSound(app);
      break;
    case CmdStopSending:
      StopSending(app);
      break;
    case CmdSendSoundFile:
      ChooseSoundFile(app);
      break;
    case CmdSendChosenFile:
      SendChosenSoundFile(app);
      break;
    case CmdSendChat:
      // The input field also reports its first change under its command.
      if (notice.kind == NoticeValueChanged) break;
      // Return with Alt held sends the line as an action.
      SendChat(app, notice.kind == NoticeAltAction || (notice.modifiers & ModAlt));
      break;
    case CmdClearChatInput:
      ClearChatInput(app);
      break;
    case CmdClearChatTranscript:
      ClearChatTranscript(app);
      break;
    case CmdAbout:
      ShowAboutAlert(app);
      break;
    // The Connect dialog, the address book, chat, the UPnP journal and About.
    case CmdConnectTo:
      OpenConnectDialog(app);
      break;
    case CmdConnectDialogConnect:
      ConnectFromDialog(app);
      break;
    case CmdConnectDialogCancel:
      CloseConnectDialog(app);
      break;
    case CmdShowAddressBook:
      ShowAddressBookWindow(app);
      break;
    case CmdHideAddressBook:
      HideAddressBookWindow(app);
      break;
    case CmdShowChat:
      ShowChatWindow(app);
      break;
    case CmdHideChat:
      HideChatWindow(app);
      break;
    case CmdHideUpnpJournal:
      HideJournalWindow(app);
      break;
    case CmdAboutOk:
      // The alert has closed itself.
      app.windows.about = nullptr;
      break;
    case CmdAboutWebsite:
      OpenWebsite(app);
      break;
    case CmdExit:
      RequestQuit(app);
      break;
    case CmdUpnpConfigure:
      app.settings.upnpOfferAnswered = true;
      app.settings.upnp = true;
      StartPortMapping(app);
      break;
    case CmdUpnpNoThanks:
      app.settings.upnpOfferAnswered = true;
      app.settings.upnp = false;
      break;
    case CmdShowUpnpJournal:
      ShowUpnpJournal(app);
      break;
    case CmdLanWarningDontShow:
      app.settings.noLanWarning = true;
      break;
    // The settings window and the name dialog.
    case CmdSettings:
      OpenSettingsWindow(app);
      break;
    case CmdSaveSettings:
      SaveSettingsWindow(app);
      break;
    case CmdCancelSettings:
      CancelSettingsWindow(app);
      break;
    case CmdPlayRingSound:
      if (notice.argument >= 0) PlayRingChoice(static_cast<uint32_t>(notice.argument));
      break;
    case CmdChooseAppearance:
      if (notice.argument >= 0) ChooseSettingsAppearance(app, static_cast<uint32_t>(notice.argument));
      break;
    case CmdVolumeOverdrive:
      WarnVolumeOverdrive(notice.argument2 != 0);
      break;
    case CmdAcceptName:
      AcceptName(app);
      break;
    default:
      // Every other number is ignored.
      break;
  }
}

int ProgramMain(int argc, char** argv) {
  // Before anything starts: an answer to --help needs no screen, sound or socket.
  if (std::optional<int> status = HandleCommandLine(argc, argv, stdout, stderr)) return *status;
  // Before any other thread exists, so that every thread leaves the signals to the watcher.
  WatchQuitSignals(QuitOnSignal);
  RaiseDescriptorLimit();
  // Never destroyed: it lives until the process ends, after every other static.
  static Application& app = *new Application;
  runningApplication = &app;
  // "Exit Tandrel" in the tray's menu quits as a signal does: the settings are saved.
  SetTrayQuitHandler(QuitOnSignal);
  // The screen when there is one: windows, the clipboard and the push-to-talk key
  // state need it; without one the program runs headless.
  RealScreenStart();
  // Menus, the clipboard and the document opener of the interface's views; AppStart
  // installs the one handler of the windows' commands.
  InstallInterfaceServices();
  // Every message becomes an alert window while a screen is up, and text on
  // standard error where none could be opened.
  InstallAlertWindows();
  try {
    AppCreate(app);
    AppStart(app);
  } catch (SError& error) {
    ShowFatalError(&error, nullptr);
  } catch (...) {
    const PString text = PString::From("Tandrel could not start.");
    ShowFatalError(nullptr, text);
  }
  RunMessageLoop();
  RunExitRoutine(0);
}

}  // namespace tandrel
