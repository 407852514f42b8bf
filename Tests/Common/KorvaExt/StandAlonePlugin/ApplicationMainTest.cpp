#include "Korva/Audio/PluginHost/Scanning/NamedEntryPoints.h"
#include "KorvaExt/StandAlonePlugin/ApplicationMain.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
using Korva::GUI::IApplication;
using Korva::GUI::IApplicationHandler;

std::vector<std::string> g_entryArguments;

int RecordingEntry(int argc, char** argv)
{
  g_entryArguments.assign(argv, argv + argc);
  return 42;
}

// A handler that ends the application as soon as it is launched.
class CQuitAtOnce : public IApplicationHandler
{
public:
  bool Launch(IApplication& application) override
  {
    ++launches;
    application.Quit();
    return true;
  }
  int Quit() override { return 3; }
  const char* GetName() override { return "Test"; }
  bool OpenDocument(const char*) override { return false; }
  static int launches;
};
int CQuitAtOnce::launches = 0;

IApplicationHandler* CreateQuitAtOnce()
{
  return new CQuitAtOnce();
}

void DeleteHandler(IApplicationHandler* handler)
{
  delete handler;
}

int RunMain(std::vector<std::string> arguments, bool requireDisplay = false)
{
  std::vector<char*> argv;
  for (std::string& argument : arguments)
    argv.push_back(argument.data());
  argv.push_back(nullptr);
  return KorvaExt::StandAlonePlugin::ApplicationMainWith(CreateQuitAtOnce, DeleteHandler,
                                                         static_cast<int>(arguments.size()), argv.data(), requireDisplay);
}

TEST(ApplicationMain, RunLibRunsTheNamedEntryWithoutItsOwnArgumentAndAnythingElseTheApplication)
{
  unsetenv("DISPLAY");
  ASSERT_TRUE(Korva::Audio::PluginHost::RegisterNamedEntryPoint("TestEntryForMain", RecordingEntry));
  EXPECT_EQ(RunMain({"program", "--RunLib", "TestEntryForMain", "out", "folders"}), 42);
  EXPECT_EQ(g_entryArguments, (std::vector<std::string>{"program", "TestEntryForMain", "out", "folders"}));
  EXPECT_EQ(CQuitAtOnce::launches, 0);

  struct SCase
  {
    std::vector<std::string> arguments;
  };
  // An unknown name, an empty one, too few arguments, another first
  // argument: the application runs and answers its handler's exit code.
  const SCase cases[] = {{{"program", "--RunLib", "NoSuchEntry"}},
                         {{"program", "--RunLib", ""}},
                         {{"program", "--RunLib"}},
                         {{"program", "--runlib", "TestEntryForMain"}}};
  int launches = 0;
  for (const SCase& c : cases)
  {
    EXPECT_EQ(RunMain(c.arguments), 3);
    EXPECT_EQ(CQuitAtOnce::launches, ++launches);
  }
}

// The program proper needs its window: without an X server it says so and
// ends at once, where it used to run on unseen until killed. The scanner's
// child needs no display.
TEST(ApplicationMain, WithoutADisplayTheProgramSaysSoAndEnds)
{
  setenv("DISPLAY", ":4093", 1);
  const int launches = CQuitAtOnce::launches;
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunMain({"program"}, true), 1);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(CQuitAtOnce::launches, launches) << "no handler without a window";
  EXPECT_NE(said.find("The program needs an X display"), std::string::npos) << said;
  (void)Korva::Audio::PluginHost::RegisterNamedEntryPoint("TestEntryForMain", RecordingEntry);
  EXPECT_EQ(RunMain({"program", "--RunLib", "TestEntryForMain", "out"}, true), 42);
  unsetenv("DISPLAY");
}
} // namespace
