// Capture as impulse of the built-in effects a cell holds: the file holds
// the response a unit impulse gives, read back with libsndfile; captures are
// numbered without replacing a file, and nothing is written without an
// absolute documents folder.
#include "Korva/AppEngine/HostingActions/CCapturePluginAsImpulseAction.h"

#include "../ActionTestModel.h"
#include "Korva/Audio/IO/CAudioData.h"
#include "Korva/Audio/Plugin/Processing/IAudioPlugin.h"
#include "Korva/Audio/Plugin/Processing/IAudioProcessor.h"
#include "Korva/Audio/PluginHost/Values/BuiltInEffects.h"
#include "Korva/Audio/PluginHost/Values/CBuiltInPluginPropertyValue.h"
#include "Korva/DataModel/Objects/Properties/CCaptureCustomProperty.h"
#include "Support/TestFolder.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace Korva::AppEngine::HostingActions {
namespace {

// Class ids that Hold passes to LoadPluginById; the constructor's RegisterBuiltInEffects call
// comes first in every test of this fixture.
constexpr const char* kGainId = "{6975E4CA-410C-48A8-BE71-1815302743C8}";
constexpr const char* kEchoId = "{6D7CEC42-D610-4006-AAF3-71E446A82022}";
constexpr double kRate = 48000;

// What a capture file holds, as plain values. The defaults are also the answer for a file that
// does not open: zero channels and no samples, so the tests' size checks fail instead of reading
// on.
struct SFile
{
  int channels = 0;
  int rate = 0;
  int format = 0;
  // Interleaved frames.
  std::vector<float> samples;
};

SFile ReadWithSndfile(const std::string& path)
{
  // Zeroed because libsndfile expects format to be 0 before a file is opened for reading.
  SF_INFO info{};
  SFile file;
  SNDFILE* handle = sf_open(path.c_str(), SFM_READ, &info);
  if (handle == nullptr)
    return file;
  file.channels = info.channels;
  file.rate = info.samplerate;
  file.format = info.format;
  // sf_readf_float counts in frames but writes one float per channel, so the buffer needs frames
  // times channels: 100 stereo frames take 200 floats.
  file.samples.resize(static_cast<size_t>(info.frames * info.channels));
  (void)sf_readf_float(handle, file.samples.data(), info.frames);
  sf_close(handle);
  return file;
}

// The folder of the current test's captures.
std::string g_folder;
// A plain function cannot capture the fixture, so it reads the path from g_folder, which the
// constructor fills before a capture can ask for it.
std::string TestFolder()
{
  return g_folder;
}
std::string NoFolder()
{
  return "";
}
std::string RelativeFolder()
{
  return "Documents";
}

// Builds a model with a 48000 Hz rate, blocks of 512 and an empty cell. The constructor leaves the
// action unconnected: Hold fills the cell and then connects, and a test that wants the cell empty
// connects by itself.
class CCaptureTest : public ::testing::Test
{
protected:
  CCaptureTest()
  {
    (void)Audio::PluginHost::RegisterBuiltInEffects("Trellion", 2);
    g_folder = folder.GetPath();
    auto& rate = model.AddParam("dsp.sample_rate");
    // The range is widened before the value is set, so that 48000 lies inside it.
    rate.GetWritableInfo().SetMax(192000);
    rate.SetValue(kRate);
    model.AddParam("dsp.max_block_size", 512);
    model.AddParam("dsp.connected_inputs_count", 2);
    model.AddParam("dsp.connected_outputs_count", 2);
    cell = new DataModel::Objects::CCaptureCustomProperty();
    EXPECT_TRUE(
        model.objects.AddObject("cell", DataModel::CDynamicObjectBuilder().CreateForCustomProperty(*cell, true), true));
    action.SetObjectIds("cell", "dsp.sample_rate", "dsp.max_block_size");
    action.SetFolderProvider(&TestFolder);
    (void)action.SetMessageLog(&model.log);
  }
  // A destructor's body runs before the members are destroyed, so the action lets go while the
  // model and its cell still exist.
  ~CCaptureTest() override { action.Disconnect(); }

  // The cell holds the built-in effect of classId, its parameters set.
  void Hold(const char* classId, const std::vector<std::pair<int, double>>& params)
  {
    Audio::PluginHost::CBuiltInPluginPropertyValue value;
    Audio::DSP::AudioInitSettings settings;
    settings.sampleRate = kRate;
    settings.maxBlockSize = 512;
    value.InitAudio(settings);
    ASSERT_TRUE(value.LoadPluginById(classId));
    auto& processor = value.GetPlugin()->Get()->GetAudioProcessor();
    for (const auto& [index, position] : params)
      processor.GetParameters().GetAt(index)->SetValue(position);
    // The cell gets the value after the parameters are set, and the action connects last, so a
    // capture starts from exactly this state.
    cell->SetValue(value);
    ASSERT_TRUE(action.Connect(model));
  }

