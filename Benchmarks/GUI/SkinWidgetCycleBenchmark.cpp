// Loading and unloading a synthetic skin file of 500 elements in one skin
// widget, cycle after cycle, as a plug-in editor reloads its skin: the time of
// one cycle (load, report, start-ready skin data, unload) over the parser
// alone reading the same file twice, which is the least a load must do. The
// heap in use is measured after the first cycle and after the last: a skin
// widget that keeps nothing from one skin to the next shows no growth.

#include "RatioReporter.h"

#include <Korva/AppEngine/SkinParser/CSkinParser.h>
#include <Korva/AppEngine/SkinUI/Hosting/CGUISkinWidget.h>
#include <Korva/CoreUtilities/CMemMessageLog.h>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {
using namespace Korva;

constexpr int kCycles = 20;

// 125 groups of 4 elements: a row holding a text, a box and a column of one
// text, with the model parameter each group's text shows.
std::string SyntheticSkin()
{
  std::string text = "<SKIN name='bench' width='800' height='600'><MODEL>";
  for (int group = 0; group < 125; ++group)
    text += "<PARAM id='p" + std::to_string(group) + "' persistent='true'/>";
  text += "</MODEL><COLUMN spacing='2'>";
  for (int group = 0; group < 125; ++group)
  {
    const std::string n = std::to_string(group);
    text += "<ROW spacing='3'><TEXT value='Label " + n + "' font_size='12'/><IMAGE_GROUP_BOX width='20' height='12'/>"
            "<COLUMN><TEXT value='" + n + "'/></COLUMN></ROW>";
  }
  return text + "</COLUMN></SKIN>";
}

const std::string& SkinFile()
{
  static const std::string path = [] {
    const std::string file =
        (std::filesystem::temp_directory_path() / ("korva-skin-cycle-" + std::to_string(::getpid()) + ".xml"))
            .string();
    std::ofstream(file) << SyntheticSkin();
    return file;
  }();
  return path;
}

bool Cycle(AppEngine::CGUISkinWidget& widget)
{
  const bool loaded = widget.LoadSkinFile(SkinFile().c_str(), nullptr, 1.0);
  widget.UnloadSkin();
  return loaded;
}

std::size_t HeapInUse()
{
  malloc_trim(0);
  return mallinfo2().uordblks;
}

void LoadAndUnload(benchmark::State& state)
{
  AppEngine::CGUISkinWidget widget;
  widget.SetShowMessages(false);
  for (auto _ : state)
    if (!Cycle(widget))
      state.SkipWithError("the synthetic skin did not load");
}

void ParseTwice(benchmark::State& state)
{
  for (auto _ : state)
  {
    CoreUtilities::CMemMessageLog log;
    AppEngine::CSkinParser parser(&log);
    benchmark::DoNotOptimize(parser.ParseFile(SkinFile().c_str()));
    benchmark::DoNotOptimize(parser.ParseFile(SkinFile().c_str()));
  }
}
} // namespace

BENCHMARK(LoadAndUnload)->Name("SkinWidgetCycle500Elements/Korva")->Unit(benchmark::kMillisecond)->Iterations(kCycles);
BENCHMARK(ParseTwice)->Name("SkinWidgetCycle500Elements/Std")->Unit(benchmark::kMillisecond)->Iterations(kCycles);

int main(int argc, char** argv)
{
  const int result = Korva::Benchmarks::RunWithRatios(
      argc, argv,
      "Korva / Std: one load and unload of the 500-element skin in a skin widget over the parser alone reading "
      "it twice; the ratio is what building and tearing down the skin costs over reading it.");
  // The memory of 20 cycles in one widget, measured apart from the timing.
  AppEngine::CGUISkinWidget widget;
  widget.SetShowMessages(false);
  bool loaded = Cycle(widget);
  const std::size_t afterFirst = HeapInUse();
  for (int cycle = 1; cycle < kCycles; ++cycle)
    loaded = Cycle(widget) && loaded;
  const std::size_t afterLast = HeapInUse();
  std::filesystem::remove(SkinFile());
  std::printf("Heap in use after cycle 1: %zu bytes, after cycle %d: %zu bytes, growth: %lld bytes%s\n", afterFirst,
              kCycles, afterLast, static_cast<long long>(afterLast) - static_cast<long long>(afterFirst),
              loaded ? "" : " (a load failed)");
  return result;
}
