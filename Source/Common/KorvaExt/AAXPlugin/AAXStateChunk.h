#pragma once

// The plug-in state chunk of the AAX wrapper: a fixed header, the name
// "Vantrel Audio Plugin State" at offset 24, and the state document's text
// with its NUL at offset 56; the size field holds the text's length + 61.
//
// A chunk comes from the host, which may hand back anything: reading never
// looks past the bytes the host gave nor past the chunk's own size, and
// writing never past the room the host gave.

#include <cstddef>
#include <cstdint>
#include <string>

namespace KorvaExt::AAXPlugin::AAXStateChunk {

constexpr const char* kName = "Vantrel Audio Plugin State";
// Added to the text's length in the size field.
constexpr size_t kSizeOverhead = 61;

enum class EReadResult
{
  kOk,
  // Fewer bytes than the header, or a size field of 60 or less.
  kTooSmall,
  kWrongChunkId,
  // The text does not end (NUL) inside the chunk.
  kUnterminated,
};
const char* Describe(EReadResult result);

// The size field, and the bytes a chunk of that text needs.
size_t SizeFor(const std::string& text);
size_t BytesFor(const std::string& text);
// The text of a chunk of available bytes; text is left unchanged unless
// the result is kOk.
EReadResult ReadText(const uint8_t* chunk, size_t available, uint32_t chunkId, std::string& text);
// Writes the size, the name and the text into a chunk with capacity bytes
// of room; false, with nothing written, when the text does not fit.
bool Write(const std::string& text, uint8_t* chunk, size_t capacity);

} // namespace KorvaExt::AAXPlugin::AAXStateChunk
