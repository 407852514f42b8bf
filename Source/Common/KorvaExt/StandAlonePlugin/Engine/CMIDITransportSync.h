#pragma once

#include <cstdint>

#include "Korva/Audio/MIDI/CMIDIClockGenerator.h"
#include "Korva/Audio/MIDI/CMTCGenerator.h"
#include "Korva/Audio/MIDI/IConstMIDIEvent.h"
#include "Korva/Containers/IConstVector.h"
#include "Korva/DataModel/Objects/Params/CParamInfo.h"

namespace Korva::Audio::Plugin {
class CMIDIActionTriggerSetting;
class CMIDICCSetting;
} // namespace Korva::Audio::Plugin
namespace Korva::Audio::MIDI {
class IMIDITarget;
} // namespace Korva::Audio::MIDI

namespace KorvaExt::StandAlonePlugin {
class CTransportInfo;

// The settings the incoming stages read, per block.
struct SMIDISyncSettings
{
  const Korva::Audio::Plugin::CMIDIActionTriggerSetting* tapTempo = nullptr;
  const Korva::Audio::Plugin::CMIDICCSetting* playControl = nullptr;
  const Korva::Audio::Plugin::CMIDICCSetting* recordControl = nullptr;
  const Korva::Audio::Plugin::CMIDIActionTriggerSetting* rewind = nullptr;
  bool mtcFollow = false;
  bool clockFollow = false;
  bool recordOnPlay = false;
  // The engine's rate, for tempo measurement and time code.
  double sampleRate = 44100.0;
};

// What a block changed, for the engine to announce after it.
struct SMIDISyncChanges
{
  bool playing = false;
  bool recording = false;
  bool tempo = false;
};

// The transport driven by incoming MIDI, in stages over every event of a
// block: tap tempo, play and record controllers, rewind, MIDI time code
// following and MIDI clock following; and the clock and time code sent. With
// both followers on, time code owns the sample position and the clock the
// beat position and tempo. The tap tempo and rewind triggers fire on a
// controller or a note-on, as each is set; the play and record controls
// follow controllers only.
//
// Audio thread, inside the I/O callback's block (its lock held): it allocates
// nothing and changes the transport it is handed. The resets run on the main
// thread while no block runs.
class CMIDITransportSync
{
public:
  CMIDITransportSync();

  void ResetTapTempo();
  // The block length is kept: only a reopening of the devices clears it.
  void ResetMTCFollower(bool clearBlockLength = false);
  void ResetClockFollower();
  void ResetSenders();

  // blockTime: the block's input time in seconds of the session's clock.
  SMIDISyncChanges ProcessInput(
      CTransportInfo& transport, const SMIDISyncSettings& settings, double blockTime,
      const Korva::Containers::IConstVector<Korva::Audio::MIDI::IConstMIDIEvent>& events, int frames);
  void ProcessOutput(const CTransportInfo& transport, Korva::Audio::MIDI::IMIDITarget& output, int frames,
                     bool sendClock, bool sendMTC);

  double GetTapTempoEstimate() const { return m_tap.estimate; }
  double GetClockTempoEstimate() const { return m_clock.estimate; }
  // Clocks since the song position origin; -1 unknown.
  int64_t GetClockCount() const { return m_clock.count; }
  // The time code position in samples.
  double GetMTCPosition() const { return m_mtc.position; }

private:
  struct STapTempo
  {
    double lastTap = 0.0;
    bool hasLastTap = false;
    double estimate = 0.0;
  };
  struct SMTCFollower
  {
    double frameRate = 1.0;
    double position = 0.0;
    int parseState = 0;
    int kind = 0;
    uint8_t user[4] = {0, 0, 0, 0};
    int tempoState = 0;
    double tempoInteger = 0.0;
    int lastPiece = -1;
    bool armed = false;
    double lastQuarterFrame = 0.0;
    bool running = false;
    int offset = 0;
  };
  static constexpr int kClockIntervals = 24;
  struct SClockFollower
  {
    bool startPending = false;
    int64_t count = -1;
    bool running = false;
    bool recountPending = false;
    double intervals[kClockIntervals] = {};
    int intervalCount = 0;
    double lastClock = 0.0;
    bool hasLastClock = false;
    double estimate = 0.0;
    int offset = 0;
  };
  // One block's context for the stages.
  struct SBlock
  {
    CTransportInfo& transport;
    const SMIDISyncSettings& settings;
    double blockStart;
    SMIDISyncChanges changes;
  };

  void SetPlaying(SBlock& block, bool playing) const;
  void SetTempo(SBlock& block, double tempo) const;
  void TapTempo(SBlock& block, const Korva::Audio::MIDI::IConstMIDIEvent& event);
  // The switch's position (0 to 1) through the setting's range.
  void PlayControl(SBlock& block, double normalized) const;
  void RecordControl(SBlock& block, double normalized) const;
  void FollowMTC(SBlock& block, const Korva::Audio::MIDI::IConstMIDIEvent& event);
  void MTCSysExData(const Korva::Audio::MIDI::IConstMIDIEvent& event, double sampleRate);
  void MTCSysExEnd(SBlock& block, const Korva::Audio::MIDI::IConstMIDIEvent& event);
  void MTCUserBitsEnd(SBlock& block);
  void MTCQuarterFrame(SBlock& block, const Korva::Audio::MIDI::IConstMIDIEvent& event);
  // A time-code position into the transport: alone when the clock owns the
  // beat position, else with it.
  void LocateFromMTC(SBlock& block, int64_t position) const;
  void FollowClock(SBlock& block, const Korva::Audio::MIDI::IConstMIDIEvent& event);
  void ClockTick(SBlock& block, const Korva::Audio::MIDI::IConstMIDIEvent& event);
  void MeasureClockTempo(SBlock& block);
  void PlaceFromClock(SBlock& block, double eventTime, bool withSamplePosition) const;
  int CarriedOffset(const Korva::Audio::MIDI::IConstMIDIEvent& event) const;

  // A boolean parameter from 0 to 1: what the play and record controllers
  // map their values through.
  Korva::DataModel::Objects::CParamInfo m_switchInfo;
  STapTempo m_tap;
  SMTCFollower m_mtc;
  SClockFollower m_clock;
  int m_previousBlockLength = 0;
  Korva::Audio::MIDI::CMIDIClockGenerator m_clockSender;
  Korva::Audio::MIDI::CMTCGenerator m_mtcSender{Korva::Audio::MIDI::CMTCGenerator::ETempoAnnouncements::kOn};
};
} // namespace KorvaExt::StandAlonePlugin
