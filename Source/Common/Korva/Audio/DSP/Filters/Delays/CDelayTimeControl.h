#pragma once

namespace Korva::Audio::MIDI {
class ITransportInfo;
} // namespace Korva::Audio::MIDI

namespace Korva::Audio::DSP {
class IConstFilterPropertiesVariations;
struct FilterProcessRecord;
} // namespace Korva::Audio::DSP

namespace Korva::Audio::DSP::Filters {

// Where the delay of the echo and the multi-tap delay goes and how it gets
// there: the target in samples (from ms or a note value of the host tempo),
// the glide of the current delay toward it, and the quiet mode's fade that
// takes the repeats out, lets the delay jump and brings them back.
class CDelayTimeControl
{
public:
  enum class ETempoChange
  {
    kNone,
    kChanged,
    // The first tempo seen: the delay should jump there.
    kFirst,
  };

  // From OnInitializeProcessing: a step of the delay is covered to 90 % in
  // 0.1 s, and a full fade takes 0.1 s.
  void Prepare(double sampleRate);
  // The new target: the note value's length at the host tempo with sync on
  // (0 without a tempo), else delaySamples; held within [0, longest]. In
  // quiet mode a target that moves starts the fade-out.
  void SetTarget(bool sync, double syncNote, double delaySamples, double longest);
  // Once per block with the block's transport; kNone unless sync is on and
  // the tempo changed.
  ETempoChange FollowTempo(const MIDI::ITransportInfo& transport, double sampleRate);
  // The start of a block: "Quiet Mode" (parameter quietIndex) as the block
  // ends, then the tempo of its transport.
  ETempoChange BeginBlock(const FilterProcessRecord& record, double sampleRate, int quietIndex);
  // One sample of the glide; false when the delay did not move.
  bool Glide();
  // One sample of the quiet mode's fade; true when the fade reached silence
  // and the current delay jumped to the target.
  bool StepFade();
  // The current delay at the target, no fade running.
  void Jump();

  double GetCurrent() const { return m_current; }
  double GetTarget() const { return m_target; }
  double GetFadeGain() const { return m_fadeGain; }
  bool IsQuiet() const { return m_quiet; }
  void SetQuiet(bool quiet) { m_quiet = quiet; }
  // Takes "Quiet Mode" (parameter index) from the block's end values when it
  // changes there, so the whole block runs in its new mode.
  void TakeQuietModeOfBlockEnd(const IConstFilterPropertiesVariations& variations, int index);
  bool IsStarted() const { return m_started; }
  void SetStarted(bool started) { m_started = started; }
  // A glide that is this close (squared) snaps; 0 never snaps.
  void SetSnapDistance(double squared) { m_snap = squared; }

private:
  double m_glide = 1.0;
  double m_current = 0.0;
  double m_target = 0.0;
  double m_quarterNotesPerSample = 0.0;
  bool m_syncActive = false;
  bool m_quiet = false;
  double m_fadeGain = 1.0;
  double m_fadeIncrement = 0.0;
  double m_fadeStep = 1.0;
  double m_snap = 0.0;
  bool m_started = false;
};

} // namespace Korva::Audio::DSP::Filters
