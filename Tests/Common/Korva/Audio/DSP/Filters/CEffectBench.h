#pragma once

#include "Korva/Audio/DSP/Streams/CDynamicAudioStream.h"
#include "Korva/Audio/DSP/FilterBase/CFilterProperties.h"
#include "Korva/Audio/DSP/FilterBase/CFilterPropertiesVariations.h"
#include "Korva/Audio/DSP/FilterBase/FilterProcessRecord.h"
#include "Korva/Audio/DSP/FilterBase/IFilter.h"
#include "Support/CScriptedTransport.h"

#include <vector>

namespace Korva::Audio::DSP::Filters::Testing {

using Signal = std::vector<std::vector<float>>;

using Korva::Testing::CScriptedTransport;

// Drives one effect the way the plug-in framework does: initialised with the
// defaults, parameters set by index, signals processed in blocks through
// streams built once.
class CEffectBench
{
public:
  CEffectBench(IFilter& filter, double sampleRate, int blockSize, int inputs = -1, int outputs = -1,
               int configurationIndex = -1);

  // Drives a copy of the model's filter (a clone) as it stands, without
  // initialising it, with the model's channels, block size and parameters.
  CEffectBench(IFilter& clone, const CEffectBench& model);

  IFilter& GetFilter() { return m_filter; }
  // Sets parameter index to value (and nothing else) through SetProperties.
  void SetParam(int index, double value);
  void SetPrivateParam(int index, double value);
  const CFilterProperties& GetProperties() const { return m_properties; }
  // The whole signal in blocks; the output has one channel per output.
  Signal Run(const Signal& input);
  // One block of the prepared streams as they stand (for counting).
  void ProcessPrepared(int samples);
  // A ramp of parameter index from its current value to target over one
  // block of the signal's first samples; returns the output of that block.
  Signal RunRamp(const Signal& input, int index, double target);

  // Every later block carries the transport, moved on after each block.
  void SetTransport(CScriptedTransport* transport) { m_transport = transport; }

  int GetInputs() const { return m_inputs.GetCount(); }
  int GetOutputs() const { return m_outputs.GetCount(); }
  CDynamicAudioStreams& GetInputStreams() { return m_inputs; }
  CDynamicAudioStreams& GetOutputStreams() { return m_outputs; }
  FilterProcessRecord& GetRecord() { return m_record; }

private:
  void MakeStreams(int inputs, int outputs);

  IFilter& m_filter;
  int m_blockSize;
  CFilterProperties m_properties;
  CDynamicAudioStreams m_inputs;
  CDynamicAudioStreams m_outputs;
  FilterProcessRecord m_record;
  CScriptedTransport* m_transport = nullptr;
};

// Signals of a given channel count and length.
Signal MakeSine(int channels, int samples, double frequency, double sampleRate, double amplitude = 1.0);
Signal MakeConstant(int channels, int samples, float value);
Signal MakeImpulse(int channels, int samples, float value = 1.0f);
float PeakOf(const std::vector<float>& samples, int from = 0, int to = -1);
bool AllFinite(const Signal& signal);

} // namespace Korva::Audio::DSP::Filters::Testing
