// Scanning the installed Debian VST2 plug-ins (/usr/lib/vst, /usr/lib/lxvst)
// into a fresh scan cache through the RunLib child with the VST2 format: each
// module opened, its plug-ins listed and recorded, the lists and the log
// written. The ideal does the same inspection by hand in one fresh process:
// each module loaded, its entry called, the plug-in opened, asked its name and
// vendor, and closed. The host keeps a module's code loaded once it was
// opened, so the libraries the modules share (the LSP core) load once; the
// second pair measures against an ideal that also unloads each module.
// Aim: within 2x, child included.
#include "RatioReporter.h"

#include "Korva/Audio/PluginHost/Scanning/CPluginScanLauncher.h"
#include "Korva/System/Processes/CProgramProcessOwner.h"
#include "Platform/VST2/VST2Interface.h"

#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {
// A benchmark program owns its process, as the standalone does: without the
// claim the launcher refuses to start the scanner, as a plug-in must.
const bool g_claimed = (Korva::System::ClaimTheProcessForTheProgram(), true);
constexpr const char* kInstalledFolders = "/usr/lib/vst;/usr/lib/lxvst";

// The files the scanner's walk takes: every ".so" below the folders, without
// entering folder bundles (".vst"), which the walk leaves alone.
std::vector<std::string> InstalledPluginFiles()
{
  std::vector<std::string> files;
  for (const char* folder : {"/usr/lib/vst", "/usr/lib/lxvst"})
  {
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         it != std::filesystem::recursive_directory_iterator(); ++it)
    {
      if (it->is_directory() && it->path().has_extension())
        it.disable_recursion_pending();
      else if (it->is_regular_file() && it->path().extension() == ".so")
        files.push_back(it->path().string());
    }
  }
  return files;
}

void ScanInstalledVST2Korva(benchmark::State& state)
{
#ifdef KORVA_RUNLIB
  const auto files = InstalledPluginFiles();
  if (files.empty())
  {
    state.SkipWithError("no VST2 plug-ins installed (Scripts/setup.sh installs them)");
    return;
  }
  const std::string out = std::filesystem::temp_directory_path() / ("korva-scan-bench-" + std::to_string(::getpid()));
  for (auto _ : state)
  {
    state.PauseTiming();
    std::filesystem::remove_all(out);
    state.ResumeTiming();
    Korva::Audio::PluginHost::CPluginScanLauncher launcher;
    launcher.SetProgram({KORVA_RUNLIB, "--RunLib"});
    launcher.SetOutputFolder(out.c_str());
    launcher.SetVSTPaths(kInstalledFolders);
    launcher.Start();
    launcher.Wait(-1);
    if (launcher.GetOutcome() != Korva::Audio::PluginHost::EPluginScanOutcome::kDone)
    {
      state.SkipWithError("the scan did not finish");
      break;
    }
  }
  std::filesystem::remove_all(out);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * files.size()));
#else
  state.SkipWithError("built without the RunLib helper");
#endif
}

intptr_t MinimalHost(VST2::AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
  return opcode == VST2::audioMasterVersion ? 2400 : 0;
}

// What the scan learns of one plain module, asked directly.
void InspectModule(const std::string& file, bool unload)
{
  void* module = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr)
    return;
  void* symbol = ::dlsym(module, "VSTPluginMain");
  if (symbol == nullptr)
    symbol = ::dlsym(module, "main");
  if (symbol != nullptr)
  {
    VST2::AEffect* effect = reinterpret_cast<VST2::EntryProc>(symbol)(&MinimalHost);
    if (effect != nullptr && effect->magic == VST2::kEffectMagic)
    {
      char name[256] = {};
      char vendor[256] = {};
      benchmark::DoNotOptimize(effect->dispatcher(effect, VST2::effGetPlugCategory, 0, 0, nullptr, 0));
      effect->dispatcher(effect, VST2::effOpen, 0, 0, nullptr, 0);
      effect->dispatcher(effect, VST2::effGetEffectName, 0, 0, name, 0);
      effect->dispatcher(effect, VST2::effGetVendorString, 0, 0, vendor, 0);
      effect->dispatcher(effect, VST2::effClose, 0, 0, nullptr, 0);
      benchmark::DoNotOptimize(name);
      benchmark::DoNotOptimize(vendor);
    }
  }
  if (unload)
    ::dlclose(module);
}

// Each module inspected once in a fresh process, as a scan finds the system:
// in this process the loader would keep the libraries the plug-ins share
// from one round to the next.
void InspectEachOnceInAFreshProcess(const std::vector<std::string>& files, bool unload)
{
  const pid_t child = ::fork();
  if (child == 0)
  {
    for (const std::string& file : files)
      InspectModule(file, unload);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
}

void ScanInstalledVST2Std(benchmark::State& state, bool unload)
{
  const auto files = InstalledPluginFiles();
  if (files.empty())
  {
    state.SkipWithError("no VST2 plug-ins installed (Scripts/setup.sh installs them)");
    return;
  }
  for (auto _ : state)
    InspectEachOnceInAFreshProcess(files, unload);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * files.size()));
}

BENCHMARK(ScanInstalledVST2Korva)->Name("ScanInstalledVST2/Korva")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(ScanInstalledVST2Std, kept, false)
    ->Name("ScanInstalledVST2/Std")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(ScanInstalledVST2Korva)
    ->Name("ScanInstalledVST2IdealUnloads/Korva")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(ScanInstalledVST2Std, unloaded, true)
    ->Name("ScanInstalledVST2IdealUnloads/Std")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
} // namespace

int main(int argc, char** argv)
{
  return Korva::Benchmarks::RunWithRatios(
      argc, argv, "Korva / Std: the scan in a child process over inspecting each plug-in once in one process; aim below 2.");
}
