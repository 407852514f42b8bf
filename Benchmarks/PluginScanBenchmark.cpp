// Scanning the installed VST2 plug-ins of the system (/usr/lib/vst) into a
// fresh scan cache, through the scanner child with its records, lists and
// log, against the ideal of the same inspection: opening each plug-in's
// module and finding its entry, then closing it, once each in one fresh
// process. Until the
// VST2 host lands, the scanner's test format stands for it: it opens each
// module and finds its entry, as the ideal does, and records one plug-in per
// file. Aim: within 2x, child process included.
#include "RatioReporter.h"

#include "Korva/Audio/PluginHost/CPluginScanLauncher.h"

#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {
constexpr const char* kInstalled = "/usr/lib/vst";

std::vector<std::string> InstalledPluginFiles()
{
  std::vector<std::string> files;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(kInstalled, error);
       it != std::filesystem::recursive_directory_iterator(); ++it)
    if (it->is_regular_file() && it->path().extension() == ".so")
      files.push_back(it->path().string());
  return files;
}

void ScanInstalledVST2Korva(benchmark::State& state)
{
#ifdef KORVA_SCAN_TEST_RUNLIB
  const auto files = InstalledPluginFiles();
  if (files.empty())
  {
    state.SkipWithError("no VST2 plug-ins installed");
    return;
  }
  const std::string out = std::filesystem::temp_directory_path() / ("korva-scan-bench-" + std::to_string(::getpid()));
  for (auto _ : state)
  {
    state.PauseTiming();
    std::filesystem::remove_all(out);
    state.ResumeTiming();
    Korva::Audio::PluginHost::CPluginScanLauncher launcher;
    launcher.SetProgram({KORVA_SCAN_TEST_RUNLIB, "--RunLib"});
    launcher.SetOutputFolder(out.c_str());
    launcher.SetVSTPaths(kInstalled);
    launcher.Start();
    launcher.Wait(-1);
  }
  std::filesystem::remove_all(out);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * files.size()));
#else
  state.SkipWithError("built without the scanner's test child");
#endif
}

// Each plug-in opened once in a fresh process, as a scan finds the system:
// in this process the loader would keep the libraries the plug-ins share
// from one round to the next.
void OpenEachOnceInAFreshProcess(const std::vector<std::string>& files)
{
  const pid_t child = ::fork();
  if (child == 0)
  {
    for (const std::string& file : files)
    {
      void* module = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (module == nullptr)
        continue;
      void* entry = ::dlsym(module, "VSTPluginMain");
      if (entry == nullptr)
        entry = ::dlsym(module, "main");
      benchmark::DoNotOptimize(entry);
      ::dlclose(module);
    }
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
}

void ScanInstalledVST2Std(benchmark::State& state)
{
  const auto files = InstalledPluginFiles();
  if (files.empty())
  {
    state.SkipWithError("no VST2 plug-ins installed");
    return;
  }
  for (auto _ : state)
    OpenEachOnceInAFreshProcess(files);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * files.size()));
}

BENCHMARK(ScanInstalledVST2Korva)->Name("ScanInstalledVST2/Korva")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ScanInstalledVST2Std)->Name("ScanInstalledVST2/Std")->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace

int main(int argc, char** argv)
{
  return Korva::Benchmarks::RunWithRatios(
      argc, argv, "Korva / Std: the scan in a child process over opening each plug-in once in one process; aim below 2.");
}
