/*
 * Puts a numbered colour scheme in use for a tool. Text without a leading number parses as 0 and
 * is refused like other numbers out of range, before the appearance changes.
 */
#include "tools/support/scheme_argument.h"

#include <cstdio>
#include <cstdlib>

#include "ui/look/appearance.h"
#include "ui/look/colour_scheme.h"

namespace tandrel {

bool UseSchemeArgument(const char* tool, const char* argument) {
  const unsigned long number = std::strtoul(argument, nullptr, 10);
  if (number < 1 || number > SchemePinkNumber) {
    std::fprintf(stderr, "%s: schemes are numbered 1 to %u\n", tool, SchemePinkNumber);
    return false;
  }
  size_t length = 0;
  MemBlock file = BuildSchemeAppearance(static_cast<uint32_t>(number), &length);
  SetAppearance(std::move(file), length);
  return true;
}

}  // namespace tandrel
