#pragma once

#include "Korva/Audio/MIDI/ITransportInfo.h"
#include "Korva/Audio/VST3Host/Interfaces/VST3Interfaces.h"

namespace KorvaExt::VST3Plugin {
// The host's transport of one block as the core reads it: every answer
// looks at the context's validity flags (0 or false without a context or a
// valid field). Valid for the block only; audio thread.
class CVST3TransportInfo final : public Korva::Audio::MIDI::ITransportInfo
{
public:
  explicit CVST3TransportInfo(const Steinberg::Vst::ProcessContext* context) : m_context(context) {}

  double GetTempo() const override;
  int GetTimeSignatureNumerator() const override;
  int GetTimeSignatureDenominator() const override;
  bool IsPlaying() const override { return Has(Steinberg::Vst::ProcessContext::kPlaying); }
  bool IsLooping() const override { return Has(Steinberg::Vst::ProcessContext::kCycleActive); }
  bool IsRecording() const override { return Has(Steinberg::Vst::ProcessContext::kRecording); }
  int64_t GetSamplePosition() const override;
  double GetTimeInSeconds() const override;
  double GetQuarterNotePosition() const override;
  double GetBarStartPosition() const override;
  double GetLoopStart() const override;
  double GetLoopEnd() const override;
  int GetSMPTEFrameRate() const override;
  double GetSMPTEOffset() const override;

private:
  bool Has(Steinberg::uint32 flag) const { return m_context != nullptr && (m_context->state & flag) != 0; }

  const Steinberg::Vst::ProcessContext* m_context;
};
} // namespace KorvaExt::VST3Plugin
