/*
 * Keeps two program-wide hooks, one to open a document named by a text and one to beep; without
 * them the text is ignored and the standard beep sounds.
 */
#include "ui/text/text_services.h"

#include "base/error.h"
#include "sound/sound_beep.h"

namespace tandrel {

namespace {
DocumentOpener& Opener() {
  static DocumentOpener opener;
  return opener;
}
std::function<void()>& Beep() {
  static std::function<void()> beep;
  return beep;
}
}  // namespace

void SetDocumentOpener(DocumentOpener opener) { Opener() = std::move(opener); }

void OpenDocumentText(const std::string& text) {
  // Checked before the hook, so an overlong text raises even when no opener is set.
  if (text.size() >= 1024) RaiseError(ErrLimitExceeded);
  if (Opener()) Opener()(text);
}

void SetTextBeep(std::function<void()> beep) { Beep() = std::move(beep); }

void TextBeep() {
  if (Beep()) Beep()();
  else SoundBeep();
}

}  // namespace tandrel
