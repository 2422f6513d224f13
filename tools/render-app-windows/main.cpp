// Renders the application's dialogs on the in-memory screen to PNG files, frame
// included, filled as a user would see them: render-app-windows <folder>.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/address_book_commands.h"
#include "app/address_book_window.h"
#include "app/app_core.h"
#include "app/application.h"
#include "app/chat.h"
#include "app/chat_window.h"
#include "app/connect_window.h"
#include "app/journal_window.h"
#include "app/sending_window.h"
#include "base/error.h"
#include "ui/alert/alert.h"
#include "ui/controls/progress_bar.h"
#include "ui/look/appearance_look.h"
#include "tools/support/window_png.h"
#include "ui/platform/memory/memory_screen.h"
#include "ui/text/list_view.h"
#include "ui/text/text_field.h"
#include "ui/view/window.h"
#include "ui/window/platform_window.h"

using namespace tandrel;

namespace {

// Returns true on success, so callers add the negated result to their failure count. A null
// window, or one with no platform window behind it, counts as a failure but prints nothing; only a
// PNG that could not be written gets a message.
bool SaveWindow(const MemoryScreen& screen, const Window* window, const std::string& path) {
  if (!window || !window->platform) return false;
  const BackendWindowId id = window->platform->backendId;
  const bool saved = SaveScreenWindowPng(screen, id, path);
  if (!saved) std::fprintf(stderr, "render-app-windows: %s not written\n", path.c_str());
  return saved;
}

// The address book takes ownership of the item through the move, so the item must be complete
// before it is inserted. The identifier comes from the caller, which asks the same book for a new
// one per name.
void AddItem(Application& app, const char* name, uint32_t identifier) {
  auto item = std::make_unique<AddressBookItem>();
  item->name = PString::From(name);
  item->identifier = identifier;
  app.addressBook.InsertItem(std::move(item));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: render-app-windows <folder>\n");
    return 2;
  }
  const std::string folder = argv[1];
  MemoryScreen screen;
  StartWindowLayer(screen);
  InstallAppearanceLook();
  SetAlertBeep([] {});
  int failures = 0;
  {
    // The application lives in its own block so that it, and the windows it still holds, are
    // destroyed before the window layer stops. Several windows below are merely hidden and stay in
    // app.windows until then.
    Application app;
    app.settings.name = PString::From("Carl");
    for (const char* name : {"Ada Lindqvist", "Bruno", "Chiara (work)", "Dmitri", "Elena"})
      AddItem(app, name, app.addressBook.NewItemIdentifier());

    // The Connect dialog filled in from an item with a stored password.
    LoginKey key{};
    // The 6 is the length of "secret" without its terminator. The same key serves again for the
    // item editor below, so it has to outlive this dialog.
    DeriveLoginKey("secret", 6, &key);
    ConnectDialog* connect = OpenFilledConnectDialog(app, "peer.example.org:10200", "carl", &key);
    // Each picture in this tool comes after a Settle, so changes made to a window go before it,
    // not between it and the save.
    screen.Settle();
    failures += !SaveWindow(screen, connect, folder + "/connect-dialog.png");
    CloseConnectDialog(app);

    CreateAddressBookWindow(app);
    ShowAddressBookWindow(app);
    app.windows.addressBook->list->SelectRow(1);
    screen.Settle();
    failures += !SaveWindow(screen, app.windows.addressBook.get(), folder + "/address-book.png");
    HideAddressBookWindow(app);

    ItemEditor* editor = OpenItemEditor(app, 0);
    // A null editor skips the filling and the closing, yet still reaches SaveWindow, which returns
    // false for it. The run then goes on with the other windows and ends with exit code 1.
    if (editor) {
      SetFieldText(editor->address, "ada.example.net");
      SetFieldText(editor->outgoingLogin, "carl");
      SetFieldText(editor->incomingLogin, "ada");
      SetFieldText(editor->comments, "Met at the conference in Lund.\rCalls on Sundays.");
      // Only the derived key is handed over here; no password text is put in a field.
      editor->stored.KeepKey(key);
    }
    screen.Settle();
    failures += !SaveWindow(screen, editor, folder + "/item-editor.png");
    if (editor) CloseItemEditor(app, *editor);

    CreateChatWindow(app);
    ShowChatWindow(app);
    ShowChatLine(app, "Lena", "Hi Carl, can you hear me?", 0);
    ShowChatLine(app, "Carl", "Loud and clear.", 0);
    ShowChatLine(app, "Lena", "waves", 1);
    // The carriage return breaks the line inside one message, so this is a single chat entry of
    // two lines.
    ShowChatLine(app, "Lena", "Sending you the recording now.\rIt is about two minutes long.", 0);
    SetChatInputText(app, "Thanks, got it");
    screen.Settle();
    failures += !SaveWindow(screen, app.windows.chat.get(), folder + "/chat.png");
    // Made larger, the transcript and the input follow the edges.
    ResizeWindow(app.windows.chat.get(), 460, 360);
    // The resize came after the previous Settle, so the larger picture needs its own.
    screen.Settle();
    failures += !SaveWindow(screen, app.windows.chat.get(), folder + "/chat-larger.png");
    HideChatWindow(app);

    // Each piece carries its own carriage return, as the loop puts nothing between them; without
    // it the next piece would run on in the same line.
    for (const char* line : {"Requesting port 10200 be mapped...\r", "Sent discover packet.\r",
                             "Got good discover response.\r", "Connecting to router at 192.168.1.1:5000...\r",
                             "Connected.\r", "Sent description request.\r", "Port mapping done.\r"})
      AppendJournalText(app, line);
    ShowJournalWindow(app);
    screen.Settle();
    failures += !SaveWindow(screen, app.windows.journal.get(), folder + "/journal.png");
    HideJournalWindow(app);

    OpenSendingWindow(app, PString::From("a rather long name for a recording of the whole evening's conversation.wav"),
                      PString::From("646.0K"));
    // 250 of 646 is about 39 percent, and 646 agrees with the size text given when the window was
    // opened.
    SetSendingProgress(app, 250, 646);
    ShowSendingWindow(app);
    screen.Settle();
    failures += !SaveWindow(screen, app.windows.sending.get(), folder + "/sending.png");
    CloseSendingWindow(app);
  }
  CloseAllAlerts();
  StopWindowLayer();
  // A failed picture does not stop the later ones: failures are counted and turned into exit code
  // 1 at the end, while wrong usage gives 2.
  return failures ? 1 : 0;
}
