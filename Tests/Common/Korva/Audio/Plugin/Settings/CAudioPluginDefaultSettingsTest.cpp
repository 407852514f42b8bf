/*
 * Checks a plug-in's default settings: the MIDI assignments given to parameters, the XML
 * preferences file, and what remains when that file is old, malformed or cannot be written. Paths
 * lie under a temporary folder, so the user's own preferences stay out of the tests. Where MIDI
 * lists matter, Init first sets the parameter counts and ranges, and the caller sizes a list
 * before a getter fills it. Load and Save then work on the file that the paths object names. The
 * last test covers the configuration wrapper, which reads the file once.
 */
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "Korva/Audio/Plugin/Settings/CAudioPluginDefaultSettings.h"
#include "Korva/Audio/Plugin/Settings/CAudioPluginDllFilePaths.h"
#include "Korva/Audio/Plugin/Settings/CPackageInfo.h"
#include "Korva/Audio/Plugin/Settings/TAudioPluginConfig.h"
#include "Korva/System/Files/FileSystem.h"
#include "Common/Korva/Audio/Plugin/PluginTestSupport.h"
#include "Support/TestFolder.h"

namespace Korva::Audio::Plugin {
namespace {

using Testing::CEventCounter;
using Testing::CParamInfoList;

class CAudioPluginDefaultSettingsTest : public ::testing::Test
{
protected:
  CAudioPluginDefaultSettingsTest() : m_paths(&m_package, Roots()) {}

  SPluginPathRoots Roots() const
  {
    SPluginPathRoots roots;
    roots.moduleFile = m_folder.Join("Trellion.so").c_str();
    roots.preferencesRoot = m_folder.Join("config").c_str();
    roots.documentsRoot = m_folder.Join("Documents").c_str();
    return roots;
  }

  // Replaces the whole preferences file. The folder is already there, since constructing the paths
  // object creates it, and the temporary stream closes at the end of the statement, so a following
  // Load sees the full text.
  void WritePreferences(const std::string& text) const
  {
    std::ofstream(m_paths.GetGlobalPreferencesFilePath()) << text;
  }

