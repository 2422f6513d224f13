// Reading and writing fixed-size integers at a byte position: big-endian for the
// program's own layouts (wire messages, the settings file, AIFF), little-endian for
// WAV files and the sound devices. The caller checks the bounds.
#pragma once

#include <cstdint>

namespace tandrel {

inline uint16_t ReadU16BE(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
inline int16_t ReadS16BE(const uint8_t* p) { return static_cast<int16_t>(ReadU16BE(p)); }
inline uint32_t ReadU32BE(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
inline uint16_t ReadU16LE(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t ReadU32LE(const uint8_t* p) {
  return p[0] | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
inline void WriteU16BE(uint8_t* p, uint16_t value) {
  p[0] = static_cast<uint8_t>(value >> 8);
  p[1] = static_cast<uint8_t>(value);
}
inline void WriteU32BE(uint8_t* p, uint32_t value) {
  WriteU16BE(p, static_cast<uint16_t>(value >> 16));
  WriteU16BE(p + 2, static_cast<uint16_t>(value));
}
inline void WriteU16LE(uint8_t* p, uint16_t value) {
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
}
inline void WriteU32LE(uint8_t* p, uint32_t value) {
  WriteU16LE(p, static_cast<uint16_t>(value));
  WriteU16LE(p + 2, static_cast<uint16_t>(value >> 16));
}

}  // namespace tandrel
