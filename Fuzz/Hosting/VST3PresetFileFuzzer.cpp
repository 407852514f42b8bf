// A ".vstpreset" file as the user picks it. Whatever the reader accepts lies
// inside the bytes given, and the writer writes it back as a file the reader
// accepts with the same class id, version and chunks in the same order;
// written files are already in their final form.

#include "FuzzCheck.h"

#include "Korva/Audio/VST3Host/Presets/VST3PresetFormat.h"

#include <cstdint>

using namespace Korva::Audio::VST3Host;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  SVST3Preset preset;
  if (ReadVST3Preset(data, size, preset) != EVST3PresetError::kNone)
    return 0;
  size_t total = 0;
  for (const SVST3PresetChunk& chunk : preset.chunks)
  {
    KORVA_FUZZ_CHECK(chunk.id.size() == 4);
    KORVA_FUZZ_CHECK(chunk.data.size() <= size - kVST3PresetHeaderSize);
    total += chunk.data.size();
  }
  KORVA_FUZZ_CHECK(preset.classId.size() == kVST3PresetClassIdSize);
  const std::vector<unsigned char> written = WriteVST3Preset(preset);
  KORVA_FUZZ_CHECK(written.size() == kVST3PresetHeaderSize + total + 8 + 20 * preset.chunks.size());
  SVST3Preset reread;
  KORVA_FUZZ_CHECK(ReadVST3Preset(written.data(), written.size(), reread) == EVST3PresetError::kNone);
  KORVA_FUZZ_CHECK(reread.version == preset.version && reread.classId == preset.classId);
  KORVA_FUZZ_CHECK(reread.chunks.size() == preset.chunks.size());
  for (size_t i = 0; i < preset.chunks.size(); ++i)
    KORVA_FUZZ_CHECK(reread.chunks[i].id == preset.chunks[i].id && reread.chunks[i].data == preset.chunks[i].data);
  KORVA_FUZZ_CHECK(WriteVST3Preset(reread) == written);
  return 0;
}
