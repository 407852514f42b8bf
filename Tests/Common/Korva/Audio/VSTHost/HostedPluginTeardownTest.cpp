// A program may keep hosted plug-ins in static objects and end with them
// still open: a plug-in whose static holder was made before its module was
// loaded is destroyed after the module's own objects went, and must then be
// left unclosed; one made after its module is closed before the module goes.
// Each case runs in a fresh process of its own, where the module is loaded
// for the first time.
#include "Korva/Audio/VSTHost/CVSTPluginAdapter.h"
#include "Korva/Audio/VSTHost/VSTPluginLoading.h"
#include "Korva/Audio/PluginHost/Loaders/PluginBundles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace Korva::Audio::VSTHost {
namespace {

constexpr const char kDebianVST2[] = "/usr/lib/vst/3BandEQ-vst.so";

using CHeld = std::unique_ptr<CVSTPluginAdapter>;

// Opens the plug-in, resumed, into holder and ends the program.
[[noreturn]] void OpenAndExit(CHeld& holder, const char* path)
{
  holder.reset(OpenVSTPlugin(path, 0));
  if (holder == nullptr)
    std::_Exit(3);
  Plugin::ProcessingSettings settings;
  settings.maxBlockSize = 256;
  holder->GetVSTProcessor().Initialize(settings, 48000.0);
  holder->GetVSTProcessor().Start();
  std::exit(0);
}

[[noreturn]] void HoldInAStaticMadeBeforeTheModule(const char* path)
{
  static CHeld held;
  OpenAndExit(held, path);
}

[[noreturn]] void HoldInAStaticMadeAfterTheModule(const char* path)
{
  PluginHost::CPluginBundle* bundle = PluginHost::OpenPluginBundle(path);
  static CHeld held;
  PluginHost::ReleasePluginBundle(bundle);
  OpenAndExit(held, path);
}

TEST(HostedPluginTeardown, AVST2PluginStillOpenAtExitEndsTheProgramCleanly)
{
  if (!std::filesystem::exists(kDebianVST2))
    GTEST_SKIP() << "needs Debian's dpf-plugins-vst";
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(HoldInAStaticMadeBeforeTheModule(kDebianVST2), ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(HoldInAStaticMadeAfterTheModule(kDebianVST2), ::testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, style);
}

} // namespace
} // namespace Korva::Audio::VSTHost
