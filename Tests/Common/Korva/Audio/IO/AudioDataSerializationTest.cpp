/*
 * Checks how audio data is turned into a keyed document and back. Planar and Interleaved build the
 * sources, SerializeAudioData writes them to a document or a key recorder, and
 * DeSerializeAudioData returns a new object or null, which RoundTrip chains into one step. The
 * cases cover key order, sample and layout fidelity, strided, constant and silent channels,
 * incremental documents that build on earlier data, and documents that must be refused. The last
 * test compares the written bytes with stored corpus files, so a change of the format shows up
 * there as well.
 */
#include "AudioDataTestSupport.h"

#include <Korva/Audio/IO/AudioDataSerialization.h>
#include <Korva/Audio/IO/CAudioData.h>
#include <Korva/Serialization/DataObjects/CIncrementalMemDataObject.h>
#include <Korva/Serialization/DataObjects/CMemDataObject.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace Korva::Audio {
namespace {

using Testing::CKeyRecorder;

// The first channel sets the length, so the list must not be empty and no other channel may be
// longer than the first. EXPECT is used because ASSERT needs a function that returns void.
std::unique_ptr<CAudioData> Planar(std::vector<std::vector<float>> channels, double rate = 48000)
{
  auto data = std::make_unique<CAudioData>();
  EXPECT_TRUE(data->AllocatePlanar(static_cast<int>(channels.size()), channels[0].size()));
  for (size_t c = 0; c < channels.size(); ++c)
    std::copy(channels[c].begin(), channels[c].end(), data->GetChannels()[static_cast<int>(c)].GetWriteData());
  data->SetSampleRate(rate);
  return data;
}

// Lays all channels over one block: channel c starts at offset c and steps by the channel count.
// Six values in two channels give 3 samples each, channel 1 reading 2, 4, 6 from 1 to 6. The
// number of values must be a multiple of the channel count, or the division drops the rest.
std::unique_ptr<CAudioData> Interleaved(const std::vector<float>& frames, int channels, double rate = 44100)
{
  auto data = std::make_unique<CAudioData>();
  const int count = static_cast<int>(frames.size()) / channels;
  auto* block = new float[frames.size()];
  std::copy(frames.begin(), frames.end(), block);
  data->GetChannels().SetSize(channels);
  // Only channel 0 owns the block, so it is freed once. The other channels borrow it and are valid
  // only as long as channel 0 holds it.
  for (int c = 0; c < channels; ++c)
    data->GetChannels()[c].Attach(block, count, c, channels, /*owned=*/c == 0);
  data->SetSampleRate(rate);
  EXPECT_TRUE(data->SetSamplesCount(static_cast<uint64_t>(count)));
  return data;
}

std::vector<float> Samples(const IAudioData& data, int channel)
{
  const DSP::IAudioStream& stream = *data.GetStreams().GetAt(channel);
  std::vector<float> samples;
  // Steps by the stride, so planar, interleaved and constant channels read alike; stride 0 returns
  // the first sample each time. The index is widened first so that the product cannot overflow an
  // int.
  for (int i = 0; i < stream.GetSize(); ++i)
    samples.push_back(stream.GetReadData()[static_cast<ptrdiff_t>(i) * stream.GetStride()]);
  return samples;
}

// Writes to a fresh document and reads it with no earlier data to fall back on. The result may be
// null, so callers check it before use.
std::unique_ptr<IAudioData> RoundTrip(const IAudioData& data)
{
  Serialization::CMemDataObject document;
  EXPECT_TRUE(SerializeAudioData(document, data));
  return std::unique_ptr<IAudioData>(DeSerializeAudioData(document, nullptr));
}

TEST(AudioDataSerialization, KeysAreWrittenInTheirOrder)
{
  // The lists are compared in order, not as sets. Mono takes the form of an interleaved block,
  // with one shared "samples" entry and an offset for its channel, while planar stereo stores
  // samples per channel and has no offsets.
  const struct
  {
    const char* name;
    std::unique_ptr<CAudioData> data;
    std::vector<std::string> keys;
  } cases[] = {
    {"planarStereo", Planar({{1, 2}, {3, 4}}),
     {"channelsCount", "samplesCount", "sampleRate", "interleaved", "audioChannel0Silent", "audioChannel0Increment",
      "audioChannel0Samples", "audioChannel1Silent", "audioChannel1Increment", "audioChannel1Samples"}},
    {"mono", Planar({{1, 2, 3}}),
     {"channelsCount", "samplesCount", "sampleRate", "interleaved", "silent", "samples", "audioChannel0Silent",
      "audioChannel0Increment", "audioChannel0Offset"}},
    {"interleavedStereo", Interleaved({1, 2, 3, 4}, 2),
     {"channelsCount", "samplesCount", "sampleRate", "interleaved", "silent", "samples", "audioChannel0Silent",
      "audioChannel0Increment", "audioChannel0Offset", "audioChannel1Silent", "audioChannel1Increment",
      "audioChannel1Offset"}},
  };
  for (const auto& c : cases)
  {
    CKeyRecorder recorder;
    EXPECT_TRUE(SerializeAudioData(recorder, *c.data));
    EXPECT_EQ(recorder.keys, c.keys) << c.name;
  }
  // A silent interleaved block stores its length instead of its samples;
  // channels past the tenth number themselves without padding.
  auto silent = Interleaved(std::vector<float>(24, 0.5f), 12);
  // Twelve channels share the 24 values, two samples each, and all of them are silenced so that
  // the block as a whole counts as silent.
  for (int c = 0; c < 12; ++c)
    silent->GetChannels()[c].SetSilent(true);
  CKeyRecorder recorder;
  EXPECT_TRUE(SerializeAudioData(recorder, *silent));
  // Entry 5 follows channelsCount, samplesCount, sampleRate, interleaved and silent, which is
  // where "samples" stands for a block that is not silent.
  EXPECT_EQ(recorder.keys[5], "interleavedDataLength");
  EXPECT_EQ(recorder.keys.back(), "audioChannel11Offset");
}

TEST(AudioDataSerialization, RoundTripsKeepSamplesAndLayout)
{
  auto planar = Planar({{0.25f, -1, 0.5f}, {1, 0, -0.125f}});
  auto back = RoundTrip(*planar);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetSampleRate(), 48000);
  EXPECT_EQ(Samples(*back, 0), Samples(*planar, 0));
  EXPECT_EQ(Samples(*back, 1), Samples(*planar, 1));

