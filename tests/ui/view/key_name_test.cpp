// Key names with their modifier prefixes, long and short.
#include <gtest/gtest.h>

#include "ui/view/key_codes.h"
#include "ui/view/view_events.h"

namespace tandrel {
namespace {

// Letters, digits and function keys are written as a base code plus a distance: KeyA + 2 is C,
// KeyF1 + 23 is F24.
TEST(KeyName, NamesAndPrefixes) {
  struct Case {
    uint16_t key;
    uint32_t modifiers;
    uint32_t options;
    const char* name;
  };
  // The expected prefixes keep one order, Command first and CapsLock last. An unknown key still
  // shows its prefix unless unknown keys are to be omitted; then the whole name is empty, without
  // a leftover "Shift-".
  const Case cases[] = {
      {KeyA + 2, 0, 0, "C"},
      {Key0 + 7, 0, 0, "7"},
      {KeyPad0 + 3, 0, 0, "nkp3"},
      {KeyF1 + 23, 0, 0, "F24"},
      {KeyPageDown, 0, 0, "PageDown"},
      {KeyQuote, 0, 0, "\""},
      {KeyGrave, 0, 0, "~"},
      {KeyPadEnter, 0, 0, "nkpEnter"},
      {KeyEscape, ModCommand | ModControl | ModAlt | ModShift | ModCapsLock, 0,
       "Command-Control-Alt-Shift-CapsLock-Escape"},
      {KeyEscape, ModCommand | ModControl | ModAlt | ModShift | ModCapsLock, KeyNameShort,
       "Cmd-Ctl-Alt-Shft-Caps-Escape"},
      {0xFF, ModShift, 0, "Shift-Unknown"},
      {0xFF, ModShift, KeyNameOmitUnknown, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(KeyName(c.key, c.modifiers, c.options), c.name) << c.key;
}

}  // namespace
}  // namespace tandrel
