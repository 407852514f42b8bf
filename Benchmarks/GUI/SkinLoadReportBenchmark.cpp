// The load report of a skin that logged many messages, infos shown (the
// report walks every message and asks the log for its counts), against
// writing the same lines straight to a file, the least a report must do.
// The time of a message must not grow with the log's size: the 300,000
// case takes about three times the 100,000 one. Aim: within 2x of Std.
#include "RatioReporter.h"

#include "Korva/AppEngine/SkinParser/SkinLoadReport.h"
#include "Korva/Core/IMessageLog.h"
#include "Korva/CoreUtilities/CMemMessageLog.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {
using namespace Korva;

const std::string& Folder()
{
  static const std::string folder = [] {
    char pattern[] = "/tmp/korva-report-bench-XXXXXX";
    return std::string(mkdtemp(pattern));
  }();
  return folder;
}

void FillLog(CoreUtilities::CMemMessageLog& log, int count)
{
  for (int index = 0; index < count; ++index)
    log.AddMessage(Core::IMessageLog::kInfo, ("Line " + std::to_string(index) + ": an element was built").c_str(), 0);
}

void ReportKorva(benchmark::State& state)
{
  const std::string skin = Folder() + "/skin.xml";
  const std::string report = Folder() + "/report.log";
  for (auto _ : state)
  {
    state.PauseTiming();
    CoreUtilities::CMemMessageLog log;
    FillLog(log, static_cast<int>(state.range(0)));
    state.ResumeTiming();
    benchmark::DoNotOptimize(AppEngine::WriteSkinLoadReport(log, report.c_str(), true, true, skin.c_str()));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void ReportStd(benchmark::State& state)
{
  const std::string report = Folder() + "/plain.log";
  for (auto _ : state)
  {
    state.PauseTiming();
    CoreUtilities::CMemMessageLog log;
    FillLog(log, static_cast<int>(state.range(0)));
    state.ResumeTiming();
    std::FILE* file = std::fopen(report.c_str(), "w");
    for (int index = 0; index < log.GetMessageCount(); ++index)
      std::fprintf(file, "%s\n", log.GetMessageText(index));
    std::fclose(file);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(ReportKorva)->Name("Report100k/Korva")->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(ReportStd)->Name("Report100k/Std")->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(ReportKorva)->Name("Report300k/Korva")->Arg(300000)->Unit(benchmark::kMillisecond);
BENCHMARK(ReportStd)->Name("Report300k/Std")->Arg(300000)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
  const int result = Korva::Benchmarks::RunWithRatios(
      argc, argv,
      "Korva / Std: the skin load report of a log of infos over writing its lines to a file; aim: below 2, and the "
      "300k case about 3 times the 100k one.");
  std::filesystem::remove_all(Folder());
  return result;
}
