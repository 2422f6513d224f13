/*
 * Keeps the open outputs and the open inputs in two separate registries, each pairing a linked
 * list with a live set. Linking and unlinking change both halves together, so a record is in the
 * list exactly while its address is in the set. Lookups by id walk the list, lookups by pointer
 * ask the set.
 */
#include "sound/sound_channels.h"

namespace tandrel {

namespace {

// One counter serves outputs and inputs alike, so a notice's id cannot match a channel of the
// other kind.
uint32_t lastChannelId = 0;

// The open channels of one kind: a list in opening order (newest first) for the
// lookups by id, and the live set for the lookups by pointer.
template <class Record>
struct ChannelList {
  Record* head = nullptr;
  LiveSet<Record> live;

  // The record must not be linked already: relinking the head would make it its own successor and
  // the walk in FindById endless.
  void Link(Record* record) {
    record->next = head;
    head = record;
    live.Insert(record);
  }
  // Membership is checked before the record is touched, so a stale or repeated pointer just gives
  // false. The record is not freed here.
  bool Unlink(Record* record) {
    if (!live.Contains(record)) return false;
    live.Erase(record);
    for (Record** link = &head; *link; link = &(*link)->next) {
      if (*link == record) {
        *link = record->next;
        // A loop that unlinks as it walks must fetch next beforehand.
        record->next = nullptr;
        break;
      }
    }
    return true;
  }
  Record* Find(const Record* record) const { return live.Contains(record) ? const_cast<Record*>(record) : nullptr; }
  Record* FindById(uint32_t id) const {
    for (Record* each = head; each; each = each->next) {
      if (each->id == id) return each;
    }
    return nullptr;
  }
};

ChannelList<SoundOutput> outputs;
ChannelList<SoundInput> inputs;

}  // namespace

uint32_t NextSoundChannelId() {
  // After 0xffffffff the counter wraps to 0, which is skipped, so the next id is 1.
  if (++lastChannelId == 0) ++lastChannelId;
  return lastChannelId;
}

LiveSet<SoundOutput>& LiveSoundOutputs() { return outputs.live; }
LiveSet<SoundInput>& LiveSoundInputs() { return inputs.live; }

void LinkSoundOutput(SoundOutput* output) { outputs.Link(output); }
bool UnlinkSoundOutput(SoundOutput* output) { return outputs.Unlink(output); }
SoundOutput* FindSoundOutput(const SoundOutput* output) { return outputs.Find(output); }
SoundOutput* FindSoundOutputById(uint32_t id) { return outputs.FindById(id); }
SoundOutput* FirstSoundOutput() { return outputs.head; }

void LinkSoundInput(SoundInput* input) { inputs.Link(input); }
bool UnlinkSoundInput(SoundInput* input) { return inputs.Unlink(input); }
SoundInput* FindSoundInput(const SoundInput* input) { return inputs.Find(input); }
SoundInput* FindSoundInputById(uint32_t id) { return inputs.FindById(id); }
SoundInput* FirstSoundInput() { return inputs.head; }

}  // namespace tandrel
