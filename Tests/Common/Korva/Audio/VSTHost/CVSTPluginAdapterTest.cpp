#include "Common/Korva/Audio/VSTHost/VSTTestPlugin.h"

#include "Korva/Audio/VSTHost/CVSTPluginAdapter.h"
#include "Korva/Audio/VSTHost/VSTPluginLoading.h"

#include <gtest/gtest.h>

#include <memory>

namespace Korva::Audio::VSTHost {
namespace {

TEST(CVSTPluginAdapter, OpensTheTestPlugin)
{
  VST2Test::SControl& control = Tests::ResetVST2TestPlugin();
  std::unique_ptr<CVSTPluginAdapter> adapter(OpenVSTPlugin(Tests::VST2TestPluginPath(), 0));
  ASSERT_NE(adapter, nullptr);
  EXPECT_STREQ(adapter->GetProductInfo().GetName(), "Test Gain");
  EXPECT_EQ(adapter->GetAudioProcessor().GetParameters().GetCount(), 4);
  EXPECT_EQ(control.state.instances, 1);
  adapter.reset();
  EXPECT_EQ(control.state.instances, 0);
}

} // namespace
} // namespace Korva::Audio::VSTHost
