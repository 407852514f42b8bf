#include "Korva/Audio/DSP/Filters/Files/CConvolver.h"
#include "Korva/Audio/DSP/Filters/Files/ConvolverImpulse.h"

#include "Korva/Audio/DSP/FilterBase/CFilterProperties.h"
#include "Korva/Audio/IO/CAudioData.h"
#include "Korva/Audio/IO/CAudioDataPropertyValue.h"
#include "Korva/Core/Lifetime/RefCountItem.h"
#include "Korva/Audio/DSP/Streams/IAudioStream.h"
#include "Korva/DataModel/MetadataItems.h"
#include "Korva/DataModel/Objects/Properties/IDynamicPropertyValueLoader.h"
#include "Support/TestFolder.h"

#include "Common/Korva/Audio/DSP/Filters/EffectTestSupport.h"
#include "Support/CountingAllocator.h"
#include "Support/LockCounter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <utility>

namespace Korva::Audio::DSP::Filters {
namespace {

using namespace Testing;

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;

std::vector<Channel> MakeNoiseImpulse(int channels, int length, unsigned seed)
{
  std::vector<Channel> ir;
  for (int c = 0; c < channels; ++c)
  {
    Channel channel = Noise(length, seed + static_cast<unsigned>(c), 0.5);
    // A decaying response, as rooms give.
    for (int k = 0; k < length; ++k)
      channel[static_cast<size_t>(k)] *= static_cast<float>(std::exp(-4.0 * k / length));
    ir.push_back(channel);
  }
  return ir;
}

struct CConvolverFixture
{
  explicit CConvolverFixture(int channels = 2, int block = kBlock) : convolver(channels), hostBlock(block)
  {
    Prepare(convolver, kRate, 2, 2, hostBlock);
  }

