// Ten cycles of loading, showing and unloading the product-sized sample skin
// (Tests/.../SkinUI/SampleSkin.h: strips, sub-skins, a collection, menus,
// windows and a scripted canvas) on the off-screen back end, over the parser
// alone reading the same two documents as often as a cycle reads them. The
// resident memory after the first and after the tenth cycle is printed with
// the table: a cycle that leaked would show it as growth.

#include "RatioReporter.h"

#include "Common/Korva/AppEngine/SkinUI/SampleSkin.h"

#include <Korva/AppEngine/AngelScript/CASAppScriptEngine.h>
#include <Korva/AppEngine/SkinParser/CSkinParser.h>
#include <Korva/AppEngine/SkinUI/CSkinUIFactory.h>
#include <Korva/AppEngine/SkinUI/CSkinWidget.h>
#include <Korva/CoreUtilities/CMemMessageLog.h>
#include <Korva/GUI/LightWidgets/CGraphicsLightWidget.h>
#include <Korva/Graphics/Drawing/C2DEmptyGraphics.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {
using namespace Korva;

const std::string& Folder()
{
  static const std::string folder = [] {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("korva-sample-skin-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    return path.string();
  }();
  return folder;
}

const std::string& MainSkin()
{
  static const std::string main = AppEngine::Testing::WriteSampleSkin(Folder());
  return main;
}

double ResidentMiB()
{
  long pages = 0;
  long resident = 0;
  std::ifstream("/proc/self/statm") >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double g_afterFirst = 0;
double g_afterTenth = 0;

void Cycle(benchmark::State& state)
{
  int cycle = 0;
  for (auto _ : state)
  {
    CoreUtilities::CMemMessageLog log;
    GUI::LightWidgets::CGraphicsLightWidget host(new Graphics::C2DEmptyGraphics(true, false), true);
    host.SetSize(Core::C2DSize(900, 420));
    AppEngineAngelScript::CASAppScriptEngineFactory engines;
    AppEngine::CSkinParser parser(&log);
    {
      AppEngine::CSkinWidget widget(&host, nullptr, nullptr, nullptr, &log);
      widget.GetSkin().GetModel().SetScriptEngineFactory(&engines);
      AppEngine::CSkinUIFactory loader(&log, &parser, &widget, nullptr, nullptr);
      if (!loader.LoadFile(MainSkin().c_str(), nullptr))
        state.SkipWithError("the sample skin did not load");
      if (!widget.GetSkin().OpenWidgets())
        state.SkipWithError("the sample skin did not open");
      benchmark::DoNotOptimize(host.GetChildren());
    }
    ++cycle;
    if (cycle == 1)
      g_afterFirst = ResidentMiB();
    if (cycle == 10)
      g_afterTenth = ResidentMiB();
  }
}

void ParseOnly(benchmark::State& state)
{
  const std::string panel = Folder() + "/panel.skin";
  for (auto _ : state)
  {
    CoreUtilities::CMemMessageLog log;
    AppEngine::CSkinParser parser(&log);
    // Both passes read the main document; each of the nine sub-skins is read
    // twice too.
    benchmark::DoNotOptimize(parser.ParseFile(MainSkin().c_str()));
    benchmark::DoNotOptimize(parser.ParseFile(MainSkin().c_str()));
    for (int subSkin = 0; subSkin < 18; ++subSkin)
      benchmark::DoNotOptimize(parser.ParseFile(panel.c_str()));
  }
}
} // namespace

BENCHMARK(Cycle)->Name("SampleSkinCycle/Korva")->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(ParseOnly)->Name("SampleSkinCycle/Std")->Iterations(10)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
  (void)MainSkin();
  const int result = Korva::Benchmarks::RunWithRatios(
      argc, argv,
      "Korva / Std: one load, show and unload of the sample skin (both passes, nine sub-skins, sixteen "
      "collection items, windows, menus, a compiled canvas script) over the parser alone reading its documents "
      "as often.");
  std::printf("Resident memory after cycle 1: %.1f MiB, after cycle 10: %.1f MiB\n", g_afterFirst, g_afterTenth);
  std::filesystem::remove_all(Folder());
  return result;
}
