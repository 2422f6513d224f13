/*
 * Owns a list of child views and passes events on to them, after shifting pointer positions from
 * the owner's coordinates to its own. Mouse events pick a child through ChildAt and SetHovered,
 * and a press captures that child until the button's release; keys go through RouteKey, which
 * serves the command and Tab keys before the focused child. The pointers focusedChild,
 * hoveredChild, dragTarget and captured are borrowed from children_, so RemoveChild and
 * DestroyChildren clear them. StateChanged passes state changes down so that, while the container
 * is focused, focusedChild is focused and its siblings are live.
 */
#include "ui/view/container_view.h"

#include <algorithm>

#include "base/byte_order.h"
#include "base/error.h"
#include "ui/view/key_codes.h"
#include "ui/view/view_class.h"
#include "ui/view/view_notice.h"

namespace tandrel {

namespace {

// Buttons 1 to 3 shift FlagButton1Down by 0, 1 or 2. Another number gives 0, which changes nothing
// whether the caller sets or clears it.
uint16_t ButtonFlag(uint8_t button) {
  return button >= 1 && button <= 3 ? static_cast<uint16_t>(FlagButton1Down << (button - 1)) : 0;
}

}  // namespace

ContainerView::ContainerView() { flags |= FlagFocusable; }

ContainerView::~ContainerView() { DestroyChildren(); }

const ViewClass& ContainerView::Class() {
  static const ViewClass viewClass{FourCC("KNTR"), "ContainerView", &MakeViewOf<ContainerView>};
  return viewClass;
}

// Two big-endian 32-bit commands at offsets 0 and 4, then 16-bit key options at 8. Null or fewer
// than 12 bytes keeps the defaults; otherwise the options replace the default Return and Tab bits
// instead of adding to them.
void ContainerView::Init(const uint8_t* data, size_t length) {
  if (!data || length < 12) return;
  returnCommand = ReadU32BE(data);
  escapeCommand = ReadU32BE(data + 4);
  keyOptions = ReadU16BE(data + 8);
}

void ContainerView::Destroy() { DestroyChildren(); }

void ContainerView::DestroyChildren() {
  // Children detaching while we go must not edit the list under us.
  keyOptions |= KeyOptionDestroying;
  focusedChild = hoveredChild = dragTarget = nullptr;
  std::fill(std::begin(captured), std::end(captured), nullptr);
  for (auto& child : children_) {
    child->Destroy();
    child.reset();
  }
  children_.clear();
}

// Compares addresses without dereferencing them, so it can be asked about a view that may be gone.
bool ContainerView::Holds(const View* child) const {
  return std::any_of(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == child; });
}

void ContainerView::FrameChanged(const Rect& oldFrame, const Rect& newFrame) {
  int32_t oldWidth = RectWidth(oldFrame), oldHeight = RectHeight(oldFrame);
  int32_t newWidth = RectWidth(newFrame), newHeight = RectHeight(newFrame);
  // Child frames are relative to this container, so a move without a resize leaves them as they
  // are.
  if (oldWidth == newWidth && oldHeight == newHeight) return;
  // Copied first: a child's frame change may run code that edits the list.
  std::vector<View*> list;
  for (auto& child : children_) list.push_back(child.get());
  for (View* child : list) {
    uint8_t options = child->layoutOptions & 0x0F;
    if (!options || !LiveViews().Contains(child)) continue;
    Rect r = child->frame;
    // A flagged edge keeps its distance to the far side. When the width goes from 200 to 260, a
    // right edge at 190 becomes 260 - (200 - 190) = 250. Flagging the right edge alone stretches
    // the child; flagging left and right moves it at the same width.
    if (options & LayoutLeftFollowsRight) r.left = newWidth - (oldWidth - r.left);
    if (options & LayoutRightFollowsRight) r.right = newWidth - (oldWidth - r.right);
    if (options & LayoutTopFollowsBottom) r.top = newHeight - (oldHeight - r.top);
    if (options & LayoutBottomFollowsBottom) r.bottom = newHeight - (oldHeight - r.bottom);
    SetFrame(child, r);
  }
}

