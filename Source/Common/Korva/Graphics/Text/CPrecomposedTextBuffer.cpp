#include "Korva/Graphics/Text/CPrecomposedTextBuffer.h"

#include "Platform/CoreFoundation/UnicodeText.h"

namespace Korva::Graphics {
char* ReplaceWithPrecomposedText(char*& buffer, const char* text)
{
  FreeBuffer(buffer);
  buffer = Platform::CreatePrecomposedUTF8(text);
  return buffer;
}

void ClearBufferPointer(char*& buffer) { buffer = nullptr; }

void FreeBuffer(char*& buffer)
{
  delete[] buffer;
  buffer = nullptr;
}
} // namespace Korva::Graphics
