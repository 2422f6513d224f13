#include "ui/view/view.h"

#include "base/error.h"
#include "ui/view/view_class.h"
#include "ui/view/view_notice.h"
#include "ui/view/view_owner.h"
#include "ui/view/window.h"

namespace tandrel {

LiveSet<View>& LiveViews() {
  // Never destroyed (see LiveSet).
  static LiveSet<View>& views = *new LiveSet<View>;
  return views;
}

View::View() { LiveViews().Insert(this); }
// Runs after the destructors of derived classes, so the address stays in the set until their parts
// are gone.
View::~View() { LiveViews().Erase(this); }

const ViewClass& View::Class() {
  static const ViewClass viewClass{FourCC("VUU!"), "View", &MakeViewOf<View>};
  return viewClass;
}

void View::Init(const uint8_t*, size_t) {}
void View::Destroy() {}
ViewOwner* View::AsOwner() { return nullptr; }
void View::FrameChanged(const Rect&, const Rect&) {}

// An unknown button gives 0, which makes both setting and clearing leave the flags alone.
static uint16_t ButtonFlag(uint8_t button) {
  switch (button) {
    case 1: return FlagButton1Down;
    case 2: return FlagButton2Down;
    case 3: return FlagButton3Down;
    default: return 0;
  }
}

void View::MouseDown(const MouseEvent& event) { flags |= ButtonFlag(event.button); }
// Clears only the released button: with 1 and 2 held (0x00C0), releasing 1 leaves 0x0080. Like the
// other input hooks here, it writes the flags without calling StateChanged.
void View::MouseUp(const MouseEvent& event) { flags &= ~ButtonFlag(event.button); }
void View::MouseEnter(const MouseEvent&) { flags |= FlagMouseOver; }
void View::MouseMove(const MouseEvent&) {}
void View::MouseLeave(const MouseEvent&) { flags &= ~FlagMouseOver; }
void View::MouseWheel(const MouseEvent&) {}
void View::KeyDown(const KeyEvent&) {}
void View::KeyUp(const KeyEvent&) {}
void View::KeyRepeat(const KeyEvent&) {}
bool View::OwnsDrag(const DragData*) { return false; }
// The drag-over bit is set even though the base view refuses the drag; DragLeave clears it.
bool View::DragEnter(const DragEvent&) {
  flags |= FlagDragOver;
  return false;
}
bool View::DragOver(const DragEvent&) { return false; }
void View::DragLeave(const DragEvent&) { flags &= ~FlagDragOver; }
bool View::Drop(const DragEvent&) { return false; }
ViewSize View::GetSize() { return {RectWidth(frame), RectHeight(frame)}; }
void View::StateChanged(uint16_t, uint16_t) {}
bool View::HitTest(Point point) { return RectContains(frame, point); }

// Dormant wins over live and focused, and focus needs live: 0x0007 becomes 0x0001, 0x0004 becomes
// 0, and 0x0006 stays. Bits outside the state pass through.
uint16_t ApplyStateRules(uint16_t flags) {
  if (flags & StateDormant) flags &= ~(StateLive | StateFocused);
  if (!(flags & StateLive)) flags &= ~StateFocused;
  return flags;
}

// Overwrites the flags, so whatever a constructor put there is lost unless the caller saves it.
// Enabled is the default and needs no option: options 0x104 give flags 0x0019 and layout options
// 0x04.
void InitViewBase(View& view, const Rect& frame, uint32_t options) {
  view.frame = frame;
  view.flags = StateDormant;
  if (options & OptionVisible) view.flags |= FlagVisible;
  if (!(options & OptionDisabled)) view.flags |= FlagEnabled;
  if (options & OptionDefaultButton) view.classState |= ClassStateDefaultButton;
  view.layoutOptions = static_cast<uint8_t>(options & 0xFF);
}

View* AttachNewView(ViewOwner* owner, std::unique_ptr<View> view, const Rect& frame, uint32_t options,
                    const ViewClass* viewClass) {
  if (!owner || !view) RaiseError(ErrInvalidValue);
  // A class's constructor may already have set flags of its own (a container is
  // focusable); keep them beside the base ones.
  uint16_t classFlags = view->flags & FlagFocusable;
  InitViewBase(*view, frame, options);
  view->flags |= classFlags;
  View* raw = view.get();
  // Ownership moves here, so only the raw pointer is usable afterwards. AddChild receives the view
  // before its owner and class are set below.
  owner->AddChild(std::move(view));
  raw->owner = owner;
  raw->viewClass = viewClass;
  return raw;
}

// The lookup comes before any access through the pointer, which may belong to a view already
// freed. Taking the view from its owner first keeps it alive in held while Destroy runs.
void DestroyView(View* view) {
  if (!LiveViews().Contains(view)) return;
  std::unique_ptr<View> held = view->owner ? view->owner->RemoveChild(view) : nullptr;
  view->Destroy();
  // A view whose owner did not hold it belongs to someone else, who frees it.
  held.reset();
}

bool SetVisible(View* view, bool on) {
  View& v = LiveViews().Checked(view);
  if (v.IsVisible() == on) return false;
  uint16_t old = v.flags;
  // Invalidated while it counts as visible, so both showing and hiding repaint it.
  v.flags |= FlagVisible;
  InvalidateWholeView(&v);
  // Built from the saved flags, not from the forced ones, so StateChanged sees the true old and
  // new values.
  v.flags = on ? (old | FlagVisible) : (old & ~FlagVisible);
  v.StateChanged(old, v.flags);
  return true;
}

bool SetEnabled(View* view, bool on) {
  View& v = LiveViews().Checked(view);
  if (v.IsEnabled() == on) return false;
  uint16_t old = v.flags;
  v.flags = on ? (old | FlagEnabled) : (old & ~FlagEnabled);
  v.StateChanged(old, v.flags);
  return true;
}

// The comparison comes after the state rules, so asking a dormant view (0x0019) for focus alone
// gives 0x0019 again: no StateChanged, and false is returned. Bits outside the mask are kept.
bool SetState(View* view, uint16_t mask, uint16_t value) {
  View& v = LiveViews().Checked(view);
  uint16_t old = v.flags;
  uint16_t updated = ApplyStateRules(static_cast<uint16_t>((old & ~mask) | (value & mask)));
  if (updated == old) return false;
  v.flags = updated;
  v.StateChanged(old, updated);
  return true;
}

// The owner hears of the move before the view does, and both find the new frame already stored. An
// equal frame counts as no change, though LayoutAlwaysFrameChanged still gets its FrameChanged
// call.
bool SetFrame(View* view, const Rect& rect) {
  View& v = LiveViews().Checked(view);
  if (rect == v.frame) {
    if (v.layoutOptions & LayoutAlwaysFrameChanged) v.FrameChanged(rect, rect);
    return false;
  }
  Rect old = v.frame;
  v.frame = rect;
  if (v.owner) v.owner->ChildFrameChanged(&v, old, rect);
  v.FrameChanged(old, rect);
  return true;
}

// A rectangle from 40 to 80 across, in a frame from 10 to 50, is passed on as 40 to 50. Detached,
// hidden and dormant views ask for nothing.
void InvalidateView(View* view, const Rect& rect) {
  View& v = LiveViews().Checked(view);
  if (!v.owner || !v.IsDrawable()) return;
  Rect part = RectIntersect(rect, v.frame);
  if (!RectIsEmpty(part)) v.owner->InvalidateRect(part);
}

void InvalidateWholeView(View* view) {
  View& v = LiveViews().Checked(view);
  InvalidateView(&v, v.frame);
}

// A detached view's notice is dropped silently. The notice lives on this call's stack, so a
// receiver that needs it later must copy it.
void NotifyOwner(View* view, uint32_t command, uint32_t kind, int32_t argument, uint32_t modifiers,
                 int32_t argument2, int32_t argument3) {
  View& v = LiveViews().Checked(view);
  if (!v.owner) return;
  ViewNotice notice;
  notice.view = &v;
  notice.senderId = v.id;
  notice.command = command;
  notice.kind = kind;
  notice.argument = argument;
  notice.modifiers = modifiers;
  notice.argument2 = argument2;
  notice.argument3 = argument3;
  v.owner->SendNotice(notice);
}

View* FindViewById(Window* window, uint32_t id) { return LiveWindows().Checked(window).FindById(id); }

Rect ViewOwner::GetChildVisibleFrame(View* child) { return LiveViews().Checked(child).frame; }

}  // namespace tandrel
