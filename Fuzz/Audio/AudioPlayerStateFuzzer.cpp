// The audio player on hostile state: parameter values as a preset holds them
// (each within its range, as the model keeps them), a "File Path" that names
// a mono or stereo file at another rate, a missing or unreadable one, or a
// relative path the documents folder resolves, then a script of blocks,
// toggles, triggers, bypasses and transport jumps.
//
// Oracle: every output sample is finite and within the input plus the file's
// peak at the largest trim (and the converter's ringing at a jump); "Status" is one of its four states, "Play Head"
// within 0 to 100, and a playing position before the file's end.

#include "Korva/Audio/DSP/Streams/CDynamicAudioStream.h"
#include "Korva/Audio/DSP/FilterBase/CFilterProperties.h"
#include "Korva/Audio/DSP/Filters/Files/CAudioPlayer.h"
#include "Korva/Audio/IO/AudioFiles.h"
#include "Korva/Audio/IO/CAudioData.h"
#include "Support/CScriptedTransport.h"

#include "FuzzCheck.h"
#include "FuzzWorkFolder.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

using namespace Korva::Audio;
using namespace Korva::Audio::DSP;
using namespace Korva::Audio::DSP::Filters;

namespace {

constexpr int kFrames = 64;

// A folder with the files the paths may name, made once; it is the
// documents folder, so relative paths resolve inside it.
const std::string& Folder()
{
  static const CFuzzHome home("korva-fuzz-player");
  static const std::string folder = [] {
    const std::string& path = home.folder.path;
    setenv("XDG_CONFIG_HOME", (path + "/.config").c_str(), 1);
    std::filesystem::create_directories(path + "/.config");
    FILE* dirs = std::fopen((path + "/.config/user-dirs.dirs").c_str(), "w");
    std::fputs("XDG_DOCUMENTS_DIR=\"$HOME\"\n", dirs);
    std::fclose(dirs);
    for (int channels : {1, 2})
    {
      CAudioData data;
      if (!data.AllocatePlanar(channels, 700))
        std::abort();
      data.SetSampleRate(32000.0);
      for (int channel = 0; channel < channels; ++channel)
        for (int index = 0; index < 700; ++index)
          data.GetChannels()[channel].GetWriteData()[index] = std::sin(0.05 * index * (channel + 1));
      if (!SaveAudioFile((path + "/take" + std::to_string(channels) + ".wav").c_str(), data))
        std::abort();
    }
    FILE* broken = std::fopen((path + "/broken.wav").c_str(), "wb");
    std::fputs("RIFF\x10\0\0\0WAVEfmt ", broken);
    std::fclose(broken);
    return path;
  }();
  return folder;
}

class CReader
{
public:
  CReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  bool AtEnd() const { return m_offset >= m_size; }
  uint8_t Byte() { return m_offset < m_size ? m_data[m_offset++] : 0; }
  // A value in [min, max]: the ends and the middle often, else any step.
  double InRange(double min, double max)
  {
    const uint8_t choice = Byte();
    if (choice < 16)
      return choice % 2 == 0 ? min : max;
    return min + (max - min) * (choice - 16) / 239.0;
  }

private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_offset = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string& folder = Folder();
  CReader reader(data, size);
  CAudioPlayer player(2);
  FilterInitRecord init;
  init.applyDefaults = true;
  init.maxBlockSize = kFrames;
  player.Initialize(init, 44100.0);

  CFilterProperties properties;
  properties.InitFromFilter(player);
  const double ranges[7][2] = {{-20, 20}, {0, 100}, {0, 1}, {0, 2}, {0, 1}, {0, 100}, {0, 999}};
  for (int index = 0; index < 7; ++index)
    properties.GetInputParamsValues().SetValue(index, reader.InRange(ranges[index][0], ranges[index][1]));
  const char* names[] = {"", "take1.wav", "take2.wav", "missing.wav", "broken.wav", "take2.wav"};
  const uint8_t which = reader.Byte() % 6;
  // The last one relative, resolved in the documents folder.
  const std::string path = which == 5 ? std::string("take2.wav") : which == 0 ? "" : folder + "/" + names[which];
  TextItem* text = CFilterProperties::CreateTextItem(path.c_str());
  properties.GetInputStringsValues().SetValue(0, text);
  text->Release();
  properties.SetAllDirty();
  player.SetProperties(properties);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (player.IsLoading() && std::chrono::steady_clock::now() < deadline)
  {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    (void)player.UpdateOutputParams();
  }

