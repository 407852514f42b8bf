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
  EXPECT_FALSE(std::filesystem::exists(blocked + ".new"));
  EXPECT_EQ(ReadFile(path), saved);
}
} // namespace