View* ContainerView::ChildAt(Point point) {
  // Later children are drawn over earlier ones, so they are tried first. A disabled child still
  // counts as hit and shields what lies beneath it.
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
    View* child = it->get();
    if (child->IsVisible() && child->HitTest(point)) return child;
  }
  return nullptr;
}

void ContainerView::SetHovered(View* child, const MouseEvent& local) {
  if (child == hoveredChild) return;
  View* old = hoveredChild;
  // Set before the hooks run, so code they call already sees the new child.
  hoveredChild = child;
  if (old) old->MouseLeave(local);
  if (child) child->MouseEnter(local);
}

// For use while the container itself is focused. The old child drops to live before the new one is
// focused, so the two are not focused together; null only takes the focus away.
void ContainerView::MoveFocus(View* child) {
  View* old = focusedChild;
  focusedChild = child;
  if (old) SetState(old, StateMask, ViewStateLive);
  if (child) SetState(child, StateMask, ViewStateFocused);
}

void ContainerView::MouseDown(const MouseEvent& event) {
  if (!IsEnabled() || !IsLive()) return;
  MouseEvent local = event.Moved(-frame.left, -frame.top);
  View* hit = ChildAt(local.Where());
  SetHovered(hit, local);
  if (!hit || !hit->IsEnabled()) return;
  if (event.button >= 1 && event.button <= 3) {
    // Remembered per button, so MouseUp finds the child that got the press. Other button numbers
    // are delivered without a capture.
    captured[event.button - 1] = hit;
    flags |= ButtonFlag(event.button);
  }
  if (IsFocused() && hit->IsFocusable() && hit != focusedChild) MoveFocus(hit);
  // The child may have gone while focus moved (a state hook can destroy views).
  if (Holds(hit)) hit->MouseDown(local);
}

void ContainerView::MouseUp(const MouseEvent& event) {
  flags &= ~ButtonFlag(event.button);
  if (event.button < 1 || event.button > 3) return;
  View* child = captured[event.button - 1];
  // Cleared before the call, so code run by the child finds the button free. The release goes to
  // the captured child even when the pointer is elsewhere.
  captured[event.button - 1] = nullptr;
  if (child) child->MouseUp(event.Moved(-frame.left, -frame.top));
}

void ContainerView::MouseEnter(const MouseEvent& event) {
  flags |= FlagMouseOver;
  MouseMove(event);
}

void ContainerView::MouseMove(const MouseEvent& event) {
  MouseEvent local = event.Moved(-frame.left, -frame.top);
  // Button 1 alone steers movement; captures by buttons 2 and 3 only direct their releases.
  View* capture = captured[0];
  if (!capture) {
    View* hit = ChildAt(local.Where());
    if (hit == hoveredChild) {
      if (hit) hit->MouseMove(local);
    } else {
      SetHovered(hit, local);
    }
    return;
  }
  // While button 1 holds a child, only that child can be hovered, and it follows
  // the pointer wherever it goes.
  SetHovered(RectContains(capture->frame, local.Where()) ? capture : nullptr, local);
  // A hover hook may have removed the child, and RemoveChild then cleared the capture.
  if (captured[0] == capture) capture->MouseMove(local);
}

void ContainerView::MouseLeave(const MouseEvent& event) {
  flags &= ~FlagMouseOver;
  View* old = hoveredChild;
  hoveredChild = nullptr;
  if (old) old->MouseLeave(event.Moved(-frame.left, -frame.top));
}

void ContainerView::MouseWheel(const MouseEvent& event) {
  MouseEvent local = event.Moved(-frame.left, -frame.top);
  View* target = ChildAt(local.Where());
  if (!target) target = focusedChild;
  if (target) target->MouseWheel(local);
}

void ContainerView::FocusNext(bool backward) {
  size_t count = children_.size();
  if (count == 0) return;
  auto qualifies = [](View* v) {
    return v->IsFocusable() && v->IsEnabled() && (v->flags & (StateLive | StateFocused)) && v->IsVisible();
  };
  size_t start = count;  // no focused child: forward starts at the first, backward at the last
  // With four children and focus at index 2, forward tries 3, 0, 1 and backward tries 1, 0, 3;
  // both end on reaching 2 again, leaving the focus alone.
  for (size_t i = 0; i < count; ++i)
    if (children_[i].get() == focusedChild) start = i;
  for (size_t step = 1; step <= count; ++step) {
    size_t index;
    if (start == count)
      index = backward ? count - step : step - 1;
    else
      index = backward ? (start + count - step) % count : (start + step) % count;
    View* candidate = children_[index].get();
    if (candidate == focusedChild) return;
    if (qualifies(candidate)) {
      MoveFocus(candidate);
      return;
    }
  }
}

