/*
 * SDL keyboard events are turned into the program's key codes, modifier bits and Windows-1252
 * characters. The tests climb in steps: single table lookups, one press with its text, a hand-made
 * run of events through a translator, and at last real events that xdotool causes in a window. A
 * press and its text arrive from SDL as separate events, and joining them is the translator's main
 * work. It also remembers each press, so that a release can carry the character of its press.
 */
#include "ui/platform/sdl/sdl_keys.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "tests/ui/platform/xvfb_screen.h"

// After the test framework, whose names Xlib's macros would replace.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace tandrel {
namespace {

SDL_Event KeyDown(SDL_Scancode scancode, uint16_t mod, bool repeat = false) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.keysym.scancode = scancode;
  event.key.keysym.mod = mod;
  event.key.repeat = repeat;
  return event;
}

SDL_Event KeyUp(SDL_Scancode scancode, uint16_t mod) {
  // Presses and releases use the same member of the SDL union, so changing the type is enough.
  SDL_Event event = KeyDown(scancode, mod);
  event.type = SDL_KEYUP;
  return event;
}

SDL_Event Text(const char* utf8) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  // The event holds its text in a fixed array; SDL_strlcpy cuts what doesn't fit and closes it
  // with a zero.
  SDL_strlcpy(event.text.text, utf8, sizeof event.text.text);
  return event;
}

TEST(SdlKeys, KeyCodesComeFromThePhysicalKey) {
  struct Case {
    SDL_Scancode scancode;
    bool numLock;
    uint16_t keyCode;
  } cases[] = {
      {SDL_SCANCODE_A, false, 0x41},       {SDL_SCANCODE_Z, false, 0x5A},      {SDL_SCANCODE_1, false, 0x31},
      {SDL_SCANCODE_0, false, 0x30},       {SDL_SCANCODE_F1, false, 0xB0},     {SDL_SCANCODE_F12, false, 0xBB},
      {SDL_SCANCODE_F13, false, 0xBC},     {SDL_SCANCODE_F24, false, 0xC7},    {SDL_SCANCODE_KP_0, true, 0x10},
      {SDL_SCANCODE_KP_9, true, 0x19},     {SDL_SCANCODE_KP_PERIOD, true, 0x21},
      // Without Num Lock the keypad is the navigation block.
      {SDL_SCANCODE_KP_1, false, 0x81},    {SDL_SCANCODE_KP_5, false, 0x1A},   {SDL_SCANCODE_KP_0, false, 0x92},
      {SDL_SCANCODE_KP_PERIOD, false, 0x93}, {SDL_SCANCODE_KP_ENTER, false, 0x20}, {SDL_SCANCODE_KP_PLUS, true, 0x1F},
      {SDL_SCANCODE_EQUALS, false, 0x1F},  {SDL_SCANCODE_MINUS, false, 0x60},  {SDL_SCANCODE_APOSTROPHE, false, 0x66},
      {SDL_SCANCODE_GRAVE, false, 0x6A},   {SDL_SCANCODE_SLASH, false, 0x69},  {SDL_SCANCODE_RETURN, false, 0x71},
      {SDL_SCANCODE_SPACE, false, 0x72},   {SDL_SCANCODE_ESCAPE, false, 0x90}, {SDL_SCANCODE_DELETE, false, 0x93},
      {SDL_SCANCODE_HELP, false, 0x92},    {SDL_SCANCODE_RIGHT, false, 0x87},  {SDL_SCANCODE_LSHIFT, false, 0xA1},
      {SDL_SCANCODE_RCTRL, false, 0xA4},   {SDL_SCANCODE_RALT, false, 0xA6},   {SDL_SCANCODE_RGUI, false, 0xA8},
      {SDL_SCANCODE_CAPSLOCK, false, 0xA0}, {SDL_SCANCODE_NUMLOCKCLEAR, false, 0}, {SDL_SCANCODE_UNKNOWN, false, 0},
  };
  // Different physical keys may share a code: the keypad's plus and the = key both give 0x1F, and
  // without Num Lock the keypad's period gives Delete's 0x93. Num Lock itself and unknown keys
  // give 0.
  for (const Case& c : cases)
    EXPECT_EQ(KeyCodeFromScancode(c.scancode, c.numLock), c.keyCode) << SDL_GetScancodeName(c.scancode);
}

TEST(SdlKeys, ModifiersLeaveNumLockOut) {
  EXPECT_EQ(KeyModifiersFromSdl(KMOD_LCTRL), 0x21u);
  EXPECT_EQ(KeyModifiersFromSdl(KMOD_RGUI), 0x30u);
  // Alt is 0x02, Caps Lock 0x04 and Shift 0x08, together 0x0E.
  EXPECT_EQ(KeyModifiersFromSdl(KMOD_LALT | KMOD_RSHIFT | KMOD_CAPS), 0x0Eu);
  EXPECT_EQ(KeyModifiersFromSdl(KMOD_NUM), 0u);
}

