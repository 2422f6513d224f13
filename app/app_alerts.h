// The application's own alerts (the texts users see), shown through the alert
// presenter.
#pragma once

namespace tandrel {

struct Application;

// "Address In Use": the listening port is taken by another program.
void ShowAddressInUseAlert();
// "Configure UPnP Router?": answered by commands 230 and 231.
void ShowUpnpOfferAlert();
// "About Tandrel": answered by commands 37 and 38. One that is still open is closed
// first.
void ShowAboutAlert(Application& app);
// Command 38: the About alert closes itself; this opens the program's web site.
void OpenWebsite(Application& app);

// The program's own web site.
inline constexpr const char* TandrelWebsite = "https://tandrel.org/";
// "Connect to LAN-only address?": answered by commands 250 and 251.
void ShowLanWarningAlert();
// No journal line has arrived yet.
void ShowJournalEmptyAlert();
// "Cannot Record": there is no input device.
void ShowCannotRecordAlert();
// "Duplicate Login": another item has the incoming login being saved.
void ShowDuplicateLoginAlert();
// "Unknown Format": a sound file that cannot be sent.
void ShowUnknownFormatAlert();
// "Cannot Paste": no sound on the clipboard.
void ShowCannotPasteAlert();
// "Loud Crunchy Rockers Mode": the volume overdrive was switched on.
void ShowVolumeOverdriveAlert();

}  // namespace tandrel
