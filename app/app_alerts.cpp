/*
 * Builds the program's alerts and hands them to the alert presenter. Request fills in the text and
 * look, SetButton adds each answer, and the presenter shows the result; alerts with one plain OK
 * take the short way through ShowSimpleAlert. An answer comes back later as a command to
 * HandleCommand, so these functions return no choice. Titles and labels lie in static storage
 * shared by all alerts, so a request must be presented before the next one is built.
 */
#include "app/app_alerts.h"

#include <cstring>
#include <string>

#include "app/application.h"
#include "app/command_line.h"
#include "app/commands.h"
#include "base/alert_presenter.h"
#include "base/pstring.h"
#include "ui/alert/alert.h"
#include "ui/alert/alert_windows.h"
#include "ui/platform/open_document.h"
#include "ui/view/key_codes.h"
#include "ui/window/platform_window.h"

namespace tandrel {

namespace {

constexpr uint32_t IconStop = 1;
constexpr uint32_t IconCaution = 3;
constexpr uint32_t IconAbout = 91;

// The command of the simple alerts' "OK", which closes the alert by itself.
constexpr uint32_t CmdSimpleAlertOk = 1000;

AlertRequest Request(const char* title, const char* text, uint32_t icon, bool beep) {
  static PString titleText;  // the presenter copies what it keeps
  AlertRequest request;
  // A null title leaves the request's title at its default; the text of an earlier alert may still
  // be in titleText but is not referred to.
  if (title) {
    titleText = PString::From(title);
    request.title = titleText.Ref();
  }
  request.text = text;
  request.icon = icon;
  request.beep = beep;
  return request;
}

void SetButton(AlertRequest& request, int index, const char* label, uint32_t command) {
  // One slot for each button, so that the second label does not overwrite the first while the
  // request still refers to it. The index must be 0 to 3.
  static PString labels[4];
  labels[index] = PString::From(label);
  request.buttons[index].label = labels[index].Ref();
  request.buttons[index].command = command;
}

// One "OK" that closes the alert by itself.
void ShowSimpleAlert(const char* title, const char* text, uint32_t icon, bool beep) {
  AlertRequest request = Request(title, text, icon, beep);
  // HandleCommand has no case for this command, so pressing OK changes nothing in the application.
  SetButton(request, 0, "OK", CmdSimpleAlertOk);
  PresentAlert(request);
}

}  // namespace

// Shown when AppStart finds the port taken, and again when the user asks to copy the address while
// there is no listening socket.
void ShowAddressInUseAlert() {
  ShowSimpleAlert("Address In Use",
                  "Tandrel will not be able to accept incoming connections because another program is using the port.",
                  IconCaution, true);
}

// AppStart asks this while UPnP is off and the offer unanswered. Either button marks it answered,
// and "Configure" also starts the port mapping at once.
void ShowUpnpOfferAlert() {
  AlertRequest request = Request(
      "Configure UPnP Router?",
      "If you are using a router to access the internet, it may need to be configured to allow incoming calls.  "
      "If your router supports UPnP, Tandrel can configure it automatically.  "
      "Would you like Tandrel to try to configure your UPnP router?",
      IconCaution, false);
  SetButton(request, 0, "No, Thanks", CmdUpnpNoThanks);
  SetButton(request, 1, "Configure", CmdUpnpConfigure);
  PresentAlert(request);
}

void ShowAboutAlert(Application& app) {
  // app.windows.about must be null or an alert that is still open. An alert closes itself when
  // answered, so the handlers of both its commands clear the pointer; otherwise the next About
  // would pass a closed alert to this call.
  CloseAlert(app.windows.about);
  app.windows.about = nullptr;
  // The version is the build's, as --version prints it.
  static const std::string text = std::string("Tandrel ") + ProgramVersion() + "\rPeer-to-peer voice calls.";
  AlertRequest request = Request("About Tandrel", text.c_str(), IconAbout, false);
  SetButton(request, 0, "OK", CmdAboutOk);
  // Escape dismisses it too, although it has two buttons.
  request.buttons[0].key = KeyEscape;
  request.buttons[0].keyModifiers = 0x4000;  // the key is a key code
  SetButton(request, 1, "Go To Website", CmdAboutWebsite);
  // Kept so that the next About replaces it; the alert windows are only there with a
  // screen, the text presenter keeps nothing.
  if (WindowLayerStarted())
    app.windows.about = PresentAlertInWindow(request);
  else
    PresentAlert(request);
}

void OpenWebsite(Application& app) {
  // The alert has closed itself by now.
  app.windows.about = nullptr;
  // The length leaves out the terminating zero.
  OpenDocument(TandrelWebsite, std::strlen(TandrelWebsite));
}

// Shows the warning without looking at noLanWarning, which "Don't Show Again" sets through
// HandleCommand; respecting that choice is up to the caller.
void ShowLanWarningAlert() {
  AlertRequest request = Request(
      "Connect to LAN-only address?",
      "WARNING:  You are trying to connect to an address which appears to be a private LAN address that will not "
      "work across the Internet.  This is probably because the person you are trying to call has a router and gave "
      "you the wrong address.  Information about routers can be found on the Brisel website. ",
      IconCaution, true);
  SetButton(request, 0, "OK", CmdLanWarningOk);
  SetButton(request, 1, "Don't Show Again", CmdLanWarningDontShow);
  PresentAlert(request);
}

// The one alert here without a title.
void ShowJournalEmptyAlert() { ShowSimpleAlert(nullptr, "UPnP journal is empty.", IconStop, true); }

void ShowCannotRecordAlert() {
  ShowSimpleAlert("Cannot Record", "Tandrel cannot record because there are no sources to record from.", IconStop,
                  true);
}

// SaveItemEditor shows this and leaves its editor open, so the user can change the login and save
// again.
void ShowDuplicateLoginAlert() {
  ShowSimpleAlert("Duplicate Login", "There is already an item with that incoming login.", IconStop, true);
}

// The pieces of the text are joined into one string, so the space that ends a piece keeps two
// words apart.
void ShowUnknownFormatAlert() {
  ShowSimpleAlert("Unknown Format",
                  "The format of the file could not be recognized.  You can choose a sound file in Brisel format, "
                  "uncompressed WAV, or uncompressed AIFF format.",
                  IconStop, true);
}

void ShowCannotPasteAlert() { ShowSimpleAlert("Cannot Paste", "There is no sound on the clipboard.", IconStop, true); }

// A notice and not a question: its single OK neither switches the overdrive on nor takes it back.
void ShowVolumeOverdriveAlert() {
  ShowSimpleAlert("Loud Crunchy Rockers Mode",
                  "WARNING:  This option allows you to increase the volume of a person up to 400%, but 400% is very high "
                  "and could be very loud, so you must be careful that you do not damage your speakers by setting the "
                  "volume too high.  Also, overdriving the volume (increasing above 100%) may cause crunchy "
                  "distortions.  Use at your own risk!",
                  IconCaution, true);
}

}  // namespace tandrel
