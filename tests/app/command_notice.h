// A command as a menu item or a button sends it to the application's handler.
#pragma once

#include <cstdint>

#include "ui/view/view_notice.h"

namespace tandrel::testing {

inline ViewNotice Command(uint32_t command, int32_t value = 0) {
  ViewNotice notice;
  notice.command = command;
  notice.kind = NoticeAction;
  notice.argument2 = value;
  return notice;
}

}  // namespace tandrel::testing