TEST(SdlKeys, TheCharacterComesFromTheTextOrTheUsTableUnderControl) {
  struct Case {
    SDL_Scancode scancode;
    uint16_t mod;
    const char* text;
    uint16_t character;
  } cases[] = {
      {SDL_SCANCODE_A, 0, "a", 'a'},
      {SDL_SCANCODE_Q, KMOD_LSHIFT, "A", 'A'},             // the text wins: a French layout's Q key
      {SDL_SCANCODE_E, 0, "\xC3\xA9", 0xE9},               // é
      {SDL_SCANCODE_E, KMOD_RALT, "\xE2\x82\xAC", 0x80},   // € in Windows-1252
      {SDL_SCANCODE_A, 0, "\xC5\x82", 0},                  // ł has no Windows-1252 code
      {SDL_SCANCODE_A, 0, "ab", 'a'},                      // only the first character counts
      {SDL_SCANCODE_W, KMOD_LCTRL, "", 'w'},
      {SDL_SCANCODE_W, KMOD_LCTRL | KMOD_LSHIFT, "", 'W'},
      {SDL_SCANCODE_W, KMOD_LCTRL | KMOD_CAPS, "", 'W'},
      {SDL_SCANCODE_2, KMOD_RCTRL | KMOD_RSHIFT, "", '@'},
      {SDL_SCANCODE_SLASH, KMOD_LCTRL, "", '/'},
      {SDL_SCANCODE_RETURN, 0, "", 13},
      {SDL_SCANCODE_KP_ENTER, 0, "", 13},
      {SDL_SCANCODE_TAB, KMOD_LSHIFT, "", 9},
      {SDL_SCANCODE_BACKSPACE, 0, "", 8},
      {SDL_SCANCODE_ESCAPE, 0, "", 27},
      {SDL_SCANCODE_DELETE, 0, "", 0},
      {SDL_SCANCODE_F5, 0, "", 0},
  };
  // Text decides when there is any, even if it has no Windows-1252 code and so gives 0. With empty
  // text, letters and signs come from a US table in which Shift or Caps Lock picks the capital, so
  // Control+Shift+2 gives '@'. Return, Tab, Backspace and Escape give their control codes, while
  // Delete and F5 give 0.
  for (const Case& c : cases) {
    TranslatedKey key = TranslateKeyDown(c.scancode, c.mod, false, c.text);
    EXPECT_EQ(key.character, c.character) << SDL_GetScancodeName(c.scancode) << " " << c.text;
    EXPECT_EQ(key.kind, KeyKindDown);
  }
  TranslatedKey repeat = TranslateKeyDown(SDL_SCANCODE_A, KMOD_LSHIFT, true, "A");
  EXPECT_EQ(repeat.kind, KeyKindRepeat);
  // A repeat adds 0x2000 to the modifiers, here on top of Shift's 0x08.
  EXPECT_EQ(repeat.modifiers, 0x2008u);
}

TEST(SdlKeys, EventRunsPairPressesWithTheirTextAndLoneTextHasNoKeyCode) {
  const SDL_Event events[] = {
      KeyDown(SDL_SCANCODE_A, 0), Text("a"), KeyUp(SDL_SCANCODE_A, 0),
      KeyDown(SDL_SCANCODE_DELETE, 0),  // no text follows: the next press is not its text
      KeyDown(SDL_SCANCODE_B, 0), Text("b"),
      Text("\xC3\xA9\xC3\xBC"),  // "éü" typed through an input method
      KeyUp(SDL_SCANCODE_B, 0),
  };
  std::vector<TranslatedKey> keys;
  KeyTranslator translator;
  // Eight events become seven keys: "a" and "b" are absorbed by the presses before them, and the
  // lone text of two characters becomes two presses.
  translator.Translate(events, std::size(events), keys);
  struct Expected {
    uint32_t kind;
    uint16_t keyCode;
    uint16_t character;
  } expected[] = {
      {KeyKindDown, 0x41, 'a'}, {KeyKindUp, 0x41, 'a'}, {KeyKindDown, 0x93, 0}, {KeyKindDown, 0x42, 'b'},
      {KeyKindDown, 0, 0xE9},   {KeyKindDown, 0, 0xFC}, {KeyKindUp, 0x42, 'b'},
  };
  // An assertion, since the loop below uses the index of one list in the other.
  ASSERT_EQ(keys.size(), std::size(expected));
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(keys[i].kind, expected[i].kind) << i;
    EXPECT_EQ(keys[i].keyCode, expected[i].keyCode) << i;
    EXPECT_EQ(keys[i].character, expected[i].character) << i;
  }
}

// Keys typed by xdotool (through XTest, as a keyboard would) into a real window.
class SdlKeysOnScreen : public testing::XvfbTest {};

