// FLAC in Ogg through the FLAC reader's Ogg layer. Inputs that lost their
// capture pattern get it back, so that the mutations work on the pages.
#include "FlacReaderFuzz.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size >= 4 && std::memcmp(data, "OggS", 4) == 0)
  {
    KorvaFuzz::CheckFlacReader(data, size, /*raggedBlocks=*/false);
    return 0;
  }
  std::vector<uint8_t> paged = {'O', 'g', 'g', 'S'};
  paged.insert(paged.end(), data, data + size);
  KorvaFuzz::CheckFlacReader(paged.data(), paged.size(), /*raggedBlocks=*/false);
  return 0;
}
