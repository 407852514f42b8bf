/*
 * Checks a message log that leaves the disk alone until the first message arrives. Tests that read
 * the file back do so after the log's scope has ended or with flushing after each message switched
 * on. The flags and the last message do not depend on the file, so they stay usable when it cannot
 * be written or there is no path.
 */
#include "Korva/CoreUtilities/CFileMessageLog.h"

#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace Korva::CoreUtilities {
namespace {
std::string ReadFile(const std::string& path)
{
  // A file that cannot be opened reads as empty text, so a missing log shows up as a failed
  // comparison.
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

void WriteFile(const std::string& path, const std::string& text)
{
  // The temporary stream is closed at the end of the statement, so the text is complete before the
  // next step looks at the file.
  std::ofstream(path, std::ios::binary) << text;
}
} // namespace

TEST(CFileMessageLog, LeavesAnEarlierLogAloneWhenNothingIsReported)
{
  Testing::CTestFolder folder;
  const std::string path = folder.Join("run.log");
  WriteFile(path, "previous run\n");
  {
    CFileMessageLog log(path.c_str());
    EXPECT_FALSE(log.HasMessages());
  }
  EXPECT_EQ(ReadFile(path), "previous run\n");
  {
    CFileMessageLog neverUsed(folder.Join("sub/never.log").c_str());
  }
  EXPECT_FALSE(std::filesystem::exists(folder.Join("sub")));
}

TEST(CFileMessageLog, FirstMessageCreatesFoldersAndReplacesTheFile)
{
  Testing::CTestFolder folder;
  const std::string path = folder.Join("a/b/run.log");
  {
    CFileMessageLog log(path.c_str());
    log.AddMessage(1, "careful", 0);
    log.AddMessage(0, "broken 100%s", 7);
    EXPECT_TRUE(log.HasMessages());
    EXPECT_TRUE(log.HasErrors());
    EXPECT_TRUE(log.HasWarnings());
    EXPECT_FALSE(log.HasInfos());
    EXPECT_STREQ(log.GetLastMessage(), "broken 100%s");
    EXPECT_FALSE(log.HasWriteError());
  }
  // The text is written as it is, never used as a format.
  EXPECT_EQ(ReadFile(path), "careful\nbroken 100%s\n");
  struct stat info = {};
  ASSERT_EQ(::stat(folder.Join("a/b").c_str(), &info), 0);
  // The mask keeps the nine permission bits; 0700 gives access to the owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  {
    CFileMessageLog again(path.c_str());
    again.AddMessage(2, "second run", 0);
  }
  // Messages of one log object follow each other in the file, but the first message of a new
  // object starts the file again.
  EXPECT_EQ(ReadFile(path), "second run\n");
}

TEST(CFileMessageLog, FlushAfterEachMessagePutsEveryLineOnDiskAtOnce)
{
  Testing::CTestFolder folder;
  const std::string path = folder.Join("scan.log");
  CFileMessageLog log(path.c_str());
  log.SetFlushAfterEachMessage(true);
  log.AddMessage(2, "one", 0);
  // The log is still open here, so this read relies on the flush and not on the destructor.
  EXPECT_EQ(ReadFile(path), "one\n");
  log.AddMessage(2, "two", 0);
  EXPECT_EQ(ReadFile(path), "one\ntwo\n");
}

TEST(CFileMessageLog, UnknownTypesAreWrittenButSetNoFlag)
{
  Testing::CTestFolder folder;
  CFileMessageLog log(folder.Join("x.log").c_str());
  log.AddMessage(7, "odd", 0);
  EXPECT_TRUE(log.HasMessages());
  EXPECT_FALSE(log.HasErrors() || log.HasWarnings() || log.HasInfos());
}

TEST(CFileMessageLog, UnwritableFileIsReportedAndRetriedWithoutThrowing)
{
  Testing::CTestFolder folder;
  // A plain file where the log's folder should be: neither the folder nor
  // the log can be created.
  WriteFile(folder.Join("blocker"), "");
  const std::string path = folder.Join("blocker/run.log");
  CFileMessageLog log(path.c_str());
  log.SetFlushAfterEachMessage(true);
  EXPECT_NO_THROW(log.AddMessage(0, "lost", 0));
  EXPECT_TRUE(log.HasWriteError());
  EXPECT_TRUE(log.HasErrors());
  EXPECT_STREQ(log.GetLastMessage(), "lost");

  std::filesystem::remove(folder.Join("blocker"));
  log.AddMessage(2, "kept", 0);
  // The next message tries the path again and now succeeds, with blocker created as a folder. The
  // lost message is not written later: only "kept" is in the file.
  EXPECT_EQ(ReadFile(path), "kept\n");
}

TEST(CFileMessageLog, EmptyPathKeepsTheFlagsWithoutWriting)
{
  CFileMessageLog log("");
  log.AddMessage(0, "only counted", 0);
  EXPECT_TRUE(log.HasErrors());
  EXPECT_FALSE(log.HasWriteError());
  CFileMessageLog nullPath(nullptr);
  // A null path and a null text are both accepted, and the text is kept as an empty one.
  nullPath.AddMessage(2, nullptr, 0);
  EXPECT_STREQ(nullPath.GetLastMessage(), "");
}
} // namespace Korva::CoreUtilities
