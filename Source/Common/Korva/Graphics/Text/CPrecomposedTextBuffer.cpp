/*
 * Swaps an owned character buffer for the normalized copy of a text; the old copy is freed first,
 * so the text must not point into the buffer.
 */
#include "Korva/Graphics/Text/CPrecomposedTextBuffer.h"

#include "Platform/CoreFoundation/UnicodeText.h"

namespace Korva::Graphics {
char* ReplaceWithPrecomposedText(char*& buffer, const char* text)
{
  FreeBuffer(buffer);
  buffer = Platform::CreatePrecomposedUTF8(text);
  if (buffer == nullptr && text != nullptr)
    buffer = Platform::CreatePrecomposedUTF8(Platform::ReplaceIllFormedUTF8(text).c_str());
  return buffer;
}

void ClearBufferPointer(char*& buffer) { buffer = nullptr; }

void FreeBuffer(char*& buffer)
{
  delete[] buffer;
  buffer = nullptr;
}
} // namespace Korva::Graphics
