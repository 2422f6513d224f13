// The program's command line: --help and --version answer and end the program; the
// program takes no other argument, so anything else is refused with the usage text.
#pragma once

#include <cstdio>
#include <optional>

namespace tandrel {

// The version the build was made as (the CMake project's version).
const char* ProgramVersion();

// The usage text: what the program is, its options, where its settings live and the
// signals it obeys.
const char* ProgramUsage();

// Looks at the arguments after the program's name: none gives nothing (the program
// starts); --help or -h prints the usage on out, --version or -V the version, and
// gives 0; anything else prints what was refused and the usage on err and gives 2.
std::optional<int> HandleCommandLine(int argc, const char* const* argv, std::FILE* out, std::FILE* err);

}  // namespace tandrel
