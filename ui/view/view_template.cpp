/*
 * Turns template bytes into plain structs without copying: class data, title and child bytes stay
 * views into the caller's buffer, which must outlive the results. ReadTemplateRoot checks the
 * header, then has ReadViewRecord read the record behind it, and accepts that record only as a
 * window. Lengths are tested before the bytes they cover are read, and a failed test leaves
 * through RaiseError.
 */
#include "ui/view/view_template.h"

#include "base/byte_order.h"
#include "base/error.h"

namespace tandrel {

namespace {

constexpr uint32_t RootClassCode = 0x5657494E;  // "VWIN"

// Rounds up to a multiple of 4: 5 gives 8, while 8 stays 8.
uint64_t PaddedToFour(uint64_t size) { return (size + 3) & ~uint64_t{3}; }

}  // namespace

ViewRecord ReadViewRecord(std::span<const uint8_t> bytes) {
  if (bytes.size() < ViewRecordHeaderLength) RaiseError(ErrDataCorrupt);
  const uint8_t* p = bytes.data();
  const uint64_t dataSize = ReadU32BE(p + 20);
  // 64-bit sums: a size near 4 GB cannot wrap around into a small one.
  if (dataSize > bytes.size() || ViewRecordHeaderLength + PaddedToFour(dataSize) > bytes.size())
    RaiseError(ErrDataCorrupt);
  ViewRecord record;
  record.classCode = ReadU32BE(p);
  record.frame = {ReadS16BE(p + 4), ReadS16BE(p + 6), ReadS16BE(p + 8), ReadS16BE(p + 10)};
  record.id = ReadU32BE(p + 12);
  record.command = ReadU32BE(p + 16);
  record.recordFlags = ReadU16BE(p + 32);
  record.layoutOptions = p[35];
  record.childCount = ReadU16BE(p + 38);
  record.classData = bytes.subspan(ViewRecordHeaderLength, static_cast<size_t>(dataSize));
  // With 5 bytes of class data the children start at 40 + 8 = 48, although classData spans just
  // the 5.
  record.childrenOffset = static_cast<size_t>(ViewRecordHeaderLength + PaddedToFour(dataSize));
  return record;
}

TemplateRoot ReadTemplateRoot(std::span<const uint8_t> bytes) {
  if (bytes.size() <= 7) RaiseError(ErrDataCorrupt);
  const uint8_t* p = bytes.data();
  if (ReadU32BE(p) != TemplateMagic) RaiseError(ErrDataFormat);
  if (ReadU16BE(p + 4) != TemplateVersion) RaiseError(ErrDataVersion);

  TemplateRoot root;
  const std::span<const uint8_t> rest = bytes.subspan(TemplateHeaderLength);
  root.record = ReadViewRecord(rest);
  if (root.record.classCode != RootClassCode || root.record.classData.size() < WindowDataMinLength)
    RaiseError(ErrDataCorrupt);

  const uint8_t* data = root.record.classData.data();
  root.window.style = ReadU32BE(data);
  root.window.closeCommand = ReadU32BE(data + 4);
  root.window.templateValue = ReadU32BE(data + 8);
  root.window.minWidth = ReadU16BE(data + 12);
  root.window.minHeight = ReadU16BE(data + 14);
  root.window.maxWidth = ReadU16BE(data + 16);
  root.window.maxHeight = ReadU16BE(data + 18);
  root.window.background = ReadU32BE(data + 20);
  // The title may run past the window data: it is checked against the end of the
  // template, which is where its bytes must lie.
  const size_t titleAt = TemplateHeaderLength + ViewRecordHeaderLength + WindowTitleOffset;
  // The title is a length byte followed by its characters. That byte sits at 8 + 40 + 43 = 91, the
  // last of the 44 window data bytes required above, so it can be read before the title itself is
  // checked.
  const size_t titleLength = bytes[titleAt];
  if (titleAt + 1 + titleLength > bytes.size()) RaiseError(ErrDataCorrupt);
  root.window.title = {reinterpret_cast<const char*>(p + titleAt + 1), titleLength};
  root.children = rest.subspan(root.record.childrenOffset);
  return root;
}

}  // namespace tandrel
