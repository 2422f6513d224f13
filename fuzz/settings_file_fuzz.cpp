// Arbitrary bytes as the plain content of a settings file: scrambled the way the file
// is stored, then read back into an application. Reading must never fault, and what
// it takes must survive being written and read again unchanged.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/application.h"
#include "app/settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tandrel;
  std::vector<uint8_t> bytes(data, data + size);
  ScrambleSettings(bytes.data(), bytes.size());
  Application app;
  std::vector<uint8_t> appearance;
  if (!ApplySettingsFile(app, bytes, &appearance)) return 0;

  std::vector<uint8_t> written = BuildSettingsFile(app, appearance);
  Application again;
  std::vector<uint8_t> appearanceAgain;
  if (!ApplySettingsFile(again, written, &appearanceAgain)) __builtin_trap();
  if (again.settings.port != app.settings.port || again.settings.rate != app.settings.rate ||
      !(again.settings.name.View() == app.settings.name.View()) ||
      again.addressBook.Count() != app.addressBook.Count() || appearanceAgain != appearance)
    __builtin_trap();
  return 0;
}
