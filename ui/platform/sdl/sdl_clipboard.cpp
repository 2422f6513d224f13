// The clipboard through SDL (text) and through X11 on SDL's display (sound).
#include <SDL2/SDL.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/error.h"
#include "ui/platform/clipboard.h"
#include "ui/platform/clipboard_text.h"
#include "ui/platform/sdl/sdl_display.h"
#include "ui/platform/sdl/x11_selection.h"

namespace tandrel {

namespace {

// The window SDL owns the clipboard with once we put text there: SDL answers for it
// only while the loop pumps, so we never wait on it ourselves.
Window ownClipboardWindow = None;

// How long the owner may take for each step of a transfer.
constexpr int SelectionStepTimeoutMs = 3000;

bool OwnedBySelf(Display* display) {
  const Window owner = XGetSelectionOwner(display, XInternAtom(display, "CLIPBOARD", False));
  return owner != None && owner == ownClipboardWindow;
}

[[noreturn]] void RaiseTooLarge() { RaiseError(ErrLimitExceeded); }

// A local sound file named on the clipboard: a regular file, read whole.
std::optional<std::string> ReadSoundFile(const std::string& path, size_t limit) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  std::optional<std::string> bytes;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    if (static_cast<uint64_t>(info.st_size) > limit) {
      close(fd);
      RaiseTooLarge();
    }
    std::string data;
    data.resize(static_cast<size_t>(info.st_size));
    size_t have = 0;
    while (have < data.size()) {
      const ssize_t got = read(fd, data.data() + have, data.size() - have);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      have += static_cast<size_t>(got);
    }
    data.resize(have);
    bytes = std::move(data);
  }
  close(fd);
  return bytes;
}

}  // namespace

void ClipboardPutText(const char* chars, size_t length) {
  if (length == 0 || !SdlDisplayIsOpen()) return;
  const std::string offer = ClipboardOfferFromText(chars, length);
  if (offer.empty()) return;
  // A refused offer drops the text, as a clipboard that cannot be opened does.
  if (SDL_SetClipboardText(offer.c_str()) != 0) return;
  Display* display = SdlX11Display();
  ownClipboardWindow = XGetSelectionOwner(display, XInternAtom(display, "CLIPBOARD", False));
}

MemBlock ClipboardGetText(size_t* length) {
  if (length) *length = 0;
  if (!SdlDisplayIsOpen() || !SDL_HasClipboardText()) return nullptr;
  char* offer = SDL_GetClipboardText();
  if (!offer) return nullptr;
  std::optional<std::string> text = ClipboardTextFromOffer(offer);
  SDL_free(offer);
  if (!text) return nullptr;
  MemBlock block = MemBlockDuplicate(text->data(), text->size());
  if (length) *length = text->size();
  return block;
}

std::optional<std::string> ClipboardGetSoundBytes(size_t limit) {
  if (!SdlDisplayIsOpen()) return std::nullopt;
  Display* display = SdlX11Display();
  const Window requestor = SdlHelperWindow();
  if (OwnedBySelf(display)) return std::nullopt;

  // An owner that does not answer is not asked again for each target: the program
  // waits one step, not one per target.
  std::optional<std::vector<std::string>> listed =
      X11SelectionTargets(display, requestor, "CLIPBOARD", SelectionStepTimeoutMs);
  if (!listed) return std::nullopt;
  const std::vector<std::string>& offered = *listed;
  auto offers = [&](const char* target) {
    // An owner that lists no targets is still asked for each.
    if (offered.empty()) return true;
    for (const std::string& name : offered)
      if (name == target) return true;
    return false;
  };
  std::string bytes;
  for (const char* target : {"audio/x-wav", "audio/wav", "audio/x-aiff", "audio/aiff"}) {
    if (!offers(target)) continue;
    switch (X11ReadSelection(display, requestor, "CLIPBOARD", target, limit, SelectionStepTimeoutMs,
                             bytes)) {
      case SelectionRead::Done:
        return bytes;
      case SelectionRead::TooLarge:
        RaiseTooLarge();
      case SelectionRead::TimedOut:
        return std::nullopt;
      default:
        break;
    }
  }
  if (offers("text/uri-list") &&
      X11ReadSelection(display, requestor, "CLIPBOARD", "text/uri-list", 64 * 1024, SelectionStepTimeoutMs, bytes) ==
          SelectionRead::Done) {
    if (std::optional<std::string> path = FileFromUriList(bytes)) return ReadSoundFile(*path, limit);
  }
  return std::nullopt;
}

SoundImage SoundFromClipboard(size_t* totalLength) {
  if (totalLength) *totalLength = 0;
  std::optional<std::string> bytes = ClipboardGetSoundBytes();
  if (!bytes || bytes->size() < 12) return SoundImage{};
  if (bytes->size() > UINT32_MAX) RaiseTooLarge();
  return SoundLoadImage(reinterpret_cast<const uint8_t*>(bytes->data()), static_cast<uint32_t>(bytes->size()),
                        totalLength);
}

}  // namespace tandrel
