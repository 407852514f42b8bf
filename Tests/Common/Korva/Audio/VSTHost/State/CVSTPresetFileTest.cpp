/*
 * Saves and loads preset files through an adapter opened on the test plug-in, then checks the
 * bytes on disk, the parameter values the plug-in reports and the calls it logged. A test changes
 * the shared control block first, then calls Open. After that a file is either written by
 * SaveFile, or built in memory with WriteVSTPreset, altered and put on disk by WriteBytes for
 * LoadFile to read. The layout relied on is a 56-byte program header followed by one four-byte
 * word per value; a bank has 156 bytes in front of such program blocks.
 */
#include "Common/Korva/Audio/VSTHost/VSTTestPlugin.h"

#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace Korva::Audio::VSTHost {
namespace {

// A file that cannot be opened gives an empty vector, because the stream iterator then equals the
// end iterator at once. The callers' size checks report it.
std::vector<unsigned char> ReadBytes(const std::string& path)
{
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
  // The stream is flushed and closed on return, so the bytes are on disk before LoadFile opens the
  // path.
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Does no bounds check, so the caller must know that offset + 3 is inside the vector. The casts
// keep the shifts unsigned: a byte of 0x80 or more shifted by 24 as an int would reach the sign
// bit.
uint32_t BigWord(const std::vector<unsigned char>& bytes, size_t offset)
{
  return (uint32_t(bytes[offset]) << 24) | (uint32_t(bytes[offset + 1]) << 16) | (uint32_t(bytes[offset + 2]) << 8) |
         bytes[offset + 3];
}

// The plug-in base resets the control block in its constructor, so no configuration carries over
// from one test to the next. The adapter is null until Open, so Value and SetValue must not be
// called before it.
class CVSTPresetFileTest : public ::testing::Test, public Tests::CVST2TestPluginFixture
{
protected:
  float Value(int index) { return adapter->GetEffect()->getParameter(adapter->GetEffect(), index); }
  void SetValue(int index, float value) { adapter->GetEffect()->setParameter(adapter->GetEffect(), index, value); }

  Testing::CTestFolder folder;
};

TEST_F(CVSTPresetFileTest, ProgramFileOfTenParametersIsExactly96Bytes)
{
  // Set before Open so that the plug-in is opened with ten parameters: 56 + 10 * 4 = 96 bytes.
  control.config.numParams = 10;
  Open();
  SetValue(3, 0.125f);
  const std::string path = folder.Join("p.fxp");
  ASSERT_TRUE(adapter->GetPresetFile().SaveFile(path.c_str()));
  const std::vector<unsigned char> bytes = ReadBytes(path);
  ASSERT_EQ(bytes.size(), 96u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "CcnK");
  EXPECT_EQ(BigWord(bytes, 4), 0u);
  EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 12), "FxCk");
  EXPECT_EQ(BigWord(bytes, 12), 1u);
  EXPECT_EQ(BigWord(bytes, 16), 1234u);
  EXPECT_EQ(BigWord(bytes, 20), 7u);
  EXPECT_EQ(BigWord(bytes, 24), 10u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[28])), "Program 0");
  // Parameter 3 sits at 56 + 3 * 4 = 68. 0.125 is 2^-3, so the biased exponent is 124 with an
  // empty mantissa, which gives 0x3E000000.
  EXPECT_EQ(BigWord(bytes, 56 + 12), 0x3E000000u); // 0.125f
  // Moves the parameter off the saved value, so the check after loading cannot pass unless the
  // file was applied.
  SetValue(3, 0.9f);
  ASSERT_TRUE(adapter->GetPresetFile().LoadFile(path.c_str()));
  EXPECT_FLOAT_EQ(Value(3), 0.125f);
}

