// Writing what the in-memory screen shows to PNG files, for the tools that render
// windows to look at them as users see them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/platform/memory/memory_screen.h"

namespace tandrel {

// rgb holds width x height pixels, three bytes each, row by row.
bool WritePngRgb(const std::vector<uint8_t>& rgb, int32_t width, int32_t height, const std::string& path);

// The window's pixels as the screen shows them, frame included.
bool SaveScreenWindowPng(const MemoryScreen& screen, BackendWindowId id, const std::string& path);

}  // namespace tandrel