  // The order of these members matters: the paths are built from the folder, through Roots(), and
  // from the package, so both must be constructed before them.
  Korva::Testing::CTestFolder m_folder;
  CPackageInfo m_package{"Vantrel Audio", "Title", ""};
  CAudioPluginDllFilePaths m_paths;
};

TEST_F(CAudioPluginDefaultSettingsTest, DefaultAssignments)
{
  struct SCase
  {
    int inputs;
    int index;
    int channel;
    int number;
  };
  // With 4 or 127 inputs the channel is 0 and the number is the index. Longer lists are spread
  // from channel 1 on, 128 numbers to a channel: index 128 gives channel 1 + 128 / 128 = 2 and
  // number 0. After 16 channels, at index 16 * 128 = 2048, the assignment starts again at channel
  // 1, number 0.
  const SCase inputCases[] = {{4, 0, 0, 0},       {4, 3, 0, 3},     {127, 126, 0, 126}, {200, 0, 1, 0},
                              {200, 127, 1, 127}, {200, 128, 2, 0}, {3000, 2048, 1, 0}};
  for (const SCase& item : inputCases)
  {
    CAudioPluginDefaultSettings settings(m_paths);
    // The unusual range shows that the minimum and maximum of a setting come from its parameter.
    settings.Init(CParamInfoList(item.inputs, -1.0, 3.0), CParamInfoList(0, 0, 1));
    CInputMIDICCSettings list;
    list.SetSize(item.inputs);
    settings.GetInputCCSettings(list);
    const IMIDICCSetting& setting = *list.GetAt(item.index);
    EXPECT_EQ(setting.GetChannel(), item.channel) << item.inputs << " " << item.index;
    EXPECT_EQ(setting.GetNumber(), item.number) << item.inputs << " " << item.index;
    EXPECT_FALSE(setting.IsMIDIEnabled());
    EXPECT_TRUE(setting.IsAutomationEnabled());
    EXPECT_EQ(setting.GetMin(), -1.0);
    EXPECT_EQ(setting.GetMax(), 3.0);
  }

  CAudioPluginDefaultSettings settings(m_paths);
  settings.Init(CParamInfoList(1, 0, 1), CParamInfoList(130, 0, 2));
  COutputMIDICCSettings outputs;
  outputs.SetSize(130);
  settings.GetOutputCCSettings(outputs);
  EXPECT_EQ(outputs.GetAt(0)->GetChannel(), 1);
  // Outputs start at number 1, not 0. Index 127 is therefore position 128, which gives channel 1 +
  // 128 / 128 = 2 and number 128 % 128 = 0.
  EXPECT_EQ(outputs.GetAt(0)->GetNumber(), 1);
  EXPECT_EQ(outputs.GetAt(127)->GetChannel(), 2);
  EXPECT_EQ(outputs.GetAt(127)->GetNumber(), 0);
  // Unlike the inputs above, an output starts with automation off.
  EXPECT_FALSE(outputs.GetAt(5)->IsAutomationEnabled());
  EXPECT_EQ(outputs.GetAt(5)->GetMax(), 2.0);
}

TEST_F(CAudioPluginDefaultSettingsTest, SavesAndLoadsTheFile)
{
  CAudioPluginDefaultSettings written(m_paths);
  written.Init(CParamInfoList(4, 0, 1), CParamInfoList(2, 0, 1));
  CInputMIDICCSettings inputs;
  inputs.SetSize(4);
  written.GetInputCCSettings(inputs);
  inputs.GetAt(2)->SetType(IMIDICCSetting::kNRPN);
  // An NRPN number has 14 bits, so 4000 is valid here though it would not fit a 7-bit controller
  // number. Reading it back shows that the type and the number both survive the file.
  inputs.GetAt(2)->SetNumber(4000);
  inputs.GetAt(2)->SetMIDIEnabled(true);
  CEventCounter inputChanged(written.GetInputCCSettingsChangedEvent());
  written.SetInputCCSettings(inputs);
  // Handing back the whole list raises one event, not one for each setting.
  EXPECT_EQ(inputChanged.Count(), 1);
  written.SetOutputRefreshRate(25.0);
  written.SetProgramChangeChannel(9);
  written.SetMidiOutForInputParamsEnabled(true);
  // A skin inside the factory folder is written relative to the data folder, as "Skins/dark.xml",
  // and becomes a full path again on loading.
  Core::CCharString skin(m_paths.GetFactorySkinsFolder());
  skin.Append("dark.xml");
  written.SetSkinFile(skin.GetString());
  ASSERT_TRUE(written.Save());

  std::stringstream text;
  text << std::ifstream(m_paths.GetGlobalPreferencesFilePath()).rdbuf();
  EXPECT_NE(text.str().find("<GlobalSettings"), std::string::npos);
  EXPECT_NE(text.str().find("skinFile=\"Skins/dark.xml\""), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("itemCount=\"4\""), std::string::npos) << text.str();

  CAudioPluginDefaultSettings read(m_paths);
  read.Init(CParamInfoList(4, 0, 1), CParamInfoList(2, 0, 1));
  read.Load();
  CInputMIDICCSettings loaded;
  loaded.SetSize(4);
  read.GetInputCCSettings(loaded);
  EXPECT_EQ(loaded.GetAt(2)->GetType(), IMIDICCSetting::kNRPN);
  EXPECT_EQ(loaded.GetAt(2)->GetNumber(), 4000);
  EXPECT_TRUE(loaded.GetAt(2)->IsMIDIEnabled());
  EXPECT_EQ(read.GetOutputRefreshRate(), 25.0);
  EXPECT_EQ(read.GetProgramChangeChannel(), 9);
  EXPECT_TRUE(read.GetMidiOutForInputParamsEnabled());
  // The getter hands out an array through this reference, and the caller must free it with
  // delete[].
  char* loadedSkin = nullptr;
  read.GetSkinFile(loadedSkin);
  EXPECT_STREQ(loadedSkin, skin.GetString());
  delete[] loadedSkin;

  // Fewer parameters read the first ones; more leave the rest at their
  // defaults and report failure.
  CAudioPluginDefaultSettings wider(m_paths);
  wider.Init(CParamInfoList(6, 0, 1), CParamInfoList(2, 0, 1));
  Serialization::CXmlDataObject document("GlobalSettings", 0);
  ASSERT_TRUE(document.LoadFromFile(m_paths.GetGlobalPreferencesFilePath()));
  // The file holds 4 input settings and 6 are wanted. Settings 0 to 3 are read before the failure
  // is reported, so index 2 has 4000, while index 5 keeps its default number 5.
  EXPECT_FALSE(wider.DeSerializeFrom(document));
  CInputMIDICCSettings six;
  six.SetSize(6);
  wider.GetInputCCSettings(six);
  EXPECT_EQ(six.GetAt(2)->GetNumber(), 4000);
  EXPECT_EQ(six.GetAt(5)->GetNumber(), 5);
}

TEST_F(CAudioPluginDefaultSettingsTest, OlderVersionsAndBadValues)
{
  WritePreferences("<GlobalSettings version=\"2\" skinFile=\"/abs/skin.xml\" outputRefreshRate=\"10\" "
                   "programChangeChannel=\"3\"><inputCCSettings itemCount=\"0\"/>"
                   "<outputCCSettings itemCount=\"0\"/></GlobalSettings>");
  CAudioPluginDefaultSettings settings(m_paths);
  settings.SetDefaultOutputRefreshRate(40.0);
  settings.SetProgramChangeChannel(5);
  settings.Load();
  // Of the version 2 file only the skin counts here. Its rate of 10 gives way to the default of
  // 40, and its channel 3 is ignored. The channel 5 set before loading is lost as well, as Load
  // puts back the default of -1.
  EXPECT_EQ(settings.GetOutputRefreshRate(), 40.0);
  EXPECT_EQ(settings.GetProgramChangeChannel(), -1);
  char* skin = nullptr;
  settings.GetSkinFile(skin);
  EXPECT_STREQ(skin, "/abs/skin.xml");
  delete[] skin;

  // A channel that would index past the channel tables, and a refresh rate
  // of zero, keep the defaults.
  WritePreferences("<GlobalSettings version=\"4\" skinFile=\"a.xml\" outputRefreshRate=\"0\" "
                   "programChangeChannel=\"99\"/>");
  settings.Load();
  EXPECT_EQ(settings.GetOutputRefreshRate(), 40.0);
  EXPECT_EQ(settings.GetProgramChangeChannel(), -1);

  WritePreferences("not xml at all");
  settings.SetSkinFile("/elsewhere.xml");
  settings.Load();
  settings.GetSkinFile(skin);
  // A file that cannot be parsed also resets the skin: the path set just before is replaced by the
  // default one.
  EXPECT_STREQ(skin, m_paths.GetDefaultSkinFilePath());
  delete[] skin;
}

TEST_F(CAudioPluginDefaultSettingsTest, FailingSaveIsReported)
{
  CAudioPluginDefaultSettings settings(m_paths);
  // A file where the preferences folder should be.
  ASSERT_TRUE(System::RemoveFolderRecursive(m_paths.GetPreferencesFolder()));
  Core::CCharString blocker(m_paths.GetPreferencesFolder());
  // Drops the trailing slash, so that the file created next takes the folder's own name and the
  // folder cannot be made again.
  blocker.Truncate(blocker.GetLength() - 1);
  std::ofstream(blocker.GetString()) << "x";
  EXPECT_FALSE(settings.Save());
}

TEST_F(CAudioPluginDefaultSettingsTest, EmptyPreferencesPathDoesNothing)
{
  SPluginPathRoots roots = Roots();
  // An empty root leaves no preferences path. Load then changes nothing, so channel 4 stays
  // instead of falling back to -1, and Save counts as a success.
  roots.preferencesRoot.Clear();
  const CAudioPluginDllFilePaths paths(&m_package, roots);
  CAudioPluginDefaultSettings settings(paths);
  settings.SetProgramChangeChannel(4);
  settings.Load();
  EXPECT_TRUE(settings.Save());
  EXPECT_EQ(settings.GetProgramChangeChannel(), 4);
}

TEST_F(CAudioPluginDefaultSettingsTest, ConfigurationLoadsOnce)
{
  WritePreferences("<GlobalSettings version=\"4\" skinFile=\"a.xml\" outputRefreshRate=\"30\" "
                   "programChangeChannel=\"2\" midiOutForInputParamsEnabled=\"1\"/>");
  TAudioPluginConfig<CAudioPluginDllFilePaths> config(&m_package, Roots());
  config.LoadSettings(CParamInfoList(2, 0, 1), CParamInfoList(1, 0, 1));
  EXPECT_EQ(config.GetSettings().GetOutputRefreshRate(), 30.0);
  config.GetSettings().SetOutputRefreshRate(60.0);
  // A second load must not read the file again, or the rate of 30 would overwrite the 60 set in
  // between.
  config.LoadSettings(CParamInfoList(2, 0, 1), CParamInfoList(1, 0, 1));
  EXPECT_EQ(config.GetSettings().GetOutputRefreshRate(), 60.0);
  EXPECT_STREQ(config.GetDataPath().GetDataFolder(), m_paths.GetDataFolder());
}

} // namespace
} // namespace Korva::Audio::Plugin