TEST_F(CVSTPresetFileTest, ReversedMagicReadsLittleEndian)
{
  Open();
  SVSTPreset preset;
  preset.uniqueID = 1234;
  preset.programs.push_back({"Rev", {0.1f, 0.2f, 0.3f, 0.4f}});
  std::vector<unsigned char> bytes = WriteVSTPreset(preset);
  // Turns each four-byte word round but steps over bytes 28 to 55, the name, whose characters have
  // no byte order. With four values the file is 56 + 16 = 72 bytes, a multiple of four, so the
  // last reverse ends exactly at the end.
  for (size_t offset = 0; offset < bytes.size(); offset += 4)
    if (offset < 28 || offset >= 56)
      std::reverse(bytes.begin() + static_cast<ptrdiff_t>(offset), bytes.begin() + static_cast<ptrdiff_t>(offset) + 4);
  ASSERT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "KncC");
  const std::string path = folder.Join("rev.fxp");
  WriteBytes(path, bytes);
  ASSERT_TRUE(adapter->GetPresetFile().LoadFile(path.c_str()));
  EXPECT_FLOAT_EQ(Value(2), 0.3f);
}

// Files that must change nothing: each is refused before anything is applied.
TEST_F(CVSTPresetFileTest, HostileAndForeignFilesAreRefused)
{
  Open();
  SVSTPreset good;
  good.uniqueID = 1234;
  good.programs.push_back({"Good", {0.1f, 0.2f, 0.3f, 0.4f}});
  const std::vector<unsigned char> valid = WriteVSTPreset(good);

  struct SCase
  {
    const char* name;
    std::vector<unsigned char> bytes;
  };
  std::vector<SCase> cases;
  cases.push_back({"empty", {}});
  // 27 bytes stop inside the count word at 24, one byte before the name begins.
  cases.push_back({"short", std::vector<unsigned char>(valid.begin(), valid.begin() + 27)});
  // Works on a fresh copy for each call, so a case differs from valid in one big-endian word and
  // its refusal can be put down to that word.
  auto patched = [&](size_t offset, uint32_t word) {
    std::vector<unsigned char> bytes = valid;
    bytes[offset] = uint8_t(word >> 24);
    bytes[offset + 1] = uint8_t(word >> 16);
    bytes[offset + 2] = uint8_t(word >> 8);
    bytes[offset + 3] = uint8_t(word);
    return bytes;
  };
  cases.push_back({"another plug-in", patched(16, 999)});
  cases.push_back({"version 2", patched(12, 2)});
  cases.push_back({"count beyond the file", patched(24, 100)});
  // At four bytes a value this count needs 0x1FFFFFFFC bytes, which wraps to 0xFFFFFFFC in 32
  // bits, or -4 when signed. A size check done in 32 bits could let it through.
  cases.push_back({"count near 2^31", patched(24, 0x7FFFFFFF)});
  cases.push_back({"negative count", patched(24, 0xFFFFFFFF)});
  cases.push_back({"unknown kind", patched(8, 0x41424344)});
  SVSTPreset wide = good;
  wide.programs[0].values.resize(6, 0.5f); // more values than the plug-in has
  cases.push_back({"more parameters than the plug-in", WriteVSTPreset(wide)});
  SVSTPreset chunk;
  chunk.kind = EVSTPresetKind::kChunkProgram;
  chunk.uniqueID = 1234;
  chunk.chunk.assign(40, 7);
  std::vector<unsigned char> chunkBytes = WriteVSTPreset(chunk);
  cases.push_back({"chunk size beyond the file", std::vector<unsigned char>(chunkBytes.begin(), chunkBytes.end() - 1)});
  SVSTPreset bank;
  bank.kind = EVSTPresetKind::kBank;
  bank.uniqueID = 1234;
  bank.programs.assign(3, good.programs[0]); // the test plug-in has 2 programs
  cases.push_back({"more programs than the plug-in", WriteVSTPreset(bank)});
  bank.programs.resize(2);
  std::vector<unsigned char> bankBytes = WriteVSTPreset(bank);
  cases.push_back({"bank cut in its last block", std::vector<unsigned char>(bankBytes.begin(), bankBytes.end() - 3)});
  // Blocks are 56 + 16 = 72 bytes, so the second one starts at 156 + 72 = 228 and this is byte 8
  // in it. The first block stays intact: a loader that applied blocks while reading would have
  // changed the plug-in before it met the bad one.
  bankBytes[156 + 56 + 16 + 8] = 'X';
  cases.push_back({"bank block without its magic", bankBytes});

  for (const SCase& test : cases)
  {
    SCOPED_TRACE(test.name);
    const std::string path = folder.Join("hostile.fxp");
    WriteBytes(path, test.bytes);
    // Drops the calls logged by Open and by earlier cases, so the count below belongs to this load
    // alone.
    ClearLog();
    EXPECT_FALSE(adapter->GetPresetFile().LoadFile(path.c_str()));
    EXPECT_FLOAT_EQ(Value(0), 0.5f);
    EXPECT_EQ(CountCalls(VST2::effSetProgram) + CountCalls(VST2::effSetChunk) + CountCalls(VST2::effSetProgramName), 0);
  }
}

