/*
 * Builds small VST3 presets and serialized plug-in values and saves them as files, presets in one
 * folder and values in another. It does so only when an environment variable names the corpus
 * folder; without it the test skips before anything is written. Presets go from the preset writer
 * straight to SaveBytes, while value documents pass through SaveObject, which turns them into
 * binary first.
 */
#include "Korva/Audio/VST3Host/Values/CVST3PluginPropertyValue.h"
#include "Korva/Audio/VST3Host/Presets/VST3PresetFormat.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"
#include "Korva/System/Files/FileSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

// Writes the seed corpora of the VST3 host's fuzz targets with our own
// writers: KORVA_WRITE_FUZZ_SEEDS=<repository>/Fuzz/Corpus runs it.

namespace Korva::Audio::VST3Host {
namespace {
// ASSERT_TRUE returns from the function it stands in, so this helper and SaveObject must return
// void. A failure ends the helper alone, and the test goes on to its next seed.
void SaveBytes(const std::string& folder, const std::string& name, const std::vector<unsigned char>& bytes)
{
  ASSERT_TRUE(System::CreateFolderRecursive(folder.c_str()));
  std::ofstream(folder + "/" + name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void SaveObject(const std::string& folder, const std::string& name, const Serialization::CMemDataObject& object)
{
  // The buffer gets the size the object announces, and WriteBinary reports how much of it was
  // filled. The resize then drops the rest, so that no unused zeros end up in the seed.
  std::vector<unsigned char> bytes(object.GetBinarySize());
  uint64_t written = 0;
  ASSERT_TRUE(object.WriteBinary(bytes.data(), written));
  bytes.resize(written);
  SaveBytes(folder, name, bytes);
}

const char* kClassId = "4B6F727661543301436F6D706F6E656E";

TEST(FuzzSeedsTest, WritesTheVST3Seeds)
{
  const char* corpus = std::getenv("KORVA_WRITE_FUZZ_SEEDS");
  if (corpus == nullptr)
    GTEST_SKIP() << "set KORVA_WRITE_FUZZ_SEEDS to the corpus folder to write the seeds";

  const std::string presets = std::string(corpus) + "/VST3PresetFile";
  SVST3Preset preset;
  preset.classId = kClassId;
  preset.chunks.push_back({kVST3ComponentChunk, {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xD0, 0x3F}});
  preset.chunks.push_back({kVST3ControllerChunk, {'c', 'o', 'n', 't'}});
  SaveBytes(presets, "component_and_controller.vstpreset", WriteVST3Preset(preset));
  // The same preset object grows between the two saves: the second file holds both earlier chunks,
  // in the same order, followed by this one.
  preset.chunks.push_back({"Info", {'<', 'M', 'e', 't', 'a', 'I', 'n', 'f', 'o', '/', '>'}});
  SaveBytes(presets, "with_info.vstpreset", WriteVST3Preset(preset));

  const std::string values = std::string(corpus) + "/VST3PluginValue";
  CVST3PluginPropertyValue described;
  described.Describe("/usr/lib/vst3/Delay.vst3", kClassId, "Delay");
  Serialization::CMemDataObject document;
  ASSERT_TRUE(described.SerializeTo(document));
  SaveObject(values, "described.bin", document);

  CVST3StateData state;
  state.GetData().WriteInt("version", 1);
  state.GetData().WriteBool("bypassed", true);
  state.GetData().WriteData("chunk", "abc", 3);
  state.GetData().WriteData("controllerChunk", "de", 2);
  Serialization::CMemDataObject withState;
  withState.WriteString("type", "vst3");
  withState.WriteString("path", "Sub/Delay");
  withState.WriteString("pluginID", kClassId);
  withState.WriteBool("savedState", true);
  // The key joins "plugin" and the same class ID text that is stored under "pluginID".
  withState.WriteObject((std::string("plugin") + kClassId).c_str(), state);
  withState.WriteString("pluginName", "Delay");
  withState.WriteBool("autoScaleEditor", true);
  SaveObject(values, "with_state.bin", withState);
  // An older document: the state under "plugin" alone, a short class id.
  Serialization::CMemDataObject older;
  older.WriteString("path", "/opt/Old");
  older.WriteString("pluginID", "4B6F7276");
  older.WriteBool("savedState", true);
  older.WriteObject("plugin", state);
  SaveObject(values, "older.bin", older);
}
} // namespace
} // namespace Korva::Audio::VST3Host
