#pragma once

// The product's grid as the plug-in deliverables' benchmarks fill it: rows
// of four built-in Gain effects, put into the cells through the plug-in
// internals' cell properties as the model does, so a format's wrapper and
// the direct run process the same grid.
#include "Korva/Audio/DSP/FilterBase/IFilter.h"
#include "Korva/Audio/Plugin/Internals/CAudioPluginInternalsBase.h"
#include "Korva/Audio/Plugin/Processing/IAudioPlugin.h"
#include "Korva/Audio/Plugin/Processing/IAudioProcessor.h"
#include "Korva/Audio/PluginHost/Values/BuiltInEffects.h"
#include "Korva/Audio/PluginHost/Values/CBuiltInPluginPropertyValue.h"
#include "Products/Trellion/TrellionLayout.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

namespace Korva::Benchmarks {

inline constexpr const char* kBuiltInGainId = "{6975E4CA-410C-48A8-BE71-1815302743C8}";
inline constexpr double kCellGainDecibels = -0.5;
inline constexpr int kGainsPerRow = 4;

// The factor the rows of gains apply to the input: the grid averages its
// rows, each of which applies kGainsPerRow gains.
inline float RowsOfGainsFactor()
{
  return static_cast<float>(std::pow(10.0, kGainsPerRow * kCellGainDecibels / 20.0));
}

// Puts count gains (kCellGainDecibels each, count a multiple of
// kGainsPerRow) into rows of kGainsPerRow grid cells; false when the
// built-in Gain cannot be made. The values reach the core over the next
// blocks.
inline bool PutRowsOfGains(Audio::Plugin::CAudioPluginInternalsBase& internals,
                          Audio::Plugin::IAudioProcessor& processor, int count, double rate, int frames)
{
  namespace Grid = PluginsFilters::Grid;
  namespace Param = PluginsFilters::Param;
  (void)Audio::PluginHost::RegisterBuiltInEffects("Trellion", 2);
  // Parameter 0 is the bypass; the core's parameters follow.
  Audio::Plugin::IAudioProcessor::CParams& params = processor.GetParameters();
  const int rows = count / kGainsPerRow;
  params.GetAt(1 + Param::kRows)->SetValue(static_cast<double>(rows));
  params.GetAt(1 + Param::kColumns)->SetValue(static_cast<double>(kGainsPerRow + 2));
  params.GetAt(1 + Param::kLevelMeters)->SetValue(0.0);
  for (int index = 0; index < rows * kGainsPerRow; ++index)
  {
    const int cell = Grid::GridCell(Grid::CRow(index / kGainsPerRow),
                                    Grid::CColumn(Grid::kFirstGridColumn + index % kGainsPerRow));
    auto* value = new Audio::PluginHost::CBuiltInPluginPropertyValue();
    if (!value->LoadPluginById(kBuiltInGainId))
    {
      delete value;
      return false;
    }
    value->ConnectMetadata(const_cast<Runtime::IClonableNamedObjectsFactory*>(
        internals.GetCore().GetInputCustomPropertiesInfo().GetAt(cell)->GetMetadata()));
    value->InitAudio({rate, frames, 2, 2, 0, 0, false});
    value->GetPlugin()->Get()->GetAudioProcessor().GetParameters().GetAt(1)->SetValue(kCellGainDecibels);
    internals.GetInputCustomProperties().GetItem(cell).SetValueAdopt(value);
  }
  return true;
}

// Whether output follows input through the rows of gains (after the
// blocks that took the cells).
inline bool IsRowsOfGainsOutput(const float* input, const float* output, int frames)
{
  const float factor = RowsOfGainsFactor();
  for (int k = 0; k < frames; ++k)
    if (std::fabs(output[k] - input[k] * factor) > 1e-4f)
      return false;
  return true;
}
// A plug-in benchmark's run of the grid: ours through the format's wrapper,
// or the same grid called directly.
using GridRun = void (*)(benchmark::State& state, bool ours, int frames, int gains);

// Registers the deliverables' pairs ("Korva" ours, "Std" the direct call):
// the empty grid and rows of gains, each at 64 and 256 frames.
inline bool RegisterGridPairs(GridRun run, int gains)
{
  for (const int cellGains : {0, gains})
    for (const int frames : {64, 256})
      for (const bool ours : {true, false})
      {
        const std::string name = (cellGains == 0 ? std::string("EmptyGrid") : "Gains" + std::to_string(cellGains) + "x") +
                                 std::to_string(frames) + (ours ? "/Korva" : "/Std");
        benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) {
          run(state, ours, frames, cellGains);
        })->UseManualTime();
      }
  return true;
}
} // namespace Korva::Benchmarks
