// The built VST2 deliverables as a host meets them: our own VST2 host
// scans them, loads them from a folder, runs their audio and MIDI and moves
// their state, and what the effect gives equals the product's core run
// directly through the plug-in framework.

#include "Korva/Audio/DSP/FilterBase/FilterProcessRecord.h"
#include "Korva/Audio/DSP/FilterBase/IFilter.h"
#include "Korva/Audio/MIDI/CBufferMIDITarget.h"
#include "Korva/Audio/MIDI/CMIDIEvent.h"
#include "Korva/Audio/Plugin/Processing/CAudioPluginFromCore.h"
#include "Korva/Audio/Plugin/Internals/CAudioPluginInternals.h"
#include "Korva/Audio/Plugin/Factories/PluginCreationRecord.h"
#include "Korva/Audio/VSTHost/CVSTPluginAdapter.h"
#include "Korva/Audio/VSTHost/VSTPluginLoading.h"
#include "Korva/Serialization/Xml/CXmlDataObject.h"
#include "Products/Trellion/TrellionDefinition.h"
#include "Support/TestAudioStreams.h"
#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace KorvaExt::VSTPlugin {
namespace {
namespace fs = std::filesystem;
using Korva::Audio::VSTHost::CVSTPluginAdapter;
using Korva::Testing::CTestAudioStreams;

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;

// Gives null when the load fails, so the tests assert the pointer before using it. An adapter that
// is returned has already been initialised and started, and the caller owns it.
std::unique_ptr<CVSTPluginAdapter> Open(const char* module)
{
  std::unique_ptr<CVSTPluginAdapter> adapter(Korva::Audio::VSTHost::OpenVSTPlugin(module, 0));
  if (adapter != nullptr)
  {
    Korva::Audio::Plugin::ProcessingSettings settings;
    settings.maxBlockSize = kBlock;
    adapter->GetAudioProcessor().Initialize(settings, kRate);
    adapter->GetAudioProcessor().Start();
  }
  return adapter;
}

// The same core as the effect deliverable, run by the framework directly.
std::unique_ptr<Korva::Audio::Plugin::CAudioPluginFromCore> OpenDirect()
{
  namespace Definition = PluginsFilters::TrellionDefinition;
  Korva::Audio::Plugin::PluginCreationRecord record;
  Korva::Audio::Plugin::ResetPluginCreationRecord(record);
  // Core, product info and options must all be asked for with kEffect: the hosted run loads the
  // effect module, and mixing in the other deliverable would compare two different products.
  record.core = Definition::CreateCore(PluginsFilters::EDeliverable::kEffect);
  record.productInfo = &Definition::GetProductInfo(PluginsFilters::EDeliverable::kEffect);
  record.packageInfo = &Definition::GetPackageInfo();
  record.options = Definition::GetOptions(PluginsFilters::EDeliverable::kEffect);
  auto plugin = std::make_unique<Korva::Audio::Plugin::CAudioPluginFromCore>(
      std::make_unique<Korva::Audio::Plugin::CAudioPluginInternals>(record, "VST"));
  Korva::Audio::Plugin::ProcessingSettings settings;
  settings.resetToDefaults = false;
  settings.maxBlockSize = kBlock;
  plugin->GetAudioProcessor().Initialize(settings, kRate);
  plugin->GetAudioProcessor().Start();
  return plugin;
}

// Blocks of a sine on every input channel, each channel its own frequency;
// gives every output sample, channel after channel within each block.
std::vector<float> Render(Korva::Audio::Plugin::IAudioProcessor& processor, int inputs, int outputs, int blocks)
{
  CTestAudioStreams in(inputs, kBlock), out(outputs, kBlock);
  std::vector<float> rendered;
  for (int block = 0; block < blocks; ++block)
  {
    // The phase runs on across blocks: block 1, k 0 is sample 256, which gives 2.56 radians on
    // channel 0 and 5.12 on channel 1. Different frequencies also let swapped channels show up as
    // a mismatch.
    in.Fill([&](int channel, int k) {
      return 0.3f * static_cast<float>(std::sin((block * kBlock + k) * 0.01 * (channel + 1)));
    });
    Korva::Audio::DSP::FilterProcessRecord record;
    record.inputs = &in.Streams();
    record.outputs = &out.Streams();
    record.samplesCount = kBlock;
    processor.Process(record);
    for (int c = 0; c < outputs; ++c)
    {
      // With 2 outputs each block adds 512 values, so index 700 in a failure message is block 1,
      // channel 0, frame 188.
      const std::vector<float> channel = out.Channel(c);
      rendered.insert(rendered.end(), channel.begin(), channel.end());
    }
  }
  return rendered;
}

// Failures here are recorded without ending the test, and a save that gives no buffer yields an
// empty string.
std::string SaveState(Korva::Serialization::ISerialize& plugin)
{
  Korva::Serialization::CXmlDataObject document("Preset");
  EXPECT_TRUE(plugin.SerializeTo(document));
  char* text = nullptr;
  EXPECT_TRUE(document.SaveToString(text));
  std::string result = text != nullptr ? text : "";
  // The buffer is the caller's to free, so its text is copied into result first; on null the
  // delete does nothing.
  delete[] text;
  return result;
}

TEST(VSTPluginModuleTest, OurHostLoadsBothDeliverablesWithTheirParametersAndExtension)
{
  for (const char* module : {KORVA_VST_EFFECT_MODULE, KORVA_VST_INSTRUMENT_MODULE})
  {
    SCOPED_TRACE(module);
    auto plug = Open(module);
    ASSERT_NE(plug, nullptr);
    // The expected values are chosen by finding "synth" anywhere in the path, folders included, so
    // the effect's path must not contain that word.
    const bool synth = std::string(module).find("synth") != std::string::npos;
    EXPECT_EQ(plug->GetEffect()->uniqueID, synth ? 0x66633030 : 0x316B6831);
    // The host names a plug-in by its effect name.
    EXPECT_STREQ(plug->GetProductInfo().GetName(), synth ? "VT Trellion Synth" : "VT Trellion");
    EXPECT_STREQ(plug->GetProductInfo().GetMaker(), "Vantrel Audio");
    EXPECT_EQ(plug->GetExtensionLevel(), 2) << "the maker's extension is found";
    auto& params = plug->GetAudioProcessor().GetParameters();
    ASSERT_GT(params.GetCount(), 1);
    EXPECT_STREQ(params.GetAt(0)->GetInfo().GetName(), "Bypass");
    EXPECT_EQ(plug->GetEffect()->numParams, params.GetCount());
    // The call passes no buffer length, so the array is much larger than the short text expected,
    // and zeroed so that it ends even if nothing is written.
    char display[64] = {};
    plug->GetEffect()->dispatcher(plug->GetEffect(), VST2::effGetParamDisplay, 0, 0, display, 0.0f);
    EXPECT_STREQ(display, "Off");
  }
}

TEST(VSTPluginModuleTest, AudioThroughTheEffectEqualsTheGridRunDirectly)
{
  auto plug = Open(KORVA_VST_EFFECT_MODULE);
  ASSERT_NE(plug, nullptr);
  auto direct = OpenDirect();
  const int inputs = plug->GetEffect()->numInputs;
  const int outputs = plug->GetEffect()->numOutputs;
  const std::vector<float> hosted = Render(plug->GetAudioProcessor(), inputs, outputs, 20);
  const std::vector<float> expected = Render(direct->GetAudioProcessor(), inputs, outputs, 20);
  ASSERT_EQ(hosted.size(), expected.size());
  double energy = 0.0;
  for (size_t i = 0; i < hosted.size(); ++i)
  {
    // Equality here allows 4 units in the last place, and the first mismatch ends the test instead
    // of reporting thousands of samples.
    ASSERT_FLOAT_EQ(hosted[i], expected[i]) << "sample " << i;
    energy += double(hosted[i]) * hosted[i];
  }
  // Two silent outputs would also be equal, so some sound is required. One channel passed
  // unchanged would give about 0.045 * 5120 = 230, far above the limit.
  EXPECT_GT(energy, 1.0) << "the default grid lets sound through";
}

TEST(VSTPluginModuleTest, StateMovesBetweenInstancesThroughTheChunk)
{
  auto first = Open(KORVA_VST_EFFECT_MODULE);
  auto second = Open(KORVA_VST_EFFECT_MODULE);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  auto& params = first->GetAudioProcessor().GetParameters();
  // Index 0 is Bypass, so the test moves another parameter: index 2 when there are at least three,
  // index 1 when there are two.
  const int last = params.GetCount() > 2 ? 2 : 1;
  const auto& info = params.GetAt(last)->GetInfo();
  params.GetAt(last)->SetValue(info.GetMin() + 0.3 * (info.GetMax() - info.GetMin()));
  const std::string saved = SaveState(*first);
  Korva::Serialization::CXmlDataObject document("Preset");
  ASSERT_TRUE(document.LoadFromString(saved.c_str(), saved.size()));
  ASSERT_TRUE(second->DeSerializeFrom(document));
  // The tolerance grows with the range, 1e-4 for a span of 100, and the small constant keeps it
  // above zero when the span is tiny.
  EXPECT_NEAR(second->GetAudioProcessor().GetParameters().GetAt(last)->GetValue(), params.GetAt(last)->GetValue(),
              1e-6 * (info.GetMax() - info.GetMin()) + 1e-9);
  // Comparing the whole text also covers the parameters that were not moved and anything else the
  // plug-in saves.
  EXPECT_EQ(SaveState(*second), saved);
}

TEST(VSTPluginModuleTest, OurScannerIndexesTheModuleFolder)
{
  Korva::Testing::CTestFolder folder;
  // The scan is given the effect's folder alone, yet both names are expected below, so the
  // instrument must be built into that folder too.
  const fs::path modules = fs::path(KORVA_VST_EFFECT_MODULE).parent_path();
  // The scanner is a program of ours: under the leak checker the module's
  // font caches would fail its exit status, so the child checks no leaks.
  const std::string command = std::string("ASAN_OPTIONS=detect_leaks=0 \"") + KORVA_RUNLIB +
                              "\" --RunLib PluginsScanExec \"" + folder.GetPath() +
                              "\" \"" + modules.string() + "\" > /dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::string records;
  for (const auto& entry : fs::recursive_directory_iterator(folder.GetPath()))
    if (entry.path().extension() == ".plgnfo")
    {
      std::ifstream file(entry.path());
      std::stringstream text;
      text << file.rdbuf();
      records += text.str();
    }
  EXPECT_NE(records.find("pluginName=\"VT Trellion Synth\""), std::string::npos) << records;
  // The closing quote matters: without it this search would also match the synth's record and pass
  // with the effect missing.
  EXPECT_NE(records.find("pluginName=\"VT Trellion\""), std::string::npos) << records;
}

} // namespace
} // namespace KorvaExt::VSTPlugin
