#include "sound/sound_channels.h"

namespace tandrel {

namespace {

uint32_t lastChannelId = 0;
SoundOutput* outputs = nullptr;
SoundInput* inputs = nullptr;

template <class Record>
bool Unlink(Record*& head, Record* record) {
  for (Record** link = &head; *link; link = &(*link)->next) {
    if (*link == record) {
      *link = record->next;
      record->next = nullptr;
      return true;
    }
  }
  return false;
}

template <class Record>
Record* Find(Record* head, const Record* record) {
  for (Record* each = head; each; each = each->next) {
    if (each == record) return each;
  }
  return nullptr;
}

template <class Record>
Record* FindById(Record* head, uint32_t id) {
  for (Record* each = head; each; each = each->next) {
    if (each->id == id) return each;
  }
  return nullptr;
}

}  // namespace

uint32_t NextSoundChannelId() {
  if (++lastChannelId == 0) ++lastChannelId;
  return lastChannelId;
}

void LinkSoundOutput(SoundOutput* output) {
  output->next = outputs;
  outputs = output;
}
bool UnlinkSoundOutput(SoundOutput* output) { return Unlink(outputs, output); }
SoundOutput* FindSoundOutput(const SoundOutput* output) { return output ? Find(outputs, output) : nullptr; }
SoundOutput* FindSoundOutputById(uint32_t id) { return FindById(outputs, id); }
SoundOutput* FirstSoundOutput() { return outputs; }

void LinkSoundInput(SoundInput* input) {
  input->next = inputs;
  inputs = input;
}
bool UnlinkSoundInput(SoundInput* input) { return Unlink(inputs, input); }
SoundInput* FindSoundInput(const SoundInput* input) { return input ? Find(inputs, input) : nullptr; }
SoundInput* FindSoundInputById(uint32_t id) { return FindById(inputs, id); }
SoundInput* FirstSoundInput() { return inputs; }

}  // namespace tandrel
