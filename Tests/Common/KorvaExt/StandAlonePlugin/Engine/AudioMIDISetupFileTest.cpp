// The setup file on disk: saved and loaded back, and a damaged or unwritable
// file never costs the setup saved before.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "KorvaExt/StandAlonePlugin/Engine/AudioMIDISetupFile.h"
#include "KorvaExt/StandAlonePlugin/Engine/CAudioMIDIEngine.h"
#include "Support/TestFolder.h"
#include "FakeDeviceSystems.h"

namespace {
using namespace KorvaExt::StandAlonePlugin;

std::string ReadFile(const std::string& path)
{
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(AudioMIDISetupFileTest, ASavedSetupLoadsBackAndABadFileChangesNothing)
{
  Korva::Testing::CTestFolder folder;
  const std::string path = folder.Join(kAudioMIDISetupFileName);
  Korva::Testing::CFakeAudioSystem audio;
  Korva::Testing::CFakeMIDISystem midi;
  CAudioMIDIEngine engine(audio, midi);
  engine.SetBufferSize(1024);
  ASSERT_TRUE(SaveAudioMIDISetup(engine, path.c_str()));
  const std::string saved = ReadFile(path);

  CAudioMIDIEngine reader(audio, midi);
  EXPECT_FALSE(LoadAudioMIDISetup(reader, folder.Join("missing.xml").c_str()));
  ASSERT_TRUE(LoadAudioMIDISetup(reader, path.c_str()));
  EXPECT_EQ(reader.GetBufferSize(), 1024);

  const std::string damaged = folder.Join("damaged.xml");
  std::ofstream(damaged) << "<Config bufferSize=\"64\"";
  EXPECT_FALSE(LoadAudioMIDISetup(reader, damaged.c_str()));
  EXPECT_EQ(reader.GetBufferSize(), 1024);

  // A folder in the file's place: the save fails and leaves no stray file.
  const std::string blocked = folder.Join("blocked.xml");
  std::filesystem::create_directory(blocked);
  std::filesystem::create_directory(blocked + "/inside");
  EXPECT_FALSE(SaveAudioMIDISetup(reader, blocked.c_str()));
  EXPECT_FALSE(std::filesystem::exists(blocked + ".saving"));
  EXPECT_EQ(ReadFile(path), saved);
}

// A setup kept as a link (into a folder of the user's own settings) stays a
// link: the file it names gets the setup. What a killed save left beside
// it, a link included, is neither written through nor put in its place.
TEST(AudioMIDISetupFileTest, ASaveThroughALinkKeepsTheLinkAndWritesNothingThroughALeftover)
{
  Korva::Testing::CTestFolder folder;
  std::filesystem::create_directory(folder.Join("mine"));
  const std::string kept = folder.Join("mine/setup.xml");
  const std::string path = folder.Join(kAudioMIDISetupFileName);
  std::ofstream(kept) << "<Config/>";
  std::filesystem::create_symlink(kept, path);
  const std::string other = folder.Join("other.txt");
  std::ofstream(other) << "kept";
  std::filesystem::create_symlink(other, kept + ".saving");
  Korva::Testing::CFakeAudioSystem audio;
  Korva::Testing::CFakeMIDISystem midi;
  CAudioMIDIEngine engine(audio, midi);
  engine.SetBufferSize(512);
  ASSERT_TRUE(SaveAudioMIDISetup(engine, path.c_str()));
  EXPECT_TRUE(std::filesystem::is_symlink(path));
  EXPECT_NE(ReadFile(kept).find("bufferSize=\"512\""), std::string::npos) << ReadFile(kept);
  EXPECT_EQ(ReadFile(other), "kept");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(kept + ".saving")));
}

// A setup read in part (a key missing, a value out of range: another
// version's file, or a damaged one) keeps what it could give, and a copy of
// the file stays beside it as it was, since the save at quit replaces it.
TEST(AudioMIDISetupFileTest, ASetupReadInPartIsCopiedAsideAsItWas)
{
  Korva::Testing::CTestFolder folder;
  const std::string path = folder.Join(kAudioMIDISetupFileName);
  const std::string text = "<Config bufferSize=\"128\" sampleRate=\"9999999\"/>";
  Korva::Testing::CFakeAudioSystem audio;
  Korva::Testing::CFakeMIDISystem midi;
  for (const std::string& aside : {path + ".incomplete", path + ".incomplete-2"})
  {
    std::ofstream(path) << text;
    CAudioMIDIEngine engine(audio, midi);
    const SAudioMIDISetupLoad load = LoadAudioMIDISetupFile(engine, path.c_str());
    EXPECT_EQ(load.result, SAudioMIDISetupLoad::kIncomplete);
    EXPECT_EQ(engine.GetBufferSize(), 128);
    EXPECT_EQ(load.keptAs, aside);
    EXPECT_EQ(ReadFile(aside), text);
    EXPECT_EQ(ReadFile(path), text);
  }
}
} // namespace
