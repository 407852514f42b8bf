/*
 * Lists the built-in effects as test parameters and gives the tests over them a common way to name
 * cases, run audio and compare results. A suite is instantiated with the values of kCatalogue and
 * with TestName; each case creates its effect from the entry's class id, pushes blocks through
 * ProcessBlock and can compare two outputs with LargestDifference. The place of an entry in the
 * array matters, because TestName uses the parameter's index to look back through it.
 */
#pragma once

#include "Korva/Audio/DSP/FilterBase/FilterProcessRecord.h"
#include "Korva/Audio/Plugin/Processing/IAudioProcessor.h"
#include "Support/CScriptedTransport.h"
#include "Support/TestAudioStreams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

// The built-in effects' catalogue as the saved format names it, and what the
// tests that go through every entry share.
namespace Korva::Testing {

constexpr const char* kPluginInterface = "{E900AD5C-B0A3-480f-A963-328411029EE6}";
constexpr const char* kGainId = "{6975E4CA-410C-48A8-BE71-1815302743C8}";
constexpr const char* kTitle = "Vantrel's Trellion";

// Every entry of the catalogue, as its class id names it.
struct SCatalogueEntry
{
  const char* classId;
  const char* name;
  const char* version;
  int productCode;
};

// Suites that use TestName must pass this whole array in its own order, or the index no longer
// points at the entry being named.
inline constexpr SCatalogueEntry kCatalogue[] = {
    {"{CB42E04B-F771-4880-82AC-57A284CDB8D0}", "Chorus", "1.1", 13},
    {"{5ADB5561-B9AA-473B-BA5B-4D300F352D35}", "Flanger", "1.1", 13},
    {"{0B946F98-05E6-4973-A308-4A55BD64BEAB}", "Tremolo", "1.1", 13},
    {"{F2B5C669-0630-438B-A6EF-2CB3BDE255C7}", "Sweep Filter", "1.1", 13},
    {"{1E26DE21-7494-4F09-A628-201B44DA3FBA}", "Phaser", "1.1", 13},
    {"{2ADC821C-AC0E-4534-946D-05A87B6AAAF6}", "Rotator", "1.0", 13},
    {"{EB4EC801-CB38-42DA-A28C-C38656960246}", "LP Filter", "1.0", 13},
    {"{B33F47AE-1E7E-4CAF-A4C2-1ACED596164D}", "HP Filter", "1.0", 13},
    {"{C1BAF8FC-F5CF-4217-BD04-32B802E7CE95}", "BP Filter", "1.0", 13},
    {"{6810EFEE-7C1D-4EAF-80AF-FBA785990C51}", "Filter", "1.0", 13},
    {"{6E3607C8-3026-4FC6-8762-80D5D294DA43}", "Phase Shifter", "1.0", 13},
    {"{1AD8E4DB-AABD-4E69-972A-124558AB5ED3}", "EQ", "1.0", 13},
    {"{91F631A6-407F-4D4E-BC3A-4EA47024D455}", "Micro EQ", "1.0", 13},
    {"{73303067-352C-4BCE-9ED8-E23511221F4C}", "Level", "1.0", 13},
    {"{39B8E858-55B5-4E81-B60D-9102F8C45FB9}", "Comb Filter", "1.0", 13},
    {"{89F4501D-8CE2-469F-8AF7-4D7BC9BFE44E}", "Comb Filter IIR", "1.0", 13},
    {"{C2ECC26B-2F00-4B88-BD15-E248B563D80F}", "M/S Encoder", "1", 13},
    {"{D0F7DC29-4179-475B-807A-846D2C2D4ED1}", "M/S Decoder", "1", 13},
    {"{13C22791-7711-4226-860D-9A11C85B5B3E}", "Pan", "1.0", 13},
    {"{2685CC17-92C9-412D-858F-DECDF21689AE}", "Stereo Strip", "1.0", 13},
    {kGainId, "Gain", "2.0", 13},
    {"{C5C1125E-D79A-41C9-9830-31310661BD75}", "Mute", "1.0", 13},
    {"{8062F711-6BE7-4F6A-85CD-C0A71794F225}", "Compressor", "1.0", 13},
    {"{73EFC0D3-20C1-41D8-B48D-19BEB23F8C69}", "Gate", "1.0", 13},
    {"{80D6A1AC-8230-4EF4-8B81-2A8C4B3A9D64}", "Ducker", "1.0", 13},
    {"{CC4F3247-23D4-468E-B6E6-C8C0ACD45C72}", "Bit Crusher", "1.0", 13},
    {"{DCFE8E7D-52C7-410A-A65A-5C8F367890FC}", "Wave Shaper", "1.0", 13},
    {"{FE181886-3B1B-4878-9350-1EDDEAF540A6}", "Freq Shifter", "1.1", 13},
    {"{8EFEEA2C-223F-4EA2-9839-27AA4C2771D8}", "Pitch Shifter", "1.1", 13},
    {"{A78C62F9-51FF-471C-A7DA-59C04D590F4A}", "Harmonizer", "1.0", 13},
    {"{C4987E3B-2ECA-47A0-9BE5-1EF448EECFD6}", "Harmonizer MC", "1.0", 13},
    {"{83D3D1F2-0378-408D-A9E9-2438554BA070}", "Pitch Bender", "1.0", 13},
    {"{8C480540-F857-4EEE-80CA-F98DDFB7EA98}", "Quorl Wah", "1.1", 13},
    {"{6D7CEC42-D610-4006-AAF3-71E446A82022}", "Echo", "1.3", 13},
    {"{74B23332-66DA-47B6-886D-74A832F21900}", "Reverb", "1.2", 13},
    {"{6EDD6A47-3D5E-41C9-A190-CC3BBD839AEF}", "MultiTap Delay", "1.3", 13},
    {"{4F8068AB-8D29-40CB-BFB8-A3CA0CF35ADB}", "Audio Player", "1.0", 12},
    {"{86DDD905-0FF9-4F60-94FA-1D59513D9F56}", "Convolver", "1.0", 13},
    {"{99717D10-9FBD-4CCE-92EF-158A15B81CB9}", "Audio Player", "1.0", 12},
    {"{78058F68-170C-46CC-9043-4D6AFC8D504B}", "MIDI Thru", "1.0", 2},
    {"{777A2B8E-023C-4FE4-91B4-5F1D649D2D97}", "Phase Flip", "1.0", 13},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SCatalogueEntry. Without it a failure would show the raw bytes of the entry.
inline void PrintTo(const SCatalogueEntry& entry, std::ostream* stream)
{
  *stream << entry.name;
}

// GoogleTest wants test names that are unique and free of spaces and punctuation, so only letters
// and digits are kept: "M/S Encoder" becomes MSEncoder.
inline std::string TestName(const testing::TestParamInfo<SCatalogueEntry>& info)
{
  std::string name;
  for (const char* c = info.param.name; *c != '\0'; ++c)
    if (std::isalnum(static_cast<unsigned char>(*c)))
      name += *c;
  // The two Audio Players share a name.
  const bool named = std::any_of(kCatalogue, kCatalogue + info.index, [&](const SCatalogueEntry& entry) {
    // Looks only at the entries before this one. The first Audio Player, at index 36, finds no
    // namesake and stays AudioPlayer; the one at index 38 finds it and becomes AudioPlayer2. A
    // third entry of that name would get the same "2" and clash.
    return std::string(entry.name) == info.param.name;
  });
  return named ? name + "2" : name;
}

// One block of the given length from the inputs into the outputs, at the
// transport's position, which then moves on.
inline void ProcessBlock(Audio::Plugin::IAudioProcessor& processor, CTestAudioStreams& inputs,
                         CTestAudioStreams& outputs, int samples, CScriptedTransport& transport)
{
  // The record only points at the caller's streams and transport, so it is built anew for each
  // block. The streams must have room for the given number of samples.
  Audio::DSP::FilterProcessRecord record;
  record.inputs = &inputs.Streams();
  record.outputs = &outputs.Streams();
  record.samplesCount = samples;
  record.transport = &transport;
  processor.Process(record);
  // Moved on only after processing, so the effect sees the position of the block's first sample:
  // two blocks of 64 from the start run at 0 and 64.
  transport.Advance(samples);
}

// The largest difference between two sets of channels of the same shape,
// and the sample it is at.
struct SLargestDifference
{
  double value = 0.0;
  size_t sample = 0;
};

inline SLargestDifference LargestDifference(const std::vector<std::vector<float>>& actual,
                                            const std::vector<std::vector<float>>& expected)
{
  SLargestDifference largest;
  // Channels or samples that only one side has are left out, so a caller that needs equal shapes
  // must check them itself.
  for (size_t channel = 0; channel < std::min(actual.size(), expected.size()); ++channel)
    for (size_t k = 0; k < std::min(actual[channel].size(), expected[channel].size()); ++k)
      if (std::fabs(double(actual[channel][k]) - expected[channel][k]) > largest.value)
        largest = {std::fabs(double(actual[channel][k]) - expected[channel][k]), k};
  // The strict comparison keeps the first of several equal differences. With {0.5, 0.25} against
  // {0.5, 0.5} the answer is 0.25 at sample 1; for equal data it is 0 at sample 0. The sample
  // counts within its channel, and the channel is not reported.
  return largest;
}

} // namespace Korva::Testing
