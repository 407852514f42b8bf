// A ".fxp" or ".fxb" file as the user picks it. Whatever the reader accepts,
// the writer writes back as a file the reader accepts with the same content
// (names as stored, at most 27 bytes; the same value bits; the same chunk).

#include "FuzzCheck.h"

#include "Korva/Audio/VSTHost/State/VSTPresetFormat.h"

#include <cstdint>
#include <cstring>

using namespace Korva::Audio::VSTHost;

namespace {

bool SameValues(const std::vector<float>& a, const std::vector<float>& b)
{
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
}

std::string Stored(const std::string& name)
{
  return name.substr(0, 27);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  SVSTPreset preset;
  if (ReadVSTPreset(data, size, preset) != EVSTPresetError::kNone)
    return 0;
  KORVA_FUZZ_CHECK(preset.kind != EVSTPresetKind::kProgram || preset.programs.size() == 1);
  const std::vector<unsigned char> written = WriteVSTPreset(preset);
  SVSTPreset reread;
  KORVA_FUZZ_CHECK(ReadVSTPreset(written.data(), written.size(), reread) == EVSTPresetError::kNone);
  KORVA_FUZZ_CHECK(reread.kind == preset.kind && reread.uniqueID == preset.uniqueID &&
                   reread.pluginVersion == preset.pluginVersion);
  KORVA_FUZZ_CHECK(reread.chunk == preset.chunk && reread.chunkName == Stored(preset.chunkName));
  KORVA_FUZZ_CHECK(reread.programs.size() == preset.programs.size());
  for (size_t i = 0; i < preset.programs.size(); ++i)
  {
    KORVA_FUZZ_CHECK(reread.programs[i].name == Stored(preset.programs[i].name));
    KORVA_FUZZ_CHECK(SameValues(reread.programs[i].values, preset.programs[i].values));
  }
  // Written files are already in their final form.
  KORVA_FUZZ_CHECK(WriteVSTPreset(reread) == written);
  return 0;
}
