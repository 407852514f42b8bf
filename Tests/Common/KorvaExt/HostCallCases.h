#pragma once

// What the VST2 and VST3 host-call tests share: the cells they load, the
// block lengths hosts hand, the input, the latency steps and the sample
// comparison.

#include "Common/Korva/Audio/VSTHost/VSTTestPlugin.h"

#include "Products/Trellion/TrellionLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace KorvaExt::Testing {

inline constexpr const char* kBuiltInGain = "{6975E4CA-410C-48A8-BE71-1815302743C8}";
inline constexpr const char* kBuiltInEcho = "{6D7CEC42-D610-4006-AAF3-71E446A82022}";
inline constexpr const char* kBuiltInFilter = "{6810EFEE-7C1D-4EAF-80AF-FBA785990C51}";
inline constexpr int kTestPluginDelay = 37;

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

// Every sample of every channel is 0.
inline void ExpectSilence(const std::vector<std::vector<float>>& rendered)
{
  for (size_t c = 0; c < rendered.size(); ++c)
    for (size_t k = 0; k < rendered[c].size(); ++k)
      ASSERT_EQ(rendered[c][k], 0.0f) << "channel " << c << " sample " << k;
}

} // namespace KorvaExt::Testing
