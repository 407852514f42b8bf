#pragma once

#include "Platform/VST2/VST2Interface.h"

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

namespace KorvaExt::VSTPlugin::Testing {

// A VST2 host callback for the tests: answers the version, canDo
// "sendVstTimeInfo" and the time request as set, and records every other
// call. One host at a time (the callback has no context of its own).
struct CFakeAudioMaster
{
  struct SCall
  {
    int32_t opcode;
    int32_t index;
    intptr_t value;
    float opt;
  };

  intptr_t version = 2400;
  bool sendsTimeInfo = true;
  int32_t processLevel = VST2::kVstProcessLevelRealtime;
  VST2::VstTimeInfo time{};
  int timeRequests = 0;
  int processLevelRequests = 0;
  // Counted apart: the effect's own timer sends it from its thread.
  std::atomic<int> ioChanged{0};
  std::vector<SCall> calls;
  // The bytes of every MIDI event the plug-in sent (short ones as 3 bytes).
  std::vector<std::vector<unsigned char>> midiOut;

  static inline CFakeAudioMaster* current = nullptr;
  CFakeAudioMaster() { current = this; }
  ~CFakeAudioMaster() { current = nullptr; }

  static intptr_t Callback(VST2::AEffect*, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
  {
    CFakeAudioMaster& host = *current;
    switch (opcode)
    {
    case VST2::audioMasterVersion:
      return host.version;
    case VST2::audioMasterCanDo:
      return ptr != nullptr && std::strcmp(static_cast<const char*>(ptr), "sendVstTimeInfo") == 0 &&
                     host.sendsTimeInfo
                 ? 1
                 : 0;
    case VST2::audioMasterGetTime:
      ++host.timeRequests;
      return reinterpret_cast<intptr_t>(&host.time);
    case VST2::audioMasterGetCurrentProcessLevel:
      ++host.processLevelRequests;
      return host.processLevel;
    case VST2::audioMasterIOChanged:
      ++host.ioChanged;
      return 1;
    case VST2::audioMasterProcessEvents:
      host.Record(*static_cast<const VST2::VstEvents*>(ptr));
      break;
    default:
      break;
    }
    host.calls.push_back({opcode, index, value, opt});
    return 0;
  }

  int Count(int32_t opcode) const
  {
    int count = 0;
    for (const SCall& call : calls)
      count += call.opcode == opcode ? 1 : 0;
    return count;
  }

  void Record(const VST2::VstEvents& events)
  {
    for (int i = 0; i < events.numEvents; ++i)
    {
      const VST2::VstEvent* event = VST2::EventList(events)[i];
      if (event->type == VST2::kVstMidiType)
      {
        const auto* midi = reinterpret_cast<const VST2::VstMidiEvent*>(event);
        midiOut.emplace_back(midi->midiData, midi->midiData + 3);
      }
      else if (event->type == VST2::kVstSysExType)
      {
        const auto* sysEx = reinterpret_cast<const VST2::VstMidiSysexEvent*>(event);
        midiOut.emplace_back(sysEx->sysexDump, sysEx->sysexDump + sysEx->dumpBytes);
      }
    }
  }
};

} // namespace KorvaExt::VSTPlugin::Testing
