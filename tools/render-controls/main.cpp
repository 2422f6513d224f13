// Draws a window holding every standard control in each of its states on the
// in-memory screen and saves it as a PNG, to judge the controls' look by eye:
//   render-controls OUTPUT.png [SCHEME_NUMBER]

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ui/controls/check_box.h"
#include "ui/controls/control_state.h"
#include "ui/controls/group_box.h"
#include "ui/controls/hot_key_field.h"
#include "ui/controls/label.h"
#include "ui/text/password_field.h"
#include "ui/controls/popup_button.h"
#include "ui/controls/progress_bar.h"
#include "ui/controls/push_button.h"
#include "ui/controls/separator.h"
#include "ui/controls/slider.h"
#include "ui/controls/splitter.h"
#include "ui/controls/standard_icon.h"
#include "ui/look/part_drawing.h"
#include "ui/platform/memory/memory_screen.h"
#include "ui/view/container_view.h"
#include "ui/view/key_codes.h"
#include "ui/window/platform_window.h"
#include "ui/window/window_life.h"
#include "tools/support/scheme_argument.h"
#include "tools/support/window_png.h"

namespace tandrel {
namespace {

// The size of the window's content, and also of the area SavePng reads and the image it writes.
// Build places its controls by fixed numbers: the furthest edges are x = 588 and y = 428, which
// leaves a margin of 12 on the right and at the bottom. Anything placed beyond 600 by 440 would be
// missing from the picture.
constexpr int32_t Width = 600;
constexpr int32_t Height = 440;

const uint8_t* U(const char* text) { return reinterpret_cast<const uint8_t*>(text); }

void Title(PString& title, const char* text) { title = PString::From(text); }

// Puts a control in a state by its bits, as the mouse would leave it.
void Hover(View* v) { v->flags |= FlagMouseOver; }
// The pressed bit lives in classState, apart from the flags word that Hover changes. Both helpers
// write their bit directly and ask for no repaint; Run invalidates the whole tree once Build is
// done.
void Press(View* v) { v->classState |= ControlPressed; }
void Dim(View* v) { SetEnabled(v, false); }

// Options given by a caller replace the default rather than add to it, so they must include
// OptionVisible themselves, as the default buttons below do.
PushButton* Button(ViewOwner* owner, int32_t x, int32_t y, const char* title, uint32_t options = OptionVisible) {
  return CreatePushButton(owner, {x, y, x + 96, y + 26}, options, 1, U(title), std::strlen(title), 0, 0);
}

// The value is 0 for unchecked, 1 for checked and 2 for mixed. A box is 150 wide, the same as the
// column step, so boxes at 100, 250 and 400 meet without overlapping.
CheckBox* Check(ViewOwner* owner, int32_t x, int32_t y, const char* title, uint32_t value) {
  auto* box = CreateView<CheckBox>(owner, Rect{x, y, x + 150, y + 18}, OptionVisible);
  Title(box->title, title);
  SetCheckValue(box, value);
  return box;
}

void LabelAt(ViewOwner* owner, int32_t x, int32_t y, int32_t width, const char* text) {
  CreateLabel(owner, {x, y, x + width, y + 16}, OptionVisible, U(text), std::strlen(text), 0, 0);
}

// Lays the controls out in rows from the top. Frames are in the root's coordinates, and y is set
// afresh for each row, so moving one row does not shift those below it.
void Build(ContainerView& root) {
  ViewOwner* o = &root;
  int32_t y = 12;
  LabelAt(o, 12, y + 5, 90, "Buttons:");
  Button(o, 100, y, "Normal");
  Hover(Button(o, 204, y, "Hovered"));
  Press(Button(o, 308, y, "Pressed"));
  Button(o, 412, y, "Default", OptionVisible | OptionDefaultButton);
  Dim(Button(o, 100, y + 32, "Disabled"));
  Dim(Button(o, 204, y + 32, "Dim default", OptionVisible | OptionDefaultButton));

  y = 86;
  LabelAt(o, 12, y + 1, 90, "Checks:");
  Check(o, 100, y, "Unchecked", 0);
  Check(o, 250, y, "Checked", 1);
  Check(o, 400, y, "Mixed", 2);
  Press(Check(o, 100, y + 22, "Pressed", 0));
  Dim(Check(o, 250, y + 22, "Disabled", 1));
  Dim(Check(o, 400, y + 22, "Disabled", 0));
  // The middle box already has the value 1, so the group starts with exactly one choice on. The
  // third is dimmed only after it has joined the group.
  CheckBox* ring[3] = {Check(o, 100, y + 44, "Radio off", 0), Check(o, 250, y + 44, "Radio on", 1),
                       Check(o, 400, y + 44, "Radio dim", 0)};
  MakeRadioGroup(ring, 3);
  Dim(ring[2]);

  y = 162;
  LabelAt(o, 12, y + 3, 90, "Pop-up:");
  const char* rates[] = {"44.1 kHz", "22 kHz", "11 kHz"};
  for (int i = 0; i < 3; ++i) {
    // The three pop-ups are normal, pressed and disabled in turn. All hold the same rates, but
    // each selects its own index, so they show 44.1, 22 and 11 kHz. The items must be added before
    // one can be selected.
    PopupButton* p = CreatePopupButton(o, {100 + 150 * i, y, 230 + 150 * i, y + 20}, OptionVisible, 2, 0);
    for (const char* r : rates) p->Menu().AddItem({0, 0, 0, 0, r});
    p->Menu().SelectItem(i);
    if (i == 1) Press(p);
    if (i == 2) Dim(p);
  }

  y = 194;
  LabelAt(o, 12, y + 3, 90, "Sliders:");
  // The first three sliders stand at the start, middle and end of the range 0 to 100, which shows
  // the thumb at both limits.
  CreateSlider(o, {100, y, 240, y + 20}, OptionVisible, 3, 0, 100);
  Press(CreateSlider(o, {250, y, 390, y + 20}, OptionVisible, 3, 50, 100));
  Dim(CreateSlider(o, {400, y, 540, y + 20}, OptionVisible, 3, 100, 100));
  CreateSlider(o, {100, y + 24, 240, y + 44}, OptionVisible | OptionDefaultButton, 3, 70, 100);
  // The same call with a frame 20 wide and 140 high. It stands to the right of the check boxes,
  // which end at x = 550.
  CreateSlider(o, {556, 12, 576, 152}, OptionVisible, 3, 30, 100);

  y = 248;
  LabelAt(o, 12, y + 1, 90, "Progress:");
  // Amounts out of 1000. At 999 the bar is a thousandth short of full, about 0.1 pixel on a bar
  // 110 wide, and stands next to the full one for comparison.
  const uint64_t done[] = {0, 420, 999, 1000};
  for (int i = 0; i < 4; ++i) {
    ProgressBar* bar = CreateProgressBar(o, {100 + 120 * i, y, 210 + 120 * i, y + 16}, OptionVisible);
    SetProgress(bar, done[i], 1000);
  }

  y = 276;
  LabelAt(o, 12, y + 5, 90, "Fields:");
  auto* hotKey = CreateView<HotKeyField>(o, Rect{100, y, 250, y + 26}, OptionVisible);
  // Key codes run on in order, so this is F5, shown with Shift; KeyA + 19 below is T, with Control
  // and Alt.
  hotKey->keyCode = KeyF1 + 4;
  hotKey->modifiers = ModShift;
  auto* focusedKey = CreateView<HotKeyField>(o, Rect{260, y, 410, y + 26}, OptionVisible);
  focusedKey->keyCode = KeyA + 19;
  focusedKey->modifiers = ModControl | ModAlt;
  // Gives the second hot key field the focus within the root, so that it can be compared with the
  // unfocused one on its left.
  root.SetFocusChild(focusedKey);
  CreatePasswordField(o, {420, y, 580, y + 26}, OptionVisible)->SetStored(true);

  y = 312;
  CreateSeparator(o, {12, y, 588, y + 4}, OptionVisible);
  // The label and icons that appear inside the box are children of the root, not of the box, so
  // their frames are in root coordinates and must be moved along with it.
  auto* group = CreateView<GroupBox>(o, Rect{12, y + 12, 300, y + 116}, OptionVisible);
  Title(group->title, "Group box");
  const char* words = "A label wraps its text inside its frame, in the label colour of the scheme.";
  CreateLabel(o, {24, y + 34, 290, y + 70}, OptionVisible, U(words), std::strlen(words), 0, 0);
  // Icons are 32 pixels square with 8 between them: number 1 spans x from 24 to 56, number 2 from
  // 64 to 96, number 3 from 104 to 136.
  for (uint32_t icon = 1; icon <= 3; ++icon)
    CreateStandardIcon(o, {24 + 40 * static_cast<int32_t>(icon - 1), y + 72, 56 + 40 * static_cast<int32_t>(icon - 1),
                           y + 104},
                       OptionVisible, icon);
  const char* above = "Side A of the splitter";
  const char* below = "Side B of the splitter";
  // Both labels must exist before the splitter, which is given the two views it divides. Its bar
  // fills the 6 pixels left between them, from y + 60 to y + 66.
  View* top = CreateLabel(o, {320, y + 12, 588, y + 60}, OptionVisible, U(above), std::strlen(above), 0, 0);
  View* bottom = CreateLabel(o, {320, y + 66, 588, y + 116}, OptionVisible, U(below), std::strlen(below), 0, 0);
  CreateSplitter(o, {320, y + 60, 588, y + 66}, OptionVisible, top, bottom, 10, 1000, 10, 1000, SplitterDrawBar);
}

// Copies only the content, row by row from the top, by starting at origin inside the window's
// pixels; the window frame is left out. The result is three bytes per pixel, 792000 in all.
bool SavePng(MemoryScreen& screen, BackendWindowId id, Point origin, const std::string& path) {
  std::vector<uint8_t> rgb;
  for (int32_t y = 0; y < Height; ++y)
    for (int32_t x = 0; x < Width; ++x) {
      uint32_t c = screen.PixelAt(id, origin.x + x, origin.y + y);
      // A pixel holds red, green and blue from the high byte down, and each cast keeps the low 8
      // bits: 0x336699 gives 0x33, 0x66, 0x99.
      rgb.push_back(static_cast<uint8_t>(c >> 16));
      rgb.push_back(static_cast<uint8_t>(c >> 8));
      rgb.push_back(static_cast<uint8_t>(c));
    }
  return WritePngRgb(rgb, Width, Height, path);
}

int Run(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: render-controls OUTPUT.png [SCHEME_NUMBER]\n");
    return 2;
  }
  // The scheme has to be in place before anything is drawn. An argument that is refused has
  // already been reported, so this only returns the usage code.
  if (argc == 3 && !UseSchemeArgument("render-controls", argv[2])) return 2;
  MemoryScreen screen;
  StartWindowLayer(screen);
  // The window background as the program paints it: the appearance's element.
  SetBackgroundPainter([](Canvas& canvas, const Rect& rect, uint32_t element) { FillElement(canvas, rect, element); });
  // Declared outside the block so that the result outlives the window, which must be gone before
  // the window layer stops.
  bool saved = false;
  {
    WindowOwner<> window = CreateWindow<>({40, 40, 40 + Width, 40 + Height}, 0x10, "Controls");
    CreateView<ContainerView>(window.get(), {0, 0, Width, Height}, OptionVisible);
    screen.Settle();
    // The cast holds because the ContainerView created just above with the window as its owner is
    // the window's root.
    Build(static_cast<ContainerView&>(*window->root));
    InvalidateWholeView(window->root.get());
    screen.Settle();
    Rect content = PlatformGetFrame(window->platform);
    // Both rectangles are in screen coordinates, so their difference is the thickness of the frame
    // on the left and at the top. With content at (40, 40) and a window corner at (36, 18), origin
    // would be (4, 22).
    Point origin{content.left - window->platform->windowRect.left, content.top - window->platform->windowRect.top};
    saved = SavePng(screen, window->platform->backendId, origin, argv[1]);
  }
  StopWindowLayer();
  if (!saved) {
    std::fprintf(stderr, "render-controls: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace tandrel

int main(int argc, char** argv) { return tandrel::Run(argc, argv); }
