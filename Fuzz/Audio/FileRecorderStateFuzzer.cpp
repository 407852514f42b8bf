// The file recorder on hostile state: a "File" value as a preset holds it
// (any bytes: separators, extensions, colons, dots, long names), "Record"
// switched by a script of blocks with and without a recording host.
//
// Oracle: every file it makes lies inside "Directory" (for values without
// ".." elements), is named "<stamp> <name>[-n].wav" with no separator in the
// name, and the file that was there before keeps its bytes.

#include "Korva/Audio/DSP/Streams/CDynamicAudioStream.h"
#include "Korva/Audio/DSP/FilterBase/CFilterProperties.h"
#include "Korva/Audio/DSP/Filters/Files/CFileRecorder.h"
#include "Support/CScriptedTransport.h"

#include "FuzzCheck.h"
#include "FuzzWorkFolder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

using namespace Korva::Audio::DSP;
using namespace Korva::Audio::DSP::Filters;

namespace {

// Serves as the announced maximum block size, the length of the input stream and the samples per
// block, so no block exceeds what the recorder was initialized for.
constexpr int kFrames = 128;

struct CRecordingTransport : Korva::Testing::CScriptedTransport
{
  using CScriptedTransport::CScriptedTransport;
  bool IsRecording() const override { return recording; }
  bool recording = false;
};

// Binary mode keeps the bytes untranslated. A file that can't be opened reads as an empty string,
// so a deleted sentinel fails the comparison just as an overwritten one does.
std::string ReadAll(const std::filesystem::path& path)
{
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  namespace fs = std::filesystem;
  // Static, so one folder serves every input of the process; that is why "run" is emptied before
  // each use.
  static const CFuzzWorkFolder work("korva-fuzz-recorder");
  // With an empty path, root would be the relative path "run", and remove_all would delete that
  // from the current directory.
  if (work.path.empty())
    std::abort();
  const fs::path root = fs::path(work.path) / "run";
  fs::remove_all(root);
  const fs::path directory = root / "Recordings";
  fs::create_directories(directory);
  const fs::path sentinel = directory / "keep.wav";
  {
    // The inner block closes the stream, so the bytes are on file before the recorder starts.
    std::ofstream file(sentinel, std::ios::binary);
    file << "an earlier recording";
  }
  size_t offset = 0;
  // The first byte gives the name length, capped by what is left: with 10 bytes and a first byte
  // of 50, 50 % 48 = 2, so bytes 1 and 2 are the name and the script starts at byte 3. Empty input
  // reads no byte.
  const size_t nameLength = size > 0 ? std::min<size_t>(data[offset++] % 48, size - 1) : 0;
  std::string name(reinterpret_cast<const char*>(data + offset), nameLength);
  offset += nameLength;
  // The name is passed on as a C string, which would end at the first zero byte. Removing them
  // keeps the later ".." test on the same text the recorder gets.
  name.erase(std::remove(name.begin(), name.end(), '\0'), name.end());

  CFileRecorder::Settings settings;
  settings.channelsCount = 1;
  settings.directory = directory.string();
  {
    // This scope destroys the recorder before the folder is examined.
    CFileRecorder recorder(settings);
    FilterInitRecord init;
    init.applyDefaults = true;
    init.maxBlockSize = kFrames;
    recorder.Initialize(init, 48000.0);
    CFilterProperties properties;
    properties.InitFromFilter(recorder);
    properties.ClearAllDirty();
    TextItem* text = CFilterProperties::CreateTextItem(name.c_str());
    properties.GetInputStringsValues().SetValue(CFileRecorder::kFile, text);
    text->Release();
    properties.GetFlags(kInputStringsGroup).GetItem(CFileRecorder::kFile).SetDirty();
    recorder.SetProperties(properties);

    CDynamicAudioStreams inputs;
    inputs.SetSize(1);
    inputs.GetItem(0).SetSize(kFrames);
    CRecordingTransport transport(48000.0);
    FilterProcessRecord record;
    record.inputs = &inputs;
    record.samplesCount = kFrames;
    record.transport = &transport;
    for (int step = 0; step < 24 && offset < size; ++step)
    {
      // One byte drives a whole step. For 0x5E (94), parameter 0 becomes 94 % 3 = 1, recording and
      // playing are both on, the latency is 5 - 4 = 1 and 1 + 2 = 3 blocks are processed. The
      // latency runs from -4 to 11.
      const uint8_t op = data[offset++];
      properties.ClearAllDirty();
      properties.GetInputParamsValues().SetValue(0, op % 3);
      properties.GetFlags(kInputParamsGroup).GetItem(0).SetDirty();
      recorder.SetProperties(properties);
      transport.recording = (op & 4) != 0;
      transport.playing = (op & 8) != 0;
      recorder.SetLatencyCompensation((op >> 4) - 4, 0);
      for (int block = 0; block < 1 + (op & 3); ++block)
        recorder.Process(record);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // Sets parameter 0 back to 0 whatever state the script ended in, then keeps processing blocks
    // until the file closes.
    properties.GetInputParamsValues().SetValue(0, 0.0);
    properties.GetFlags(kInputParamsGroup).GetItem(0).SetDirty();
    recorder.SetProperties(properties);
    // Bounds the wait; running out of time is not itself a failure.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (recorder.IsFileOpen() && std::chrono::steady_clock::now() < deadline)
    {
      recorder.Process(record);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  KORVA_FUZZ_CHECK(ReadAll(sentinel) == "an earlier recording");
  // Any ".." counts, even inside a name such as "a..b". Such names skip only the containment
  // check; the extension and separator checks still apply.
  const bool climbs = name.find("..") != std::string::npos;
  int made = 0;
  // Walks from root, one level above "Recordings", so a file that landed beside that directory is
  // found too.
  for (const auto& entry : fs::recursive_directory_iterator(root))
  {
    if (!entry.is_regular_file() || entry.path() == sentinel)
      continue;
    ++made;
    const std::string file = entry.path().filename().string();
    // The length test also keeps size() - 4 from wrapping around for shorter names.
    KORVA_FUZZ_CHECK(file.size() > 4 && file.compare(file.size() - 4, 4, ".wav") == 0);
    KORVA_FUZZ_CHECK(file.find(':') == std::string::npos && file.find('\\') == std::string::npos);
    if (!climbs)
    {
      const std::string relative = fs::relative(entry.path(), directory).string();
      // Looks for ".." at the start only: a file placed directly in root gives "../x.wav" and
      // fails.
      KORVA_FUZZ_CHECK(!relative.empty() && relative.rfind("..", 0) != 0);
    }
  }
  if (std::getenv("KORVA_FUZZ_VERBOSE") != nullptr)
    std::fprintf(stderr, "%d recordings\n", made);
  fs::remove_all(root);
  return 0;
}
