/*
 * Turns the application's settings, address book and appearance bytes into one block of bytes and
 * back. BuildSettingsFile measures the records first, allocates a block of the final size, fills
 * it in place and scrambles it last. ApplySettingsFile unscrambles its own copy, checks the header
 * and then takes the sections one after another, so an unusable one does not hold back the next.
 * Both directions share the offsets below: an offset, flag bit or text order changed in a writer
 * must change in its reader too.
 */
#include "app/settings_file.h"

#include <algorithm>
#include <cstring>

#include "app/application.h"
#include "base/byte_order.h"
#include "base/error.h"

namespace tandrel {

namespace {

// The name field ends exactly with its section: offset 0x4C, one length byte and 63 characters
// come to 0x8C, which is SettingsSectionSize. A larger maximum would write into the first address
// book record.
constexpr size_t NameMax = 63;

// Header fields.
constexpr size_t HeaderVersion = 0x08;
// Offsets stored in the header count from the start of the file, not from the end of the header.
constexpr size_t HeaderSettingsOffset = 0x10;
constexpr size_t HeaderSettingsLength = 0x14;
constexpr size_t HeaderBookOffset = 0x18;
constexpr size_t HeaderBookLength = 0x1C;
constexpr size_t HeaderBookEnd = 0x20;
constexpr size_t HeaderAppearanceOffset = 0x28;
constexpr size_t HeaderAppearanceLength = 0x2C;
// Single bytes, set to 1 by the builder. The reader takes the settings and the records only when
// theirs is exactly 1.
constexpr size_t HeaderHasSettings = 0x50;
constexpr size_t HeaderHasBook = 0x51;
constexpr size_t HeaderHasAppearance = 0x53;
constexpr uint16_t FormatVersion = 2;

// Settings section fields.
constexpr size_t MainFrameAt = 0x00;
constexpr size_t BookFrameAt = 0x08;
constexpr size_t ChatFrameAt = 0x10;
constexpr size_t OptionsAt = 0x32;
constexpr size_t KeyModifiersAt = 0x34;
constexpr size_t PortAt = 0x38;
constexpr size_t RateAt = 0x3C;
constexpr size_t SourceAt = 0x40;
constexpr size_t LatencyAt = 0x42;
constexpr size_t SilenceAt = 0x44;
constexpr size_t KeyCodeAt = 0x48;
constexpr size_t RingAt = 0x4A;
constexpr size_t FlagsAt = 0x4B;
constexpr size_t NameAt = 0x4C;

// Address book record fields.
constexpr size_t RecordKeyAt = 0x00;
constexpr size_t RecordIdentifierAt = 0x20;
// One length byte per text, from 0x42 to 0x47; the texts follow directly at 0x48, the fixed size
// of a record.
constexpr size_t RecordLengthsAt = 0x42;
// Six lengths count towards a record's size, but only five texts are written and read here. The
// sixth length stays 0 in files built here, and a text stored under it is skipped by the reader.
constexpr size_t RecordTextCount = 6;

// Adds 3 and clears the two lowest bits: 77 becomes 80, and 80 stays 80.
constexpr size_t RoundUp4(size_t length) { return (length + 3) & ~size_t{3}; }

// Each coordinate is stored as 16 bits in two's complement: -8 becomes FF F8, and the signed casts
// in ReadFrame bring back -8.
void WriteFrame(uint8_t* at, const WindowFrame& frame) {
  WriteU16BE(at, static_cast<uint16_t>(frame.left));
  WriteU16BE(at + 2, static_cast<uint16_t>(frame.top));
  WriteU16BE(at + 4, static_cast<uint16_t>(frame.right));
  WriteU16BE(at + 6, static_cast<uint16_t>(frame.bottom));
}

WindowFrame ReadFrame(const uint8_t* at) {
  return {static_cast<int16_t>(ReadU16BE(at)), static_cast<int16_t>(ReadU16BE(at + 2)),
          static_cast<int16_t>(ReadU16BE(at + 4)), static_cast<int16_t>(ReadU16BE(at + 6))};
}

// The index is the position of the text in a record. ReadAddressBook lists the same five fields in
// the same order, so the two must change together.
const PString* ItemTexts(const AddressBookItem& item, size_t index) {
  switch (index) {
    case 0: return &item.name;
    case 1: return &item.address;
    case 2: return &item.outgoingLogin;
    case 3: return &item.incomingLogin;
    case 4: return &item.comments;
    default: return nullptr;
  }
}

// Texts of 5 bytes in total give 72 + 5 = 77, padded to 80. BuildSettingsFile sizes the file from
// these sums before it writes a record, so the result must match what it then writes.
size_t RecordLength(const AddressBookItem& item) {
  size_t texts = 0;
  for (size_t i = 0; i < 5; ++i) texts += ItemTexts(item, i)->Length();
  return RoundUp4(SettingsRecordFixedSize + texts);
}

// ReadSettingsSection tests the same bits. With only upnp and upnpOfferAnswered set, the byte is
// 0x08 | 0x10 = 0x18.
uint8_t SettingsFlags(const Application& app) {
  return static_cast<uint8_t>((app.settings.gest ? 0x01 : 0) | (app.settings.tkon ? 0x02 : 0) |
                              (app.settings.vovr ? 0x04 : 0) | (app.settings.upnp ? 0x08 : 0) |
                              (app.settings.upnpOfferAnswered ? 0x10 : 0) | (app.settings.noLanWarning ? 0x20 : 0) |
                              (app.settings.shid ? 0x40 : 0) | (app.settings.arec ? 0x80 : 0));
}

// Expects a zeroed section: the gaps between the fields and the rest of a short name are not
// written.
void WriteSettingsSection(const Application& app, uint8_t* section) {
  WriteFrame(section + MainFrameAt, app.settings.mainFrame);
  WriteFrame(section + BookFrameAt, app.settings.addressBookFrame);
  WriteFrame(section + ChatFrameAt, app.settings.chatFrame);
  section[OptionsAt] = app.settings.r44d ? 1 : 0;
  WriteU32BE(section + KeyModifiersAt, app.settings.tkeyModifiers);
  WriteU32BE(section + PortAt, app.settings.port);
  WriteU32BE(section + RateAt, app.settings.rate);
  WriteU16BE(section + SourceAt, app.settings.recordingSource);
  WriteU16BE(section + LatencyAt, static_cast<uint16_t>(app.settings.latency));
  WriteU16BE(section + SilenceAt, static_cast<uint16_t>(app.settings.silence));
  WriteU16BE(section + KeyCodeAt, app.settings.tkeyCode);
  section[RingAt] = app.settings.ring;
  section[FlagsAt] = SettingsFlags(app);
  size_t nameLength = std::min(app.settings.name.Length(), NameMax);
  section[NameAt] = static_cast<uint8_t>(nameLength);
  std::memcpy(section + NameAt + 1, app.settings.name.Chars(), nameLength);
}

// The caller must have made sure that SettingsSectionSize bytes can be read from here.
void ReadSettingsSection(Application& app, const uint8_t* section) {
  app.settings.mainFrame = ReadFrame(section + MainFrameAt);
  app.settings.addressBookFrame = ReadFrame(section + BookFrameAt);
  app.settings.chatFrame = ReadFrame(section + ChatFrameAt);
  app.settings.r44d = (section[OptionsAt] & 1) != 0;
  app.settings.tkeyModifiers = ReadU32BE(section + KeyModifiersAt);
  app.settings.port = ReadU32BE(section + PortAt);
  app.settings.rate = ReadU32BE(section + RateAt);
  app.settings.recordingSource = ReadU16BE(section + SourceAt);
  app.settings.latency = ReadU16BE(section + LatencyAt);
  app.settings.silence = ReadU16BE(section + SilenceAt);
  app.settings.tkeyCode = ReadU16BE(section + KeyCodeAt);
  app.settings.ring = section[RingAt];
  uint8_t flags = section[FlagsAt];
  app.settings.gest = flags & 0x01;
  app.settings.tkon = flags & 0x02;
  app.settings.vovr = flags & 0x04;
  app.settings.upnp = flags & 0x08;
  app.settings.upnpOfferAnswered = flags & 0x10;
  app.settings.noLanWarning = flags & 0x20;
  app.settings.shid = flags & 0x40;
  app.settings.arec = flags & 0x80;
  // The stored length byte can say up to 255, which would read past the section.
  size_t nameLength = std::min<size_t>(section[NameAt], NameMax);
  PStringSetChars(app.settings.name.Ref(), reinterpret_cast<const char*>(section + NameAt + 1), nameLength);
}

// Walks the records; one cut short by the end of the section ends the list.
void ReadAddressBook(Application& app, const uint8_t* section, size_t length) {
  size_t at = 0;
  // A record is accepted only if it fits into the rest, so at never passes length and this
  // unsigned subtraction cannot wrap.
  while (length - at >= SettingsRecordFixedSize) {
    const uint8_t* record = section + at;
    size_t texts = 0;
    for (size_t i = 0; i < RecordTextCount; ++i) texts += record[RecordLengthsAt + i];
    size_t recordLength = RoundUp4(SettingsRecordFixedSize + texts);
    // With 100 bytes left, texts adding up to 30 need 72 + 30 = 102, padded to 104, so the list
    // ends here.
    if (recordLength > length - at) break;
    auto item = std::make_unique<AddressBookItem>();
    std::memcpy(item->key.data(), record + RecordKeyAt, item->key.size());
    item->identifier = ReadU32BE(record + RecordIdentifierAt);
    const char* text = reinterpret_cast<const char*>(record + SettingsRecordFixedSize);
    PString* fields[5] = {&item->name, &item->address, &item->outgoingLogin, &item->incomingLogin,
                          &item->comments};
    // The texts lie end to end without terminators, so each starts where the one before it stops;
    // an empty one takes no space.
    for (size_t i = 0; i < 5; ++i) {
      size_t textLength = record[RecordLengthsAt + i];
      PStringSetChars(fields[i]->Ref(), text, textLength);
      text += textLength;
    }
    app.addressBook.InsertItem(std::move(item));
    // The padded length also steps over the padding and a sixth text.
    at += recordLength;
  }
}

// A stored offset or length beyond the bytes read counts as the bytes read.
size_t Clip(uint32_t value, size_t available) { return value > available ? available : value; }

}  // namespace

// The state is derived from itself and never from the bytes, which is why a second pass restores
// them. The first group is XORed with 54 41 4E 44, the seed from its highest byte down. Of 10
// bytes, two groups are changed and the last 2 are not.
void ScrambleSettings(uint8_t* bytes, size_t length) {
  uint32_t state = SettingsScrambleSeed;
  for (size_t at = 0; at + 4 <= length; at += 4) {
    bytes[at] ^= static_cast<uint8_t>(state >> 24);
    bytes[at + 1] ^= static_cast<uint8_t>(state >> 16);
    bytes[at + 2] ^= static_cast<uint8_t>(state >> 8);
    bytes[at + 3] ^= static_cast<uint8_t>(state);
    // The 32-bit product and sum wrap around, and the sequence of states depends on it.
    state = state * SettingsScrambleMultiplier + SettingsScrambleAddend;
  }
}

std::vector<uint8_t> BuildSettingsFile(const Application& app, const std::vector<uint8_t>& appearance) {
  size_t bookLength = 0;
  for (const auto& item : app.addressBook.Items()) bookLength += RecordLength(*item);
  size_t appearanceOffset = SettingsAddressBookOffset + bookLength;
  // Zero-filled, so gaps, padding and the sixth length byte need no writing.
  std::vector<uint8_t> file(appearanceOffset + appearance.size(), 0);
  uint8_t* header = file.data();
  std::memcpy(header, "%NFOSTNG", 8);
  WriteU16BE(header + HeaderVersion, FormatVersion);
  WriteU32BE(header + HeaderSettingsOffset, SettingsHeaderSize);
  WriteU32BE(header + HeaderSettingsLength, SettingsSectionSize);
  WriteU32BE(header + HeaderBookOffset, SettingsAddressBookOffset);
  WriteU32BE(header + HeaderBookLength, static_cast<uint32_t>(bookLength));
  WriteU32BE(header + HeaderBookEnd, static_cast<uint32_t>(appearanceOffset));
  WriteU32BE(header + HeaderAppearanceOffset, static_cast<uint32_t>(appearanceOffset));
  WriteU32BE(header + HeaderAppearanceLength, static_cast<uint32_t>(appearance.size()));
  header[HeaderHasSettings] = 1;
  header[HeaderHasBook] = 1;
  header[HeaderHasAppearance] = 1;

  WriteSettingsSection(app, file.data() + SettingsHeaderSize);

  size_t at = SettingsAddressBookOffset;
  for (const auto& item : app.addressBook.Items()) {
    uint8_t* record = file.data() + at;
    std::memcpy(record + RecordKeyAt, item->key.data(), item->key.size());
    WriteU32BE(record + RecordIdentifierAt, item->identifier);
    uint8_t* text = record + SettingsRecordFixedSize;
    for (size_t i = 0; i < 5; ++i) {
      const PString* field = ItemTexts(*item, i);
      record[RecordLengthsAt + i] = static_cast<uint8_t>(field->Length());
      std::memcpy(text, field->Chars(), field->Length());
      text += field->Length();
    }
    // Rounding the position in the file equals rounding the record's length only because the
    // records start at 0x58 + 0x8C = 228, a multiple of 4.
    at = RoundUp4(static_cast<size_t>(text - file.data()));
  }
  // The measuring and the writing pass must end at the same place, or the offsets already in the
  // header would be wrong.
  if (at != appearanceOffset) RaiseError(ErrDataCorrupt);
  if (!appearance.empty()) std::memcpy(file.data() + appearanceOffset, appearance.data(), appearance.size());
  // Must come last, because no field can be written plainly after it.
  ScrambleSettings(file.data(), file.size());
  return file;
}

bool ApplySettingsFile(Application& app, std::vector<uint8_t> bytes, std::vector<uint8_t>* appearance) {
  // Every bound below uses this size rather than the vector's, so bytes past the limit are neither
  // unscrambled nor read.
  size_t size = std::min(bytes.size(), SettingsReadLimit);
  if (size < SettingsHeaderSize) return false;
  ScrambleSettings(bytes.data(), size);
  const uint8_t* file = bytes.data();
  // Nothing in app has been touched yet, so a refusal leaves it as it was.
  if (std::memcmp(file, "%NFOSTNG", 8) != 0 || ReadU16BE(file + HeaderVersion) != FormatVersion) return false;

  // Fetches a section's offset and length and tells whether they fit. With 1000 bytes, offset 900
  // and length 200 make 1100 and are refused; offset 5000 is clipped to 1000 and then passes only
  // with length 0.
  auto section = [&](size_t offsetAt, size_t lengthAt, size_t* offset, size_t* length) {
    *offset = Clip(ReadU32BE(file + offsetAt), size);
    *length = Clip(ReadU32BE(file + lengthAt), size);
    return *offset + *length <= size;
  };
  size_t offset;
  size_t length;
  // A longer section is accepted and its surplus ignored; a shorter one is skipped whole, and the
  // current settings stay.
  if (section(HeaderSettingsOffset, HeaderSettingsLength, &offset, &length) && file[HeaderHasSettings] == 1 &&
      length >= SettingsSectionSize)
    ReadSettingsSection(app, file + offset);
  if (section(HeaderBookOffset, HeaderBookLength, &offset, &length) && file[HeaderHasBook] == 1 && length != 0)
    ReadAddressBook(app, file + offset, length);
  if (appearance && section(HeaderAppearanceOffset, HeaderAppearanceLength, &offset, &length))
    appearance->assign(file + offset, file + offset + length);
  return true;
}

}  // namespace tandrel
