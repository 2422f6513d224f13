#include "sound/sound_channels.h"

namespace tandrel {

namespace {

uint32_t lastChannelId = 0;
LiveSet<SoundOutput> liveOutputs;
LiveSet<SoundInput> liveInputs;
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

LiveSet<SoundOutput>& LiveSoundOutputs() { return liveOutputs; }
LiveSet<SoundInput>& LiveSoundInputs() { return liveInputs; }

void LinkSoundOutput(SoundOutput* output) {
  output->next = outputs;
  outputs = output;
  liveOutputs.Insert(output);
}
bool UnlinkSoundOutput(SoundOutput* output) {
  if (!liveOutputs.Contains(output)) return false;
  liveOutputs.Erase(output);
  return Unlink(outputs, output);
}
SoundOutput* FindSoundOutput(const SoundOutput* output) {
  return liveOutputs.Contains(output) ? const_cast<SoundOutput*>(output) : nullptr;
}
SoundOutput* FindSoundOutputById(uint32_t id) { return FindById(outputs, id); }
SoundOutput* FirstSoundOutput() { return outputs; }

void LinkSoundInput(SoundInput* input) {
  input->next = inputs;
  inputs = input;
  liveInputs.Insert(input);
}
bool UnlinkSoundInput(SoundInput* input) {
  if (!liveInputs.Contains(input)) return false;
  liveInputs.Erase(input);
  return Unlink(inputs, input);
}
SoundInput* FindSoundInput(const SoundInput* input) {
  return liveInputs.Contains(input) ? const_cast<SoundInput*>(input) : nullptr;
}
SoundInput* FindSoundInputById(uint32_t id) { return FindById(inputs, id); }
SoundInput* FirstSoundInput() { return inputs; }

}  // namespace tandrel
