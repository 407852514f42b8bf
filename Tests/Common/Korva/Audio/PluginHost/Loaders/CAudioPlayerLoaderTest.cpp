// The audio-file loader of cells: the factory's answers, the player value it
// makes for a file, the path it stores, and the cases where it makes none.
#include "Korva/Audio/PluginHost/Loaders/CAudioPlayerLoader.h"

#include "Korva/Audio/DSP/Filters/Utility/CGain.h"
#include "Korva/Audio/Plugin/Settings/CPackageInfo.h"
#include "Korva/Audio/Plugin/Processing/IAudioPlugin.h"
#include "Korva/Audio/Plugin/Processing/IAudioProcessor.h"
#include "Korva/Audio/Plugin/Factories/SharedAudioPluginFactory.h"
#include "Korva/Audio/PluginHost/Values/BuiltInEffects.h"
#include "Korva/Audio/PluginHost/Values/BuiltInPlugins.h"
#include "Korva/Audio/PluginHost/Values/CBuiltInPluginPropertyValue.h"
#include "Korva/DataModel/Objects/Params/CMTSharedMetadata.h"
#include "Korva/DataModel/Objects/Properties/IDynamicPropertyValueSaver.h"
#include "Korva/DataModel/Objects/Factories/TClassObjectFactory.h"
#include "Korva/System/Files/StandardFolders.h"

#include "Support/ScopedVariable.h"
#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

