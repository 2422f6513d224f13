// The built-in colour schemes: 14 numbered schemes with their menu texts, and the
// extra scheme "pink". Each is kept in the compact form (a count N of distinct
// colours, 204, N red-green-blue triples, then one triple index per colour-table
// entry) and installed as an appearance that holds only a colour table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "base/memory.h"

namespace tandrel {

constexpr uint32_t SchemeCount = 14;
// "pink" is asked for with this four-character code; its data is scheme 15.
constexpr uint32_t SchemePinkCode = 0x70696E6B;
constexpr uint32_t SchemePinkNumber = 15;

// The name of the built-in appearance, the menu's first item.
constexpr std::string_view StandardAppearanceName = "Vade Dorururazav";

// The menu text of scheme 1 to 14 (Windows-1252), empty for any other number.
std::string_view SchemeMenuText(uint32_t number);

// The compact data of scheme 1 to 15; empty for any other number.
std::span<const uint8_t> SchemeData(uint32_t number);

// Decodes compact scheme data into a 204-entry colour table (816 bytes: 0, red,
// green, blue per entry). Raises ErrDataCorrupt unless the length is exactly
// 2 + 3N + 204, byte 1 is 204 and every index is below N.
void DecodeColourScheme(std::span<const uint8_t> compact, uint8_t* table);

// An appearance file of a 136-byte header and the scheme's colour table, for scheme
// 1 to 15. Raises ErrNoSuchItem for any other number.
MemBlock BuildSchemeAppearance(uint32_t number, size_t* length);

}  // namespace tandrel
