#pragma once

// What the VST2 and VST3 host-call tests share: the cells they load, the
// block lengths hosts hand, the input, the latency steps and the sample
// comparison.

#include "Common/Korva/Audio/VSTHost/VSTTestPlugin.h"

#include "Korva/Audio/Plugin/Factories/PluginCreationRecord.h"
#include "Korva/Audio/Plugin/Internals/CAudioPluginInternalsBase.h"
#include "Korva/Audio/PluginHost/Values/CBuiltInPluginPropertyValue.h"
#include "Korva/Audio/VSTHost/State/CVSTPluginPropertyLoader.h"
#include "Products/Trellion/TrellionDefinition.h"
#include "Products/Trellion/TrellionLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace KorvaExt::Testing {

inline constexpr const char* kBuiltInGain = "{6975E4CA-410C-48A8-BE71-1815302743C8}";
inline constexpr const char* kBuiltInEcho = "{6D7CEC42-D610-4006-AAF3-71E446A82022}";
inline constexpr const char* kBuiltInFilter = "{6810EFEE-7C1D-4EAF-80AF-FBA785990C51}";
inline constexpr const char* kThreeBandEQ = "/usr/lib/vst/3BandEQ-vst.so";
inline constexpr int kTestPluginDelay = 37;

// The effect deliverable's creation record, its built-in effects registered.
inline void FillProductRecord(Korva::Audio::Plugin::PluginCreationRecord& record)
{
  namespace Definition = PluginsFilters::TrellionDefinition;
  (void)Definition::RegisterProductFactories();
  record.core = Definition::CreateCore(PluginsFilters::EDeliverable::kEffect);
  record.productInfo = &Definition::GetProductInfo(PluginsFilters::EDeliverable::kEffect);
  record.packageInfo = &Definition::GetPackageInfo();
  record.options = Definition::GetOptions(PluginsFilters::EDeliverable::kEffect);
}

// A value in a cell, as the editor's loading puts it there.
inline void PutBuiltInCell(Korva::Audio::Plugin::CAudioPluginInternalsBase& internals, int cell, const char* classId)
{
  Korva::Audio::PluginHost::CBuiltInPluginPropertyValue value;
  ASSERT_TRUE(value.LoadPluginById(classId)) << classId;
  internals.GetInputCustomProperties().GetItem(cell).SetValue(value);
}
inline void PutVSTCell(Korva::Audio::Plugin::CAudioPluginInternalsBase& internals, int cell, const char* path)
{
  Korva::Audio::VSTHost::CVSTPluginPropertyLoader loader;
  std::unique_ptr<Korva::DataModel::Objects::IDynamicPropertyValue> value(loader.Load(path));
  ASSERT_NE(value, nullptr) << path << ": " << loader.GetLastError();
  internals.GetInputCustomProperties().GetItem(cell).SetValue(*value);
}

// The default shape (two rows, one grid column): PRE, a built-in gain then
// Debian's 3 Band EQ; row 1, the built-in echo; row 2, the test plug-in
// (a delay of its own); POST, the built-in filter.
inline void FillTestGrid(Korva::Audio::Plugin::CAudioPluginInternalsBase& internals, VST2Test::SControl& control)
{
  namespace Grid = PluginsFilters::Grid;
  PutBuiltInCell(internals, Grid::PreCell(0), kBuiltInGain);
  PutBuiltInCell(internals, Grid::GridCell(Grid::CRow(0), Grid::CColumn(1)), kBuiltInEcho);
  control.config.initialDelay = kTestPluginDelay;
  PutVSTCell(internals, Grid::GridCell(Grid::CRow(1), Grid::CColumn(1)), Korva::Tests::VST2TestPluginPath());
  if (std::filesystem::exists(kThreeBandEQ))
    PutVSTCell(internals, Grid::PreCell(1), kThreeBandEQ);
  PutBuiltInCell(internals, Grid::PostCell(0), kBuiltInFilter);
}

// A state opens only plug-ins of the VST folders: the test plug-in's folder
// joins them (after Debian's), before the folders are first read.
inline bool ListTestPluginFolder()
{
  const std::string folder = std::filesystem::path(Korva::Tests::VST2TestPluginPath()).parent_path().string();
  const char* listed = std::getenv("VST_PATH");
  const std::string paths =
      (listed != nullptr && listed[0] != '\0' ? std::string(listed) : std::string("/usr/lib/vst")) + ":" + folder;
  return ::setenv("VST_PATH", paths.c_str(), 1) == 0;
}

