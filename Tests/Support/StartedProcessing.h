#pragma once

#include "Korva/Audio/Plugin/Processing/IAudioPlugin.h"
#include "Korva/Audio/Plugin/Processing/IAudioProcessor.h"

namespace Korva::Testing {
// The plug-in's processor set up for blocks of up to maxBlockSize frames at
// sampleRate and started, as a host does before its first block.
inline Audio::Plugin::IAudioProcessor& StartProcessing(Audio::Plugin::IAudioPlugin& plugin, int maxBlockSize = 256,
                                                      double sampleRate = 48000.0)
{
  Audio::Plugin::IAudioProcessor& processor = plugin.GetAudioProcessor();
  Audio::Plugin::ProcessingSettings settings;
  settings.maxBlockSize = maxBlockSize;
  processor.Initialize(settings, sampleRate);
  processor.Start();
  return processor;
}
} // namespace Korva::Testing
