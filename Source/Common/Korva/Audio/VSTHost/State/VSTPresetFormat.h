#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Korva::Audio::VSTHost {

// The published VST2 preset files, ".fxp" (one program) and ".fxb" (a bank),
// as data: the reader checks a whole file before anything is applied to a
// plug-in, the writer gives the exact bytes. Written big-endian; a file
// whose magic is byte-reversed ("KncC") was written little-endian and is
// read in that order throughout.
enum class EVSTPresetKind
{
  kProgram,      // "FxCk": parameter values
  kChunkProgram, // "FPCh": an opaque chunk
  kBank,         // "FxBk": one "FxCk" block per program
  kChunkBank,    // "FBCh": an opaque chunk
};

struct SVSTPresetProgram
{
  std::string name; // at most 27 bytes are stored
  std::vector<float> values;
};

struct SVSTPreset
{
  EVSTPresetKind kind = EVSTPresetKind::kProgram;
  int32_t uniqueID = 0;
  int32_t pluginVersion = 0;
  // Programs: the parameter count; banks: the program count.
  int32_t count = 0;
  // One for a program file, one per program for a regular bank.
  std::vector<SVSTPresetProgram> programs;
  // The program name of a chunk program.
  std::string chunkName;
  std::vector<unsigned char> chunk;
};

// Why a file was refused, for the message the caller shows.
enum class EVSTPresetError
{
  kNone,
  kTooShort,
  kBadMagic,
  kUnsupportedVersion,
  kTruncated,
  kBadCount,
};

// Reads a whole file's bytes. On failure preset is left partly filled and
// must not be used.
EVSTPresetError ReadVSTPreset(const unsigned char* bytes, size_t size, SVSTPreset& preset);
// The file's bytes; counts are taken from the programs and the chunk.
std::vector<unsigned char> WriteVSTPreset(const SVSTPreset& preset);

} // namespace Korva::Audio::VSTHost