// Lengths as hosts hand them, for a maximum of 256: the maximum, none, one
// frame, odd lengths, many short ones after a long one.
inline const std::vector<int> kHostBlockLengths = {256, 0,  1,  7,   255, 3, 1,  1,   100, 256,
                                                   13,  0,  64, 200, 2,   31, 256, 5, 11,  17};

// A deterministic input: each channel its own pair of sines.
inline float HostCallSignal(int channel, int64_t k)
{
  const double t = static_cast<double>(k);
  return static_cast<float>(0.3 * std::sin(t * 0.013 * (channel + 1)) + 0.1 * std::sin(t * 0.21 + channel));
}

// The test plug-in loaded into cell with a delay of its own, and the grid's
// latency total then: PRE, the slowest row and POST add up (the default
// shape: two rows, one grid column). Four of the five steps change it.
struct SLatencyStep
{
  int cell;
  int delay;
  int total;
};
inline const SLatencyStep kLatencySteps[] = {
    {PluginsFilters::Grid::GridCell(PluginsFilters::Grid::CRow(1), PluginsFilters::Grid::CColumn(1)), 37, 37},
    {PluginsFilters::Grid::GridCell(PluginsFilters::Grid::CRow(0), PluginsFilters::Grid::CColumn(1)), 20, 37},
    {PluginsFilters::Grid::GridCell(PluginsFilters::Grid::CRow(0), PluginsFilters::Grid::CColumn(1)), 50, 50},
    {PluginsFilters::Grid::PreCell(0), 5, 55},
    {PluginsFilters::Grid::PostCell(0), 11, 66},
};
inline constexpr int kLatencyChanges = 4;

// Channel after channel, sample for sample the same, and not silence.
inline void ExpectSameSamples(const std::vector<std::vector<float>>& actual,
                              const std::vector<std::vector<float>>& expected)
{
  ASSERT_EQ(actual.size(), expected.size());
  double energy = 0.0;
  for (size_t c = 0; c < actual.size(); ++c)
  {
    ASSERT_EQ(actual[c].size(), expected[c].size()) << "channel " << c;
    for (size_t k = 0; k < actual[c].size(); ++k)
    {
      ASSERT_EQ(actual[c][k], expected[c][k]) << "channel " << c << " sample " << k;
      energy += double(actual[c][k]) * actual[c][k];
    }
  }
  EXPECT_GT(energy, 1.0) << "the grid lets sound through";
}

// Renders frames samples through the host's Block (frames, silent,
// rendered) in blocks of the lengths given, cycled.
template <class Host>
std::vector<std::vector<float>> RenderBlocks(Host& host, const std::vector<int>& lengths, int frames)
{
  std::vector<std::vector<float>> rendered;
  for (size_t i = 0; frames > 0; ++i)
  {
    const int length = std::min(lengths[i % lengths.size()], frames);
    host.Block(length, false, &rendered);
    frames -= length;
  }
  return rendered;
}

// Two hosts of the test grid: once every cell has played (the test plug-in
// sizes its delay line in its first block) and restart (host) started each
// from silence, one second in blocks of every length gives the samples of
// blocks of the maximum, and its blocks allocate nothing.
template <class Host, class Restart>
void ExpectAnyBlockLengthsRenderAsTheMaximum(Host& fixed, Host& varying, int maxBlock, Restart restart)
{
  for (Host* host : {&fixed, &varying})
  {
    for (int block = 0; block < 4; ++block)
      host->Block(maxBlock, false, nullptr);
    restart(*host);
  }
  constexpr int kFrames = 48000;
  const auto expected = RenderBlocks(fixed, {maxBlock}, kFrames);
  (void)varying.TakeBlockAllocations();
  const auto actual = RenderBlocks(varying, kHostBlockLengths, kFrames);
  EXPECT_EQ(varying.TakeBlockAllocations(), 0);
  ExpectSameSamples(actual, expected);
}

// Every sample of every channel is 0.
inline void ExpectSilence(const std::vector<std::vector<float>>& rendered)
{
  for (size_t c = 0; c < rendered.size(); ++c)
    for (size_t k = 0; k < rendered[c].size(); ++k)
      ASSERT_EQ(rendered[c][k], 0.0f) << "channel " << c << " sample " << k;
}

} // namespace KorvaExt::Testing
