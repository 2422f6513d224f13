#include "ui/alert/alert.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/error.h"
#include "base/live_set.h"
#include "sound/sound_beep.h"
#include "ui/controls/push_button.h"
#include "ui/draw/canvas.h"
#include "ui/draw/text_drawing.h"
#include "ui/draw/text_layout.h"
#include "ui/look/appearance.h"
#include "ui/look/part_drawing.h"
#include "ui/view/container_view.h"
#include "ui/view/key_codes.h"
#include "ui/view/window.h"
#include "ui/window/platform_window.h"
#include "ui/window/window_life.h"

namespace tandrel {

namespace {

constexpr uint32_t AlertTag = 0x414C5254;  // "ALRT"
constexpr uint32_t SimpleAlertOkCommand = 1000;
constexpr uint32_t PlainFrameIcons[] = {1, 3};
constexpr uint32_t AlertFrameKind = 0x01C00000;
constexpr uint8_t OkLabel[] = "\x02" "OK";

constexpr int32_t Margin = 10;
constexpr int32_t IconSize = 32;
constexpr int32_t TextLeftWithIcon = 60;
constexpr int32_t TextWidthPx = 320;
constexpr int32_t RowHeight = 20;
constexpr int32_t LowestRowTop = 70;
constexpr int32_t MinLabelWidth = 70;
constexpr int32_t DefaultRing = 3;

AlertBeepFunction alertBeep = SoundBeep;

// Labels carry their length in the first byte, so null and a zero length both count as no label.
bool Present(const uint8_t* label) { return label && label[0] != 0; }

}  // namespace

// The window record of an alert: it knows its alert, so its buttons' notices and
// its keys reach it.
struct AlertWindowRecord : Window {
  Alert* alert = nullptr;
};

// Strings are copied in, so the caller's description may go once ShowAlert returns. Buttons and
// keys work with button numbers from 1; only PressAlertButton translates a number to the caller's
// command.
struct Alert {
  uint32_t tag = 0;
  AlertCallback callback;
  Window* context = nullptr;
  uint32_t flags = 0;
  uint32_t commands[AlertMaxButtons] = {};
  std::vector<Shortcut> keys;  // command = button number
  uint16_t textStyle = 0;
  uint32_t icon = 0;
  PString title;
  PString labels[AlertMaxButtons];
  std::string text;
  AlertLayout layout;
  WindowOwner<AlertWindowRecord> window;
  // Events of the alert's own window are being handled: closing waits for the end.
  int dispatching = 0;
  bool closePending = false;
};

namespace {

// The list holds pointers, not records, so an Alert keeps its address when the vector grows; the
// window record, the content view and the callers all hold that address.
std::vector<std::unique_ptr<Alert>>& OpenAlerts() {
  static std::vector<std::unique_ptr<Alert>> alerts;
  return alerts;
}

LiveSet<Alert>& LiveAlerts() {
  // Never destroyed (see LiveSet).
  static LiveSet<Alert>& live = *new LiveSet<Alert>;
  return live;
}

// The alert's content: background and buttons come from the window and the push
// buttons; this draws the icon and the wrapped text under them.
class AlertContent : public ContainerView {
 public:
  Alert* alert = nullptr;

