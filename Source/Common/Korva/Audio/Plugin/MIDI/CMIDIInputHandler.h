#pragma once

#include "Korva/Audio/Plugin/Atomics/TRelaxedAtomic.h"

#include "Korva/Audio/MIDI/CMIDIEvent.h"
#include "Korva/Core/Buffers/Array.h"
#include "Korva/Core/Locks/ThreadAnnotations.h"
#include "Korva/DataModel/Capture/TICaptureObject.h"

#include <atomic>
#include <vector>

namespace Korva::Containers {
template <class I>
class IVector;
template <class I>
class IConstVector;
template <typename V>
class IConstValueVector;
} // namespace Korva::Containers

namespace Korva::DataModel::Objects {
class IConstParamInfo;
} // namespace Korva::DataModel::Objects

namespace Korva::System {
class CCriticalSection;
} // namespace Korva::System

namespace Korva::Audio::MIDI {
class CBufferMIDITarget;
class IMIDITarget;
} // namespace Korva::Audio::MIDI

namespace Korva::Audio::Plugin {
class IMIDIController;

// What a plug-in does with MIDI around each block, on the audio thread: it
// merges its own queue into the block's input, turns program changes and bank
// selects into preset requests, tracks NRPN numbers, moves input parameters
// through their CC settings (one begin/end capture per run of messages), fires
// the preset and bank triggers, and after the block echoes input parameters,
// sends output parameters and program changes.
//
// Threads: everything except the request and setting accessors runs on the
// audio thread inside the plug-in's processing lock. The requests pass to the
// thread that loads presets through atomic flags and counters only; the
// tables are sized at construction, so nothing here allocates.
class CMIDIInputHandler
{
public:
  using CParam = DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>;
  using CParams = Containers::IVector<CParam>;
  using CParamInfos = Containers::IConstVector<DataModel::Objects::IConstParamInfo>;
  static constexpr int kChannels = 16;

  // The controller's CC settings are read without a lock; it must outlive
  // the handler.
  CMIDIInputHandler(IMIDIController& controller, int inputParams, int outputParams);

  // Preparation for processing: the capture hold time in samples; NRPN
  // state and the last sent values are forgotten.
  void Prepare(int captureHoldTime);
  // Every last input and output MIDI value becomes -1, so the next block
  // sends every value again (after a preparation or a state load).
  void ForgetLastValues();
  // The parameters that MIDI moves ("Bypass" first); null detaches them.
  void SetInputParameters(CParams* params) { m_params = params; }

  // -1 off, 0 any channel, 1 to 16 one channel. Any thread.
  void SetProgramChangeChannel(int channel) { m_programChangeChannel.store(channel); }
  int GetProgramChangeChannel() const { return m_programChangeChannel.load(); }

  // Appends the queued events that fall in this block to blockEvents (in
  // time order) and keeps the later ones, shifted back by the block. The
  // queue's lock, when given, is only tried: a busy queue merges next block.
  // So does a queue whose events would not fit in blockEvents' room with
  // reserved places kept free: blockEvents never grows here.
  // (An optional lock, tried: not analysed.)
  bool MergeQueuedMIDIInput(MIDI::CBufferMIDITarget& queue, System::CCriticalSection* queueLock,
                            Core::Array<MIDI::CMIDIEvent>& blockEvents, int blockSize,
                            int reserved = 0) KORVA_NO_THREAD_SAFETY_ANALYSIS;
  // Before the block's events: notes which settings and triggers listen at
  // all, so events that no setting takes cost little. Without it every
  // event is matched against every setting.
  void BeginBlock();
  // Handles one event; true (and lastEvent filled) for note, controller,
  // pitch bend and pressure messages.
  bool HandleMIDIInputEvent(const MIDI::IConstMIDIEvent& event, MIDI::CMIDIEvent& lastEvent);
  // Counts the capture countdowns down; a parameter whose countdown runs out
  // ends its capture.
  // Most blocks have none running: that check stays inline in the caller.
  void CountDownCaptures(int samples)
  {
    if (HasRunningCountdowns())
      CountDownRunningCaptures(samples);
  }
  // Audio thread: whether CountDownCaptures would count anything (a
  // gesture begun by MIDI holds its capture).
  bool HasRunningCountdowns() const { return m_params != nullptr && m_anyCountdown; }

