#include "ui/view/template_builder.h"

#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <functional>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "base/resource_file.h"
#include "tests/support/raised_code.h"
#include "tests/ui/recording_view.h"
#include "tests/ui/screen_fixture.h"
#include "tests/ui/view/stand_in_controls.h"
#include "ui/view/container_view.h"
#include "ui/view/template_writer.h"
#include "ui/window/platform_window.h"

namespace tandrel {
namespace {

using testing::AsStandIn;
using testing::RaisedCode;
using testing::StandIn;

// What exists of views and windows: a failed build must leave these as it found them.
struct LiveCounts {
  // The initialisers read the registries, so making an object takes the count at that moment: one
  // is kept before a build and compared with a fresh one after it.
  size_t views = LiveViews().Size();
  size_t windows = LiveWindows().Size();
  size_t platforms = LivePlatformWindows().Size();
  friend bool operator==(const LiveCounts&, const LiveCounts&) = default;
};

// A record with the spec's own default flags; tests that need others change them on the result.
ViewRecordSpec Record(const char (&code)[5], Rect frame = {0, 0, 10, 10}, std::vector<uint8_t> data = {},
                      uint32_t id = 0) {
  ViewRecordSpec record;
  record.classCode = FourCC(code);
  record.frame = frame;
  record.id = id;
  record.classData = std::move(data);
  return record;
}

// The default class data sets no commands and key options 3. The frame is fixed because the tests
// that use this look at structure, not at layout.
ViewRecordSpec Box(std::vector<ViewRecordSpec> children, std::vector<uint8_t> data = ContainerClassData(0, 0, 3)) {
  ViewRecordSpec record = Record("KNTR", {0, 0, 200, 100}, std::move(data));
  record.recordFlags = RecordFlagsContainer;
  record.children = std::move(children);
  return record;
}

// The children given here stand directly below the window, so a test normally passes a single Box
// that becomes the root.
WindowSpec SmallWindow(std::vector<ViewRecordSpec> children) {
  WindowSpec window;
  window.width = 200;
  window.height = 100;
  window.title = "Small";
  window.children = std::move(children);
  return window;
}

class TemplateBuilderTest : public testing::ScreenTest {
 protected:
  TemplateBuilderTest() {
    // The result is kept for SetUp, because a fatal assertion cannot be used in a constructor.
    standIns_ = testing::RegisterStandIns();
  }
  ~TemplateBuilderTest() override { ClearRegisteredViewClasses(); }
  void SetUp() override {
    ASSERT_TRUE(standIns_) << "a stand-in is not found under its code";
  }

  // The cast is unchecked and the root is dereferenced, so this is for windows that have a root
  // and whose root is a container.
  ContainerView& RootOf(Window& window) { return static_cast<ContainerView&>(*window.root); }

