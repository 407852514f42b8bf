// An audio file dropped on a cell: the cell metadata's file loader makes an
// audio player that plays the file in the grid, checked against libsndfile's
// decode of files sox and flac wrote (WAV, FLAC, MP3, AIFF, Ogg Vorbis).
#include "CTestGrid.h"

#include "Korva/Audio/Plugin/Processing/IAudioPlugin.h"
#include "Korva/Audio/Plugin/Processing/IAudioProcessor.h"
#include "Korva/Audio/PluginHost/Values/CBuiltInPluginPropertyValue.h"
#include "Korva/Core/Lifetime/RefCountItem.h"
#include "Korva/DataModel/Objects/Properties/IDynamicPropertyValueLoader.h"
#include "Products/Trellion/TrellionDefinition.h"
#include "Products/Trellion/TrellionLayout.h"
#include "Support/TestFolder.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace PluginsFilters::Testing {
namespace {

using Korva::DataModel::Objects::IDynamicPropertyValue;
using Korva::DataModel::Objects::IDynamicPropertyValueLoader;

constexpr int kBlock = 256;
constexpr int kFrames = 3000;
// The player's "Sync" parameter (after "Bypass"), set to "Playback" so that
// it plays while the host does.
constexpr int kPlayerSync = 1 + 3;

// libsndfile's decode, one vector per channel; empty when it cannot read it.
std::vector<std::vector<float>> ReadWithSndfile(const std::string& path)
{
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr)
    return {};
  std::vector<float> interleaved(static_cast<size_t>(info.frames * info.channels));
  const sf_count_t read = sf_readf_float(file, interleaved.data(), info.frames);
  sf_close(file);
  std::vector<std::vector<float>> channels(static_cast<size_t>(info.channels));
  for (int c = 0; c < info.channels; ++c)
    for (sf_count_t f = 0; f < read; ++f)
      channels[static_cast<size_t>(c)].push_back(interleaved[static_cast<size_t>(f * info.channels + c)]);
  return channels;
}

class CTrellionAudioFileCells : public testing::Test
{
protected:
  CTrellionAudioFileCells() : m_grid(2, 2, kBlock)
  {
    EXPECT_TRUE(TrellionDefinition::RegisterProductFactories());
    m_grid.Initialize();
    m_grid.SetSignal([](int, int64_t) { return 0.0f; });
    m_grid.transport = &m_transport;
  }

  void Make(const std::string& command)
  {
    ASSERT_EQ(std::system(("cd '" + m_folder.GetPath() + "' && " + command + " 2>/dev/null").c_str()), 0) << command;
  }

  // Loads the file through the cell metadata's factory of that name and puts
  // the value in the first PRE cell; false when no value was made.
  bool DropOnCell(const char* loaderName, const std::string& path)
  {
    auto* metadata = const_cast<Korva::Runtime::IClonableNamedObjectsFactory*>(
        m_grid.Core().GetInputCustomPropertiesInfo().GetAt(Grid::PreCell(0))->GetMetadata());
    const char* loaderId = IDynamicPropertyValueLoader::GetInterfaceId();
    auto* loader = static_cast<IDynamicPropertyValueLoader*>(metadata->CreateObject(loaderName, loaderId, nullptr));
    if (loader == nullptr)
      return false;
    IDynamicPropertyValue* value = loader->Load(path.c_str());
    EXPECT_TRUE(metadata->ReleaseObject(loader, loaderId));
    if (value == nullptr)
      return false;
    auto* player = static_cast<Korva::Audio::PluginHost::CBuiltInPluginPropertyValue*>(
        value->GetInterface(Korva::Audio::PluginHost::CBuiltInPluginPropertyValue::GetClassId()));
    EXPECT_NE(player, nullptr);
    if (player != nullptr)
    {
      // What the model does with a new cell value: connects it to the cell's
      // metadata and sets it up for the grid's audio.
      player->ConnectMetadata(metadata);
      player->InitAudio({kRate, kBlock, 2, 2, 0, 0, false});
      player->GetPlugin()->Get()->GetAudioProcessor().GetParameters().GetAt(kPlayerSync)->SetValue(1.0);
    }
    m_grid.Property(Grid::PreCell(0), new Korva::Core::MTRefCountItem<IDynamicPropertyValue*>(value));
    return true;
  }

