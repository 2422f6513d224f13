// The control classes that templates create by code besides the built-in ones
// (push button, labels, standard icon, placeholder): the program registers them once
// at start-up. Separators, password fields, progress bars, sliders and splitters are
// made from code only.
#pragma once

namespace tandrel {

// Registers "BOX!", "BPMN", "TIKB" and "HTKY"; a second call changes nothing.
void RegisterControlClasses();

}  // namespace tandrel