TEST_F(CVSTPresetFileTest, BankTourKeepsTheCurrentProgramsUnsavedValues)
{
  control.config.numPrograms = 8;
  Open();
  adapter->GetEffect()->dispatcher(adapter->GetEffect(), VST2::effSetProgram, 0, 3, nullptr, 0.0f);
  SetValue(1, 0.33f);
  ClearLog();
  const std::string path = folder.Join("bank.fxb");
  ASSERT_TRUE(adapter->GetPresetFile().SaveFile(path.c_str()));
  std::vector<intptr_t> programs;
  for (int i = 0; i < control.state.callCount; ++i)
    if (control.state.calls[i].opcode == VST2::effSetProgram)
      programs.push_back(control.state.calls[i].value);
  // The current program, 3, is left out of its place in the tour and selected once at the end,
  // which returns the plug-in to where it was. The edit to parameter 1 has to survive that last
  // selection.
  EXPECT_EQ(programs, (std::vector<intptr_t>{0, 1, 2, 4, 5, 6, 7, 3}));
  EXPECT_FLOAT_EQ(Value(1), 0.33f);
  EXPECT_EQ(ReadBytes(path).size(), 156u + 8u * (56u + 16u));

  SetValue(1, 0.9f);
  // Getting 0.33 back shows that the file held the edited value of program 3.
  ASSERT_TRUE(adapter->GetPresetFile().LoadFile(path.c_str()));
  EXPECT_FLOAT_EQ(Value(1), 0.33f);
  // Upper case is not a bank.
  const std::string upper = folder.Join("bank.FXB");
  ASSERT_TRUE(adapter->GetPresetFile().SaveFile(upper.c_str()));
  // 72 bytes is a single program of four values; a bank of eight would be 156 + 8 * 72 = 732.
  EXPECT_EQ(ReadBytes(upper).size(), 56u + 16u);
}

TEST_F(CVSTPresetFileTest, ChunkFilesGiveTheirChunkBackByKind)
{
  control.config.programChunks = true;
  Open();
  const std::string program = folder.Join("c.fxp");
  const std::string bank = folder.Join("c.fxb");
  ASSERT_TRUE(adapter->GetPresetFile().SaveFile(program.c_str()));
  ASSERT_TRUE(adapter->GetPresetFile().SaveFile(bank.c_str()));
  ASSERT_TRUE(adapter->GetPresetFile().LoadFile(program.c_str()));
  // The plug-in records the index passed with the chunk: 1 for a single program, 0 for a whole
  // bank. Mixing them up would hand a program's data over as a bank.
  EXPECT_EQ(control.state.lastChunkIndex, 1);
  ASSERT_TRUE(adapter->GetPresetFile().LoadFile(bank.c_str()));
  EXPECT_EQ(control.state.lastChunkIndex, 0);
  EXPECT_EQ(control.state.lastChunkSize, 4 * 4 + 1);
}

TEST_F(CVSTPresetFileTest, AFailedSaveLeavesTheTargetAsItWas)
{
  Open();
  // This file lies in the folder that is itself the second target below, so a save that cleared
  // its target before writing would lose it.
  const std::string path = folder.Join("keep.fxp");
  WriteBytes(path, {1, 2, 3});
  EXPECT_FALSE(adapter->GetPresetFile().SaveFile(folder.Join("missing/sub/x.fxp").c_str()));
  // A target that is a folder cannot be replaced: reported, nothing lost.
  EXPECT_FALSE(adapter->GetPresetFile().SaveFile(folder.GetPath().c_str()));
  EXPECT_EQ(ReadBytes(path), (std::vector<unsigned char>{1, 2, 3}));
}

} // namespace
} // namespace Korva::Audio::VSTHost
