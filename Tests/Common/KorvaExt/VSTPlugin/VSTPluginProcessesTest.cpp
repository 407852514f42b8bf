// A plug-in is a guest in its host's process, whose audio thread may be
// running: loading and opening the deliverables starts no process. Checked
// in a fresh process of the test's own, which has had no children before:
// any child started and reaped leaves its peak resident size in the
// children's usage, and one still running or unreaped is listed among the
// threads' children.
#include "Korva/Audio/VSTHost/CVSTPluginAdapter.h"
#include "Korva/Audio/VSTHost/VSTPluginLoading.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace KorvaExt::VSTPlugin {
namespace {

bool StartedAnyProcess()
{
  rusage usage{};
  if (getrusage(RUSAGE_CHILDREN, &usage) != 0 || usage.ru_maxrss != 0)
    return true;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
  {
    std::ifstream children(task.path() / "children");
    std::string listed;
    if (children >> listed)
      return true;
  }
  return false;
}

[[noreturn]] void LoadBothDeliverables()
{
  if (StartedAnyProcess())
    std::_Exit(2); // the check cannot tell
  for (const char* module : {KORVA_VST_EFFECT_MODULE, KORVA_VST_INSTRUMENT_MODULE})
  {
    std::unique_ptr<Korva::Audio::VSTHost::CVSTPluginAdapter> plugin(
        Korva::Audio::VSTHost::OpenVSTPlugin(module, 0));
    if (plugin == nullptr)
      std::_Exit(3);
    Korva::Audio::Plugin::ProcessingSettings settings;
    settings.maxBlockSize = 256;
    plugin->GetAudioProcessor().Initialize(settings, 48000.0);
  }
  std::_Exit(StartedAnyProcess() ? 1 : 0);
}

TEST(VSTPluginProcesses, LoadingTheDeliverablesStartsNoProcess)
{
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(LoadBothDeliverables(), ::testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, style);
}

} // namespace
} // namespace KorvaExt::VSTPlugin
