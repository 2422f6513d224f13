// The sending window "Sending Sound": what is being sent, its size and how far it
// has got, with "Stop". Up while a sound is being sent; without a screen the sound
// is sent all the same.
#pragma once

#include <cstdint>

#include "app/dialog_window.h"
#include "base/pstring.h"

namespace tandrel {

struct Application;
class Label;
class ProgressBar;

struct SendingWindow : DialogWindow {
  Label* size = nullptr;
  Label* name = nullptr;
  ProgressBar* progress = nullptr;
};

// Makes the hidden window for a send (replacing one left over); nothing without a
// screen. ShowSendingWindow shows it once both chunks are queued.
void OpenSendingWindow(Application& app, const PString& name, const PString& size);
void ShowSendingWindow(Application& app);
// Sets the progress bar to done of total.
void SetSendingProgress(Application& app, uint64_t done, uint64_t total);
void RaiseSendingWindow(Application& app);
void CloseSendingWindow(Application& app);

}  // namespace tandrel