// A key taken by one step goes no further. A command of 0 switches its step off and lets the key
// through. An outer container routes first, so one with the Tab option takes Tab before a nested
// container can.
void ContainerView::RouteKey(const KeyEvent& event) {
  if (!IsEnabled() || !IsFocused()) return;
  uint32_t kind = (event.modifiers & ModAlt) ? NoticeAltAction : NoticeAction;
  bool returnKey = event.keyCode == KeyPadEnter || ((keyOptions & KeyOptionReturnCommand) && event.keyCode == KeyReturn);
  if (returnCommand && returnKey) {
    NotifyOwner(this, returnCommand, kind, 0, event.modifiers);
    return;
  }
  bool escapeKey = event.keyCode == KeyEscape || (event.character == '.' && (event.modifiers & ModCommand));
  if (escapeCommand && escapeKey) {
    NotifyOwner(this, escapeCommand, kind, 0, event.modifiers);
    return;
  }
  if ((keyOptions & KeyOptionTabMovesFocus) && event.character == 9) {
    FocusNext(event.modifiers & ModShift);
    return;
  }
  if (!focusedChild) return;
  if (event.modifiers & ModRoutedRepeat)
    focusedChild->KeyRepeat(event);
  else
    focusedChild->KeyDown(event);
}

void ContainerView::KeyDown(const KeyEvent& event) { RouteKey(event); }

void ContainerView::KeyRepeat(const KeyEvent& event) {
  KeyEvent repeat = event;
  // Lets RouteKey serve presses and repeats alike and pick the child's KeyRepeat at the end. A
  // command notice sent for a repeat carries this bit in its modifiers.
  repeat.modifiers |= ModRoutedRepeat;
  RouteKey(repeat);
}

// Releases bypass RouteKey, so the focused child also gets the release of a key whose press sent a
// command or moved the focus.
void ContainerView::KeyUp(const KeyEvent& event) {
  if (focusedChild) focusedChild->KeyUp(event);
}

bool ContainerView::DragEnter(const DragEvent& event) {
  flags |= FlagDragOver;
  // With no former target, DragOver sends the child under the pointer DragEnter first.
  dragTarget = nullptr;
  return DragOver(event);
}

bool ContainerView::DragOver(const DragEvent& event) {
  DragEvent local = event;
  local.mouse = event.mouse.Moved(-frame.left, -frame.top);
  View* hit = ChildAt(local.mouse.Where());
  bool accepted = false;
  if (hit == dragTarget) {
    if (hit) accepted = hit->DragOver(local);
  } else {
    View* old = dragTarget;
    dragTarget = hit;
    if (old) old->DragLeave(local);
    if (hit) accepted = hit->DragEnter(local);
  }
  // Focus follows a focusable child that accepts the drag, and a refusal clears it. Holds matters
  // because the child's hook may have removed it, and SetFocusChild raises an error for a view not
  // held here.
  View* taker = accepted && Holds(hit) ? hit : nullptr;
  SetFocusChild(taker);
  return accepted;
}

void ContainerView::DragLeave(const DragEvent& event) {
  flags &= ~FlagDragOver;
  View* target = dragTarget;
  dragTarget = nullptr;
  if (target) {
    DragEvent local = event;
    local.mouse = event.mouse.Moved(-frame.left, -frame.top);
    target->DragLeave(local);
  }
}

// Goes to the target the last DragEnter or DragOver chose, with no new hit test; that child gets
// Drop in place of DragLeave.
bool ContainerView::Drop(const DragEvent& event) {
  flags &= ~FlagDragOver;
  View* target = dragTarget;
  dragTarget = nullptr;
  if (!target) return false;
  DragEvent local = event;
  local.mouse = event.mouse.Moved(-frame.left, -frame.top);
  return target->Drop(local);
}

