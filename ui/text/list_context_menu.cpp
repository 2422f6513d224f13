/*
 * Holds the installed opener in one function-local static, empty until set; a later one replaces
 * it.
 */
#include "ui/text/list_context_menu.h"

namespace tandrel {

namespace {
ContextMenuOpener& Opener() {
  static ContextMenuOpener opener;
  return opener;
}
}  // namespace

void SetContextMenuOpener(ContextMenuOpener opener) { Opener() = std::move(opener); }
const ContextMenuOpener& CurrentContextMenuOpener() { return Opener(); }

}  // namespace tandrel