  CDynamicAudioStreams inputs;
  CDynamicAudioStreams outputs;
  inputs.SetSize(2);
  outputs.SetSize(2);
  for (int channel = 0; channel < 2; ++channel)
  {
    inputs.GetItem(channel).SetSize(kFrames);
    outputs.GetItem(channel).SetSize(kFrames);
    for (int index = 0; index < kFrames; ++index)
      inputs.GetItem(channel).GetWriteData()[index] = 0.5f * std::sin(0.3 * index + channel);
  }
  Korva::Testing::CScriptedTransport transport(44100.0);
  FilterProcessRecord record;
  record.inputs = &inputs;
  record.outputs = &outputs;
  record.samplesCount = kFrames;
  // Trim +20 dB on a full-scale file, crossfaded with the input; the
  // converter of a file at another rate rings by up to 9 % of a jump (a
  // trigger or a loop from +1 to -1) on either side.
  const float bound = 10.0f * 1.2f + 0.5f;
  for (int step = 0; step < 64 && !reader.AtEnd(); ++step)
  {
    properties.ClearAllDirty();
    switch (reader.Byte() % 7)
    {
    case 0: record.transport = nullptr; break;
    case 1: record.transport = &transport; break;
    case 2:
      properties.GetInputParamsValues().SetValue(CAudioPlayer::kRestartTrigger, reader.InRange(0, 999));
      properties.GetFlags(kInputParamsGroup).GetItem(CAudioPlayer::kRestartTrigger).SetDirty();
      properties.GetInputParamsValues().SetValue(CAudioPlayer::kPlayFrom, reader.InRange(0, 100));
      break;
    case 3: properties.GetFlags(kInputParamsGroup).GetItem(CAudioPlayer::kTogglePlay).SetDirty(); break;
    case 4: player.SetBypass(!player.IsBypassed()); break;
    case 5: transport.samples = static_cast<int64_t>(reader.Byte()) * 97 - 1000; break;
    default:
      properties.GetInputParamsValues().SetValue(CAudioPlayer::kSync, reader.InRange(0, 2));
      properties.GetInputParamsValues().SetValue(CAudioPlayer::kLoop, reader.InRange(0, 1));
      transport.playing = reader.Byte() % 2 == 0;
      break;
    }
    properties.GetFlags(kInputParamsGroup).GetItem(CAudioPlayer::kSync).SetDirty();
    player.SetProperties(properties);
    player.Process(record);
    transport.Advance(kFrames);
    for (int channel = 0; channel < 2; ++channel)
      for (int index = 0; index < kFrames; ++index)
      {
        const float sample = outputs.GetItem(channel).GetReadData()[index];
        KORVA_FUZZ_CHECK(std::isfinite(sample) && std::fabs(sample) <= bound);
      }
    KORVA_FUZZ_CHECK(player.UpdateOutputParams());
    (void)player.UpdateOutputData();
    const double status = player.GetPrivateOutputParamsValues().GetValue(CAudioPlayer::kStatus);
    const double head = player.GetPrivateOutputParamsValues().GetValue(CAudioPlayer::kPlayHead);
    KORVA_FUZZ_CHECK(status >= 0.0 && status <= 3.0 && status == std::floor(status));
    KORVA_FUZZ_CHECK(head >= 0.0 && head <= 100.0);
    // Before the file (a host position before its start) counts up to it.
    KORVA_FUZZ_CHECK(!player.IsPlaying() || player.GetLength() == 0 || player.GetPosition() < player.GetLength());
  }
  return 0;
}
