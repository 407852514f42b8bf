#pragma once

#include <cstdint>

namespace Korva::Audio::DSP {

// The encoder's preset term lists: which table a stream searches follows
// its speed mode, and sub-block 0x10 can name a table entry instead of
// listing its terms.
enum class EStreamPresetTable : uint8_t
{
  Fast = 0,
  Default = 1,
  High = 2,
  VeryHigh = 3,
};

constexpr int kStreamPresetEntries = 64;
constexpr int kStreamMaxPasses = 16;

struct StreamPresetEntry
{
  int8_t jointStereo;
  int8_t delta;
  int8_t terms[kStreamMaxPasses];  // termsCount of the table are used
};

struct StreamPresetTable
{
  const StreamPresetEntry* entries;  // kStreamPresetEntries of them
  int termsCount;                    // 2, 5, 10 or 16
};

const StreamPresetTable& GetStreamPresetTable(EStreamPresetTable which);

} // namespace Korva::Audio::DSP
