#include "Korva/AppEngine/PluginExposure/PluginVariables.h"

#include "Korva/Audio/DSP/CFilterProductInfo.h"
#include "Korva/Audio/DSP/CProcessInfo.h"
#include "Korva/Audio/Plugin/CGUIConnections.h"
#include "Korva/Containers/CNamedAttributes.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace Korva::AppEngine {
namespace {
using Variables = std::vector<std::pair<const char*, const char*>>;

std::string ValueOf(const Containers::CNamedAttributes& variables, const char* name)
{
  const char* value = variables.GetValue(name);
  return value != nullptr ? value : "<unset>";
}

void ExpectVariables(const Containers::CNamedAttributes& variables, const Variables& expected)
{
  for (const auto& [name, value] : expected)
    EXPECT_EQ(ValueOf(variables, name), value) << name;
}

TEST(PluginVariables, AnEmptyPluginGetsTheCountsAndFlagsButNoChannelOrProductTexts)
{
  Audio::Plugin::CGUIConnections connections;
  connections.SetFormatName("VST3");
  Containers::CNamedAttributes variables;
  DefinePluginVariables(connections, variables);
  ExpectVariables(variables, {{"PLUGIN_AUDIO_INPUTS_COUNT", "<unset>"},
                              {"PLUGIN_AUDIO_OUTPUTS_COUNT", "<unset>"},
                              {"PLUGIN_NAME", "<unset>"},
                              {"PLUGIN_DATA_PATH", "<unset>"},
                              {"PLUGIN_INPUT_PARAMS_COUNT", "0"},
                              {"PLUGIN_INPUT_CUSTOM_PROPERTIES_COUNT", "0"},
                              {"PLUGIN_PRIVATE_OUTPUT_PARAMS_COUNT", "0"},
                              {"PLUGIN_OUTPUT_SURFACES_COUNT", "0"},
                              {"PLUGIN_FORMAT", "VST3"},
                              {"PLUGIN_HAS_CPU_METER", "0"},
                              {"PLUGIN_HAS_TRANSPORT_CONTROL", "0"},
                              {"PLUGIN_HAS_AUDIO_IO_CONFIG", "0"}});
}

TEST(PluginVariables, ProcessAndProductInformationGiveTheirTextsAndReplaceOldValues)
{
  const Audio::DSP::CProcessInfo processInfo(2, 6);
  const Audio::DSP::CFilterProductInfo product("Maker Co", "Wide Delay", "1.2.3", "(c) 2026", nullptr,
                                               Audio::DSP::CFilterProductInfo::kUnclassified, "WDly");
  Audio::Plugin::CGUIConnections connections;
  connections.processInfo = &processInfo;
  connections.productInfo = &product;
  Containers::CNamedAttributes variables;
  variables.SetValue("PLUGIN_NAME", "stale");
  DefinePluginVariables(connections, variables);
  ExpectVariables(variables, {{"PLUGIN_AUDIO_INPUTS_COUNT", "2"},
                              {"PLUGIN_AUDIO_OUTPUTS_COUNT", "6"},
                              {"PLUGIN_NAME", "Wide Delay"},
                              {"PLUGIN_SHORT_NAME", "WDly"},
                              {"PLUGIN_VERSION", "1.2.3"},
                              {"PLUGIN_COPYRIGHT", "(c) 2026"},
                              {"PLUGIN_MANUFACTURER", "Maker Co"}});
}

} // namespace
} // namespace Korva::AppEngine
