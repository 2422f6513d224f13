/*
 * Checks how views are created, change state, move, repaint, notify their owner and are looked up
 * by class code. Views are made through the library's free functions and handed to a recording
 * owner, whose lists of repaint areas, frame changes and notices the tests then read. Every test
 * builds its own owner, so those lists start empty. The class registry is shared instead, so the
 * test that registers classes clears it at both ends.
 */
#include "ui/view/view.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/raised_code.h"
#include "tests/ui/recording_view.h"
#include "ui/view/container_view.h"
#include "ui/view/view_class.h"
#include "ui/view/view_notice.h"
#include "ui/view/view_owner.h"
#include "ui/view/window.h"

namespace tandrel {
namespace {

using testing::FocusableView;
using testing::RaisedCode;
using testing::RecordingView;

// An owner that holds its views and records what they ask of it.
class RecordingOwner : public ViewOwner {
 public:
  View* AddChild(std::unique_ptr<View> view) override {
    views.push_back(std::move(view));
    // The vector may move its unique_ptrs as it grows, but the View objects stay put, so this raw
    // pointer stays good until the view is removed or the owner dies.
    return views.back().get();
  }
  std::unique_ptr<View> RemoveChild(View* view) override {
    for (auto it = views.begin(); it != views.end(); ++it) {
      if (it->get() == view) {
        // Ownership must leave the slot before the erase, or erase would delete the view that the
        // caller is about to receive.
        auto held = std::move(*it);
        views.erase(it);
        return held;
      }
    }
    return nullptr;
  }
  void ChildFrameChanged(View*, const Rect& oldFrame, const Rect& newFrame) override {
    frameChanges.push_back({oldFrame, newFrame});
  }
  // Areas are kept unmerged and in order of arrival, so a test can tell one combined repaint from
  // two separate ones.
  void InvalidateRect(const Rect& rect) override { invalid.push_back(rect); }
  void SendNotice(const ViewNotice& notice) override { notices.push_back(notice); }
  Point GetScreenOrigin() override { return {100, 200}; }
  bool SetFocusChild(View*) override { return false; }
  View* FindById(uint32_t) override { return nullptr; }