  auto interleaved = Interleaved({1, 2, 3, 4, 5, 6}, 2);
  back = RoundTrip(*interleaved);
  ASSERT_NE(back, nullptr);
  const DSP::IAudioStream& left = *back->GetStreams().GetAt(0);
  const DSP::IAudioStream& right = *back->GetStreams().GetAt(1);
  // The start pointers one float apart and the stride of 2 show that the channels came back as
  // views of one block, not as separate copies.
  EXPECT_EQ(right.GetReadData() - left.GetReadData(), 1);
  EXPECT_EQ(left.GetStride(), 2);
  EXPECT_EQ(Samples(*back, 0), (std::vector<float>{1, 3, 5}));
  EXPECT_EQ(Samples(*back, 1), (std::vector<float>{2, 4, 6}));

  auto silent = Interleaved({1, 2, 3, 4}, 2);
  silent->GetChannels()[0].SetSilent(true);
  silent->GetChannels()[1].SetSilent(true);
  back = RoundTrip(*silent);
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(back->GetStreams().GetAt(1)->IsSilent());
  // The source still held 1 to 4 under its silent flags. Zeros come back because a silent block's
  // samples are not stored.
  EXPECT_EQ(Samples(*back, 1), (std::vector<float>{0, 0}));

  // No samples: the channels come back without buffers.
  CAudioData empty;
  empty.GetChannels().SetSize(3);
  empty.SetSampleRate(22050);
  back = RoundTrip(empty);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetStreams().GetCount(), 3);
  EXPECT_EQ(back->GetStreams().GetAt(2)->GetReadData(), nullptr);
}

