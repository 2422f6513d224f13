// The base of every view: a rectangle inside its owner that draws itself into a
// canvas and reacts to mouse, key and drag events. The 22 operations of a view class
// are the virtual hooks below, in their fixed order; a class overrides those it
// needs and the rest keep the base behaviour.
#pragma once

#include <cstdint>
#include <memory>

#include "base/live_set.h"
#include "ui/draw/geometry.h"
#include "ui/view/view_class.h"
#include "ui/view/view_events.h"

namespace tandrel {

struct Canvas;
class ViewOwner;
struct ViewClass;
struct Window;

// View flags.
enum : uint16_t {
  StateDormant = 0x0001,
  StateLive = 0x0002,
  StateFocused = 0x0004,
  StateMask = 0x0007,
  FlagVisible = 0x0008,
  FlagEnabled = 0x0010,
  FlagFocusable = 0x0020,
  FlagButton1Down = 0x0040,
  FlagButton2Down = 0x0080,
  FlagButton3Down = 0x0100,
  FlagMouseOver = 0x0200,
  FlagDragOver = 0x0400,
  FlagChanged = 0x1000,
};

// The three state values a view is given.
constexpr uint16_t ViewStateDormant = 1;
constexpr uint16_t ViewStateLive = 2;
constexpr uint16_t ViewStateFocused = 6;

// Creation options: the low byte is the layout options.
enum : uint32_t {
  LayoutLeftFollowsRight = 0x01,
  LayoutTopFollowsBottom = 0x02,
  LayoutRightFollowsRight = 0x04,
  LayoutBottomFollowsBottom = 0x08,
  LayoutAlwaysFrameChanged = 0x40,
  OptionVisible = 0x100,
  OptionDisabled = 0x200,
  OptionDefaultButton = 0x400,
};

constexpr uint8_t ClassStateDefaultButton = 0x20;

struct ViewSize {
  int32_t width = 0;
  int32_t height = 0;
};

class View {
 public:
  View();
  virtual ~View();
  View(const View&) = delete;
  View& operator=(const View&) = delete;
  // The base class "VUU!".
  static const ViewClass& Class();

  // 0: once after creation from a template, with the template's data bytes.
  virtual void Init(const uint8_t* data, size_t length);
  // 1: releases what the class owns; the framework frees the view afterwards.
  virtual void Destroy();
  // 2: the owner interface of a container, null for every other view.
  virtual ViewOwner* AsOwner();
  // 3
  virtual void FrameChanged(const Rect& oldFrame, const Rect& newFrame);
  // 4: update is in owner coordinates; the canvas's origin is the owner's.
  virtual void Draw(Canvas& canvas, const Rect& update, uint32_t extra);
  // 5 to 10
  virtual void MouseDown(const MouseEvent& event);
  virtual void MouseUp(const MouseEvent& event);
  virtual void MouseEnter(const MouseEvent& event);
  virtual void MouseMove(const MouseEvent& event);
  virtual void MouseLeave(const MouseEvent& event);
  virtual void MouseWheel(const MouseEvent& event);
  // 11 to 13
  virtual void KeyDown(const KeyEvent& event);
  virtual void KeyUp(const KeyEvent& event);
  virtual void KeyRepeat(const KeyEvent& event);
  // 14: whether this view started the drag carrying these data.
  virtual bool OwnsDrag(const DragData* data);
  // 15 to 18: the answer is whether the view accepts the drag.
  virtual bool DragEnter(const DragEvent& event);
  virtual bool DragOver(const DragEvent& event);
  virtual void DragLeave(const DragEvent& event);
  virtual bool Drop(const DragEvent& event);
  // 19
  virtual ViewSize GetSize();
  // 20
  virtual void StateChanged(uint16_t oldFlags, uint16_t newFlags);
  // 21: point in owner coordinates.
  virtual bool HitTest(Point point);

  const ViewClass* viewClass = nullptr;
  ViewOwner* owner = nullptr;  // null while detached
  Rect frame;
  uint32_t id = 0;
  uint32_t command = 0;
  uint16_t flags = 0;
  uint8_t classState = 0;
  uint8_t layoutOptions = 0;

  uint16_t State() const { return flags & StateMask; }
  bool IsVisible() const { return flags & FlagVisible; }
  bool IsEnabled() const { return flags & FlagEnabled; }
  bool IsFocusable() const { return flags & FlagFocusable; }
  bool IsLive() const { return flags & StateLive; }
  bool IsFocused() const { return flags & StateFocused; }
  // Visible and not dormant: only then is it drawn or invalidated.
  bool IsDrawable() const { return (flags & FlagVisible) && !(flags & StateDormant); }
};

// Every view that exists, so a handle kept by a caller can be checked.
LiveSet<View>& LiveViews();

// The base fields of a newly made view (flags, class state, layout options, frame).
void InitViewBase(View& view, const Rect& frame, uint32_t options);

// Attaches a new view to its owner after InitViewBase and stores its class: the
// steps every creation function follows. Null owner raises ErrInvalidValue.
View* AttachNewView(ViewOwner* owner, std::unique_ptr<View> view, const Rect& frame, uint32_t options,
                    const ViewClass* viewClass);

// Creates a view of class T (constructed from args) attached to owner.
template <class T, class... Args>
T* CreateView(ViewOwner* owner, const Rect& frame, uint32_t options, Args&&... args) {
  auto view = std::make_unique<T>(std::forward<Args>(args)...);
  T* raw = view.get();
  AttachNewView(owner, std::move(view), frame, options, &T::Class());
  return raw;
}

// Null and views already gone are ignored; otherwise the owner lets go of the view,
// its Destroy runs and it is freed.
void DestroyView(View* view);

// The view-level operations; each returns whether anything changed.
bool SetVisible(View* view, bool on);
bool SetEnabled(View* view, bool on);
bool SetState(View* view, uint16_t mask, uint16_t value);
bool SetFrame(View* view, const Rect& rect);
// rect in owner coordinates; only the part inside the frame is passed on.
void InvalidateView(View* view, const Rect& rect);
void InvalidateWholeView(View* view);
void NotifyOwner(View* view, uint32_t command, uint32_t kind, int32_t argument, uint32_t modifiers,
                 int32_t argument2 = 0, int32_t argument3 = 0);
View* FindViewById(Window* window, uint32_t id);

// The flags a state change would give: the state rules applied to the new value.
uint16_t ApplyStateRules(uint16_t flags);

}  // namespace tandrel