  // Runs blocks until the cell sounds (the worker loads the file meanwhile)
  // and then as many as the file needs; the output from the first sounding
  // block on, per channel.
  std::vector<std::vector<float>> PlayFromTheFirstSound(int frames)
  {
    std::vector<std::vector<float>> played(2);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool sounding = false;
    while (std::chrono::steady_clock::now() < deadline)
    {
      m_transport.position = m_grid.GetPosition();
      m_grid.Block();
      const std::vector<float> block[2] = {m_grid.output.Channel(0), m_grid.output.Channel(1)};
      for (const std::vector<float>& channel : block)
        for (int k = 0; k < kBlock; ++k)
          sounding = sounding || channel[static_cast<size_t>(k)] != 0.0f;
      if (sounding)
        for (int c = 0; c < 2; ++c)
          played[static_cast<size_t>(c)].insert(played[static_cast<size_t>(c)].end(), block[c].begin(),
                                                block[c].begin() + kBlock);
      if (static_cast<int>(played[0].size()) >= frames + kBlock)
        break;
      if (!sounding)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return played;
  }

  Korva::Testing::CTestFolder m_folder;
  CTestTransport m_transport;
  CTestGrid m_grid;
};

TEST_F(CTrellionAudioFileCells, ADroppedFilePlaysInTheGridAsDecoded)
{
  const struct
  {
    const char* loader;
    const char* file;
    const char* make;
    float tolerance;
  } cases[] = {
      {"wav_file_loader", "take.wav", "sox -D -r 48000 -n -b 24 -c 2 take.wav synth 3000s sine 440 sine 1000 gain -3",
       0.0f},
      {"flac_file_loader", "take.flac",
       "sox -D -r 48000 -n -b 16 -c 2 source.wav synth 3000s pinknoise sine 700 gain -3 && flac -s -f -o take.flac "
       "source.wav",
       0.0f},
      {"mp3_file_loader", "take.mp3", "sox -D -r 48000 -n -c 2 -C 192 take.mp3 synth 3000s sine 440 sine 660 gain -6",
       1e-6f},
      {"aiff_file_loader", "take.aiff", "sox -D -r 48000 -n -b 24 -c 2 take.aiff synth 3000s sine 330 sine 880 gain -3",
       0.0f},
      {"aif_file_loader", "take.aif", "sox -D -r 48000 -n -b 16 -c 2 take.aif synth 3000s square 220 sine 990 gain -6",
       0.0f},
      {"ogg_file_loader", "take.ogg", "sox -D -r 48000 -n -c 2 take.ogg synth 3000s sine 440 sine 550 gain -6", 1e-6f},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.file);
    Make(c.make);
    const std::vector<std::vector<float>> expected = ReadWithSndfile(m_folder.Join(c.file));
    ASSERT_EQ(expected.size(), 2u);
    const int frames = static_cast<int>(expected[0].size());
    ASSERT_GE(frames, kFrames);
    ASSERT_TRUE(DropOnCell(c.loader, m_folder.Join(c.file)));
    const std::vector<std::vector<float>> played = PlayFromTheFirstSound(frames);
    ASSERT_GE(static_cast<int>(played[0].size()), frames + kBlock) << "the cell never played the whole file";
    for (int channel = 0; channel < 2; ++channel)
    {
      const auto& out = played[static_cast<size_t>(channel)];
      const auto& file = expected[static_cast<size_t>(channel)];
      for (int k = 0; k < frames; ++k)
        ASSERT_NEAR(out[static_cast<size_t>(k)], file[static_cast<size_t>(k)], c.tolerance)
            << "channel " << channel << " at " << k;
      for (int k = frames; k < frames + kBlock; ++k)
        ASSERT_EQ(out[static_cast<size_t>(k)], 0.0f) << "silent after the end, channel " << channel << " at " << k;
    }
    m_grid.Property(Grid::PreCell(0), nullptr);
    m_grid.Block();
  }
}

// A file that is not there still gives the cell a player; it stays silent and
// the grid runs on.
TEST_F(CTrellionAudioFileCells, AMissingFileGivesASilentPlayer)
{
  ASSERT_TRUE(DropOnCell("wav_file_loader", m_folder.Join("missing.wav")));
  for (int block = 0; block < 50; ++block)
  {
    m_grid.Block();
    for (int c = 0; c < 2; ++c)
    {
      const std::vector<float> channel = m_grid.output.Channel(c);
      for (int k = 0; k < kBlock; ++k)
        ASSERT_EQ(channel[static_cast<size_t>(k)], 0.0f) << "block " << block << ", channel " << c;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

} // namespace
} // namespace PluginsFilters::Testing
