/*
 * Builds four built-in plug-in values in memory and saves each as an XML file in one folder under
 * the corpus path. The test body puts each value in a different state, and Save carries it from
 * value to XML document to text to file. Without the environment variable the test skips before it
 * writes anything.
 */
#include "Korva/Audio/PluginHost/Values/CBuiltInPluginPropertyValue.h"
#include "Korva/Serialization/Xml/CXmlDataObject.h"
#include "Korva/System/Files/FileSystem.h"

#include "Support/BuiltInTestEffects.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

// Writes the seed corpora of the hosting core's fuzz targets with our own
// writers: KORVA_WRITE_FUZZ_SEEDS=<repository>/Fuzz/Corpus runs it.

namespace Korva::Audio::PluginHost {
namespace {

void Save(const std::string& folder, const std::string& name, const CBuiltInPluginPropertyValue& value)
{
  // A failed ASSERT returns from this function only, so the test goes on to its next seed.
  ASSERT_TRUE(System::CreateFolderRecursive(folder.c_str()));
  Serialization::CXmlDataObject document("Value");
  ASSERT_TRUE(value.SerializeTo(document));
  char* text = nullptr;
  ASSERT_TRUE(document.SaveToString(text));
  std::ofstream(folder + "/" + name) << text;
  // SaveToString hands over an array that the caller has to free.
  delete[] text;
}

TEST(FuzzSeedsTest, WritesTheBuiltInValueSeeds)
{
  const char* corpus = std::getenv("KORVA_WRITE_FUZZ_SEEDS");
  if (corpus == nullptr)
    GTEST_SKIP() << "set KORVA_WRITE_FUZZ_SEEDS to the corpus folder to write the seeds";
  const std::string folder = std::string(corpus) + "/BuiltInPluginValue";
  Testing::CBuiltInTestGain gain;

  CBuiltInPluginPropertyValue empty;
  Save(folder, "empty.xml", empty);

  CBuiltInPluginPropertyValue loaded;
  ASSERT_TRUE(loaded.LoadPluginById(Testing::CBuiltInTestGain::kClassId));
  // This needs the load above to have succeeded, as it reaches through GetPlugin to the parameter
  // at index 1.
  loaded.GetPlugin()->Get()->GetAudioProcessor().GetParameters().GetAt(1)->SetValue(0.3);
  Save(folder, "gain.xml", loaded);

  CBuiltInPluginPropertyValue options;
  ASSERT_TRUE(options.LoadPluginById(Testing::CBuiltInTestGain::kClassId));
  DSP::CProcessorIOMap map;
  map.SetInputsCount(2);
  map.SetInputMap(0, 1);
  map.SetOutputsCount(1);
  options.SetIOMap(map);
  options.SetOversampling(4.0, 2);
  options.SetOfflineOversampling(8.0, 0);
  options.SetInfiniteTail(true);
  options.SetLatency(64);
  Save(folder, "options.xml", options);

  // The load result is dropped, so the value is saved whether or not the id is found.
  CBuiltInPluginPropertyValue missing;
  (void)missing.LoadPluginById("{11111111-2222-3333-4444-555555555555}");
  Save(folder, "missing.xml", missing);
}

} // namespace
} // namespace Korva::Audio::PluginHost
