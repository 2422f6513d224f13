// Border widths after a change of the frame look: every window takes the look's
// borders for its style and, when they differ, is moved and resized around its
// content so that the content keeps its place and size.
#pragma once

namespace tandrel {

// A window takes its new borders only once it was moved; every visible window is
// repainted whole. Does nothing while the window layer is not started.
void PlatformRecomputeBorders();

}  // namespace tandrel