TEST_F(SdlKeysOnScreen, TypedKeysArriveTranslated) {
  if (!testing::ToolOnPath("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  // A spare key code gives é for good, so xdotool need not remap one while typing.
  Display* x = SdlX11Display();
  int low = 0, high = 0;
  // The server tells which key codes it uses; the search runs down from the highest and stops at
  // the first one with no symbols.
  XDisplayKeycodes(x, &low, &high);
  int spare = 0;
  for (int code = high; code >= low && !spare; --code) {
    int count = 0;
    KeySym* syms = XGetKeyboardMapping(x, static_cast<KeyCode>(code), 1, &count);
    bool empty = true;
    // A code is free only if each of its symbols, for every shift level, is NoSymbol.
    for (int i = 0; i < count; ++i) empty = empty && syms[i] == NoSymbol;
    XFree(syms);
    if (empty) spare = code;
  }
  // 0 stands for "none found"; X key codes start at 8, so it can't be a real one.
  ASSERT_NE(spare, 0);
  // The first symbol is for the plain key, the second for the key with Shift.
  KeySym eacute[2] = {XK_eacute, XK_Eacute};
  XChangeKeyboardMapping(x, spare, 2, eacute, 1);
  // Waits until the server has taken the new mapping, so that xdotool finds it when it looks for
  // the key.
  XSync(x, False);

  SDL_Window* window = SDL_CreateWindow("keys", 100, 100, 200, 100, SDL_WINDOW_BORDERLESS);
  ASSERT_NE(window, nullptr);
  // Keys go to the window with the focus, so it is asked for here and awaited below before xdotool
  // types.
  SDL_SetWindowInputFocus(window);
  std::vector<SDL_Event> events;
  // Collects keyboard events until the condition holds or five seconds have passed. It doesn't
  // report which, so the checks after each call have to tell.
  auto pumpFor = [&](auto&& done) {
    const uint64_t deadline = MonotonicMillis() + 5000;
    while (!done() && MonotonicMillis() < deadline) {
      SDL_PumpEvents();
      SDL_Event event;
      // The queue is emptied on each turn; events of other types are dropped.
      while (SDL_PollEvent(&event))
        if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP || event.type == SDL_TEXTINPUT)
          events.push_back(event);
      SDL_Delay(5);
    }
  };
  pumpFor([&] { return SDL_GetKeyboardFocus() == window; });
  ASSERT_EQ(SDL_GetKeyboardFocus(), window);

  ASSERT_EQ(RunTool("xdotool", {"key", "--delay", "10", "a", "shift+a", "ctrl+a", "ctrl+shift+a", "shift+2", "F5",
                                "Return", "BackSpace", "eacute", "ctrl+alt+n", "KP_Divide"}),
            0);
  std::vector<TranslatedKey> keys;
  // Translates everything collected so far from the start, with a new translator each time. A
  // press whose text came in a later turn is thus still joined to it, and no state is left from an
  // earlier try. As a side effect, keys holds the full translation, which the count of releases
  // uses.
  auto downs = [&] {
    keys.clear();
    KeyTranslator fresh;
    fresh.Translate(events.data(), events.size(), keys);
    std::vector<TranslatedKey> pressed;
    // Codes 0xA0 to 0xA8 are the modifier keys, which xdotool presses for combinations such as
    // shift+a; leaving them out keeps one press for each name it was given.
    for (const TranslatedKey& key : keys)
      if (key.kind == KeyKindDown && (key.keyCode < 0xA0 || key.keyCode > 0xA8)) pressed.push_back(key);
    return pressed;
  };
  // Eleven names were typed, so eleven presses are due.
  pumpFor([&] { return downs().size() >= 11; });
  std::vector<TranslatedKey> pressed = downs();
  struct Expected {
    uint16_t keyCode;
    uint16_t character;
    uint32_t modifiers;
  } expected[] = {
      {0x41, 'a', 0},    {0x41, 'A', 0x08}, {0x41, 'a', 0x21}, {0x41, 'A', 0x29}, {0x32, '@', 0x08}, {0xB4, 0, 0},
      {0x71, 13, 0},     {0x91, 8, 0},      {0, 0xE9, 0},      {0x4E, 'n', 0x23}, {0x1C, '/', 0},
  };
  ASSERT_EQ(pressed.size(), std::size(expected));
  for (size_t i = 0; i < pressed.size(); ++i) {
    EXPECT_EQ(pressed[i].keyCode, expected[i].keyCode) << i;
    EXPECT_EQ(pressed[i].character, expected[i].character) << i;
    EXPECT_EQ(pressed[i].modifiers, expected[i].modifiers) << i;
  }
  // Every press was released, each release with its press's character.
  size_t releases = 0;
  // Each match adds 1. The a key was typed four times, plain and with three sets of modifiers.
  for (const TranslatedKey& key : keys) releases += key.kind == KeyKindUp && key.keyCode == 0x41;
  EXPECT_EQ(releases, 4u);
  SDL_DestroyWindow(window);
}

}  // namespace
}  // namespace tandrel
