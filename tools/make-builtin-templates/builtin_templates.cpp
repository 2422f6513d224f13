/*
 * Describes two windows as nested WindowSpec and ViewRecordSpec values. Small builders each fill
 * in the record for one kind of view, and the two public functions combine them: each window holds
 * a single container covering its whole area, and the container holds the controls. Text fields,
 * popups and checkboxes carry a four-letter id, while push buttons have id 0 and are told apart by
 * their command. Nothing is written to a file here; the caller receives the finished description
 * by value.
 */
#include "tools/make-builtin-templates/builtin_templates.h"

#include <string>

#include "ui/view/view_class.h"

namespace tandrel {

namespace {

// The commands of the application these windows send.
constexpr uint32_t SaveSettingsCommand = 201;
constexpr uint32_t CancelSettingsCommand = 202;
constexpr uint32_t RingSoundCommand = 203;
constexpr uint32_t AppearanceCommand = 206;
constexpr uint32_t VolumeOverdriveCommand = 207;
constexpr uint32_t AcceptNameCommand = 208;

constexpr uint8_t DefaultButton = 0x01;
constexpr uint16_t ReturnAndTab = 0x3;
constexpr uint32_t PopupShowsSelection = 2;

// The code must be a literal of exactly four characters, since the array length of 5 includes the
// terminator; another length does not compile. Record flags and children keep their defaults here,
// and Container and InitialFocus set them afterwards.
ViewRecordSpec Record(const char (&code)[5], Rect frame, uint32_t id, uint32_t command, std::vector<uint8_t> data) {
  ViewRecordSpec record;
  record.classCode = FourCC(code);
  record.frame = frame;
  record.id = id;
  record.command = command;
  record.classData = std::move(data);
  return record;
}

// The container's own id and command stay 0. The Return and Escape commands travel in its class
// data instead, and RecordFlagsContainer marks the record that has children.
ViewRecordSpec Container(Rect frame, uint32_t returnCommand, uint32_t escapeCommand,
                         std::vector<ViewRecordSpec> children) {
  ViewRecordSpec record =
      Record("KNTR", frame, 0, 0, ContainerClassData(returnCommand, escapeCommand, ReturnAndTab));
  record.recordFlags = RecordFlagsContainer;
  record.children = std::move(children);
  return record;
}

// Fixed text that stays in the template's bytes.
ViewRecordSpec ConstLabel(Rect frame, const std::string& text) {
  return Record("KLBL", frame, 0, 0, LabelClassData(0, text));
}

// A text field that starts empty: no class data at all.
ViewRecordSpec TextField(Rect frame, uint32_t id) { return Record("TXTS", frame, id, 0, {}); }

ViewRecordSpec PushButton(Rect frame, uint32_t command, uint8_t flags, const std::string& title) {
  return Record("BUTN", frame, 0, command, ButtonClassData(0, flags, title));
}

ViewRecordSpec CheckBox(Rect frame, uint32_t id, uint32_t command, const std::string& title) {
  return Record("TIKB", frame, id, command, CheckBoxClassData(0, 0, title));
}

ViewRecordSpec PopupButton(Rect frame, uint32_t id, uint32_t command) {
  return Record("BPMN", frame, id, command, PopupClassData(PopupShowsSelection));
}

// Takes and returns the record by value so that it can wrap another builder inside a child list.
// The bit is added with OR, which keeps flags set earlier.
ViewRecordSpec InitialFocus(ViewRecordSpec record) {
  record.recordFlags |= 0x0004;
  return record;
}

}  // namespace

// Frames are left, top, right, bottom, so the OK button at {180, 80, 260, 106} is 80 by 26. The
// container repeats the window's 270 by 116, and a change of size must be made in both places.
// Return and the OK button share one command, so both accept the name the same way; Escape is
// given 0.
WindowSpec NameDialogTemplate() {
  WindowSpec window;
  window.width = 270;
  window.height = 116;
  window.style = 0x10000000;  // centred on the screen, no boxes
  window.title = "Tandrel";
  window.children = {
      Container({0, 0, 270, 116}, AcceptNameCommand, 0,
                {
                    ConstLabel({50, 17, 270, 33}, "Please enter your name:"),
                    InitialFocus(TextField({50, 45, 260, 71}, FourCC("name"))),
                    PushButton({180, 80, 260, 106}, AcceptNameCommand, DefaultButton, "OK"),
                    Record("SIKN", {10, 10, 42, 42}, 0, 0, IconClassData(2)),
                }),
  };
  return window;
}

// The list is not in screen order: the two recording checkboxes, at tops 220 and 240, come after
// the buttons at the bottom. Save is 26 high and Cancel 20, but both are centred on y = 323. The
// key field starts at x = 300, where the checkbox it belongs to ends.
WindowSpec SettingsWindowTemplate() {
  WindowSpec window;
  window.width = 470;
  window.height = 346;
  window.style = 0x10000001;  // centred on the screen, close box
  // The close box, Escape and the Cancel button all carry this command, so each way of leaving
  // without saving reaches the same handling.
  window.closeCommand = CancelSettingsCommand;
  window.title = "Tandrel Settings";
  window.children = {
      Container({0, 0, 470, 346}, SaveSettingsCommand, CancelSettingsCommand,
                {
                    Record("BOX!", {10, 10, 460, 300}, 0, 0, {}),
                    ConstLabel({20, 25, 120, 41}, "Your Name:"),
                    TextField({140, 20, 340, 46}, FourCC("name")),
                    ConstLabel({20, 55, 130, 71}, "Port Number:"),
                    TextField({140, 50, 240, 76}, FourCC("port")),
                    ConstLabel({20, 82, 120, 98}, "Ring Sound:"),
                    PopupButton({140, 80, 270, 100}, FourCC("ring"), RingSoundCommand),
                    CheckBox({20, 110, 240, 128}, FourCC("gest"), 0, "Allow Guest Connections"),
                    CheckBox({20, 135, 300, 151}, FourCC("tkon"), 0, "Transmit Only When Key Is Down:"),
                    Record("HTKY", {300, 130, 450, 156}, FourCC("tkey"), 0, {}),
                    CheckBox({20, 160, 330, 178}, FourCC("vovr"), VolumeOverdriveCommand,
                             "Allow Volume Overdrive Up To 400%"),
                    CheckBox({20, 180, 240, 198}, FourCC("upnp"), 0, "Configure UPnP Router"),
                    CheckBox({20, 200, 230, 218}, FourCC("shid"), 0, "Start Tandrel Hidden"),
                    ConstLabel({20, 270, 140, 286}, "Appearance:"),
                    PopupButton({150, 268, 350, 288}, FourCC("aprm"), AppearanceCommand),
                    PushButton({354, 310, 450, 336}, SaveSettingsCommand, DefaultButton, "Save"),
                    PushButton({240, 313, 330, 333}, CancelSettingsCommand, 0, "Cancel"),
                    CheckBox({20, 220, 260, 238}, FourCC("arec"), 0, "Auto-Start/Stop Recording"),
                    CheckBox({20, 240, 350, 258}, FourCC("r44d"), 0, "Record At 44.1KHz, Then Downsample"),
                }),
  };
  return window;
}

}  // namespace tandrel