 private:
  bool standIns_ = false;
};

// ---------------------------------------------------------------------------------
// The built-in templates.

struct NameDialog : Window {
  View* name = nullptr;
};

TEST_F(TemplateBuilderTest, NameDialogIsBuiltAsItsTemplateSays) {
  // Ties the id "name" to the member that is to receive the view. The window id in the next line
  // has the same four letters but is looked up among templates, not views.
  const std::array<ViewBinding<NameDialog>, 1> bindings{{{FourCC("name"), &NameDialog::name}}};
  WindowOwner<NameDialog> dialog = CreateWindowFromTemplate<NameDialog>(FourCC("name"), std::span(bindings));
  EXPECT_EQ(dialog->platform->title, "Tandrel");
  EXPECT_EQ(RectWidth(PlatformGetFrame(dialog->platform)), 270);
  EXPECT_EQ(RectHeight(PlatformGetFrame(dialog->platform)), 116);
  EXPECT_EQ(dialog->platform->style, 0x10000000u);
  EXPECT_EQ(dialog->closeCommand, 0u);

  ContainerView& root = RootOf(*dialog);
  EXPECT_EQ(root.viewClass, &ContainerView::Class());
  EXPECT_EQ(root.frame, (Rect{0, 0, 270, 116}));
  EXPECT_EQ(root.returnCommand, 208u);
  EXPECT_EQ(root.escapeCommand, 0u);
  EXPECT_EQ(root.keyOptions, 3u);
  ASSERT_EQ(root.ChildCount(), 4u);

  StandIn& label = AsStandIn(root.Child(0));
  EXPECT_EQ(label.code, FourCC("KLBL")) << "the built-in templates keep their labels' text in place";
  EXPECT_EQ(label.Text(), "Please enter your name:");
  const std::span<const uint8_t> container = BuiltinResources().Bytes();
  // The text pointer lies inside the program's own resource bytes, so the label refers to its text
  // there and has made no copy.
  EXPECT_TRUE(label.keptText >= container.data() && label.keptText < container.data() + container.size());

  StandIn& field = AsStandIn(root.Child(1));
  EXPECT_EQ(dialog->name, &field);
  EXPECT_EQ(field.frame, (Rect{50, 45, 260, 71}));
  EXPECT_EQ(field.classDataLength, 0u);
  // No call here sets the focus; it comes from the field's record.
  EXPECT_EQ(root.focusedChild, &field);

  StandIn& ok = AsStandIn(root.Child(2));
  EXPECT_EQ(ok.command, 208u);
  EXPECT_EQ(ok.Text(), "OK");
  EXPECT_EQ(ok.flagsByte, 0x01);
  EXPECT_EQ(AsStandIn(root.Child(3)).number, 2u);
  for (size_t i = 0; i < 4; ++i) {
    // The masked flags must equal both bits together; a plain test for non-zero would pass with
    // just one of them set.
    EXPECT_EQ(root.Child(i)->flags & (FlagVisible | FlagEnabled), FlagVisible | FlagEnabled) << i;
    // Init must run once for each view, and it does so even for the field, whose class data is
    // empty.
    EXPECT_EQ(AsStandIn(root.Child(i)).inits, 1) << i;
  }
}

TEST_F(TemplateBuilderTest, CallersTitleReplacesTheTemplates) {
  // An empty array still gives the call a span of the right binding type.
  const std::array<IdBinding, 0> none{};
  WindowOwner<> window = CreateWindowFromTemplate(FourCC("name"), std::span(none), "Who are you?");
  EXPECT_EQ(window->platform->title, "Who are you?");
}

TEST_F(TemplateBuilderTest, UnknownTemplateIdIsMissing) {
  LiveCounts before;
  const std::array<IdBinding, 0> none{};
  // The lookup fails before anything is built, and the counts below show that no half-made window
  // remains.
  EXPECT_EQ(RaisedCode([&] { CreateWindowFromTemplate(FourCC("nope"), std::span(none)); }), ErrResourceMissing);
  EXPECT_EQ(LiveCounts(), before);
}

// The settings window's record, with the twelve views the application reads.
struct SettingsWindow : Window {
  View* name = nullptr;
  View* port = nullptr;
  View* ring = nullptr;
  View* gest = nullptr;
  View* tkon = nullptr;
  View* tkey = nullptr;
  View* vovr = nullptr;
  View* upnp = nullptr;
  View* shid = nullptr;
  View* arec = nullptr;
  View* r44d = nullptr;
  View* aprm = nullptr;
};

// The order matters to the settings test, which walks this table and its own table of classes with
// one index.
const std::array<ViewBinding<SettingsWindow>, 12> SettingsBindings{{
    {FourCC("name"), &SettingsWindow::name}, {FourCC("port"), &SettingsWindow::port},
    {FourCC("ring"), &SettingsWindow::ring}, {FourCC("gest"), &SettingsWindow::gest},
    {FourCC("tkon"), &SettingsWindow::tkon}, {FourCC("tkey"), &SettingsWindow::tkey},
    {FourCC("vovr"), &SettingsWindow::vovr}, {FourCC("upnp"), &SettingsWindow::upnp},
    {FourCC("shid"), &SettingsWindow::shid}, {FourCC("arec"), &SettingsWindow::arec},
    {FourCC("r44d"), &SettingsWindow::r44d}, {FourCC("aprm"), &SettingsWindow::aprm},
}};

// The settings the window edits, as the application keeps them.
struct Settings {
  std::string name;
  // Also the value that ReadSettingsWindow falls back to when the port field holds no usable
  // number.
  uint32_t port = 10200;
  uint8_t ring = 1;
  bool gest = true, tkon = false, vovr = false, upnp = false, shid = false, arec = false, r44d = false;
  uint16_t tkeyCode = 0;
  uint32_t tkeyModifiers = 0;
  uint32_t appearance = 0;
  friend bool operator==(const Settings&, const Settings&) = default;
};

// Writes through the bound members, so it needs a window whose twelve bindings are filled;
// AsStandIn ends the program on a null view.
void FillSettingsWindow(SettingsWindow& w, const Settings& s) {
  AsStandIn(w.name).SetText(s.name);
  AsStandIn(w.port).SetText(std::to_string(s.port));
  AsStandIn(w.ring).items = {"None", "Telephone", "Cowbell"};
  AsStandIn(w.ring).selected = s.ring;
  AsStandIn(w.gest).SetChecked(s.gest);
  AsStandIn(w.tkon).SetChecked(s.tkon);
  AsStandIn(w.tkey).keyCode = s.tkeyCode;
  AsStandIn(w.tkey).modifiers = s.tkeyModifiers;
  AsStandIn(w.vovr).SetChecked(s.vovr);
  AsStandIn(w.upnp).SetChecked(s.upnp);
  AsStandIn(w.shid).SetChecked(s.shid);
  // Replaces the title the template gave this check box, which shows that a bound view can be
  // changed after the build.
  AsStandIn(w.shid).SetText(std::string("Start Tandrel Minimized"));
  AsStandIn(w.arec).SetChecked(s.arec);
  AsStandIn(w.r44d).SetChecked(s.r44d);
  AsStandIn(w.aprm).items = {"Built-in", "Dark"};
  AsStandIn(w.aprm).selected = static_cast<int>(s.appearance);
}

// The reverse of FillSettingsWindow. Settings that pass through both come back equal as long as
// the name has at most 63 bytes, the port is not zero and push-to-talk is on only with a key set.
Settings ReadSettingsWindow(SettingsWindow& w) {
  Settings s;
  // Cuts the name to 63 bytes; a shorter or empty one is left as it is.
  s.name = AsStandIn(w.name).Text().substr(0, 63);
  const std::string port = AsStandIn(w.port).Text();
  uint32_t value = 0;
  auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
  // The port counts only if the whole text is a number other than zero. "10201" gives 10201, while
  // "", "letters", "80x", "0" and a number too large for 32 bits all give 10200.
  s.port = (error != std::errc() || end != port.data() + port.size() || value == 0) ? 10200 : value;
  s.ring = static_cast<uint8_t>(AsStandIn(w.ring).selected);
  s.gest = AsStandIn(w.gest).Checked();
  s.vovr = AsStandIn(w.vovr).Checked();
  s.upnp = AsStandIn(w.upnp).Checked();
  s.shid = AsStandIn(w.shid).Checked();
  s.arec = AsStandIn(w.arec).Checked();
  s.r44d = AsStandIn(w.r44d).Checked();
  s.tkeyCode = AsStandIn(w.tkey).keyCode;
  s.tkeyModifiers = AsStandIn(w.tkey).modifiers;
  // Has to come after the key code is read: without a key the setting is off even if its box is
  // ticked.
  s.tkon = AsStandIn(w.tkon).Checked() && s.tkeyCode != 0;
  s.appearance = static_cast<uint32_t>(AsStandIn(w.aprm).selected);
  return s;
}

TEST_F(TemplateBuilderTest, SettingsWindowFillsItsTwelveBindingsAndWritesThemBack) {
  WindowOwner<SettingsWindow> w = CreateWindowFromTemplate<SettingsWindow>(FourCC("stng"), std::span(SettingsBindings));
  EXPECT_EQ(w->platform->title, "Tandrel Settings");
  EXPECT_EQ(w->closeCommand, 202u);
  EXPECT_EQ(RootOf(*w).returnCommand, 201u);
  EXPECT_EQ(RootOf(*w).escapeCommand, 202u);
  EXPECT_EQ(RootOf(*w).ChildCount(), 19u);

  // Every binding holds the view with its id, of the class its record names.
  const std::array<std::pair<const char*, const char*>, 12> classes{{
      {"name", "TXTS"}, {"port", "TXTS"}, {"ring", "BPMN"}, {"gest", "TIKB"}, {"tkon", "TIKB"}, {"tkey", "HTKY"},
      {"vovr", "TIKB"}, {"upnp", "TIKB"}, {"shid", "TIKB"}, {"arec", "TIKB"}, {"r44d", "TIKB"}, {"aprm", "BPMN"},
  }};
  for (size_t i = 0; i < SettingsBindings.size(); ++i) {
    // The slot is a pointer to a member, so it is applied to this window's record to get the view.
    View* bound = w.get()->*SettingsBindings[i].slot;
    // Four characters read as a big-endian number make the same code as FourCC, which takes
    // literals only.
    const uint32_t id = ReadU32BE(reinterpret_cast<const uint8_t*>(classes[i].first));
    ASSERT_NE(bound, nullptr) << classes[i].first;
    // The search by id goes through the view tree and not through the bindings, so this is an
    // independent proof that the right view was bound.
    EXPECT_EQ(bound, FindViewById(w.get(), id)) << classes[i].first;
    EXPECT_EQ(AsStandIn(bound).code, ReadU32BE(reinterpret_cast<const uint8_t*>(classes[i].second)))
        << classes[i].first;
  }
  EXPECT_EQ(w->vovr->command, 207u);
  EXPECT_EQ(w->ring->command, 203u);
  EXPECT_EQ(w->aprm->command, 206u);
  EXPECT_EQ(AsStandIn(w->ring).number, 2u) << "menu style";

  // Most values differ from the defaults of Settings, so a field that was skipped on the way in or
  // out would show up in the comparison. Two of those left alone, upnp and r44d, are switched on
  // by the later edits.
  Settings stored;
  stored.name = "Alice";
  stored.port = 10201;
  stored.ring = 2;
  stored.gest = false;
  stored.tkon = true;
  stored.vovr = true;
  stored.arec = true;
  stored.tkeyCode = 0x2C;
  stored.tkeyModifiers = 0x02;
  stored.appearance = 1;
  FillSettingsWindow(*w, stored);
  // What the user sees, found by id rather than through the bindings.
  EXPECT_EQ(AsStandIn(FindViewById(w.get(), FourCC("name"))).Text(), "Alice");
  EXPECT_EQ(AsStandIn(FindViewById(w.get(), FourCC("port"))).Text(), "10201");
  EXPECT_EQ(AsStandIn(FindViewById(w.get(), FourCC("ring"))).selected, 2);
  EXPECT_FALSE(AsStandIn(FindViewById(w.get(), FourCC("gest"))).Checked());
  EXPECT_TRUE(AsStandIn(FindViewById(w.get(), FourCC("vovr"))).Checked());
  EXPECT_EQ(AsStandIn(FindViewById(w.get(), FourCC("shid"))).Text(), "Start Tandrel Minimized");
  EXPECT_EQ(ReadSettingsWindow(*w), stored);

  // The user's edits come back through the bindings.
  AsStandIn(FindViewById(w.get(), FourCC("name"))).SetText(std::string("Bob"));
  AsStandIn(FindViewById(w.get(), FourCC("port"))).SetText(std::string("letters"));
  AsStandIn(FindViewById(w.get(), FourCC("ring"))).selected = 0;
  AsStandIn(FindViewById(w.get(), FourCC("upnp"))).SetChecked(true);
  AsStandIn(FindViewById(w.get(), FourCC("r44d"))).SetChecked(true);
  AsStandIn(FindViewById(w.get(), FourCC("tkey"))).keyCode = 0;  // cleared: push-to-talk goes off
  // Starts from what was stored, so a setting the user did not touch must come back unchanged.
  Settings edited = stored;
  edited.name = "Bob";
  // "letters" is not a number, so the default port comes back and not the 10201 stored before.
  edited.port = 10200;
  edited.ring = 0;
  edited.upnp = true;
  edited.r44d = true;
  edited.tkeyCode = 0;
  // The box itself is still ticked; the missing key is what turns this off.
  edited.tkon = false;
  EXPECT_EQ(ReadSettingsWindow(*w), edited);
}

// ---------------------------------------------------------------------------------
// Building from templates of the tests' own.

std::vector<uint8_t> Bytes(const WindowSpec& spec) { return WriteTemplate(spec); }

// Without the keep option the builder exchanges the class for one that copies its text, since a
// caller's buffer may go away before the window does. With the option the class stays and the
// label points into the buffer, which then has to outlive the window.
TEST_F(TemplateBuilderTest, ConstLabelWithoutTheOptionBecomesALabelOwningACopy) {
  std::vector<uint8_t> bytes = Bytes(SmallWindow({Box({Record("KLBL", {1, 2, 3, 4}, LabelClassData(0, "Hello"))})}));
  const std::array<IdBinding, 0> none{};
  WindowOwner<> window = BuildWindow(bytes.data(), bytes.size(), 0, std::span(none));
  StandIn& label = AsStandIn(RootOf(*window).Child(0));
  EXPECT_EQ(label.code, FourCC("LABL"));
  EXPECT_EQ(label.keptText, nullptr);
  // Wipes the template; a label that still pointed into it would now read zeros.
  std::fill(bytes.begin(), bytes.end(), 0);
  EXPECT_EQ(label.Text(), "Hello");

  std::vector<uint8_t> again = Bytes(SmallWindow({Box({Record("KLBL", {1, 2, 3, 4}, LabelClassData(0, "Hi"))})}));
  WindowOwner<> kept = BuildWindow(again.data(), again.size(), BuildKeepLabelText, std::span(none));
  EXPECT_EQ(AsStandIn(RootOf(*kept).Child(0)).code, FourCC("KLBL"));
  // "Hi" makes 14 bytes of class data, padded to 16, so the text starts four bytes before the end:
  // two letters and two bytes of padding.
  EXPECT_EQ(AsStandIn(RootOf(*kept).Child(0)).keptText, again.data() + again.size() - 4);
}

TEST_F(TemplateBuilderTest, ShortClassDataLeavesTheClassDefaults) {
  // Neither length reaches the 12 bytes a container reads, so even the commands that lie whole
  // within 11 bytes are ignored.
  for (size_t length : {0u, 11u}) {
    std::vector<uint8_t> data = ContainerClassData(55, 66, 0);
    data.resize(length);
    ViewRecordSpec button = Record("BUTN", {0, 0, 5, 5}, ButtonClassData(0, 1, "Cut"));
    // "Cut" needs 12 + 3 = 15 bytes. With 13 the button's Init returns before it takes any of the
    // title.
    button.classData.resize(13);  // shorter than 12 + its title
    const std::vector<uint8_t> bytes = Bytes(SmallWindow({Box({button}, data)}));
    const std::array<IdBinding, 0> none{};
    WindowOwner<> window = BuildWindow(bytes.data(), bytes.size(), 0, std::span(none));
    EXPECT_EQ(RootOf(*window).returnCommand, 0u) << length;
    EXPECT_EQ(RootOf(*window).escapeCommand, 0u) << length;
    // The written data asked for 0, so 3 shows that the default of the class was left alone.
    EXPECT_EQ(RootOf(*window).keyOptions, 3u) << length;
    EXPECT_EQ(AsStandIn(RootOf(*window).Child(0)).Text(), "") << length;
  }
}

TEST_F(TemplateBuilderTest, RecordFieldsReachTheView) {
  // The negative edges, and a bottom above the top, check that coordinates are read as signed
  // numbers and handed on without being put in order.
  ViewRecordSpec field = Record("TXTS", {-5, 7, 300, -2}, TextFieldClassData(9, 4, "preset"), FourCC("fild"));
  field.command = 77;
  field.layoutOptions = 0x0C;
  field.recordFlags = 0x0008;  // visible, disabled
  ViewRecordSpec hidden = Record("VUU!", {1, 1, 2, 2});
  hidden.recordFlags = 0x0010;  // enabled, not visible
  const std::vector<uint8_t> bytes = Bytes(SmallWindow({Box({field, hidden})}));
  const std::array<IdBinding, 0> none{};
  WindowOwner<> window = BuildWindow(bytes.data(), bytes.size(), 0, std::span(none));
  StandIn& f = AsStandIn(RootOf(*window).Child(0));
  EXPECT_EQ(f.frame, (Rect{-5, 7, 300, -2}));
  EXPECT_EQ(f.id, FourCC("fild"));
  EXPECT_EQ(f.command, 77u);
  EXPECT_EQ(f.layoutOptions, 0x0C);
  EXPECT_EQ(f.flags & (FlagVisible | FlagEnabled | FlagFocusable), FlagVisible | FlagFocusable);
  EXPECT_EQ(f.Text(), "preset");
  EXPECT_EQ(f.number, 9u);
  EXPECT_EQ(f.style, 4);
  View* base = RootOf(*window).Child(1);
  EXPECT_EQ(base->viewClass, &View::Class());
  EXPECT_EQ(base->flags & (FlagVisible | FlagEnabled), FlagEnabled);
}

TEST_F(TemplateBuilderTest, WindowDataReachesTheWindow) {
  WindowSpec spec = SmallWindow({});
  spec.style = WindowCloseBox | WindowResizable;
  spec.closeCommand = 42;
  spec.templateValue = 0xDEADBEEF;
  spec.minWidth = 120;
  spec.maxHeight = 900;
  // A top byte of zero marks a plain colour; any other top byte is the number of a look element.
  spec.background = 0x00123456;
  const std::vector<uint8_t> bytes = Bytes(spec);
  const std::array<IdBinding, 0> none{};
  WindowOwner<> window = BuildWindow(bytes.data(), bytes.size(), 0, std::span(none));
  EXPECT_EQ(window->closeCommand, 42u);
  EXPECT_EQ(window->templateValue, 0xDEADBEEFu);
  // A window without child records is valid and gets no root, so RootOf may not be used on it.
  EXPECT_EQ(window->root, nullptr);
  EXPECT_EQ(window->platform->minWidth, 120);
  EXPECT_EQ(window->platform->maxHeight, 900);
  EXPECT_TRUE(window->platform->background.isColour);
  EXPECT_EQ(window->platform->background.value, 0x00123456u);

  spec.minWidth = spec.maxHeight = 0;
  // 0xCB is 203, so the window keeps the number 203 instead of a colour. It is the highest
  // accepted; 204 is among the broken cases further down.
  spec.background = 0xCB000000;  // element 203
  const std::vector<uint8_t> element = Bytes(spec);
  WindowOwner<> second = BuildWindow(element.data(), element.size(), 0, std::span(none));
  EXPECT_FALSE(second->platform->background.isColour);
  EXPECT_EQ(second->platform->background.value, 203u);
  EXPECT_EQ(second->platform->minWidth, 50) << "no limits given: the defaults stay";
}

TEST_F(TemplateBuilderTest, UntitledWindowOfMinimalWindowData) {
  WindowSpec spec = SmallWindow({});
  spec.title.clear();
  std::vector<uint8_t> bytes = Bytes(spec);
  // 8 bytes of template header, 40 of root record header and 44 of window data: 43 fixed bytes and
  // a title length of zero.
  ASSERT_EQ(bytes.size(), 8u + 40 + 44);
  const std::array<IdBinding, 0> none{};
  WindowOwner<> window = BuildWindow(bytes.data(), bytes.size(), 0, std::span(none));
  EXPECT_EQ(window->platform->title, "");

  // The title is checked against the template's end, not the window data's: here
  // it runs into the bytes that follow the window data.
  WriteU32BE(bytes.data() + 8 + 20, 43 + 1);
  // The title's length is the last byte of the window data, which ends at 92. The three letters
  // added below therefore lie at 92 to 94, and the zero after them brings the template to a
  // multiple of four.
  bytes[8 + 40 + 43] = 3;
  bytes.insert(bytes.end(), {'a', 'b', 'c', 0});
  WindowOwner<> runOn = BuildWindow(bytes.data(), bytes.size(), 0, std::span(none));
  EXPECT_EQ(runOn->platform->title, "abc");
}

TEST_F(TemplateBuilderTest, TwoViewsWithOneIdLeaveTheLastInTheBinding) {
  struct Record2 : Window {
    View* twin = nullptr;
  };
  const std::vector<uint8_t> bytes = Bytes(SmallWindow({Box({
      Record("SIKN", {0, 0, 1, 1}, IconClassData(1), FourCC("twin")),
      Box({Record("SIKN", {0, 0, 1, 1}, IconClassData(2), FourCC("twin"))}),
  })}));
  const std::array<ViewBinding<Record2>, 1> bindings{{{FourCC("twin"), &Record2::twin}}};
  WindowOwner<Record2> window = BuildWindow<Record2>(bytes.data(), bytes.size(), 0, std::span(bindings));
  ASSERT_NE(window->twin, nullptr);
  // Icon 2 lies inside the inner container and is built later than icon 1, so it overwrites the
  // slot.
  EXPECT_EQ(AsStandIn(window->twin).number, 2u);
}

TEST_F(TemplateBuilderTest, InitialFocusInAContainerShowsOnceTheWindowIsFocused) {
  ViewRecordSpec field = Record("TXTS", {0, 0, 50, 20});
  // Added to the default flags, so that the field stays visible and enabled and can take the
  // focus.
  field.recordFlags |= RecordInitialFocus;
  const std::vector<uint8_t> bytes = Bytes(SmallWindow({Box({Record("TXTS", {0, 30, 50, 50}), field})}));
  const std::array<IdBinding, 0> none{};
  WindowOwner<> window = BuildWindow(bytes.data(), bytes.size(), 0, std::span(none));
  ContainerView& root = RootOf(*window);
  View* focused = root.Child(1);
  EXPECT_EQ(root.focusedChild, focused);
  // The root already knows its focused child, but it is not focused itself until the window is
  // shown and the platform's events have been handled; only then is the focus passed down.
  EXPECT_FALSE(focused->IsFocused());
  PlatformShow(window->platform);
  screen.Settle();
  EXPECT_TRUE(focused->IsFocused());
  EXPECT_FALSE(root.Child(0)->IsFocused());
}

// A window has one root, so the second top-level record displaces the view built from the first. A
// slot that pointed into the displaced tree must become null, or the application would hold a
// destroyed view.
TEST_F(TemplateBuilderTest, LaterRootChildReplacesTheFirstAndItsBindings) {
  struct Record2 : Window {
    View* first = nullptr;
    View* second = nullptr;
  };
  const std::vector<uint8_t> bytes = Bytes(SmallWindow({
      Box({Record("SIKN", {0, 0, 1, 1}, {}, FourCC("frst"))}),
      Box({Record("SIKN", {0, 0, 1, 1}, {}, FourCC("scnd"))}),
  }));
  const std::array<ViewBinding<Record2>, 2> bindings{
      {{FourCC("frst"), &Record2::first}, {FourCC("scnd"), &Record2::second}}};
  LiveCounts before;
  WindowOwner<Record2> window = BuildWindow<Record2>(bytes.data(), bytes.size(), 0, std::span(bindings));
  EXPECT_EQ(window->first, nullptr) << "its view went with the first root";
  ASSERT_NE(window->second, nullptr);
  EXPECT_EQ(window->second->owner, window->root->AsOwner());
  // A container and its icon: just the second tree is left, though both were built.
  EXPECT_EQ(LiveViews().Size(), before.views + 2);
}

TEST_F(TemplateBuilderTest, BuildViewIntoAContainerReportsWhatItConsumed) {
  MakeWindow({0, 0, 200, 100});
  Window* window = windows.back().get();
  const ViewRecordSpec box = Box({Record("SIKN"), Box({Record("BUTN", {0, 0, 5, 5}, ButtonClassData(0, 0, "x"))})});
  std::vector<uint8_t> bytes = WriteViewRecord(box);
  const size_t size = bytes.size();
  // 40 bytes are as long as a record header, so a builder that read on would take them for another
  // record with a class code that does not exist.
  bytes.resize(size + 40, 0xEE);  // whatever follows is not read
  BuiltView built = BuildView(window->root->AsOwner(), bytes.data(), bytes.size(), 0);
  // The caller learns where the next record would start; the 40 bytes added behind the box are not
  // counted.
  EXPECT_EQ(built.consumed, size);
  EXPECT_EQ(built.view->owner, window->root->AsOwner());
  EXPECT_EQ(static_cast<ContainerView*>(built.view)->ChildCount(), 2u);
}

// ---------------------------------------------------------------------------------
// Broken templates: each fails with its error and leaves nothing behind.

std::vector<uint8_t> GoodTemplate() {
  // Two containers, one inside the other, with three leaves. The last leaf is built when the
  // others already exist, so damage there tests that finished views are taken down again.
  return Bytes(SmallWindow({Box({
      Record("SIKN", {0, 0, 1, 1}, IconClassData(1)),
      Box({Record("KLBL", {0, 0, 1, 1}, LabelClassData(0, "abc")), Record("TIKB", {0, 0, 1, 1}, CheckBoxClassData(0, 0, "t"))}),
  })}));
}

// Offsets in GoodTemplate: the root record at 8, its window data (44 + "Small") at
// 48, the outer container at 100, the icon at 152, the inner container at 196, the
// label at 248, the check box at 304.
constexpr size_t RootAt = 8, OuterAt = 100, IconAt = 152, InnerAt = 196, LabelAt = 248, CheckAt = 304;

TEST_F(TemplateBuilderTest, GoodTemplateLayoutIsWhatTheBrokenCasesAssume) {
  // The offsets follow from the sizes: the 49 bytes of window data pad to 52, giving 100; the
  // outer container takes 40 + 12, giving 152; the icon 40 + 4, giving 196; the inner container 40
  // + 12, giving 248; and the label 40 + 16, giving 304. A change to GoodTemplate has to be
  // carried over to the constants.
  const std::vector<uint8_t> bytes = GoodTemplate();
  EXPECT_EQ(ReadU32BE(bytes.data() + RootAt), FourCC("VWIN"));
  EXPECT_EQ(ReadU32BE(bytes.data() + OuterAt), FourCC("KNTR"));
  EXPECT_EQ(ReadU32BE(bytes.data() + IconAt), FourCC("SIKN"));
  EXPECT_EQ(ReadU32BE(bytes.data() + InnerAt), FourCC("KNTR"));
  EXPECT_EQ(ReadU32BE(bytes.data() + LabelAt), FourCC("KLBL"));
  EXPECT_EQ(ReadU32BE(bytes.data() + CheckAt), FourCC("TIKB"));
  EXPECT_EQ(bytes.size(), CheckAt + 40 + 20);
  const std::array<IdBinding, 0> none{};
  LiveCounts before;
  { WindowOwner<> window = BuildWindow(bytes.data(), bytes.size(), 0, std::span(none)); }
  // The window was destroyed at the end of its block, so an ordinary life and death is shown to
  // leave the counts unchanged; the broken cases rest on that.
  EXPECT_EQ(LiveCounts(), before);
}

// A chain of containers, depth deep below the window, with an icon at the bottom.
std::vector<uint8_t> Nested(size_t depth) {
  // The icon counts as a level of its own, so the loop adds depth - 1 containers: a depth of 3
  // gives two containers and the icon.
  ViewRecordSpec record = Record("SIKN");
  for (size_t i = 1; i < depth; ++i) record = Box({record});
  return Bytes(SmallWindow({record}));
}

struct BrokenCase {
  const char* what;
  // Changes a fresh good template in place, so that each case differs from a valid one just by its
  // own damage.
  std::function<void(std::vector<uint8_t>&)> edit;
  ErrorCode error;
};

TEST_F(TemplateBuilderTest, BrokenTemplatesFailAndLeaveNothing) {
  // These make edit functions. The offset and value are captured by copy, because they are
  // parameters that no longer exist when the edit runs.
  auto u32 = [](size_t at, uint32_t value) { return [=](std::vector<uint8_t>& b) { WriteU32BE(b.data() + at, value); }; };
  auto u16 = [](size_t at, uint16_t value) { return [=](std::vector<uint8_t>& b) { WriteU16BE(b.data() + at, value); }; };
  auto cut = [](size_t length) { return [=](std::vector<uint8_t>& b) { b.resize(length); }; };
  // The magic is judged before the length of the rest, so eight bytes with a wrong magic are a
  // format error and not corrupt data. A size of 0xFFFFFFFF would round up to 0 in 32 bits and
  // seem to fit. The title case needs its cut as well: the title starts at 92, so 255 characters
  // end at 347, inside the full 364 bytes but beyond the 344 that are left.
  const std::vector<BrokenCase> cases = {
      {"empty", cut(0), ErrDataCorrupt},
      {"7 bytes", cut(7), ErrDataCorrupt},
      {"8 bytes, magic and version only", cut(8), ErrDataCorrupt},
      {"magic", u32(0, FourCC("%VUV")), ErrDataFormat},
      {"magic of a short template", [](std::vector<uint8_t>& b) { b.resize(8); WriteU32BE(b.data(), 0); }, ErrDataFormat},
      {"version 2", u16(4, 2), ErrDataVersion},
      {"version 0", u16(4, 0), ErrDataVersion},
      {"root header cut", cut(RootAt + 39), ErrDataCorrupt},
      {"root class", u32(RootAt, FourCC("KNTR")), ErrDataCorrupt},
      {"window data of 43 bytes", u32(RootAt + 20, 43), ErrDataCorrupt},
      {"window data past the end", u32(RootAt + 20, 4000), ErrDataCorrupt},
      {"window data size near 4 GB", u32(RootAt + 20, 0xFFFFFFFF), ErrDataCorrupt},
      {"window data's padding cut", cut(RootAt + 40 + 50), ErrDataCorrupt},
      {"title past the end", [](std::vector<uint8_t>& b) { b[RootAt + 40 + 43] = 255; b.resize(CheckAt + 40); }, ErrDataCorrupt},
      {"no child record after the window data", cut(OuterAt), ErrDataCorrupt},
      {"container header cut", cut(OuterAt + 20), ErrDataCorrupt},
      {"container data past the end", u32(OuterAt + 20, 0xFFFFFFF0), ErrDataCorrupt},
      {"last record's class data cut", cut(CheckAt + 40 + 10), ErrDataCorrupt},
      {"last record's padding cut", cut(CheckAt + 40 + 17), ErrDataCorrupt},
      {"padding cut by one byte", cut(CheckAt + 40 + 19), ErrDataCorrupt},
      {"more children than records", u16(InnerAt + 38, 3), ErrDataCorrupt},
      {"far more children than records", u16(OuterAt + 38, 0xFFFF), ErrDataCorrupt},
      {"unknown class after views were built", u32(CheckAt, FourCC("ZZZZ")), ErrUnknownViewClass},
      {"unknown class at the top", u32(OuterAt, 0), ErrUnknownViewClass},
      {"class whose Init fails", u32(CheckAt, FourCC("FAIL")), ErrDataFormat},
      {"background element 204", u32(RootAt + 40 + 20, 0xCC000000), ErrInvalidValue},
      {"background element 255", u32(RootAt + 40 + 20, 0xFF123456), ErrInvalidValue},
  };
  const std::array<IdBinding, 0> none{};
  for (const BrokenCase& c : cases) {
    std::vector<uint8_t> bytes = GoodTemplate();
    c.edit(bytes);
    // An exact copy, so that a read past its end is caught by the sanitizer.
    const std::vector<uint8_t> exact(bytes.begin(), bytes.end());
    // An empty vector may give a null pointer, which is refused with another error as the last
    // check shows. A real address keeps the empty case about its length.
    static const uint8_t nothing = 0;
    const uint8_t* start = exact.empty() ? &nothing : exact.data();
    // Taken anew for each case, so something left behind is reported by the case that left it.
    LiveCounts before;
    EXPECT_EQ(RaisedCode([&] { BuildWindow(start, exact.size(), 0, std::span(none)); }),
              c.error)
        << c.what;
    EXPECT_EQ(LiveCounts(), before) << c.what;
  }
  // A null start is a wrong argument, not a damaged template, whatever length comes with it.
  EXPECT_EQ(RaisedCode([&] { BuildWindow(nullptr, 100, 0, std::span(none)); }), ErrInvalidValue);
}

TEST_F(TemplateBuilderTest, NestingDeeperThan32IsCorrupt) {
  const std::array<IdBinding, 0> none{};
  const std::vector<uint8_t> deepest = Nested(MaxTemplateDepth);
  {
    WindowOwner<> window = BuildWindow(deepest.data(), deepest.size(), 0, std::span(none));
    View* view = window->root.get();
    size_t depth = 1;
    // Goes down by the first child until a view that cannot own others, the icon. The root counts
    // as 1, so the deepest permitted template is built to its last level.
    while (view->AsOwner()) {
      view = static_cast<ContainerView*>(view)->Child(0);
      ++depth;
    }
    EXPECT_EQ(depth, MaxTemplateDepth);
  }
  LiveCounts before;
  // One level too many tests the exact limit; 1000 tests that the build stops there however much
  // deeper the records go.
  for (size_t depth : {MaxTemplateDepth + 1, size_t{1000}}) {
    const std::vector<uint8_t> deeper = Nested(depth);
    EXPECT_EQ(RaisedCode([&] { BuildWindow(deeper.data(), deeper.size(), 0, std::span(none)); }), ErrDataCorrupt)
        << depth;
    EXPECT_EQ(LiveCounts(), before) << depth;
  }
}

struct BoundRecord : Window {
  // The slot follows the framework's own fields, so its offset is one a binding may use.
  View* slot = nullptr;
  uint32_t after = 0;
};

// Where the slot lies in the record, measured on a record of that type.
uint32_t SlotOffset() {
  // Measured on an object because both the base and this record have data members, which makes the
  // type non-standard-layout, and offsetof is not guaranteed to work for those.
  BoundRecord probe;
  return static_cast<uint32_t>(reinterpret_cast<uint8_t*>(&probe.slot) - reinterpret_cast<uint8_t*>(&probe));
}

TEST_F(TemplateBuilderTest, BindingOffsetsMustBeAlignedSlotsOfTheApplicationsRecord) {
  const std::vector<uint8_t> bytes = GoodTemplate();
  const size_t good = SlotOffset();
  // Most offsets are worked out from the types, so the cases stay at the edges when the window
  // record grows. The two around the framework's fields lie inside the object, yet a binding there
  // would overwrite the window's own data.
  const struct {
    const char* what;
    uint64_t offset;
  } cases[] = {
      {"unaligned", good + 1},
      {"half way", good + 4},
      {"past the record", sizeof(BoundRecord)},
      {"running past the record's end", sizeof(BoundRecord) - 4},
      {"far past the record", 0xFFFFFFF8},
      {"over the framework's fields", 0},
      {"over the framework's last field", sizeof(Window) - 8},
  };
  for (const auto& c : cases) {
    // No view has this id, so the error can only come from checking the offset itself and not from
    // storing a view there.
    const std::array<IdBinding, 1> bindings{{{FourCC("none"), static_cast<uint32_t>(c.offset)}}};
    LiveCounts before;
    EXPECT_EQ(RaisedCode([&] { BuildWindow<BoundRecord>(bytes.data(), bytes.size(), 0, std::span(bindings)); }),
              ErrInvalidValue)
        << c.what;
    EXPECT_EQ(LiveCounts(), before) << c.what;
  }
  const std::array<IdBinding, 1> fine{{{FourCC("none"), static_cast<uint32_t>(good)}}};
  // A good offset is accepted, and an id that no view has is no error.
  EXPECT_EQ(RaisedCode([&] { BuildWindow<BoundRecord>(bytes.data(), bytes.size(), 0, std::span(fine)); }), 0u);
}

TEST_F(TemplateBuilderTest, FailedBuildIntoALiveWindowPutsItsBindingsBack) {
  // The icon comes first, so it is built and bound before the second record's Init raises.
  std::vector<uint8_t> bytes = WriteViewRecord(
      Box({Record("SIKN", {0, 0, 1, 1}, {}, FourCC("icon")), Record("FAIL", {0, 0, 1, 1})}));
  WindowOwner<BoundRecord> window = CreateWindow<BoundRecord>({0, 0, 200, 100}, 0, "Live");
  CreateView<ContainerView>(window.get(), {0, 0, 200, 100}, OptionVisible);
  View* keep = CreateView<testing::RecordingView>(window->root->AsOwner(), {0, 0, 5, 5}, OptionVisible);
  // The slot holds a live view beforehand, which tells putting the old value back from merely
  // clearing it.
  window->slot = keep;
  const std::array<IdBinding, 1> bindings{{{FourCC("icon"), SlotOffset()}}};
  const BindingTarget target = BindingTargetOf(*window, std::span<const IdBinding>(bindings));
  LiveCounts before;
  EXPECT_EQ(RaisedCode([&] { BuildView(window->root->AsOwner(), bytes.data(), bytes.size(), 0, target); }),
            ErrDataFormat);
  EXPECT_EQ(window->slot, keep) << "the slot holds what it held before";
  EXPECT_EQ(LiveCounts(), before);
  // Just the view placed by the test is left; the half-built container has been taken out of the
  // live window again.
  EXPECT_EQ(RootOf(*window).ChildCount(), 1u);

  // The same box without the failing record: the target can be used again after a failure, and
  // this time the slot does change.
  bytes = WriteViewRecord(Box({Record("SIKN", {0, 0, 1, 1}, {}, FourCC("icon"))}));
  BuiltView built = BuildView(window->root->AsOwner(), bytes.data(), bytes.size(), 0, target);
  EXPECT_EQ(window->slot, static_cast<ContainerView*>(built.view)->Child(0));
}

// The second call passes the length of a whole record header with a null start, so the pointer has
// to be checked by itself and not left to the length check.
TEST_F(TemplateBuilderTest, BuildViewRefusesNullOwnerAndRecord) {
  const std::vector<uint8_t> bytes = WriteViewRecord(Record("SIKN"));
  EXPECT_EQ(RaisedCode([&] { BuildView(nullptr, bytes.data(), bytes.size(), 0); }), ErrInvalidValue);
  MakeWindow({0, 0, 10, 10});
  EXPECT_EQ(RaisedCode([&] { BuildView(windows.back()->root->AsOwner(), nullptr, 40, 0); }), ErrInvalidValue);
}

}  // namespace
}  // namespace tandrel