// A strided view whose buffer ends at its last sample is written up to that
// sample, never past it.
TEST(AudioDataSerialization, StridedChannelsAreWrittenWithinTheirBuffer)
{
  CAudioData data;
  data.GetChannels().SetSize(2);
  // Channel 1 starts at index 1 with stride 2, so its last sample is at 1 + 2 * 2 = 5, the end of
  // the buffer. Taking count times stride, 6 floats from index 1, would read index 6.
  std::vector<float> shared = {1, 2, 3, 4, 5, 6};  // channel 1: 2, 4, 6
  std::vector<float> own = {7, 8, 9};
  // Channel 0 has a buffer of its own, so the two channels do not form one interleaved block. The
  // vectors keep the memory and are declared after data, so data must not touch its samples once
  // they are gone.
  data.GetChannels()[0].Attach(own.data(), 3, 0, 1);
  data.GetChannels()[1].Attach(shared.data(), 3, 1, 2);
  data.SetSampleRate(8000);
  ASSERT_TRUE(data.SetSamplesCount(3));
  auto back = RoundTrip(data);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(Samples(*back, 1), (std::vector<float>{2, 4, 6}));
}

// A stride-0 channel repeats its one sample: the document carries that
// sample, and reading it back keeps it.
TEST(AudioDataSerialization, ConstantChannelsKeepTheirSample)
{
  CAudioData data;
  data.GetChannels().SetSize(2);
  float constant = 0.75f;
  std::vector<float> own = {7, 8, 9};
  data.GetChannels()[0].Attach(own.data(), 3, 0, 1);
  // Three samples at stride 0 all resolve to index 0, so a single float is enough. Reading on from
  // it as if it were an array would leave the variable.
  data.GetChannels()[1].Attach(&constant, 3, 0, 0);
  data.SetSampleRate(8000);
  ASSERT_TRUE(data.SetSamplesCount(3));
  auto back = RoundTrip(data);
  ASSERT_NE(back, nullptr);
  // Checked before Samples dereferences the pointer, since a channel can come back without a
  // buffer.
  ASSERT_NE(back->GetStreams().GetAt(1)->GetReadData(), nullptr);
  EXPECT_EQ(Samples(*back, 1), (std::vector<float>{0.75f, 0.75f, 0.75f}));
  EXPECT_EQ(Samples(*back, 0), own);
}

TEST(AudioDataSerialization, IncrementalDocumentsChangeOnlyWhatTheyHold)
{
  auto previous = Planar({{1, 2}, {3, 4}}, 96000);
  Serialization::CIncrementalMemDataObject document(nullptr);
  document.SetIncremental(true);
  const float changed[] = {30, 40};
  // The only audio key in the document. Its two floats match the samples count of the earlier
  // data; the rate, the counts and channel 0 have to come from that data.
  document.WriteData("audioChannel1Samples", changed, sizeof changed);
  // The earlier object is only borrowed: both it and the result are held by a unique_ptr, so the
  // result must be an object of its own.
  std::unique_ptr<IAudioData> next(DeSerializeAudioData(document, previous.get()));
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->GetSampleRate(), 96000);
  EXPECT_EQ(Samples(*next, 0), (std::vector<float>{1, 2}));
  EXPECT_EQ(Samples(*next, 1), (std::vector<float>{30, 40}));

  // A complete document must name its rate.
  Serialization::CMemDataObject complete;
  // The earlier data has a rate of 96000 and is passed along, yet it must not fill the gap: only
  // an incremental document inherits what it leaves out.
  complete.WriteInt("channelsCount", 1);
  complete.WriteInt64("samplesCount", 0);
  EXPECT_EQ(DeSerializeAudioData(complete, previous.get()), nullptr);
}

