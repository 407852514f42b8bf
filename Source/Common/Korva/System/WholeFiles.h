#pragma once

#include <cstddef>
#include <vector>

namespace Korva::System {

// Reads the whole file at path into bytes. False for a missing or unreadable
// file, an empty one, or one larger than maxSize bytes.
bool ReadWholeFile(const char* path, std::vector<unsigned char>& bytes, size_t maxSize);

// Writes bytes to a temporary file next to path and renames it over path:
// the target is replaced whole or not at all, and a failed write leaves no
// temporary file behind.
bool WriteFileReplacing(const char* path, const std::vector<unsigned char>& bytes);

} // namespace Korva::System