namespace Korva::Audio::DSP {
namespace {

using DataModel::Objects::IDynamicPropertyValue;
using DataModel::Objects::IDynamicPropertyValueLoader;
using CLoaderFactory = DataModel::Objects::TClassObjectFactory<IDynamicPropertyValueLoader, CAudioPlayerLoader>;

const char* LoaderId()
{
  return IDynamicPropertyValueLoader::GetInterfaceId();
}

// The "File Path" a loaded value hands its player.
std::string FilePathOf(const IDynamicPropertyValue& value)
{
  // GetInterface gives an untyped pointer, so this static_cast is right only because the id asked
  // for belongs to the same class it casts to. The two must change together.
  const auto* builtIn = static_cast<const PluginHost::CBuiltInPluginPropertyValue*>(
      value.GetInterface(PluginHost::CBuiltInPluginPropertyValue::GetClassId()));
  // The bracketed texts stand in for a path, so a value without a plug-in or string shows up as a
  // readable mismatch in EXPECT_EQ. An empty result is left to mean that the string itself gave no
  // text.
  if (builtIn == nullptr || builtIn->GetPlugin() == nullptr)
    return "<no built-in plug-in>";
  const Plugin::IAudioProcessor::CStrings* strings = builtIn->GetPlugin()->Get()->GetAudioProcessor().GetStrings();
  if (strings == nullptr || strings->GetCount() == 0)
    return "<no input string>";
  // CreateValue returns an array that the caller owns; the char[] form of unique_ptr frees it with
  // delete[]. The returned std::string is built before that happens.
  const std::unique_ptr<char[]> text(strings->GetAt(0)->CreateValue());
  return text != nullptr ? text.get() : "";
}

TEST(CAudioPlayerLoader, TheFactoryMakesALoaderForItsOwnNameAndTheLoaderIdOnly)
{
  // The name has to match exactly: a change of case, a trailing space or the bare extension is
  // enough to get nothing. A right name still fails when the interface id is null or another one.
  const struct
  {
    const char* name;
    const char* interfaceId;
    bool makes;
  } cases[] = {
      {"wav_file_loader", LoaderId(), true},
      {"WAV_file_loader", LoaderId(), false},
      {"wav_file_loader ", LoaderId(), false},
      {"wav", LoaderId(), false},
      {"flac_file_loader", LoaderId(), false},
      {"", LoaderId(), false},
      {nullptr, LoaderId(), false},
      {"wav_file_loader", nullptr, false},
      {"wav_file_loader", DataModel::Objects::IDynamicPropertyValueSaver::GetInterfaceId(), false},
      {"wav_file_loader", "{b65a11d7-5588-436b-9418-4e0c965068b1}", false},
  };
  // The name given here is the one the factory answers to. The clone goes through the same cases,
  // so it must have kept that name.
  CLoaderFactory factory("wav_file_loader");
  const std::unique_ptr<Runtime::IClonableNamedObjectsFactory> clone(factory.Clone());
  // No iterator comes back, so a caller can't learn the name by listing; it has to ask for it.
  EXPECT_EQ(factory.CreateNamesIterator(), nullptr);
  for (const auto& c : cases)
  {
    // A std::string can't be built from a null pointer, so the null cases get a text of their own
    // for the trace.
    SCOPED_TRACE(std::string(c.name != nullptr ? c.name : "no name") + " / " +
                 (c.interfaceId != nullptr ? c.interfaceId : "no id"));
    for (Runtime::IClonableNamedObjectsFactory* answering :
         {static_cast<Runtime::IClonableNamedObjectsFactory*>(&factory), clone.get()})
    {
      void* made = answering->CreateObject(c.name, c.interfaceId, nullptr);
      EXPECT_EQ(made != nullptr, c.makes);
      if (made == nullptr)
        continue;
      // CreateObject returns void*, and dynamic_cast can't start from that. The pointer first goes
      // back to the interface type and only then down to the concrete class.
      EXPECT_NE(dynamic_cast<CAudioPlayerLoader*>(static_cast<IDynamicPropertyValueLoader*>(made)), nullptr);
      EXPECT_TRUE(answering->ReleaseObject(made, LoaderId()));
    }
  }
  // Only the loader id releases (and deletes); the object stays for another id.
  void* made = factory.CreateObject("wav_file_loader", LoaderId(), nullptr);
  ASSERT_NE(made, nullptr);
  EXPECT_FALSE(factory.ReleaseObject(made, nullptr));
  EXPECT_FALSE(factory.ReleaseObject(made, DataModel::Objects::IDynamicPropertyValueSaver::GetInterfaceId()));
  // The accepted release comes last because it deletes the object; after it made must not be used
  // again.
  EXPECT_TRUE(factory.ReleaseObject(made, LoaderId()));
}

// Every format the player reads, by each of its usual extensions; no
// other name (a plug-in's, a text's) is taken.
TEST(CAudioPlayerLoader, RegistersTheNamesOfTheAudioFilesThePlayerReads)
{
  DataModel::Objects::CMTSharedMetadata metadata;
  RegisterAudioPlayerLoaders(metadata);
  for (const char* name : {"mp3_file_loader", "wav_file_loader", "flac_file_loader", "aiff_file_loader",
                           "aif_file_loader", "aifc_file_loader", "ogg_file_loader", "oga_file_loader",
                           "opus_file_loader", "caf_file_loader", "w64_file_loader", "rf64_file_loader"})
  {
    void* made = metadata.CreateObject(name, LoaderId(), nullptr);
    // A null here ends the test at once, so the name in the message is the first one that was not
    // registered.
    ASSERT_NE(made, nullptr) << name;
    EXPECT_NE(dynamic_cast<CAudioPlayerLoader*>(static_cast<IDynamicPropertyValueLoader*>(made)), nullptr) << name;
    EXPECT_TRUE(metadata.ReleaseObject(made, LoaderId()));
  }
  for (const char* name : {"vst_file_loader", "txt_file_loader", "ANY_file_loader"})
    EXPECT_EQ(metadata.CreateObject(name, LoaderId(), nullptr), nullptr) << name;
}

// Without the player class, or with a class in its place that takes no file
// path, nothing is made.
TEST(CAudioPlayerLoader, MakesNothingWithoutAPlayerThatTakesAPath)
{
  // The registry of built-in plug-ins is shared by the whole process, and the fixture further down
  // registers effects in it. When those tests ran first, as with shuffled or repeated runs, the
  // case without a player can't be set up any more.
  if (PluginHost::IsBuiltInPlugin(CAudioPlayerLoader::GetPlayerClassId()))
    GTEST_SKIP() << "the player is registered in this process already";
  CAudioPlayerLoader loader;
  EXPECT_EQ(loader.Load("/tmp/take.wav"), nullptr);

  using CGainFactory = Plugin::SharedAudioPluginFactory<Filters::CGain, Filters::CGain::Create>;
  Plugin::CPackageInfo package("Vantrel Audio", "Loader Tests", "Gain");
  // The gain takes the player's own class id, so the loader finds a plug-in under that id but
  // can't give it a path.
  CGainFactory gain(CAudioPlayerLoader::GetPlayerClassId(), package, 0, Filters::CGain::Create{2});
  ASSERT_TRUE(PluginHost::RegisterBuiltInPlugin(CAudioPlayerLoader::GetPlayerClassId(), &gain));
  EXPECT_EQ(loader.Load("/tmp/take.wav"), nullptr);
  // The registry was given the address of a local factory, so the entry has to go before gain
  // leaves scope. The EXPECT above doesn't return on failure, so this line is still reached.
  PluginHost::UnregisterBuiltInPlugin(CAudioPlayerLoader::GetPlayerClassId());
}

// Registers the built-in effects and gives each test a fresh folder. Tests get their values
// through the factory rather than from a loader they build themselves, so creating and releasing
// the loader is covered too.
class CAudioPlayerLoaderFiles : public testing::Test
{
protected:
  // Runs once for each test of the fixture, so in one process the same effects are registered
  // repeatedly; the result is not checked.
  CAudioPlayerLoaderFiles() { (void)PluginHost::RegisterBuiltInEffects("Vantrel's Trellion", 8); }