// Documents whose channels reach outside the memory they describe, or that
// ask for more than audio data can hold, are refused before any read.
TEST(AudioDataSerialization, HostileDocumentsAreRefused)
{
  // The edit is a plain function pointer, so the lambdas cannot capture anything and each one
  // builds its samples locally.
  struct SCase
  {
    const char* name;
    void (*edit)(Serialization::CMemDataObject&);
  };
  // Writes the entries each case shares. The rate is included so that a refusal cannot come from a
  // missing one.
  const auto base = [](Serialization::CMemDataObject& d, int channels, int64_t samples) {
    d.WriteInt("channelsCount", channels);
    d.WriteInt64("samplesCount", samples);
    d.WriteDouble("sampleRate", 44100);
  };
  const SCase cases[] = {
    {"offsetPastTheBlock",
     [](Serialization::CMemDataObject& d) {
       const float samples[4] = {1, 2, 3, 4};
       d.WriteBool("interleaved", true);
       d.WriteData("samples", samples, sizeof samples);
       d.WriteInt("audioChannel0Increment", 2);
       d.WriteInt("audioChannel0Offset", 0);
       d.WriteInt("audioChannel1Increment", 2);
       // Channel 1 would read indices 3 and 5 of a block that ends at index 3: its start is
       // inside, its second sample is not.
       d.WriteInt("audioChannel1Offset", 3);
     }},
    {"blockShorterThanTheChannels",
     [](Serialization::CMemDataObject& d) {
       const float samples[3] = {1, 2, 3};
       d.WriteBool("interleaved", true);
       d.WriteData("samples", samples, sizeof samples);
       d.WriteInt("audioChannel0Increment", 2);
       d.WriteInt("audioChannel0Offset", 0);
       d.WriteInt("audioChannel1Increment", 2);
       // Channel 1 needs indices 1 and 3, but three floats end at index 2. Channel 0, with 0 and
       // 2, still fits.
       d.WriteInt("audioChannel1Offset", 1);
     }},
    {"negativeOffset",
     [](Serialization::CMemDataObject& d) {
       const float samples[4] = {1, 2, 3, 4};
       d.WriteBool("interleaved", true);
       d.WriteData("samples", samples, sizeof samples);
       d.WriteInt("audioChannel0Increment", 2);
       // The sample before the block would be read first; the second, at -1 + 2 = 1, is inside, so
       // checking only the far end would miss it.
       d.WriteInt("audioChannel0Offset", -1);
       d.WriteInt("audioChannel1Increment", 2);
       d.WriteInt("audioChannel1Offset", 1);
     }},
    {"silentBlockWithoutLength",
     [](Serialization::CMemDataObject& d) {
       // With neither samples nor interleavedDataLength there is nothing to measure the offsets
       // against.
       d.WriteBool("interleaved", true);
       d.WriteBool("silent", true);
       d.WriteInt("audioChannel0Increment", 2);
       d.WriteInt("audioChannel0Offset", 0);
       d.WriteInt("audioChannel1Increment", 2);
       d.WriteInt("audioChannel1Offset", 1);
     }},
    {"negativeStride",
     [](Serialization::CMemDataObject& d) {
       d.WriteBool("interleaved", false);
       d.WriteInt("audioChannel0Increment", -1);
       d.WriteInt("audioChannel1Increment", 1);
     }},
    {"strideBeyondAStream",
     [](Serialization::CMemDataObject& d) {
       d.WriteBool("interleaved", false);
       // One step of 2^30 floats is 2^32 bytes, which wraps to 0 in 32-bit arithmetic.
       d.WriteInt("audioChannel0Increment", 0x40000000);
       d.WriteInt("audioChannel1Increment", 1);
     }},
    {"samplesLongerThanTheChannel",
     [](Serialization::CMemDataObject& d) {
       // Five floats for a channel of two samples. Channel 1 passes 8 bytes, exactly two floats,
       // so channel 0 alone is at fault.
       const float samples[5] = {1, 2, 3, 4, 5};
       d.WriteBool("interleaved", false);
       d.WriteInt("audioChannel0Increment", 1);
       d.WriteData("audioChannel0Samples", samples, sizeof samples);
       d.WriteInt("audioChannel1Increment", 1);
       d.WriteData("audioChannel1Samples", samples, 8);
     }},
    {"missingIncrement", [](Serialization::CMemDataObject& d) { d.WriteBool("interleaved", false); }},
  };
  for (const SCase& c : cases)
  {
    Serialization::CMemDataObject document;
    base(document, 2, 2);
    c.edit(document);
    EXPECT_EQ(DeSerializeAudioData(document, nullptr), nullptr) << c.name;
  }
  // Negative counts, 2^30 channels that hold no samples, and 2^31 samples, one more than a 32-bit
  // int can hold. The second pair shows that a samples count of zero does not excuse a huge
  // channel count.
  for (const auto& [channels, samples] : std::vector<std::pair<int, int64_t>>{
         {-1, 4}, {1 << 30, 0}, {1, -1}, {1, int64_t{1} << 31}})
  {
    Serialization::CMemDataObject document;
    base(document, channels, samples);
    EXPECT_EQ(DeSerializeAudioData(document, nullptr), nullptr) << channels << " x " << samples;
  }
  // Documents that carry a few samples but ask for gigabytes of zeroed
  // memory, through a silent channel, a wide stride or a silent block.
  const SCase hungry[] = {
    {"silentPlanarChannel",
     [](Serialization::CMemDataObject& d) {
       d.WriteBool("interleaved", false);
       // At 2^30 samples this channel alone would take 4 GiB of zeros, asked for by a handful of
       // short entries.
       d.WriteBool("audioChannel0Silent", true);
       d.WriteInt("audioChannel0Increment", 1);
     }},
    {"wideStride",
     [](Serialization::CMemDataObject& d) {
       const float samples[2] = {1, 2};
       d.WriteBool("interleaved", false);
       // The second sample would lie 777777777 floats after the first, so two stored floats would
       // need a buffer of about 3.1 GB.
       d.WriteInt("audioChannel0Increment", 777777777);
       d.WriteData("audioChannel0Samples", samples, sizeof samples);
     }},
    {"silentBlock",
     [](Serialization::CMemDataObject& d) {
       d.WriteBool("interleaved", true);
       d.WriteBool("silent", true);
       d.WriteInt64("interleavedDataLength", int64_t{1} << 31);
       d.WriteInt("audioChannel0Increment", 1);
       d.WriteInt("audioChannel0Offset", 0);
     }},
  };
  for (const SCase& c : hungry)
  {
    Serialization::CMemDataObject document;
    // The stride case carries two floats and so declares two samples; the others ask for 2^30. The
    // name is compared as a std::string because == on two char pointers would compare addresses.
    base(document, 1, c.name == std::string("wideStride") ? 2 : int64_t{1} << 30);
    c.edit(document);
    EXPECT_EQ(DeSerializeAudioData(document, nullptr), nullptr) << c.name;
  }

  // A silent block longer than its channels reach sizes only what they reach.
  Serialization::CMemDataObject longSilence;
  base(longSilence, 1, 3);
  longSilence.WriteBool("interleaved", true);
  longSilence.WriteBool("silent", true);
  // Here a huge length is accepted, because the one channel reaches only 3 samples and the buffer
  // follows that reach. Allocating by the stated length would take a terabyte or more.
  longSilence.WriteInt64("interleavedDataLength", int64_t{1} << 40);
  longSilence.WriteInt("audioChannel0Increment", 1);
  longSilence.WriteInt("audioChannel0Offset", 0);
  std::unique_ptr<IAudioData> quiet(DeSerializeAudioData(longSilence, nullptr));
  ASSERT_NE(quiet, nullptr);
  EXPECT_EQ(Samples(*quiet, 0), (std::vector<float>{0, 0, 0}));
}

} // namespace
} // namespace Korva::Audio

