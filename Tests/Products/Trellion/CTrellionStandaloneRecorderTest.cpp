// The standalone's recorder of its output: armed from the first block, it
// writes while the program records, into "Recordings" in the product's
// documents folder, exactly the signal as it was before the product's
// latency.
#include "CTestGrid.h"

#include "Korva/Audio/DSP/Filters/Files/CFileRecorder.h"
#include "Products/Trellion/CTrellionVariants.h"
#include "Support/CScriptedTransport.h"
#include "Support/ScopedVariable.h"
#include "Support/TestFolder.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace PluginsFilters::Testing {
namespace {

using Korva::Audio::DSP::Filters::CFileRecorder;
using Korva::Testing::CScopedVariable;

struct CRecordingTransport : Korva::Testing::CScriptedTransport
{
  using CScriptedTransport::CScriptedTransport;
  bool IsRecording() const override { return recording; }
  bool recording = false;
};

// The documents folder of a home of the test's own (xdg-user-dir names the
// home itself when the user named no documents folder).
class CTrellionStandaloneRecorderTest : public testing::Test
{
protected:
  CTrellionStandaloneRecorderTest() : m_home("HOME", m_folder.GetPath()), m_config("XDG_CONFIG_HOME", nullptr) {}

  std::string ProductDocuments() const { return m_folder.Join("Vantrel Audio/Vantrel's Trellion"); }

  Korva::Testing::CTestFolder m_folder;
  CScopedVariable m_home;
  CScopedVariable m_config;
};

std::vector<std::string> FilesIn(const std::string& folder)
{
  std::vector<std::string> files;
  if (!std::filesystem::is_directory(folder))
    return files;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.is_regular_file())
      files.push_back(entry.path().string());
  return files;
}

TEST_F(CTrellionStandaloneRecorderTest, RecordsItsOutputWhileTheProgramRecordsWithoutTheLatency)
{
  if (std::system("command -v xdg-user-dir >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "xdg-user-dir is not installed";
  CTestGrid grid(std::make_unique<CTrellionStandalone>());
  const std::string recordings = ProductDocuments() + "/Recordings";
  EXPECT_EQ(CTrellionStandalone::GetDefaultRecordingsFolder(), recordings);
  EXPECT_TRUE(std::filesystem::is_directory(ProductDocuments()));
  auto* recorder = dynamic_cast<CFileRecorder*>(grid.Core().GetOutputDataSource());
  ASSERT_NE(recorder, nullptr);
  // The recorder's strings are the core's.
  ASSERT_EQ(grid.Core().GetOutputStringsInfo().GetCount(), 2);
  EXPECT_STREQ(grid.Core().GetOutputStringsInfo().GetAt(0)->GetName(), "File Path");
  EXPECT_STREQ(grid.Core().GetOutputStringsInfo().GetAt(1)->GetName(), "Status");

  grid.Initialize();
  constexpr int kLatency = 100;
  grid.Cell(Grid::PreCell(0), GainShape(1.0f, kLatency));
  CRecordingTransport transport(kRate);
  grid.transport = &transport;
  auto block = [&] {
    grid.Block();
    transport.Advance(256);
  };
  for (int index = 0; index < 4; ++index)
    block();
  ASSERT_EQ(grid.Core().GetLatency(), kLatency);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(recorder->IsFileOpen());
  EXPECT_TRUE(FilesIn(recordings).empty());

  transport.recording = true;
  const int64_t start = grid.GetPosition();
  for (int index = 0; index < 20; ++index)
    block();
  const int64_t recorded = grid.GetPosition() - start;
  // The worker opens the file when it comes to it, which a loaded machine
  // may delay; the file is on disk a moment before the recorder says it is
  // open, so only the recorder tells. It stays open until the stop and the
  // latency's tail have been written.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!recorder->IsFileOpen() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(recorder->IsFileOpen());
  transport.recording = false;
  // Blocks until the worker has written the tail and closed the file: the
  // first at the device's pace bring the tail; the later ones only hand
  // over what a busy worker left staged, so they are spaced out and few.
  // The worker's queue holds 47 blocks: at the device's pace a worker that a
  // loaded machine keeps away for a quarter of a second lets it overflow,
  // and the recorder then rightly drops its oldest audio, the recording's
  // among it. With the recording's 20 blocks and at most 24 more it never
  // overflows, however long the worker waits.
  constexpr int kTailBlocks = 2;
  constexpr int kMaxBlocks = 24;
  for (int played = 0; recorder->IsFileOpen() && std::chrono::steady_clock::now() < deadline;)
  {
    if (played < kMaxBlocks)
    {
      block();
      ++played;
    }
    std::this_thread::sleep_for(played <= kTailBlocks ? std::chrono::microseconds(5333)
                                                      : std::chrono::microseconds(100000));
  }
  ASSERT_FALSE(recorder->IsFileOpen());
  const std::vector<std::string> files = FilesIn(recordings);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_NE(files[0].find("Recording"), std::string::npos) << files[0];

  SF_INFO info{};
  SNDFILE* file = sf_open(files[0].c_str(), SFM_READ, &info);
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  EXPECT_EQ(info.channels, 2);
  EXPECT_EQ(info.samplerate, 48000);
  ASSERT_EQ(info.frames, recorded);
  std::vector<float> frames(static_cast<size_t>(info.frames * info.channels));
  ASSERT_EQ(sf_readf_float(file, frames.data(), info.frames), info.frames);
  sf_close(file);
  for (int64_t k = 0; k < info.frames; ++k)
    for (int channel = 0; channel < 2; ++channel)
      ASSERT_FLOAT_EQ(frames[static_cast<size_t>(k * 2 + channel)], grid.Input(channel, start + k))
          << "channel " << channel << " at " << k;
}

TEST_F(CTrellionStandaloneRecorderTest, CloneHasARecorderOfItsOwn)
{
  CTrellionStandalone standalone;
  std::unique_ptr<Korva::Audio::DSP::IFilter> clone(standalone.Clone());
  auto* copy = dynamic_cast<CTrellionStandalone*>(clone.get());
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy->GetOutputDataSource(), nullptr);
  EXPECT_NE(copy->GetOutputDataSource(), standalone.GetOutputDataSource());
  // The other variants have none.
  EXPECT_EQ(CTrellion(2, 2).GetOutputDataSource(), nullptr);
}

} // namespace
} // namespace PluginsFilters::Testing
