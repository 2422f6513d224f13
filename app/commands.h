// The application's command numbers: what controls, menus, shortcuts, templates and
// alert buttons carry to the application command handler.
#pragma once

#include <cstdint>

#include "ui/view/window.h"

namespace tandrel {

enum AppCommand : uint32_t {
  CmdConnectTo = 2,
  CmdCallAddressBookEntry = 3,
  CmdStartRecording = 4,
  CmdStopRecording = 5,
  CmdRecordingSource = 6,
  CmdOutputDevice = 7,
  CmdRate = 8,
  CmdLatency = 9,
  CmdSilenceSensitivity = 10,
  CmdOpenCallWindow = 11,
  CmdCallGetInfo = 12,
  CmdCallDisconnect = 13,
  CmdShowAddressBook = 14,
  CmdCopyAddress = 15,
  CmdCloseCallWindow = 16,
  CmdCallWindowDisconnect = 17,
  CmdCallVolume = 18,
  CmdNewItem = 19,
  CmdEditItem = 20,
  CmdConnectToItem = 21,
  CmdDeleteItem = 22,
  CmdSaveItem = 23,
  CmdDeleteEditedItem = 24,
  CmdConnectDialogConnect = 25,
  CmdConnectDialogCancel = 26,
  CmdSendClipboard = 27,
  CmdSendSoundFile = 28,
  CmdSendChosenFile = 29,
  CmdStopSending = 30,
  CmdShowChat = 31,
  CmdSendChat = 32,
  CmdClearChatInput = 33,
  CmdClearChatTranscript = 34,
  CmdHideChat = 35,
  CmdAbout = 36,
  CmdAboutOk = 37,
  CmdAboutWebsite = 38,
  CmdHideAddressBook = 40,
  CmdCancelItemEditor = 41,
  CmdExit = 42,
  CmdSettings = 200,
  CmdSaveSettings = 201,
  CmdCancelSettings = 202,
  CmdPlayRingSound = 203,
  CmdChooseAppearance = 206,
  CmdVolumeOverdrive = 207,
  CmdAcceptName = 208,
  CmdUpnpConfigure = 230,
  CmdUpnpNoThanks = 231,
  CmdShowUpnpJournal = 232,
  CmdHideUpnpJournal = 233,
  CmdLanWarningOk = 250,
  CmdLanWarningDontShow = 251,
};

// The modifier bit held with Control or a Windows key.
constexpr uint16_t ModifierCommand = 0x20;

// Active in every window of the program.
inline constexpr Shortcut GlobalShortcuts[] = {
    {CmdExit, 'q', ModifierCommand},
    {CmdConnectTo, 'k', ModifierCommand},
    {CmdShowAddressBook, 'b', ModifierCommand},
    {CmdShowChat, 'h', ModifierCommand},
    {CmdSendSoundFile, 'f', ModifierCommand},
};

}  // namespace tandrel