  void SendInputParamsMIDI(MIDI::IMIDITarget& target);
  void SendOutputParamsMIDI(MIDI::IMIDITarget& target, const CParamInfos& outputInfos,
                            const Containers::IConstValueVector<double>& outputValues);
  bool IsProgramChangeOutEnabled() const;
  // Kind 0 bank select MSB, 1 bank select LSB, 2 program change.
  bool BuildProgramChangeOutMessage(int kind, MIDI::IMIDIEvent& event, int iteration);

  // The requests, taken by the thread that loads presets.
  // True once per received program change (bank may be -1).
  bool TakeProgramChange(int& bank, int& program, int& channel);
  // After a serviced program change: program output may resume unless a new
  // one is pending.
  void MarkProgramChangeServiced();
  int TakePresetStep() { return m_presetStep.exchange(0); }
  int TakeBankStep() { return m_bankStep.exchange(0); }
  // The preset selected: its bank and position, sent as program changes.
  void SetCurrentPreset(int bank, int indexInBank);
  // Records what a serviced program change selected on a channel (1 to 16).
  void RecordSentProgram(int channel, int program, int bank);

  // The NRPN number selected by controllers 99 and 98; -1 before both came,
  // and once a registered parameter number (101 or 100) was selected after.
  int GetNRPNNumber() const;

private:
  void CountDownRunningCaptures(int samples);
  bool HandleProgramChange(int type, int channel, const MIDI::IConstMIDIEvent& event);
  void TrackNRPN(int controller, int value);
  void MoveParameters(int type, int channel, int number, int value);
  bool FindPosition(int parameter, int type, int number, int value, double& position) const;
  void ApplyPosition(int parameter, int channel, double position);
  void FireTriggers(int type, int channel, int number);
  TRelaxedAtomic<int>& LastInput(int parameter, int channel) { return m_lastInput[parameter * kChannels + channel - 1]; }

  IMIDIController& m_controller;
  CParams* m_params = nullptr;
  // Whether a countdown may still run: a block without any skips them (read
  // every block, beside m_params).
  bool m_anyCountdown = false;
  int m_inputCount;
  int m_captureHoldTime = 0;
  bool m_anyInputEnabled = true;   // audio thread, set by BeginBlock
  bool m_anyTriggerEnabled = true; // audio thread, set by BeginBlock
  std::vector<int> m_countdowns;
  // The values last sent, forgotten by a state load on another thread.
  std::vector<TRelaxedAtomic<int>> m_lastInput;
  std::vector<TRelaxedAtomic<int>> m_lastOutput;
  int m_bankMSB = -1;
  int m_bankLSB = -1;
  int m_nrpnMSB = -1;
  int m_nrpnLSB = -1;
  // Written on the audio thread before the pending flag is raised.
  std::atomic<int> m_programChangeBank{-1};
  std::atomic<int> m_program{-1};
  std::atomic<int> m_programChannel{-1};
  std::atomic<int> m_programChangeChannel{-1};
  std::atomic<int> m_programChangePending{0};
  std::atomic<int> m_programChangeServiced{1};
  std::atomic<int> m_bankSelectReceived{0};
  std::atomic<int> m_presetStep{0};
  std::atomic<int> m_bankStep{0};
  std::atomic<int> m_currentBank{-1};
  std::atomic<int> m_currentIndexInBank{-1};
  // Written by the audio thread and by the thread that services requests.
  std::atomic<int> m_programSent[kChannels];
  std::atomic<int> m_bankSent[kChannels];
  int m_channelScan = 0;
};
} // namespace Korva::Audio::Plugin
