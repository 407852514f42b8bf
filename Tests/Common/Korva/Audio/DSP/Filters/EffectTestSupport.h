#pragma once

#include "Korva/Audio/DSP/FilterBase/CBaseCoreDSPFilter.h"
#include "Korva/Audio/DSP/FilterBase/CFilterProperties.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace Korva::Audio::DSP::Filters::Testing {

using Channel = std::vector<float>;
using Channels = std::vector<Channel>;
using ParamValues = std::vector<std::pair<int, double>>;

// Initialises with the defaults applied, for the given channel counts
// (negative: the configuration's).
void Prepare(IFilter& filter, double sampleRate, int inputs = -1, int outputs = -1, int maxBlock = 4096);
// Hands the filter a full parameter set: the given values, every other
// parameter at its default; the given ones are marked changed.
void SetParams(IFilter& filter, const ParamValues& values);
// One block of input.size() channels through the filter into outputs
// channels (negative: as many as inputs); the block length is the first
// input's.
Channels Process(IFilter& filter, const Channels& input, int outputs = -1);
// The same, cut into blocks of the given length.
Channels ProcessInBlocks(IFilter& filter, const Channels& input, int block, int outputs = -1);
// One block whose parameters ramp from the start set to the end set (each
// the given values over the defaults), linear per sample as the plug-in
// framework computes them.
Channels ProcessRamp(IFilter& filter, const Channels& input, const ParamValues& startValues,
                     const ParamValues& endValues, int outputs = -1);

// An audio-data custom property value holding the channels at the rate, with
// one reference for the caller.
CustomPropertyItem* MakeAudioDataItem(const Channels& channels, double sampleRate);

Channel Sine(double frequency, double sampleRate, int count, double amplitude = 0.5);
Channel Impulse(int count);
Channel Noise(int count, unsigned seed, double amplitude = 0.5);

} // namespace Korva::Audio::DSP::Filters::Testing
