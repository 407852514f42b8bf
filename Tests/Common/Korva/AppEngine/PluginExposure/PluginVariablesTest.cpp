/*
 * Checks how DefinePluginVariables turns a plug-in's GUI connections into named text variables.
 * Each test fills a CGUIConnections with just the parts it is about, passes it with a
 * CNamedAttributes to the function and compares the outcome with a table of names and expected
 * texts. The connections hold plain pointers to the process information, product information and
 * data path, so each test declares those objects first and they outlive the call. A variable that
 * is not set is compared as a marker text, so absence and values share the same tables.
 */
#include "Korva/AppEngine/PluginExposure/PluginVariables.h"

#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/DSP/FilterBase/CProcessInfo.h"
#include "Korva/Audio/Plugin/Editor/CGUIConnections.h"
#include "Korva/Audio/Plugin/Settings/IAudioPluginDataPath.h"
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
  // A std::string must not be built from null, so an unset variable becomes a marker. A variable
  // set to the empty text still comes back as "" and is told apart from it.
  return value != nullptr ? value : "<unset>";
}

void ExpectVariables(const Containers::CNamedAttributes& variables, const Variables& expected)
{
  // Only the listed names are looked up, so an extra variable does not fail a test. EXPECT lets
  // the loop go on after a mismatch, and the streamed name tells which entry failed.
  for (const auto& [name, value] : expected)
    EXPECT_EQ(ValueOf(variables, name), value) << name;
}

TEST(PluginVariables, AnEmptyPluginGetsTheCountsAndFlagsButNoChannelOrProductTexts)
{
  Audio::Plugin::CGUIConnections connections;
  connections.SetFormatName("VST3");
  Containers::CNamedAttributes variables;
  DefinePluginVariables(connections, variables);
  // The channel counts are expected to be unset, not "0", when no process information is
  // connected, while the parameter, property and surface counts and the flags are written as "0".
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
  // Different numbers for inputs and outputs make a mix-up of the two visible.
  const Audio::DSP::CProcessInfo processInfo(2, 6);
  const Audio::DSP::CFilterProductInfo product("Maker Co", "Wide Delay", "1.2.3", "(c) 2026", nullptr,
                                               Audio::DSP::CFilterProductInfo::kUnclassified, "WDly");
  Audio::Plugin::CGUIConnections connections;
  connections.processInfo = &processInfo;
  connections.productInfo = &product;
  Containers::CNamedAttributes variables;
  // Set before the call to show that an existing value is overwritten: "stale" has to become "Wide
  // Delay".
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

// Every folder of the data path answers its own text, so a variable that
// reads the wrong folder shows it.
struct CFakeDataPath : Audio::Plugin::IAudioPluginDataPath
{
  const char* GetModelFilePath() const override { return "/data/Model/model.model"; }
  const char* GetSharedModelFilePath() const override { return "/data/Model/shared.model"; }
  const char* GetGlobalModelFilePath() const override { return "/data/Model/global.model"; }
  const char* GetManualFilePath() const override { return "/data/manual.pdf"; }
  const char* GetAboutFilePath() const override { return "/data/about.html"; }
  const char* GetDefaultSkinFilePath() const override { return "/data/Skins/default.tessl"; }
  const char* GetDataFolder() const override { return "/data"; }
  const char* GetFactoryPresetsFolder() const override { return "/data/Presets/"; }
  const char* GetFactorySkinsFolder() const override { return "/data/Skins/"; }
  const char* GetLegalFolder() const override { return "/data/Legal/"; }
  const char* GetGlobalPreferencesFilePath() const override { return "/prefs/global.xml"; }
  const char* GetPreferencesFolder() const override { return "/prefs/"; }
  const char* GetUserDataFolder() const override { return "/user-data/"; }
  const char* GetUserPresetsFolder() const override { return "/documents/Presets/"; }
  const char* GetUserSkinsFolder() const override { return "/documents/Skins/"; }
  const char* GetUserDocumentsFolder() const override { return "/documents"; }
  const char* GetPluginKey() const override { return "Maker_Middle_Name"; }
};

TEST(PluginVariables, TheDataPathGivesTheDocumentsPreferencesAndDataFolders)
{
  const CFakeDataPath dataPath;
  Audio::Plugin::CGUIConnections connections;
  connections.dataPath = &dataPath;
  Containers::CNamedAttributes variables;
  DefinePluginVariables(connections, variables);
  // PLUGIN_USER_DATA_PATH takes the preferences folder, "/prefs/", and not the "/user-data/" of
  // GetUserDataFolder. The texts pass through unchanged: "/documents" gains no closing slash and
  // "/prefs/" keeps its own. The name stays unset because a data path alone brings no product
  // information.
  ExpectVariables(variables, {{"PLUGIN_USER_DOCUMENTS_PATH", "/documents"},
                              {"PLUGIN_USER_DATA_PATH", "/prefs/"},
                              {"PLUGIN_DATA_PATH", "/data"},
                              {"PLUGIN_NAME", "<unset>"}});
}

} // namespace
} // namespace Korva::AppEngine