namespace Korva::Audio {
namespace {

// The seed corpus of the audio-data document fuzz target is what the writer
// makes of a few kinds of audio data; the committed files must stay what it
// writes (KORVA_UPDATE_FUZZ_CORPUS=1 rewrites them).
TEST(AudioDataSerialization, FuzzCorpusIsWhatTheWriterWrites)
{
  // The first of each pair becomes the file name, so renaming a seed also calls for a file of the
  // new name.
  std::vector<std::pair<std::string, std::unique_ptr<CAudioData>>> seeds;
  seeds.emplace_back("planarStereo", Planar({{0.5f, -0.25f, 1}, {0, 0.125f, -1}}));
  seeds.emplace_back("mono", Planar({{0.1f, 0.2f, 0.3f, 0.4f}}, 22050));
  seeds.emplace_back("interleaved3", Interleaved({1, 2, 3, 4, 5, 6, 7, 8, 9}, 3));
  auto silent = Interleaved({1, 2, 3, 4}, 2);
  silent->GetChannels()[0].SetSilent(true);
  silent->GetChannels()[1].SetSilent(true);
  seeds.emplace_back("silentInterleaved", std::move(silent));
  auto halfSilent = Planar({{1, 2}, {3, 4}});
  halfSilent->GetChannels()[1].SetSilent(true);
  seeds.emplace_back("planarHalfSilent", std::move(halfSilent));
  auto empty = std::make_unique<CAudioData>();
  empty->GetChannels().SetSize(2);
  seeds.emplace_back("noSamples", std::move(empty));
  auto constant = Planar({{1, 2, 3}, {0, 0, 0}});
  // Static, because the seed keeps a pointer to it: seeds is declared earlier and so is destroyed
  // after an ordinary local would be.
  static float constantSample = 0.75f;
  constant->GetChannels()[1].Attach(&constantSample, 3, 0, 0);
  seeds.emplace_back("constantChannel", std::move(constant));

  const std::string folder = std::string(KORVA_TEST_SOURCE_DIR) + "/../Fuzz/Corpus/AudioDataDocument/";
  // Only the presence of the variable counts; its value is not looked at.
  const bool update = std::getenv("KORVA_UPDATE_FUZZ_CORPUS") != nullptr;
  for (const auto& [name, data] : seeds)
  {
    Serialization::CMemDataObject document;
    ASSERT_TRUE(SerializeAudioData(document, *data));
    std::vector<uint8_t> blob(document.GetBinarySize());
    // Goes in as the room available and is then used as the length written, to which the blob is
    // cut before it is compared.
    uint64_t written = blob.size();
    ASSERT_TRUE(document.WriteBinary(blob.data(), written));
    blob.resize(written);
    const std::string path = folder + name + ".kvmm";
    // An update does not end the case: the file is closed, read back and compared like any other,
    // so an incomplete write fails here too.
    if (update)
    {
      std::FILE* file = std::fopen(path.c_str(), "wb");
      ASSERT_NE(file, nullptr);
      std::fwrite(blob.data(), 1, blob.size(), file);
      std::fclose(file);
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr) << path;
    // One byte more than expected, so that a longer file is noticed: with a blob of 100 bytes, a
    // file of 120 yields 101 and differs, where a buffer of 100 could match on the common start.
    std::vector<uint8_t> stored(blob.size() + 1);
    stored.resize(std::fread(stored.data(), 1, stored.size(), file));
    std::fclose(file);
    EXPECT_EQ(stored, blob) << name;
  }
}

} // namespace
} // namespace Korva::Audio