  // Hands over the response with the given parameters, and waits until the
  // convolvers are in.
  void Load(const std::vector<Channel>& ir, ParamValues params = {}, int64_t expectedLength = -1)
  {
    LoadItem(MakeAudioDataItem(ir, kRate), std::move(params),
             expectedLength < 0 ? static_cast<int64_t>(ir[0].size()) : expectedLength);
  }
  // The same for a response item of the caller's (released here).
  void LoadItem(CustomPropertyItem* item, ParamValues params, int64_t expectedLength)
  {
    CFilterProperties properties;
    properties.InitFromFilter(convolver);
    properties.ClearAllDirty();
    params.push_back({CConvolver::kCrossfade, crossfade});
    for (const auto& [index, value] : params)
    {
      properties.GetInputParamsValues().SetValue(index, value);
      properties.GetFlags(kInputParamsGroup).GetItem(index).SetDirty();
    }
    properties.GetInputCustomProperties().SetValue(0, item);
    item->Release();
    properties.GetFlags(kInputCustomPropertiesGroup).GetItem(0).SetDirty();
    convolver.SetProperties(properties);
    // The response is ready once the worker published its length; the next
    // block swaps it in. Silent blocks play meanwhile, as a host's would.
    const double seconds = static_cast<double>(expectedLength) / kRate;
    for (int attempt = 0; attempt < 5000; ++attempt)
    {
      // Empty blocks offer the changes and swap without moving the signal.
      if (playWhileLoading)
        SwapIn();
      else
        (void)Process(convolver, {Channel(), Channel()});
      (void)convolver.UpdateOutputParams();
      if (convolver.GetPrivateOutputParamsValues().GetValue(CConvolver::kIRLength) == seconds)
        break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(convolver.GetPrivateOutputParamsValues().GetValue(CConvolver::kIRLength), seconds);
  }
  void SwapIn() { (void)Process(convolver, {Channel(hostBlock, 0.0f), Channel(hostBlock, 0.0f)}); }

  CConvolver convolver;
  int hostBlock;
  double crossfade = 0.0;
  bool playWhileLoading = true;
};

// Direct convolution in double precision at the given output indices.
double DirectFIR(const Channel& input, const Channel& ir, size_t n)
{
  double sum = 0.0;
  for (size_t k = 0; k < ir.size() && k <= n; ++k)
    sum += static_cast<double>(ir[k]) * input[n - k];
  return sum;
}

TEST(CConvolverTest, OutputEqualsTheDirectConvolutionPerChannel)
{
  struct Case
  {
    int irChannels;
    int irLength;
  };
  // Short responses run whole in the audio call; 70000 samples put a stage
  // on the realtime pool, for a mono response's copies as well.
  for (const Case c : {Case{1, 300}, Case{2, 3000}, Case{2, 70000}, Case{1, 70000}})
  {
    CConvolverFixture f;
    const std::vector<Channel> ir = MakeNoiseImpulse(c.irChannels, c.irLength, 11);
    f.Load(ir, {{CConvolver::kNormalize, 0.0}});
    f.SwapIn();
    const Channels input = {Noise(80000, 3), Noise(80000, 4)};
    const Channels output = ProcessInBlocks(f.convolver, input, kBlock);
    EXPECT_EQ(f.convolver.GetTailSize(), c.irLength) << input[0][0];
    for (int channel = 0; channel < 2; ++channel)
    {
      const Channel& response = ir[static_cast<size_t>(std::min(channel, c.irChannels - 1))];
      for (size_t n = 0; n < input[0].size(); n += 397)
        ASSERT_NEAR(output[static_cast<size_t>(channel)][n],
                    DirectFIR(input[static_cast<size_t>(channel)], response, n), 2e-4)
            << c.irLength << " channel " << channel << " sample " << n;
    }
  }
}

void WriteFloats(const std::string& path, const Channel& samples)
{
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(samples.data()),
             static_cast<std::streamsize>(samples.size() * sizeof(float)));
}

// scipy's convolution in double of input and response against output
// (direct_convolution.py): its report, and whether it passed.
std::pair<bool, std::string> CheckAgainstScipy(const Channel& input, const Channel& response, const Channel& output,
                                               double tolerance)
{
  Korva::Testing::CTestFolder folder;
  const char* names[] = {"input.f32", "response.f32", "output.f32"};
  const Channel* signals[] = {&input, &response, &output};
  std::string command =
      "\"" KORVA_SYSTEM_PYTHON "\" \"" KORVA_TEST_SOURCE_DIR "/Common/Korva/Audio/DSP/Filters/direct_convolution.py\"";
  for (int k = 0; k < 3; ++k)
  {
    WriteFloats(folder.Join(names[k]), *signals[k]);
    command += " \"" + folder.Join(names[k]) + "\"";
  }
  command += " " + std::to_string(tolerance) + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr)
    return {false, "python did not start"};
  std::string report;
  char line[512];
  while (std::fgets(line, sizeof(line), pipe) != nullptr)
    report += line;
  return {pclose(pipe) == 0, report};
}

// Long responses at the host blocks where most stages run, the long ones on
// the realtime pool: every sample from the first equals scipy's convolution,
// so no stage plays early or late and the effect adds no latency. Float
// arithmetic leaves about 1.4e-6 of the output's rms; a stage off by a
// sample would leave an error of its own size.
TEST(CConvolverTest, LongResponsesEqualScipysConvolutionSampleForSample)
{
  struct Case
  {
    int hostBlock;
    int irChannels;
    int irLength;
  };
  for (const Case c : {Case{64, 2, 200000}, Case{256, 1, 100000}})
  {
    CConvolverFixture f(2, c.hostBlock);
    std::vector<Channel> ir = MakeNoiseImpulse(c.irChannels, c.irLength, 21);
    // Outputs near the input's scale, so that the tolerance is one of float
    // arithmetic.
    for (Channel& channel : ir)
      for (float& sample : channel)
        sample *= static_cast<float>(8.0 / std::sqrt(c.irLength));
    f.Load(ir, {{CConvolver::kNormalize, 0.0}});
    f.SwapIn();
    const int frames = c.irLength + 20000;
    const Channels input = {Noise(frames, 31), Noise(frames, 32)};
    const Channels output = ProcessInBlocks(f.convolver, input, c.hostBlock);
    for (int channel = 0; channel < 2; ++channel)
    {
      const auto [passed, report] = CheckAgainstScipy(input[static_cast<size_t>(channel)],
                                                      ir[static_cast<size_t>(std::min(channel, c.irChannels - 1))],
                                                      output[static_cast<size_t>(channel)], 5e-6);
      EXPECT_TRUE(passed) << "host block " << c.hostBlock << " channel " << channel << ": " << report;
      RecordProperty("scipy" + std::to_string(c.hostBlock) + "ch" + std::to_string(channel), report);
    }
  }
}

// The stages start from the host block and grow fourfold; from 4096 samples
// and 16 host blocks they run on the worker.
TEST(CConvolverTest, TheStagesFollowTheHostBlock)
{
  struct Case
  {
    int head;
    int64_t length;
    std::vector<SConvolverStage> stages;
  };
  const Case cases[] = {
      {64, 4096, {{256, false}}},
      {256, 4096, {}},
      {1024, 4096, {}},
      {64, 65536, {{256, false}, {1024, false}, {4096, true}}},
      {256, 65536, {{1024, false}, {4096, true}}},
      {1024, 65536, {{4096, false}}},
      {64, 524288, {{256, false}, {1024, false}, {4096, true}, {16384, true}}},
      {256, 524288, {{1024, false}, {4096, true}, {16384, true}}},
      {1024, 524288, {{4096, false}, {16384, true}}},
      // A host block that is not a power of two counts as the next one up.
      {100, 32000, {{512, false}, {2048, false}}},
      {0, 40000, {{4, false}, {16, false}, {64, false}, {256, false}, {1024, false}, {4096, true}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChooseConvolverStages(c.head, c.length), c.stages) << c.head << " " << c.length;
}

TEST(CConvolverTest, MixZeroIsDryAndTrimsKeepTheThirdQuarter)
{
  CConvolverFixture dry;
  dry.Load(MakeNoiseImpulse(2, 1000, 5), {{CConvolver::kMix, 0.0}});
  dry.SwapIn();
  const Channels input = {Noise(2048, 1), Noise(2048, 2)};
  const Channels output = ProcessInBlocks(dry.convolver, input, kBlock);
  for (size_t k = 0; k < input[0].size(); ++k)
    ASSERT_NEAR(output[0][k], input[0][k], 1e-6) << k;

  // One impulse in each quarter of 4000 samples, of amplitudes 1 to 4.
  Channel marked(4000, 0.0f);
  for (int quarter = 0; quarter < 4; ++quarter)
    marked[static_cast<size_t>(quarter * 1000 + 10)] = static_cast<float>(quarter + 1) * 0.1f;
  CConvolverFixture trimmed;
  trimmed.Load({marked}, {{CConvolver::kNormalize, 0.0}, {CConvolver::kStart, 50.0}, {CConvolver::kLength, 50.0}},
               1000);
  trimmed.SwapIn();
  EXPECT_NEAR(trimmed.convolver.GetPrivateOutputParamsValues().GetValue(CConvolver::kIRLength), 1000.0 / kRate, 1e-9);
  const Channels response = ProcessInBlocks(trimmed.convolver, {Impulse(2048), Impulse(2048)}, kBlock);
  for (size_t k = 0; k < response[0].size(); ++k)
    ASSERT_NEAR(response[0][k], k == 10 ? 0.3f : 0.0f, 1e-6) << k;
}

TEST(CConvolverTest, AmplitudeNormalisationPeaksAtTheGain)
{
  CConvolverFixture f;
  f.Load(MakeNoiseImpulse(1, 500, 9), {{CConvolver::kNormalize, 2.0}, {CConvolver::kGain, 6.0}});
  EXPECT_NEAR(f.convolver.GetPrivateOutputParamsValues().GetValue(CConvolver::kIRMaxValue), std::pow(10.0, 0.3), 1e-5);
  ASSERT_TRUE(f.convolver.UpdateOutputData());
  EXPECT_GT(f.convolver.GetOutputCurves().GetValue(1).Evaluate(1000.0), 0.0);
}

// A new response fades in over "IR Crossfade": the output moves from the old
// response's to the new one's along a straight line.
TEST(CConvolverTest, ANewResponseCrossfadesFromTheOld)
{
  CConvolverFixture f;
  f.Load({Channel{1.0f}}, {{CConvolver::kNormalize, 0.0}});
  f.SwapIn();
  (void)Process(f.convolver, {Channel(kBlock, 1.0f), Channel(kBlock, 1.0f)});
  f.crossfade = 10.0;
  f.playWhileLoading = false;
  f.Load({Channel{0.5f, 0.0f}}, {{CConvolver::kNormalize, 0.0}});
  // 10 ms at 48 kHz: 480 samples from 1 down to 0.5.
  const Channels output = ProcessInBlocks(f.convolver, {Channel(1024, 1.0f), Channel(1024, 1.0f)}, kBlock);
  EXPECT_NEAR(output[0][0], 1.0f, 1e-6f);
  EXPECT_NEAR(output[0][240], 0.75f, 0.01f);
  EXPECT_NEAR(output[0][1023], 0.5f, 1e-6f);
  for (size_t k = 1; k < output[0].size(); ++k)
    ASSERT_LE(output[0][k], output[0][k - 1] + 1e-6f) << k;
}

// Channels beyond the block's input streams convolve silence; nothing reads
// a stream that is not there.
TEST(CConvolverTest, OutputsBeyondTheInputsConvolveSilence)
{
  CConvolverFixture f;
  f.Load(MakeNoiseImpulse(2, 500, 4), {{CConvolver::kNormalize, 0.0}});
  f.SwapIn();
  const Channels output = Process(f.convolver, {Impulse(kBlock)}, 2);
  ASSERT_EQ(output.size(), 2u);
  EXPECT_NE(output[0][0], 0.0f);
  for (float sample : output[1])
    ASSERT_EQ(sample, 0.0f);
}

TEST(CConvolverTest, ProcessesBlocksWithoutAllocatingOrLocking)
{
  CConvolverFixture f;
  f.Load(MakeNoiseImpulse(2, 70000, 3), {{CConvolver::kNormalize, 0.0}});
  f.SwapIn();
  const Channels input = {Noise(kBlock, 1), Noise(kBlock, 2)};
  (void)Process(f.convolver, input);
  CDynamicAudioStreams inputs;
  CDynamicAudioStreams outputs;
  for (CDynamicAudioStreams* streams : {&inputs, &outputs})
  {
    streams->SetSize(2);
    for (int channel = 0; channel < 2; ++channel)
      streams->GetItem(channel).SetSize(kBlock);
  }
  std::copy(input[0].begin(), input[0].end(), inputs.GetItem(0).GetWriteData());
  FilterProcessRecord record;
  record.inputs = &inputs;
  record.outputs = &outputs;
  record.samplesCount = kBlock;
  // 200 blocks start and collect the stage on the realtime pool 12 times.
  Korva::Testing::CAllocationCounter counter;
  Korva::Testing::CBlockingLockCounter locks;
  for (int block = 0; block < 200; ++block)
    f.convolver.Process(record);
  EXPECT_EQ(counter.GetThreadAllocations(), 0);
  if (Korva::Testing::CBlockingLockCounter::IsAvailable())
  {
    EXPECT_EQ(locks.GetThreadLocks(), 0);
  }
}

// The response's metadata: shared by reference, lockable against presets, and
// the audio-file loaders that keep a file's own rate; a file sox wrote, loaded
// through it, is the response the convolver plays.
TEST(CConvolverTest, TheResponseMetadataLoadsAudioFilesAtTheirOwnRate)
{
  using DataModel::Objects::IDynamicPropertyValueLoader;
  CConvolverFixture f;
  const auto* metadata = f.convolver.GetInputCustomPropertiesInfo().GetAt(0)->GetMetadata();
  ASSERT_NE(metadata, nullptr);
  double isReference = -1.0;
  ASSERT_TRUE(DataModel::ReadMetadataParam(metadata, "is_reference", isReference));
  EXPECT_EQ(isReference, 1.0);
  DataModel::ICaptureParam* locked = DataModel::GetLockedParam(metadata);
  ASSERT_NE(locked, nullptr);
  EXPECT_EQ(locked->GetValue(), 0.0);
  EXPECT_STREQ(locked->GetInfo().GetName(), "Locked");
  EXPECT_STREQ(locked->GetInfo().GetDescription(), "If true, item is Locked when loading presets");
  DataModel::ReleaseMetadataItem<DataModel::ICaptureParam>(metadata, locked, DataModel::Ids::kICaptureParam);

  Korva::Testing::CTestFolder folder;
  const std::string path = folder.Join("room.wav");
  // A short decaying tone, as sox writes it at the given rate.
  const auto writeResponse = [](const std::string& file, int rate) {
    const std::string command = "sox -D -r " + std::to_string(rate) + " -n -b 24 -c 1 '" + file +
                                "' synth 480s sine 900 fade 0 480s 400s 2>/dev/null";
    return std::system(command.c_str()) == 0;
  };
  ASSERT_TRUE(writeResponse(path, 44100));
  auto* factory = const_cast<Runtime::IClonableNamedObjectsFactory*>(metadata);
  const char* loaderId = IDynamicPropertyValueLoader::GetInterfaceId();
  std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> response;
  for (const char* name :
       {"wav_file_loader", "flac_file_loader", "mp3_file_loader", "aiff_file_loader", "aif_file_loader"})
  {
    SCOPED_TRACE(name);
    auto* loader = static_cast<IDynamicPropertyValueLoader*>(factory->CreateObject(name, loaderId, nullptr));
    ASSERT_NE(loader, nullptr);
    std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> value(loader->Load(path.c_str()));
    EXPECT_TRUE(factory->ReleaseObject(loader, loaderId));
    ASSERT_NE(value, nullptr);
    auto* audio = static_cast<CAudioDataPropertyValue*>(value->GetInterface(CAudioDataPropertyValue::GetClassId()));
    ASSERT_NE(audio, nullptr);
    EXPECT_FALSE(audio->IsAutoResample());
    EXPECT_EQ(audio->GetSampleRate(), 44100.0);
    response = std::move(value);
  }

  // At the processing rate the response is the file's samples: an impulse
  // gives them back on both channels.
  const std::string sameRate = folder.Join("same.wav");
  ASSERT_TRUE(writeResponse(sameRate, 48000));
  auto* loader = static_cast<IDynamicPropertyValueLoader*>(factory->CreateObject("wav_file_loader", loaderId, nullptr));
  ASSERT_NE(loader, nullptr);
  response.reset(loader->Load(sameRate.c_str()));
  EXPECT_TRUE(factory->ReleaseObject(loader, loaderId));
  ASSERT_NE(response, nullptr);
  const auto* data = static_cast<const IAudioData*>(response->GetInterface(IAudioData::GetInterfaceId()));
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(data->GetSamplesCount(), 480u);
  const Channel ir(data->GetStreams().GetAt(0)->GetReadData(), data->GetStreams().GetAt(0)->GetReadData() + 480);
  f.LoadItem(new Core::MTRefCountItem<DataModel::Objects::IDynamicPropertyValue*>(response.release()),
             {{CConvolver::kNormalize, 0.0}}, 480);
  f.SwapIn();
  const Channels output = ProcessInBlocks(f.convolver, {Impulse(1024), Impulse(1024)}, kBlock);
  for (int channel = 0; channel < 2; ++channel)
    for (size_t n = 0; n < 1024; ++n)
      ASSERT_NEAR(output[static_cast<size_t>(channel)][n], n < ir.size() ? ir[n] : 0.0f, 1e-5)
          << "channel " << channel << " sample " << n;
}

} // namespace
} // namespace Korva::Audio::DSP::Filters
