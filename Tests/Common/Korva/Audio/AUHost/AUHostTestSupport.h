#pragma once
// Shared by the AU host's tests: a few blocks of a steady signal through a
// hosted unit.

#include "Korva/Audio/DSP/FilterBase/FilterProcessRecord.h"
#include "Korva/Audio/Plugin/Processing/IAudioProcessor.h"
#include "Support/TestAudioStreams.h"

namespace Korva::Audio::AUHost::Testing {

// Three blocks of 64 frames of 0.25 on both channels of the processor's
// stereo set-up (configuration 1) at 48 kHz, into out (two channels of 64).
inline void RenderQuarterThrough(Plugin::IAudioProcessor& processor, Korva::Testing::CTestAudioStreams& out)
{
  Plugin::ProcessingSettings settings;
  settings.maxBlockSize = 64;
  settings.ioConfigurationIndex = 1;
  processor.Initialize(settings, 48000.0);
  Korva::Testing::CTestAudioStreams in(2, 64);
  in.Fill([](int, int) { return 0.25f; });
  DSP::FilterProcessRecord record;
  record.inputs = &in.Streams();
  record.outputs = &out.Streams();
  record.samplesCount = 64;
  for (int i = 0; i < 3; ++i)
    processor.Process(record);
}

} // namespace Korva::Audio::AUHost::Testing
