// The AAX state chunk as a host hands it back: any bytes, any size field.
// Oracles: an accepted chunk's text lies inside both the bytes given and the
// chunk's own size and holds no NUL; it writes back into exactly the room
// its size needs and reads back the same; writing into one byte less
// refuses and touches nothing.
#include "FuzzCheck.h"
#include "KorvaExt/AAXPlugin/AAXStateChunk.h"
#include "Platform/AAX/AAXTypes.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  using namespace KorvaExt::AAXPlugin;
  const uint32_t id = AAX::FourCC("vtrl");
  // The bytes exactly as given, so a read past them is caught by the
  // sanitizers.
  std::vector<uint8_t> chunk(data, data + size);
  std::string text;
  const AAXStateChunk::EReadResult result = AAXStateChunk::ReadText(chunk.data(), chunk.size(), id, text);
  if (result != AAXStateChunk::EReadResult::kOk)
  {
    KORVA_FUZZ_CHECK(text.empty());
    return 0;
  }
  int32_t declared = 0;
  std::memcpy(&declared, data, 4);
  KORVA_FUZZ_CHECK(declared > 60);
  KORVA_FUZZ_CHECK(AAX::kChunkDataOffset + text.size() < size);
  KORVA_FUZZ_CHECK(AAX::kChunkDataOffset + text.size() < static_cast<size_t>(declared));
  KORVA_FUZZ_CHECK(text.find('\0') == std::string::npos);
  KORVA_FUZZ_CHECK(std::memcmp(text.data(), data + AAX::kChunkDataOffset, text.size()) == 0);

  const size_t needed = AAXStateChunk::BytesFor(text);
  std::vector<uint8_t> room(needed + 1, 0xA5);
  KORVA_FUZZ_CHECK(!AAXStateChunk::Write(text, room.data(), needed - 1));
  for (const uint8_t byte : room)
    KORVA_FUZZ_CHECK(byte == 0xA5);
  KORVA_FUZZ_CHECK(AAXStateChunk::Write(text, room.data(), needed));
  KORVA_FUZZ_CHECK(room[needed] == 0xA5);
  std::memcpy(room.data() + 20, &id, 4);
  std::string again;
  KORVA_FUZZ_CHECK(AAXStateChunk::ReadText(room.data(), needed, id, again) == AAXStateChunk::EReadResult::kOk);
  KORVA_FUZZ_CHECK(again == text);
  return 0;
}
