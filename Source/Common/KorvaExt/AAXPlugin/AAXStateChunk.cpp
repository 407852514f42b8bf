/*
 * Packs the state text into chunk memory supplied by the caller and unpacks it again. Write fills
 * the size, name and text, and ReadText checks the size and chunk id before it looks for the
 * text's end.
 */
#include "KorvaExt/AAXPlugin/AAXStateChunk.h"

#include "Platform/AAX/AAXTypes.h"

#include <algorithm>
#include <cstring>

namespace KorvaExt::AAXPlugin::AAXStateChunk {

const char* Describe(EReadResult result)
{
  switch (result)
  {
  case EReadResult::kOk: return "read";
  case EReadResult::kTooSmall: return "the chunk is too small";
  case EReadResult::kWrongChunkId: return "the chunk is not the plug-in's";
  case EReadResult::kUnterminated: return "the chunk's text does not end inside it";
  }
  return "unknown";
}

// For "abc" the size field is 64. An empty text gives 61, the smallest value ReadText accepts.
size_t SizeFor(const std::string& text)
{
  return text.size() + kSizeOverhead;
}

size_t BytesFor(const std::string& text)
{
  return AAX::kChunkDataOffset + text.size() + 1;
}

EReadResult ReadText(const uint8_t* chunk, size_t available, uint32_t chunkId, std::string& text)
{
  if (chunk == nullptr || available < AAX::kChunkDataOffset)
    return EReadResult::kTooSmall;
  AAX::AAX_SPlugInChunkHeader header;
  // Copied out because the caller's bytes need not be aligned for the header type.
  std::memcpy(&header, chunk, sizeof(header));
  if (header.fSize <= 60)
    return EReadResult::kTooSmall;
  if (header.fChunkID != chunkId)
    return EReadResult::kWrongChunkId;
  // The text lies between the header and the end of whichever is shorter:
  // the bytes given or the chunk's own size.
  const size_t end = std::min(available, static_cast<size_t>(header.fSize));
  // Also keeps the length passed to memchr from wrapping below zero.
  if (end <= AAX::kChunkDataOffset)
    return EReadResult::kUnterminated;
  const auto* begin = chunk + AAX::kChunkDataOffset;
  const auto* nul = static_cast<const uint8_t*>(std::memchr(begin, 0, end - AAX::kChunkDataOffset));
  if (nul == nullptr)
    return EReadResult::kUnterminated;
  text.assign(reinterpret_cast<const char*>(begin), static_cast<size_t>(nul - begin));
  return EReadResult::kOk;
}

bool Write(const std::string& text, uint8_t* chunk, size_t capacity)
{
  // A NUL inside the text is refused because ReadText would stop there and return a shortened
  // state.
  if (chunk == nullptr || BytesFor(text) > capacity || text.find('\0') != std::string::npos ||
      SizeFor(text) > 0x7FFFFFFF)
    return false;
  const auto size = static_cast<int32_t>(SizeFor(text));
  // The remaining header fields are not touched; the caller sets fChunkID, which ReadText
  // compares.
  std::memcpy(chunk, &size, sizeof(size));
  // The name field is padded with zeros to 32 bytes, so kName must not be longer.
  uint8_t name[32] = {};
  std::memcpy(name, kName, std::strlen(kName));
  std::memcpy(chunk + offsetof(AAX::AAX_SPlugInChunkHeader, fName), name, sizeof(name));
  std::memcpy(chunk + AAX::kChunkDataOffset, text.c_str(), text.size() + 1);
  return true;
}

} // namespace KorvaExt::AAXPlugin::AAXStateChunk
