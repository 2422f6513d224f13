// The program's two window templates as descriptions: the name dialog "name" and
// the settings window "stng". Each record of the tables below becomes one view
// record of the written template.
#pragma once

#include "ui/view/template_writer.h"

namespace tandrel {

WindowSpec NameDialogTemplate();
WindowSpec SettingsWindowTemplate();

}  // namespace tandrel