  void Draw(Canvas& canvas, const Rect& update, uint32_t extra) override {
    if (alert) {
      const AlertLayout& layout = alert->layout;
      // The icon rectangle stays empty when the description names no icon.
      if (!RectIsEmpty(layout.icon)) DrawIcon(alert->icon, canvas, layout.icon);
      CanvasSetColour(&canvas, LookColour(5));
      DrawTextWrapped(&canvas, alert->textStyle, layout.text, reinterpret_cast<const uint8_t*>(alert->text.data()),
                      alert->text.size(), 0);
    }
    ContainerView::Draw(canvas, update, extra);
  }
};

// The record leaves the list before its window is destroyed, so code run by that destruction no
// longer finds it there. The window goes first, while the text and layout its views point to still
// exist.
void DestroyAlertRecord(Alert* alert) {
  auto& open = OpenAlerts();
  auto it = std::find_if(open.begin(), open.end(), [&](const auto& a) { return a.get() == alert; });
  if (it == open.end()) return;
  std::unique_ptr<Alert> owned = std::move(*it);
  open.erase(it);
  owned->window.reset();
}

// The order decides who gets a key: copying first, then Return for button 1, then the alert's
// shortcuts, then Escape. A shortcut on Return therefore works only with AlertNoDefaultKeys, while
// a shortcut on Escape wins over the default.
void HandleKey(Alert& alert, const KeyEvent& key) {
  const bool control = (key.modifiers & (ModControl | ModCommand)) != 0;
  const uint8_t unshifted = KeyUnshiftedChar(key.keyCode);
  if (control && (unshifted == 'c' || key.character == 'c' || key.character == 'C')) {
    PlatformPutClipboardText(alert.text.data(), alert.text.size());
    return;
  }
  const bool defaultKeys = !(alert.flags & AlertNoDefaultKeys);
  if (defaultKeys && (key.character == '\r' || key.keyCode == KeyPadEnter || key.keyCode == KeyReturn)) {
    PressAlertButton(&alert, 1, key.modifiers);
    return;
  }
  if (uint32_t button = MatchShortcut(alert.keys, key)) {
    PressAlertButton(&alert, static_cast<int>(button), key.modifiers);
    return;
  }
  // Escape counts as button 1 only when there is no other button, since with several it would be
  // unclear which one is meant.
  if (defaultKeys && alert.layout.buttonCount == 1 && (key.keyCode == KeyEscape || key.character == 27))
    PressAlertButton(&alert, 1, key.modifiers);
}

void AlertWindowEvent(Window& window, PlatformWindow& platform, const ViewEvent& event) {
  Alert* alert = static_cast<AlertWindowRecord&>(window).alert;
  if (!alert) return DefaultWindowEvent(window, platform, event);
  // A count rather than a flag, because events can nest: with 2 running, a close in the inner one
  // leaves 1 and keeps the record, and the outer one reaches 0 and frees it.
  ++alert->dispatching;
  try {
    // Alt-Escape still minimises, as in every window.
    if (event.kind == EventKeyDown && !((event.key.modifiers & ModAlt) && event.key.keyCode == KeyEscape))
      HandleKey(*alert, event.key);
    else
      DefaultWindowEvent(window, platform, event);
  } catch (...) {
    // The count must also come down when a handler throws; left above 0, a later close would wait
    // for ever.
    --alert->dispatching;
    if (alert->closePending && alert->dispatching == 0) DestroyAlertRecord(alert);
    throw;
  }
  --alert->dispatching;
  // This may free the alert together with the window passed in, so neither may be touched
  // afterwards.
  if (alert->closePending && alert->dispatching == 0) DestroyAlertRecord(alert);
}

Alert* FindDuplicate(const PString& title, const std::string& text) {
  for (const auto& open : OpenAlerts()) {
    // An alert waiting to be freed is hidden and out of the live set, so it must not be handed out
    // again.
    if (open->closePending) continue;
    // Equal lengths are checked first, which keeps the memcmp within both titles.
    if (open->title.Length() == title.Length() &&
        std::memcmp(open->title.bytes + 1, title.bytes + 1, title.Length()) == 0 && open->text == text)
      return open.get();
  }
  return nullptr;
}

// Adds 20 pixels around the text and keeps a minimum: a text 40 wide gives 70, one 65 wide gives
// 85.
int32_t LabelWidth(const uint8_t* label, uint16_t style) {
  return std::max(TextWidth(style, label + 1, label[0]) + 20, MinLabelWidth);
}

}  // namespace

AlertLayout LayoutAlert(const AlertSpec& spec, const uint8_t* const labels[AlertMaxButtons], const char* text,
                        size_t textLength) {
  AlertLayout layout;
  const bool hasIcon = spec.icon != 0;
  int32_t textLeft = Margin;
  if (hasIcon) {
    layout.icon = {Margin, Margin, Margin + IconSize, Margin + IconSize};
    textLeft = TextLeftWithIcon;
  }
  layout.text = {textLeft, Margin, textLeft + TextWidthPx, Margin};
  const int32_t height =
      MeasureWrapped(spec.textStyle, layout.text, reinterpret_cast<const uint8_t*>(text), textLength);
  // The rectangle started with no height and gets its bottom from the measured text: a height of
  // 30 gives 10 + 30 + 6 = 46.
  layout.text.bottom = Margin + height + 6;

  bool exists[AlertMaxButtons] = {true, false, false, false};
  for (size_t i = 1; i < AlertMaxButtons; ++i) exists[i] = Present(labels[i]);
  // This is the highest button number in use, not how many there are: labels on 1 and 3 alone give
  // 3, and button 2 keeps an empty rectangle.
  layout.buttonCount = 1;
  for (size_t i = 1; i < AlertMaxButtons; ++i)
    if (exists[i]) layout.buttonCount = static_cast<int>(i + 1);

  // Short texts share a fixed row at 70. The two cases meet: a text rectangle exactly 50 high ends
  // at 60, and 60 + 10 is 70 again.
  const int32_t rowTop = RectHeight(layout.text) < 50 ? LowestRowTop : layout.text.bottom + 10;
  const int32_t rowBottom = rowTop + RowHeight;
  const int32_t gap = exists[3] ? 12 : 16;
  // Without a label, "OK" is measured in style 0, the same pair ShowAlert gives to the push
  // button.
  const uint8_t* label1 = Present(labels[0]) ? labels[0] : OkLabel;

  // Button 1 at the right with its default ring, then leftwards by the gap.
  int32_t width1 = LabelWidth(label1, Present(labels[0]) ? spec.buttonStyles[0] : 0) + 6;
  // The rectangle includes the ring, hence the 6 extra pixels of width and the 3 above and below
  // the row.
  layout.buttons[0] = {layout.text.right - width1, rowTop - DefaultRing, layout.text.right, rowBottom + DefaultRing};
  int32_t right = layout.buttons[0].left - gap;
  int32_t left = layout.text.left;
  const bool leftGroup = (spec.flags & AlertLeftButtons) != 0;
  for (size_t i = 1; i < AlertMaxButtons; ++i) {
    // A missing button takes no room, so the next one moves up into its place.
    if (!exists[i]) continue;
    const int32_t width = LabelWidth(labels[i], spec.buttonStyles[i]);
    // At the left edge: button 4, or button 3 when there is no button 4.
    const bool atLeft = leftGroup && (i == 3 || (i == 2 && !exists[3]));
    if (atLeft) {
      layout.buttons[i] = {left, rowTop, left + width, rowBottom};
      left += width + gap;
    } else {
      layout.buttons[i] = {right - width, rowTop, right, rowBottom};
      right -= width + gap;
    }
  }
  // A lone button without an icon is centred under the text: with the text from 10 to 330 and a
  // width of 76, it runs from 132 to 208.
  if (!hasIcon && layout.buttonCount == 1) {
    const int32_t w = RectWidth(layout.buttons[0]);
    const int32_t l = (layout.text.left + layout.text.right - w) / 2;
    layout.buttons[0].left = l;
    layout.buttons[0].right = l + w;
  }
  // With an icon the content is 60 + 320 + 10 = 390 wide, without one 340; a row at 70 makes it
  // 100 high.
  layout.width = layout.text.right + Margin;
  layout.height = rowBottom + Margin;
  return layout;
}

Alert* ShowAlert(AlertCallback callback, Window* context, const AlertSpec* spec) {
  if (!spec) RaiseError(ErrInvalidValue);
  auto alert = std::make_unique<Alert>();
  alert->callback = std::move(callback);
  alert->context = context;
  alert->flags = spec->flags;
  alert->icon = spec->icon;
  alert->textStyle = spec->textStyle;
  if (spec->title) StoreTitle(alert->title, spec->title + 1, spec->title[0]);
  // A longer text is cut, so 1500 bytes become 1024; a null text counts as empty whatever its
  // length says.
  const size_t shown = spec->text ? std::min<size_t>(spec->textLength, AlertTextLimit) : 0;
  alert->text.assign(spec->text ? spec->text : "", shown);

  // Compared after copying, so the cut text is what counts. On a match the new record is dropped
  // with its callback, and the open alert keeps reporting to its own.
  if (Alert* same = FindDuplicate(alert->title, alert->text)) {
    if (same->window && same->window->platform) PlatformBringToFront(same->window->platform);
    return same;
  }

  const uint8_t* labels[AlertMaxButtons] = {};
  for (size_t i = 0; i < AlertMaxButtons; ++i) {
    if (Present(spec->labels[i])) {
      StoreTitle(alert->labels[i], spec->labels[i] + 1, spec->labels[i][0]);
      // Points into the alert's own copy; entries without a label stay null, which the layout
      // reads as no button.
      labels[i] = alert->labels[i].bytes;
    }
    alert->commands[i] = spec->commands[i];
    // The shortcut carries the button number from 1 up, so a result of 0 in HandleKey can mean no
    // match.
    if (spec->keys[i].key != 0)
      alert->keys.push_back({static_cast<uint32_t>(i + 1), spec->keys[i].key, spec->keys[i].modifiers});
  }
  alert->layout = LayoutAlert(*spec, labels, alert->text.data(), alert->text.size());
  const AlertLayout& layout = alert->layout;

  uint32_t style = WindowShowOnCreate | PlaceUpperThird;
  if (std::find(std::begin(PlainFrameIcons), std::end(PlainFrameIcons), spec->icon) != std::end(PlainFrameIcons))
    style |= AlertFrameKind;
  if (spec->flags & AlertStaggered) style |= WindowStaggered;
  std::string title(reinterpret_cast<const char*>(alert->title.bytes + 1), alert->title.Length());
  alert->window = CreateWindow<AlertWindowRecord>({0, 0, layout.width, layout.height}, style, title, AlertWindowEvent);
  // Set only once the window exists; events that arrive during its creation find null and get the
  // default handling.
  alert->window->alert = alert.get();
  Alert* raw = alert.get();
  // The raw pointer is good for as long as the handler, because the alert owns the window that
  // holds it.
  alert->window->commandHandler = [raw](Window&, const ViewNotice& notice) {
    // The buttons' commands are their numbers.
    if (notice.command >= 1 && notice.command <= AlertMaxButtons)
      PressAlertButton(raw, static_cast<int>(notice.command), notice.modifiers);
  };

  auto* content =
      CreateView<AlertContent>(alert->window.get(), {0, 0, layout.width, layout.height}, OptionVisible);
  content->alert = raw;
  content->keyOptions = 0;  // the alert's own keys decide
  for (int i = 0; i < layout.buttonCount; ++i) {
    if (RectIsEmpty(layout.buttons[i])) continue;
    const uint8_t* label = i == 0 && !labels[0] ? OkLabel : labels[i];
    const uint16_t labelStyle = i == 0 && !labels[0] ? 0 : spec->buttonStyles[i];
    CreatePushButton(content, layout.buttons[i], OptionVisible | (i == 0 ? uint32_t{OptionDefaultButton} : 0u),
                     static_cast<uint32_t>(i + 1), label + 1, label[0], labelStyle, labelStyle);
  }
  PlatformInvalidateAll(alert->window->platform);

  // Registered only when fully built, so an error while the window or buttons are made leaves no
  // half-made alert in either list.
  alert->tag = AlertTag;
  LiveAlerts().Insert(raw);
  OpenAlerts().push_back(std::move(alert));
  if (spec->beep == 1 && alertBeep) alertBeep();
  return raw;
}

void CloseAlert(Alert* alert) {
  // Membership is tested before the tag is read, so a pointer to a freed alert is not followed.
  if (!LiveAlerts().Contains(alert) || alert->tag != AlertTag) return;
  alert->tag = 0;
  LiveAlerts().Erase(alert);
  if (alert->dispatching > 0) {
    // Its own window is handling an event (a button's release): hide it now and
    // free it once the event is done, so no view is freed under its own feet.
    alert->closePending = true;
    if (alert->window && alert->window->platform) PlatformHide(alert->window->platform);
    return;
  }
  DestroyAlertRecord(alert);
}

Alert* ShowAlertSelfClosing(const AlertSpec* spec) {
  Alert* shown = nullptr;
  // The alert arrives in the notice, so nothing needs capturing. PressAlertButton drops command 0
  // before the callback, so a button closes the alert only if its command is not 0.
  shown = ShowAlert([](const ViewNotice& notice) { CloseAlert(static_cast<Alert*>(notice.view)); }, nullptr, spec);
  return shown;
}

Alert* ShowSimpleAlert(bool beep, uint32_t icon, const uint8_t* title, const uint8_t* text, uint16_t titleStyle,
                       uint16_t textStyle) {
  AlertSpec spec;
  spec.beep = beep ? 1 : 0;
  spec.icon = icon >= 1 && icon <= 255 ? icon : 0;
  spec.commands[0] = SimpleAlertOkCommand;
  spec.labels[0] = OkLabel;
  spec.title = title;
  spec.titleStyle = titleStyle;
  spec.textStyle = textStyle;
  if (text) {
    spec.text = reinterpret_cast<const char*>(text + 1);
    // The first byte is the length, which limits this text to 255 bytes.
    spec.textLength = text[0];
  }
  return ShowAlertSelfClosing(&spec);
}

void CloseAllAlerts() {
  // The list is read afresh each round, since destroying a window may change it.
  while (!OpenAlerts().empty()) {
    Alert* alert = OpenAlerts().back().get();
    alert->tag = 0;
    LiveAlerts().Erase(alert);
    DestroyAlertRecord(alert);
  }
}

// Alerts closed but still waiting to be freed are not counted.
size_t OpenAlertCount() { return LiveAlerts().Size(); }
bool AlertIsOpen(const Alert* alert) { return LiveAlerts().Contains(alert); }

const AlertLayout& AlertLayoutOf(const Alert* alert) {
  return LiveAlerts().Checked(const_cast<Alert*>(alert)).layout;
}
Window* AlertWindow(const Alert* alert) { return LiveAlerts().Checked(const_cast<Alert*>(alert)).window.get(); }
const std::string& AlertText(const Alert* alert) { return LiveAlerts().Checked(const_cast<Alert*>(alert)).text; }

void PressAlertButton(Alert* alert, int button, uint32_t modifiers) {
  Alert& a = LiveAlerts().Checked(alert);
  if (button < 1 || button > a.layout.buttonCount) RaiseError(ErrOutOfRange);
  const uint32_t command = a.commands[button - 1];
  // A button without a command does nothing when pressed; the alert stays open.
  if (command == 0) return;
  ViewNotice notice;
  notice.window = a.context;
  notice.view = alert;
  notice.command = command;
  notice.kind = 0;
  notice.argument = button;
  notice.modifiers = modifiers;
  if (a.callback)
    a.callback(notice);
  else
    DeliverAppNotice(notice);
}

// Null brings back the standard beep.
void SetAlertBeep(AlertBeepFunction beep) { alertBeep = beep ? beep : SoundBeep; }

}  // namespace tandrel