  std::vector<std::unique_ptr<View>> views;
  std::vector<std::pair<Rect, Rect>> frameChanges;
  std::vector<Rect> invalid;
  std::vector<ViewNotice> notices;
};

// A live, visible view: state 2 as if its window were shown.
RecordingView* LiveView(RecordingOwner& owner, const Rect& frame, uint32_t options = OptionVisible) {
  RecordingView* v = CreateView<RecordingView>(&owner, frame, options);
  // The full mask replaces the state bits and leaves the visible and enabled flags alone. It also
  // counts as one state change on the view.
  SetState(v, StateMask, ViewStateLive);
  return v;
}

TEST(View, CreationSetsTheBaseFieldsFromTheOptions) {
  RecordingOwner owner;
  View* plain = CreateView<RecordingView>(&owner, {1, 2, 3, 4}, 0);
  // Enabled is the default that OptionDisabled takes away, while visible has to be asked for.
  EXPECT_EQ(plain->flags, StateDormant | FlagEnabled);
  EXPECT_EQ(plain->owner, &owner);
  EXPECT_EQ(plain->viewClass, &RecordingView::Class());
  // One options word feeds three fields: visibility and enabling go to flags, the button option to
  // classState, and 0x4C alone reaches layoutOptions.
  View* other = CreateView<RecordingView>(&owner, {1, 2, 3, 4}, OptionVisible | OptionDisabled | OptionDefaultButton | 0x4C);
  EXPECT_EQ(other->flags, StateDormant | FlagVisible);
  EXPECT_EQ(other->classState, ClassStateDefaultButton);
  EXPECT_EQ(other->layoutOptions, 0x4C);
  EXPECT_EQ(RaisedCode([] { CreateView<RecordingView>(nullptr, {}, 0); }), ErrInvalidValue);
  // A container is focusable from its creation on.
  EXPECT_TRUE(CreateView<ContainerView>(&owner, {}, 0)->IsFocusable());
}

TEST(View, SetStateKeepsTheStateRules) {
  struct Case {
    // `after` is the whole flags word, not just the masked bits. In the fifth row the mask covers
    // only FlagVisible, so the live state survives beside it.
    uint16_t before, mask, value, after;
    bool changed;
  } cases[] = {
      {StateDormant, StateMask, ViewStateFocused, ViewStateFocused, true},
      {ViewStateFocused, StateMask, StateDormant | StateFocused, StateDormant, true},  // dormant clears live and focus
      {ViewStateLive, StateMask, StateFocused, 0, true},                             // focus needs live
      {ViewStateLive, StateMask, ViewStateLive, ViewStateLive, false},
      {ViewStateLive, FlagVisible, FlagVisible, ViewStateLive | FlagVisible, true},
      {ViewStateFocused, StateLive, 0, 0, true},  // dropping live drops focus too
  };
  RecordingOwner owner;
  for (const Case& c : cases) {
    RecordingView* v = CreateView<RecordingView>(&owner, {}, 0);
    // Writing flags directly gives the exact starting word and drops the enabled flag set at
    // creation, which is why no `after` value contains it. The counter is reset next so that only
    // the SetState call below is counted.
    v->flags = c.before;
    v->stateChanges = 0;
    EXPECT_EQ(SetState(v, c.mask, c.value), c.changed) << c.before << " " << c.value;
    EXPECT_EQ(v->flags, c.after) << c.before << " " << c.value;
    EXPECT_EQ(v->stateChanges, c.changed ? 1 : 0);
  }
}

TEST(View, ShowingAndHidingBothRepaintTheArea) {
  RecordingOwner owner;
  // Options of 0 leave the view live but hidden, so the first SetVisible is a real change.
  RecordingView* v = LiveView(owner, {10, 10, 30, 40}, 0);
  EXPECT_TRUE(SetVisible(v, true));
  EXPECT_FALSE(SetVisible(v, true));
  EXPECT_TRUE(SetVisible(v, false));
  // Two areas from three calls: showing a view that is already shown returns false and repaints
  // nothing.
  ASSERT_EQ(owner.invalid.size(), 2u);
  EXPECT_EQ(owner.invalid[0], (Rect{10, 10, 30, 40}));
  EXPECT_EQ(owner.invalid[1], (Rect{10, 10, 30, 40}));
  EXPECT_FALSE(v->IsVisible());
  EXPECT_EQ(v->stateChanges, 3);  // live, shown, hidden
}

TEST(View, InvalidationIsCutToTheFrameAndSkippedWhenNotDrawable) {
  RecordingOwner owner;
  RecordingView* v = LiveView(owner, {10, 10, 30, 40});
  // The area is in the owner's coordinates, like the frame. Cutting {0, 0, 20, 20} to {10, 10, 30,
  // 40} leaves {10, 10, 20, 20}.
  InvalidateView(v, {0, 0, 20, 20});
  InvalidateView(v, {50, 50, 60, 60});  // outside: nothing
  SetState(v, StateMask, ViewStateDormant);
  // This area covers the whole frame, so only the dormant state can hold it back.
  InvalidateView(v, {0, 0, 100, 100});
  ASSERT_EQ(owner.invalid.size(), 1u);
  EXPECT_EQ(owner.invalid[0], (Rect{10, 10, 20, 20}));
}

TEST(View, AnEqualFrameCallsFrameChangedOnlyWithOption40) {
  RecordingOwner owner;
  RecordingView* v = LiveView(owner, {0, 0, 10, 10});
  EXPECT_FALSE(SetFrame(v, {0, 0, 10, 10}));
  EXPECT_EQ(v->frameChanges, 0);
  v->layoutOptions |= LayoutAlwaysFrameChanged;
  // Still false, because the frame did not change; the option only makes the view's own callback
  // run.
  EXPECT_FALSE(SetFrame(v, {0, 0, 10, 10}));
  EXPECT_EQ(v->frameChanges, 1);
  EXPECT_TRUE(SetFrame(v, {5, 5, 10, 10}));
  EXPECT_EQ(v->frameChanges, 2);
  // The owner hears of the real move alone, not of the forced callback for an equal frame.
  ASSERT_EQ(owner.frameChanges.size(), 1u);
  EXPECT_EQ(owner.frameChanges[0].first, (Rect{0, 0, 10, 10}));
  EXPECT_EQ(owner.frameChanges[0].second, (Rect{5, 5, 10, 10}));
}

TEST(View, ADestroyedViewIsADeadHandle) {
  RecordingOwner owner;
  RecordingView* v = LiveView(owner, {0, 0, 10, 10});
  DestroyView(v);
  EXPECT_TRUE(owner.views.empty());
  // A stale handle and a null one raise different errors here, whereas DestroyView accepts both
  // quietly.
  EXPECT_EQ(RaisedCode([&] { SetVisible(v, false); }), ErrInvalidObject);
  EXPECT_EQ(RaisedCode([&] { SetFrame(nullptr, {}); }), ErrInvalidValue);
  DestroyView(v);  // stale and null handles are ignored
  DestroyView(nullptr);
}

TEST(View, NotifyOwnerFillsTheNoticeInOrder) {
  RecordingOwner owner;
  RecordingView* v = LiveView(owner, {0, 0, 10, 10});
  v->id = FourCC("butn");
  // The arguments 7, 8 and 9 differ so that a swapped pair would show up in the checks below.
  NotifyOwner(v, 42, NoticeValueChanged, 7, ModShift, 8, 9);
  ASSERT_EQ(owner.notices.size(), 1u);
  const ViewNotice& n = owner.notices[0];
  EXPECT_EQ(n.window, nullptr);
  EXPECT_EQ(n.view, v);
  EXPECT_EQ(n.senderId, FourCC("butn"));
  EXPECT_EQ(n.command, 42u);
  EXPECT_EQ(n.kind, uint32_t{NoticeValueChanged});
  EXPECT_EQ(n.argument, 7);
  EXPECT_EQ(n.modifiers, uint32_t{ModShift});
  EXPECT_EQ(n.argument2, 8);
  EXPECT_EQ(n.argument3, 9);
}

TEST(View, AMovedChildRepaintsOneUnionOrTwoSeparateAreas) {
  RecordingOwner owner;
  ContainerView* box = CreateView<ContainerView>(&owner, {100, 50, 300, 250}, OptionVisible);
  SetState(box, StateMask, ViewStateLive);
  RecordingView* v = CreateView<RecordingView>(box, {0, 0, 10, 10}, OptionVisible);
  // The union of {0, 0, 10, 10} and {5, 5, 15, 15} is {0, 0, 15, 15}. The box then adds its own
  // corner (100, 50) before passing it to the owner, giving {100, 50, 115, 65}.
  SetFrame(v, {5, 5, 15, 15});  // overlapping: one rectangle covering both
  ASSERT_EQ(owner.invalid.size(), 1u);
  EXPECT_EQ(owner.invalid[0], (Rect{100, 50, 115, 65}));
  // The old area is reported before the new one, both shifted by the box's corner: {50, 60, 60,
  // 70} arrives as {150, 110, 160, 120}.
  SetFrame(v, {50, 60, 60, 70});  // apart: each on its own
  ASSERT_EQ(owner.invalid.size(), 3u);
  EXPECT_EQ(owner.invalid[1], (Rect{105, 55, 115, 65}));
  EXPECT_EQ(owner.invalid[2], (Rect{150, 110, 160, 120}));
  SetVisible(v, false);
  // Hiding a view repaints its area, so the list is emptied after that step and before the move
  // under test.
  owner.invalid.clear();
  SetFrame(v, {0, 0, 5, 5});  // hidden: nothing to repaint
  EXPECT_TRUE(owner.invalid.empty());
}

TEST(ViewClass, BuiltInCodesAreFoundAndUnknownOnesRaise) {
  // Clearing drops registered classes only; the built-in codes below are still found.
  ClearRegisteredViewClasses();
  EXPECT_EQ(LookupViewClass(FourCC("KNTR")), &ContainerView::Class());
  EXPECT_EQ(LookupViewClass(FourCC("VUU!")), &View::Class());
  EXPECT_EQ(LookupViewClass(FourCC("TREC")), nullptr);
  EXPECT_EQ(RaisedCode([] { RequireViewClass(FourCC("TREC")); }), ErrUnknownViewClass);

  RegisterViewClass(&RecordingView::Class());
  // The registry hands back the very address it was given, so a registered class must outlive its
  // registration; hence static.
  static const ViewClass impostor{FourCC("TREC"), "Impostor", &MakeViewOf<FocusableView>};
  RegisterViewClass(&impostor);  // the first class under a code keeps it
  RegisterViewClass(&RecordingView::Class());
  EXPECT_EQ(&RequireViewClass(FourCC("TREC")), &RecordingView::Class());

  RecordingOwner owner;
  View* made = CreateViewByCode(&owner, {1, 1, 5, 5}, OptionVisible, FourCC("TREC"));
  // The impostor would have built a FocusableView, so the cast shows that the first class's
  // factory ran.
  EXPECT_NE(dynamic_cast<RecordingView*>(made), nullptr);
  EXPECT_EQ(made->viewClass, &RecordingView::Class());
  EXPECT_EQ(RaisedCode([&] { CreateViewByCode(&owner, {}, 0, FourCC("NONE")); }), ErrUnknownViewClass);
  // The unknown code raised before any view reached the owner, leaving only `made`.
  EXPECT_EQ(owner.views.size(), 1u);
  ClearRegisteredViewClasses();
  EXPECT_EQ(LookupViewClass(FourCC("TREC")), nullptr);
}

}  // namespace
}  // namespace tandrel
