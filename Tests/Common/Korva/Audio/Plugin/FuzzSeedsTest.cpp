/*
 * Saves sample documents for three input kinds, MIDI settings, global preferences and presets, in
 * subfolders of a corpus root taken from an environment variable. Most documents are built by
 * filling a live object and serializing it, so they follow the current writers; the rest are
 * string literals for forms the writers are not asked to produce here. Save puts each text in its
 * file, creating the folder first.
 */
#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "Korva/Audio/Plugin/Settings/CAudioPluginDefaultSettings.h"
#include "Korva/Audio/Plugin/Settings/CAudioPluginDllFilePaths.h"
#include "Korva/Audio/Plugin/MIDI/CMIDIController.h"
#include "Korva/Serialization/Xml/CXmlDataObject.h"
#include "Korva/Serialization/Serializers/TVectorSerializer.h"
#include "Korva/System/Files/FileSystem.h"
#include "PluginTestSupport.h"

// Writes the seed corpora of the plug-in framework's fuzz targets with our
// own writers: KORVA_WRITE_FUZZ_SEEDS=<repository>/Fuzz/Corpus runs it.

namespace Korva::Audio::Plugin {
namespace {

void Save(const std::string& folder, const std::string& name, const std::string& text)
{
  // The stream does not create missing folders, so this has to come before the file is opened. A
  // failing ASSERT leaves Save itself, and the calling test carries on.
  ASSERT_TRUE(System::CreateFolderRecursive(folder.c_str()));
  std::ofstream(folder + "/" + name) << text;
}

TEST(FuzzSeedsTest, WritesTheSeeds)
{
  const char* corpus = std::getenv("KORVA_WRITE_FUZZ_SEEDS");
  // Without the variable the test is skipped before it touches the disk, so an ordinary test run
  // writes nothing.
  if (corpus == nullptr)
    GTEST_SKIP() << "set KORVA_WRITE_FUZZ_SEEDS to the corpus folder to write the seeds";
  const std::string root(corpus);

  CInputMIDICCSetting setting;
  setting.SetType(IMIDICCSetting::kNRPN);
  setting.SetChannel(3);
  setting.SetNumber(1000);
  setting.SetCurve(2);
  setting.SetMax(5.0);
  Save(root + "/MIDICCSettings", "nrpn.xml", Testing::ToXml(setting));
  CMIDICCSetting pitch;
  pitch.SetType(IMIDICCSetting::kPitchBend);
  Save(root + "/MIDICCSettings", "pitch.xml", Testing::ToXml(pitch));
  // A literal, since it is marked version 2 and spells its curve as a name.
  Save(
      root + "/MIDICCSettings", "version2.xml",
      "<Root channel=\"2\" version=\"2\" number=\"7\" enabled=\"1\" curve=\"Log\" min=\"0\" max=\"1\" type=\"Note\"/>");
  CMIDIActionTriggerSetting trigger;
  trigger.SetType(IMIDIActionTriggerSetting::kNoteOn);
  trigger.SetChannel(10);
  trigger.SetNumber(36);
  trigger.SetMIDIEnabled(true);
  Save(root + "/MIDICCSettings", "trigger.xml", Testing::ToXml(trigger));

  SPluginPathRoots roots;
  roots.moduleFile = "/opt/Trellion/Trellion.so";
  // The settings are built on these paths, so the paths are declared first and destroyed last.
  const CAudioPluginDllFilePaths paths(nullptr, roots);
  CAudioPluginDefaultSettings settings(paths);
  settings.Init(Testing::CParamInfoList(3, 0, 10), Testing::CParamInfoList(2, 0, 10));
  settings.SetProgramChangeChannel(4);
  settings.SetOutputRefreshRate(30.0);
  Save(root + "/GlobalPref", "global.pref", Testing::ToXml(settings, "GlobalSettings"));
  Save(root + "/GlobalPref", "version2.pref",
       "<GlobalSettings version=\"2\" skinFile=\"Skins/other.xml\"><inputCCSettings itemCount=\"1\"><item0 "
       "channel=\"0\" version=\"3\" number=\"5\" midiEnabled=\"1\" automationEnabled=\"1\" curve=\"Linear\" "
       "min=\"0\" max=\"10\" type=\"CC\"/></inputCCSettings></GlobalSettings>");

  CMIDIController controller(3, 1);
  // Index 1 is the middle one of three inputs, so the rows around it stay at their defaults.
  controller.GetInputCCSettings().GetAt(1)->SetType(IMIDICCSetting::kCC14Bit);
  controller.GetInputCCSettings().GetAt(1)->SetNumber(20);
  controller.GetNextPresetTrigger().SetNumber(64);
  Serialization::CXmlDataObject preset("Preset", 0);
  // The serializers are given the address of the controller's own items, so the controller must
  // outlive both WriteObject calls.
  const Serialization::TVectorSerializer inputs(&controller.GetInputSettingItems().GetItems(), "setting");
  const Serialization::TVectorSerializer outputs(&controller.GetOutputSettingItems().GetItems(), "setting");
  ASSERT_TRUE(preset.WriteObject("MIDIInputSettings", inputs));
  ASSERT_TRUE(preset.WriteObject("MIDIOutputSettings", outputs));
  ASSERT_TRUE(preset.WriteObject("MIDINextPresetSetting", controller.GetNextPresetTriggerItem()));
  ASSERT_TRUE(preset.WriteObject("MIDIPrevPresetSetting", controller.GetPrevPresetTriggerItem()));
  ASSERT_TRUE(preset.WriteObject("MIDINextBankSetting", controller.GetNextBankTriggerItem()));
  ASSERT_TRUE(preset.WriteObject("MIDIPrevBankSetting", controller.GetPrevBankTriggerItem()));
  char* text = nullptr;
  ASSERT_TRUE(preset.SaveToString(text));
  Save(root + "/PresetFile", "controller.preset", text);
  // SaveToString hands over an array the caller must free.
  delete[] text;
  // Well formed, but with no entry at all.
  Save(root + "/PresetFile", "empty.preset", "<Preset/>");
  // Cut off inside an attribute, so the XML parse itself cannot complete.
  Save(root + "/PresetFile", "broken.preset", "<Preset value=");
}

} // namespace
} // namespace Korva::Audio::Plugin
