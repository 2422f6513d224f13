// The services a text field reaches beyond the interface: opening an address the
// user Control-clicked, and the beep when there is none. The application installs
// the document opener; tests install both to see what was asked.
#pragma once

#include <functional>
#include <string>

namespace tandrel {

// The text is Windows-1252, under 1024 characters (longer ones raise ErrLimitExceeded
// before the opener is asked).
using DocumentOpener = std::function<void(const std::string& text)>;
void SetDocumentOpener(DocumentOpener opener);
void OpenDocumentText(const std::string& text);

// Null goes back to SoundBeep.
void SetTextBeep(std::function<void()> beep);
void TextBeep();

}  // namespace tandrel
