/*
 * Checks that files are written and read as a whole. A write must either replace the target
 * completely or fail without leaving anything extra in the folder, which the tests verify by
 * counting entries. Reads take a size limit and report failure for a file that is missing, empty
 * or too large.
 */
#include "Korva/System/Files/WholeFiles.h"

#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace Korva::System {
namespace {
std::vector<unsigned char> Bytes(const std::string& text)
{
  return {text.begin(), text.end()};
}

size_t EntriesIn(const std::string& folder)
{
  // Counts every entry except "." and "..", which directory_iterator skips, so a leftover
  // temporary file raises the count to 2.
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
    ++count;
  return count;
}
} // namespace

TEST(WholeFiles, AWriteReplacesTheTargetAndReadsBackWhole)
{
  Testing::CTestFolder folder;
  const std::string path = folder.Join("preset.bin");
  // The old content is longer than "new", so overwriting without truncating would leave a visible
  // tail.
  std::ofstream(path) << "an older and longer content";
  ASSERT_TRUE(WriteFileReplacing(path.c_str(), Bytes("new")));
  std::vector<unsigned char> read;
  ASSERT_TRUE(ReadWholeFile(path.c_str(), read, 1024));
  EXPECT_EQ(read, Bytes("new"));
  EXPECT_EQ(EntriesIn(folder.GetPath()), 1U);
}

TEST(WholeFiles, AFailedWriteLeavesNoTemporaryFileBehind)
{
  Testing::CTestFolder folder;
  // A folder in the target's place: the final rename fails.
  const std::string path = folder.Join("taken");
  // A file cannot be renamed onto a folder, so the write fails only at its last step.
  std::filesystem::create_directory(path);
  std::ofstream(folder.Join("taken/inside")) << "kept";
  EXPECT_FALSE(WriteFileReplacing(path.c_str(), Bytes("data")));
  EXPECT_EQ(EntriesIn(folder.GetPath()), 1U);
  EXPECT_TRUE(std::filesystem::exists(folder.Join("taken/inside")));
  EXPECT_FALSE(WriteFileReplacing(folder.Join("missing/file").c_str(), Bytes("data")));
  EXPECT_FALSE(WriteFileReplacing(nullptr, Bytes("data")));
}

TEST(WholeFiles, ReadsRefuseMissingEmptyAndOversizedFiles)
{
  Testing::CTestFolder folder;
  std::ofstream(folder.Join("empty"));
  std::ofstream(folder.Join("five")) << "12345";
  std::vector<unsigned char> read;
  EXPECT_FALSE(ReadWholeFile(nullptr, read, 10));
  EXPECT_FALSE(ReadWholeFile(folder.Join("missing").c_str(), read, 10));
  EXPECT_FALSE(ReadWholeFile(folder.Join("empty").c_str(), read, 10));
  // The limit is inclusive: five bytes fail against 4 and pass against 5.
  EXPECT_FALSE(ReadWholeFile(folder.Join("five").c_str(), read, 4));
  EXPECT_TRUE(ReadWholeFile(folder.Join("five").c_str(), read, 5));
  EXPECT_EQ(read, Bytes("12345"));
}
} // namespace Korva::System