  Korva::Testing::CTestFolder folder;
  AppEngine::Testing::CActionTestModel model;
  DataModel::Objects::CCaptureCustomProperty* cell = nullptr; // owned by the model
  CCapturePluginAsImpulseAction action;
};

TEST_F(CCaptureTest, GainGivesOneSampleAtItsLinearGainInAMonoFile)
{
  // 20 dB is a factor of 10^(20/20) = 10, the height expected of the single sample below.
  Hold(kGainId, {{1, 20.0}}); // +20 dB
  const std::string path = action.Capture();
  // rfind with position 0 tests for a prefix; the number that follows depends on earlier captures
  // in the process and is left open.
  EXPECT_EQ(path.rfind(folder.GetPath() + "/IRCapture", 0), 0u);
  EXPECT_TRUE(path.ends_with(".wav"));
  const SFile file = ReadWithSndfile(path);
  EXPECT_EQ(file.rate, 48000);
  // The mask drops the container bits and leaves the sample encoding. Float matters here: an
  // integer encoding could not hold 10.0, which is above full scale.
  EXPECT_EQ(file.format & SF_FORMAT_SUBMASK, SF_FORMAT_FLOAT);
  EXPECT_EQ(file.channels, 1) << "two identical channels are one";
  ASSERT_EQ(file.samples.size(), 1u) << "the trailing silence is trimmed";
  EXPECT_NEAR(file.samples[0], 10.0f, 1e-4f);
}

TEST_F(CCaptureTest, EchoGivesItsHalvingRepeatsAndTheNextCaptureTheNextNumber)
{
  // Wet only, 10 ms, half feedback: the repeats come 481 samples apart, each
  // half the one before, until they fall below the silence threshold.
  Hold(kEchoId, {{1, 10.0}, {3, 50.0}, {4, 100.0}});
  const std::string first = action.Capture();
  const std::string second = action.Capture();
  // The count runs for the process: the number after the first capture's.
  ASSERT_EQ(first.rfind(folder.GetPath() + "/IRCapture", 0), 0u);
  // "/IRCapture" has 10 characters, so stoi starts at the first digit and stops at the dot of
  // ".wav".
  const int n = std::stoi(first.substr(folder.GetPath().size() + 10));
  EXPECT_EQ(second, folder.GetPath() + "/IRCapture" + std::to_string(n + 1) + ".wav");
  const SFile file = ReadWithSndfile(second);
  ASSERT_EQ(file.channels, 1);
  // 10 ms at 48000 Hz are 480 samples, and the repeat comes one sample later.
  const size_t spacing = 481;
  // 0.5^33 is about 1.16e-10 and 0.5^34 about 5.8e-11, so the 34th repeat is trimmed as silence.
  const int repeats = 33; // 0.5^33 is the last above 1e-10
  // The last repeat sits at index 33 * 481 = 15873, which makes 15874 samples with index 0
  // counted.
  ASSERT_EQ(file.samples.size(), repeats * spacing + 1);
  for (size_t k = 0; k < file.samples.size(); ++k)
  {
    // Index 0 is silent because the direct impulse is not in a wet-only output; index 481 expects
    // 0.5, index 962 expects 0.25. Powers of two are exact in a float, so the comparison needs no
    // tolerance.
    const float expected = k > 0 && k % spacing == 0 ? std::ldexp(1.0f, -static_cast<int>(k / spacing)) : 0.0f;
    ASSERT_EQ(file.samples[k], expected) << "sample " << k;
  }
  EXPECT_EQ(ReadWithSndfile(first).samples, file.samples) << "the same state gives the same response";
}

TEST_F(CCaptureTest, ACaptureNeverReplacesAFile)
{
  Hold(kGainId, {});
  int n = 0;
  // n receives the number of the path found. Writing a file there occupies that number before the
  // capture runs.
  const std::string taken = CCapturePluginAsImpulseAction::NextFreeCapturePath(folder.GetPath(), 1, n);
  std::ofstream(taken) << "an earlier capture";
  const std::string path = action.Capture();
  ASSERT_FALSE(path.empty());
  EXPECT_NE(path, taken);
  std::ifstream kept(taken);
  std::string text;
  std::getline(kept, text);
  EXPECT_EQ(text, "an earlier capture");
  const std::string next = CCapturePluginAsImpulseAction::NextFreeCapturePath(folder.GetPath(), 1, n);
  EXPECT_EQ(next, folder.GetPath() + "/IRCapture" + std::to_string(n) + ".wav");
  EXPECT_FALSE(std::filesystem::exists(next));
}

TEST_F(CCaptureTest, WithoutAnAbsoluteDocumentsFolderNothingIsWrittenAndTheLogSaysSo)
{
  Hold(kGainId, {});
  const std::filesystem::path here = std::filesystem::current_path();
  // A relative "Documents" would resolve against the working folder, so that is moved to the test
  // folder, where the emptiness check below would see anything written.
  std::filesystem::current_path(folder.GetPath());
  for (const auto provider : {&NoFolder, &RelativeFolder})
  {
    action.SetFolderProvider(provider);
    // Cleared for each provider, so that the count of 1 and message 0 belong to this round.
    model.log.Clear();
    EXPECT_EQ(action.Capture(), "");
    ASSERT_EQ(model.log.GetMessageCount(Core::IMessageLog::kError), 1);
    EXPECT_NE(std::string(model.log.GetMessageText(0)).find("no documents folder"), std::string::npos);
  }
  EXPECT_TRUE(std::filesystem::is_empty(folder.GetPath())) << "nothing written under the working folder";
  std::filesystem::current_path(here);
}

TEST_F(CCaptureTest, AnEmptyCellCapturesNothing)
{
  // Connects without Hold: an empty cell is no connection error, and the capture answers with an
  // empty path.
  ASSERT_TRUE(action.Connect(model));
  EXPECT_EQ(action.Capture(), "");
  EXPECT_TRUE(std::filesystem::is_empty(folder.GetPath()));
}

TEST_F(CCaptureTest, WithoutTheBlockSizeTheCaptureRunsInBlocksOf4096)
{
  // Must come before Hold, which connects the action with the ids set so far.
  action.SetObjectIds("cell", "dsp.sample_rate", "");
  Hold(kGainId, {});
  EXPECT_EQ(action.MakeAudioInitData().maxBlockSize, 0);
  const SFile file = ReadWithSndfile(action.Capture());
  ASSERT_EQ(file.samples.size(), 1u);
  EXPECT_NEAR(file.samples[0], 1.0f, 1e-6f);
}

} // namespace
} // namespace Korva::AppEngine::HostingActions