  // The value the "wav_file_loader" factory's loader makes for path.
  static std::unique_ptr<IDynamicPropertyValue> LoadThroughFactory(const char* path)
  {
    CLoaderFactory factory("wav_file_loader");
    auto* loader =
        static_cast<IDynamicPropertyValueLoader*>(factory.CreateObject("wav_file_loader", LoaderId(), nullptr));
    // No loader and a failed load both come back as null, so a caller can't tell them apart.
    if (loader == nullptr)
      return nullptr;
    // The value is taken before the loader is released and is used by the tests after both loader
    // and factory are gone, so it must not depend on either.
    std::unique_ptr<IDynamicPropertyValue> value(loader->Load(path));
    (void)factory.ReleaseObject(loader, LoaderId());
    return value;
  }

  Testing::CTestFolder m_folder;
};

TEST_F(CAudioPlayerLoaderFiles, MakesAnAudioPlayerPointedAtTheFile)
{
  const std::string path = m_folder.Join("take.wav");
  // Needs sox on the PATH; a non-zero exit ends the test here. It writes 100 sample frames at
  // 48000 Hz, about 2 ms, which at two channels of 16 bits is 400 bytes of audio.
  ASSERT_EQ(std::system(("sox -D -r 48000 -n -b 16 -c 2 '" + path + "' synth 100s sine 440 2>/dev/null").c_str()), 0);
  const std::unique_ptr<IDynamicPropertyValue> value = LoadThroughFactory((m_folder.GetPath() + "/./take.wav").c_str());
  ASSERT_NE(value, nullptr);
  const auto* builtIn = static_cast<const PluginHost::CBuiltInPluginPropertyValue*>(
      value->GetInterface(PluginHost::CBuiltInPluginPropertyValue::GetClassId()));
  ASSERT_NE(builtIn, nullptr);
  EXPECT_EQ(builtIn->GetBuiltInId(), CAudioPlayerLoader::GetPlayerClassId());
  EXPECT_STREQ(builtIn->GetPluginName(), "Audio Player");
  // The path went in with "/./take.wav" at its end and has to come out with "/take.wav".
  EXPECT_EQ(FilePathOf(*value), path) << "stored normalised";
}

// The file is read by the player, which says why it cannot play one; the
// value is made all the same, so the cell shows that reason.
TEST_F(CAudioPlayerLoaderFiles, AMissingFileStillGivesAPlayerWithItsPath)
{
  const std::string path = m_folder.Join("missing.wav");
  const std::unique_ptr<IDynamicPropertyValue> value = LoadThroughFactory(path.c_str());
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(FilePathOf(*value), path);
  // A null path is different from a missing file: there is nothing to store, so no value is made.
  EXPECT_EQ(LoadThroughFactory(nullptr), nullptr);
}

TEST_F(CAudioPlayerLoaderFiles, AFileInsideTheDocumentsFolderIsStoredRelativeToIt)
{
  // A home of the test's own, so the documents folder lies in the test folder.
  const Korva::Testing::CScopedVariable home("HOME", m_folder.GetPath());
  char* documents = nullptr;
  System::GetUserDocumentsFolder(documents);
  // The pointer starts as null, so if no folder is delivered this becomes an empty string, which
  // fails the prefix test below and leads to the skip.
  const std::string folder = documents != nullptr ? documents : "";
  delete[] documents;
  std::unique_ptr<IDynamicPropertyValue> inside, outside, itself;
  // rfind with position 0 tests whether folder starts with the test folder's path. Files are
  // created only then, so a real documents folder is never written to.
  if (folder.rfind(m_folder.GetPath(), 0) == 0)
  {
    std::filesystem::create_directories(folder + "/Loops");
    std::ofstream(folder + "/Loops/take.wav") << "not read by the loader";
    inside = LoadThroughFactory((folder + "/Loops/take.wav").c_str());
    outside = LoadThroughFactory("/srv/audio/take.wav");
    // Relative to itself the documents folder would leave no path at all, so this edge case has to
    // keep the full one.
    itself = LoadThroughFactory(folder.c_str());
  }
  if (folder.rfind(m_folder.GetPath(), 0) != 0)
    GTEST_SKIP() << "the documents folder does not follow HOME here: " << folder;
  ASSERT_NE(inside, nullptr);
  // The documents folder and the slash after it are cut off, while the subfolder stays. A path
  // outside, such as the one under /srv, is kept as given.
  EXPECT_EQ(FilePathOf(*inside), "Loops/take.wav");
  EXPECT_EQ(FilePathOf(*outside), "/srv/audio/take.wav");
  EXPECT_EQ(FilePathOf(*itself), folder) << "never an empty path";
}

} // namespace
} // namespace Korva::Audio::DSP
