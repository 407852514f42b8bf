// Loading a synthetic skin file of 2,000 elements (layouts, texts, boxes
// and inline drawings) through the GUI element handlers, over the parser
// alone reading the same file with no element command: what the handlers, the
// widgets, the cells and the layout add to reading the document. The peak
// memory of the process after the loads is printed with the table.

#include "RatioReporter.h"

#include <Korva/AppEngine/SkinParser/CSkinParser.h>
#include <Korva/AppEngine/SkinUI/CSkinUIFactory.h>
#include <Korva/AppEngine/SkinUI/CSkinWidget.h>
#include <Korva/CoreUtilities/CMemMessageLog.h>
#include <Korva/GUI/LightWidgets/CGraphicsLightWidget.h>
#include <Korva/Graphics/Drawing/C2DEmptyGraphics.h>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {
using namespace Korva;

// 250 groups of 8 elements: a row holding a column of two texts, a box, a
// drawing with one shape, and a third text.
std::string SyntheticSkin()
{
  std::string text = "<SKIN name='bench'><COLUMN spacing='2'>";
  for (int group = 0; group < 250; ++group)
  {
    const std::string n = std::to_string(group);
    text += "<ROW spacing='3'><COLUMN><TEXT value='Label " + n + "' font_size='12'/><TEXT value='" + n +
            "' text_color='#203040'/></COLUMN><IMAGE_GROUP_BOX width='20' height='12'/>"
            "<svg width='12' height='12' viewBox='0 0 12 12'><rect width='12' height='12' fill='#336699'/></svg>"
            "<TEXT value='x'/></ROW>";
  }
  return text + "</COLUMN></SKIN>";
}

// The skin as a file, as skins are loaded, written once for the run.
const std::string& SkinFile()
{
  static const std::string path = [] {
    const std::string file =
        (std::filesystem::temp_directory_path() / ("korva-skin-load-" + std::to_string(::getpid()) + ".xml")).string();
    std::ofstream(file) << SyntheticSkin();
    return file;
  }();
  return path;
}

void LoadSkin(benchmark::State& state)
{
  for (auto _ : state)
  {
    CoreUtilities::CMemMessageLog log;
    GUI::LightWidgets::CGraphicsLightWidget host(new Graphics::C2DEmptyGraphics(true, false), true);
    host.SetSize(Core::C2DSize(800, 600));
    AppEngine::CSkinParser parser(&log);
    AppEngine::CSkinWidget widget(&host, nullptr, nullptr, nullptr, &log);
    AppEngine::CSkinUIFactory loader(&log, &parser, &widget, nullptr, nullptr);
    if (!loader.LoadFile(SkinFile().c_str(), nullptr))
      state.SkipWithError("the synthetic skin did not load");
    benchmark::DoNotOptimize(host.GetChildren());
  }
}

void ParseOnly(benchmark::State& state)
{
  for (auto _ : state)
  {
    CoreUtilities::CMemMessageLog log;
    AppEngine::CSkinParser parser(&log);
    // Both passes read the document, as the loader's do.
    benchmark::DoNotOptimize(parser.ParseFile(SkinFile().c_str()));
    benchmark::DoNotOptimize(parser.ParseFile(SkinFile().c_str()));
  }
}
} // namespace

BENCHMARK(LoadSkin)->Name("SkinLoad2000Elements/Korva")->Unit(benchmark::kMillisecond);
BENCHMARK(ParseOnly)->Name("SkinLoad2000Elements/Std")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
  const int result = Korva::Benchmarks::RunWithRatios(
      argc, argv,
      "Korva / Std: loading the 2,000-element skin (both passes, widgets, cells, layout) over the parser alone "
      "reading it twice; the ratio is what building the skin costs over reading it.");
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::filesystem::remove(SkinFile());
  std::printf("Peak resident memory of the process: %.1f MiB\n", usage.ru_maxrss / 1024.0);
  return result;
}