void ContainerView::StateChanged(uint16_t oldFlags, uint16_t newFlags) {
  uint16_t oldState = oldFlags & StateMask, newState = newFlags & StateMask;
  if (oldState == newState) return;
  std::vector<View*> list;
  for (auto& child : children_) list.push_back(child.get());
  if (!(newState & StateFocused)) {
    // Going from focused to live, the siblings are live already, so only the focused child
    // changes. Other changes to an unfocused state are copied to the children.
    if ((oldState & StateFocused) && (newState & StateLive)) {
      if (focusedChild) SetState(focusedChild, StateMask, ViewStateLive);
    } else {
      for (View* child : list)
        if (LiveViews().Contains(child)) SetState(child, StateMask, newState);
    }
    return;
  }
  if (oldState == ViewStateLive) {
    if (focusedChild) SetState(focusedChild, StateMask, ViewStateFocused);
    return;
  }
  for (View* child : list) {
    // The list is a copy, and an earlier child's state hook may have destroyed this one.
    if (!LiveViews().Contains(child)) continue;
    SetState(child, StateMask, child == focusedChild ? ViewStateFocused : ViewStateLive);
  }
}

View* ContainerView::AddChild(std::unique_ptr<View> view) {
  if (!view) RaiseError(ErrInvalidValue);
  View* raw = view.get();
  children_.push_back(std::move(view));
  // A new child in a focused container starts live, since focus belongs to focusedChild alone;
  // otherwise it takes the container's state.
  SetState(raw, StateMask, IsFocused() ? ViewStateLive : State());
  return raw;
}

// Hands ownership to the caller, or returns null for a view not held here. It is also null during
// DestroyChildren, which still owns the child.
std::unique_ptr<View> ContainerView::RemoveChild(View* view) {
  if (keyOptions & KeyOptionDestroying) return nullptr;
  auto it = std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == view; });
  if (it == children_.end()) return nullptr;
  std::unique_ptr<View> held = std::move(*it);
  children_.erase(it);
  if (focusedChild == view) focusedChild = nullptr;
  if (hoveredChild == view) hoveredChild = nullptr;
  if (dragTarget == view) dragTarget = nullptr;
  for (auto& c : captured)
    if (c == view) c = nullptr;
  return held;
}

void ContainerView::ChildFrameChanged(View* child, const Rect& oldFrame, const Rect& newFrame) {
  if (!child->IsVisible() || !IsVisible()) return;
  Rect oldArea = RectOffset(oldFrame, frame.left, frame.top);
  Rect newArea = RectOffset(newFrame, frame.left, frame.top);
  // Overlapping areas are redrawn as one. Spans 0 to 10 and 100 to 110 are sent separately, so the
  // gap between them is not redrawn.
  if (RectIntersects(oldArea, newArea)) {
    InvalidateView(this, RectUnion(oldArea, newArea));
  } else {
    InvalidateView(this, oldArea);
    InvalidateView(this, newArea);
  }
}

void ContainerView::InvalidateRect(const Rect& rect) { InvalidateView(this, RectOffset(rect, frame.left, frame.top)); }

void ContainerView::SendNotice(const ViewNotice& notice) {
  if (owner) owner->SendNotice(notice);
}

Point ContainerView::GetScreenOrigin() {
  Point origin = owner ? owner->GetScreenOrigin() : Point{};
  return {origin.x + frame.left, origin.y + frame.top};
}

// Null clears the focus. In an unfocused container the child is only remembered, and StateChanged
// focuses it when the container gains focus.
bool ContainerView::SetFocusChild(View* child) {
  if (child == focusedChild) return true;
  if (child && !Holds(child)) RaiseError(ErrInvalidValue);
  if (child && !child->IsFocusable()) return false;
  if (IsFocused())
    MoveFocus(child);
  else
    focusedChild = child;
  return true;
}

// Searches depth first in child order, testing a child before its descendants; the first match
// wins, and this container's own id is not tested.
View* ContainerView::FindById(uint32_t wanted) {
  for (auto& child : children_) {
    if (child->id == wanted) return child.get();
    if (ViewOwner* nested = child->AsOwner())
      if (View* found = nested->FindById(wanted)) return found;
  }
  return nullptr;
}

}  // namespace tandrel
