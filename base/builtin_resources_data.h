// The program's own "%REZ" container, written by tools/make-builtin-templates into
// builtin_resources_data.cpp: the window templates "name" and "stng".
#pragma once

#include <cstddef>
#include <cstdint>

namespace tandrel {

extern const uint8_t BuiltinResourceBytes[];
extern const size_t BuiltinResourceLength;

}  // namespace tandrel
