#include "Common/Korva/Audio/VST3Host/VST3TestModules.h"

#include <gtest/gtest.h>

namespace Korva::Testing::VST3 {
namespace {
using namespace Audio::VST3Host;

// The module's entry runs before the first user and its exit after the last
// one; opened again after the exit, it is entered again although its code
// stayed loaded.
TEST(CVST3Module, EntersOnceForItsUsersAndAgainAfterItsExit)
{
  STestModule first = STestModule::Open();
  ASSERT_NE(first.control, nullptr);
  const int entries = first.control->log.moduleEntries;
  const int exits = first.control->log.moduleExits;
  {
    STestModule second = STestModule::Open();
    EXPECT_EQ(second.control->log.moduleEntries, entries);
  }
  EXPECT_EQ(first.control->log.moduleExits, exits);
  STestControl* control = first.control;
  first.module.reset();
  EXPECT_EQ(control->log.moduleExits, exits + 1);
  STestModule again = STestModule::Open();
  EXPECT_EQ(control->log.moduleEntries, entries + 1);
}

TEST(CVST3Module, RefusesWhatIsNoVST3Module)
{
  std::string error;
  EXPECT_EQ(CVST3Module::Open("/nonexistent/None.vst3", &error), nullptr);
  EXPECT_FALSE(error.empty());
}

TEST(CVST3Module, CreatesTheClassesOfOurModuleAndOfTheJucePeer)
{
  for (const char* path : {KORVA_VST3_TEST_BUNDLE, KORVA_JUCE_VST3_PEER})
  {
    SCOPED_TRACE(path);
    std::string error;
    auto module = CVST3Module::Open(path, &error);
    ASSERT_NE(module, nullptr) << error;
    SInstance instance = SInstance::Create(*module);
    EXPECT_TRUE(instance.component);
    EXPECT_TRUE(instance.processor);
    EXPECT_TRUE(instance.controller);
    EXPECT_EQ(instance.classIdText.size(), 32u);
  }
}
} // namespace
} // namespace Korva::Testing::VST3
