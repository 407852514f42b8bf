// The standalone's session log: what it writes while a second instance of
// the program, starting over the same file, empties it.
#include "KorvaExt/StandAlonePlugin/CProgramLog.h"
#include "KorvaExt/StandAlonePlugin/Engine/CLibraryMessagesRoute.h"
#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {
using KorvaExt::StandAlonePlugin::CLibraryMessagesRoute;
using KorvaExt::StandAlonePlugin::CProgramLog;

std::string ReadAll(const std::string& path)
{
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(CProgramLogTest, StartsEmptyAndGoesOnAtTheEndOfAFileAnotherInstanceEmptied)
{
  const Korva::Testing::CTestFolder folder;
  const std::string path = folder.Join("session.log");
  std::ofstream(path) << "the last session's lines\n";
  CProgramLog log;
  log.OpenFile(path);
  log.AddMessage(Korva::Core::IMessageLog::kInfo, "first instance, early", CLibraryMessagesRoute::kLibraryLevel);
  EXPECT_EQ(ReadAll(path), "info: first instance, early\n") << "a start rewrites the file";

  // The second instance opens the same file for writing, as this one did.
  std::FILE* second = std::fopen(path.c_str(), "w");
  ASSERT_NE(second, nullptr);
  std::fputs("info: second instance\n", second);
  std::fflush(second);
  log.AddMessage(Korva::Core::IMessageLog::kWarning, "first instance, later", CLibraryMessagesRoute::kLibraryLevel);
  std::fclose(second);

  const std::string text = ReadAll(path);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\0'), 0) << "no run of zero bytes where the old end was";
  EXPECT_EQ(text, "info: second instance\nwarning: first instance, later\n");
}

// A line naming a file whose name is not UTF-8 is written as UTF-8, the
// name's stray bytes as U+FFFD; a well-formed name is kept as it is.
TEST(CProgramLogTest, ALineNamingAFileThatIsNotUTF8IsWrittenAsUTF8)
{
  const Korva::Testing::CTestFolder folder;
  const std::string path = folder.Join("session.log");
  CProgramLog log;
  log.OpenFile(path);
  log.AddMessage(Korva::Core::IMessageLog::kError, "Could not load \"Take \xFF\xFE.wav\"",
                 CLibraryMessagesRoute::kLibraryLevel);
  log.AddMessage(Korva::Core::IMessageLog::kInfo, "Loaded \"\xE6\x97\xA5 Gesang \xC3\x9C" "bung.preset\"",
                 CLibraryMessagesRoute::kLibraryLevel);
  EXPECT_EQ(ReadAll(path), "error: Could not load \"Take \xEF\xBF\xBD\xEF\xBF\xBD.wav\"\n"
                           "info: Loaded \"\xE6\x97\xA5 Gesang \xC3\x9C" "bung.preset\"\n");
}
} // namespace
