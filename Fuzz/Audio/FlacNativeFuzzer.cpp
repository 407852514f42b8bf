// Native FLAC streams (and whatever the mutations make of them) through the
// FLAC reader; see FlacReaderFuzz.h for the properties checked.
#include "FlacReaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  KorvaFuzz::CheckFlacReader(data, size, /*raggedBlocks=*/true);
  return 0;
}
