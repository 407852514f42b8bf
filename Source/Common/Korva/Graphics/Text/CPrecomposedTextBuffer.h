#pragma once

namespace Korva::Graphics {
// Deletes the buffer and stores in it an array-new'ed copy of the UTF-8 text
// in normalization form NFC, each byte of an ill-formed sequence as U+FFFD;
// null for a null text. Returns it.
char* ReplaceWithPrecomposedText(char*& buffer, const char* text);
// Sets the pointer to null without freeing.
void ClearBufferPointer(char*& buffer);
// Frees the buffer and sets the pointer to null.
void FreeBuffer(char*& buffer);

// The canonically precomposed (NFC) form of the last text given to Set; cairo
// sees every text through one, so "e" with a combining accent is drawn and
// measured as the single precomposed glyph. Belongs to one drawing object and
// its thread; no lock.
class CPrecomposedTextBuffer
{
public:
  CPrecomposedTextBuffer() = default;
  CPrecomposedTextBuffer(const CPrecomposedTextBuffer&) = delete;
  CPrecomposedTextBuffer& operator=(const CPrecomposedTextBuffer&) = delete;
  ~CPrecomposedTextBuffer() { FreeBuffer(m_text); }

  // The precomposed text, valid until the next Set; null for a null text,
  // which cairo draws and measures as nothing. A text that is not valid
  // UTF-8 (a file name may hold any bytes) shows its stray bytes as U+FFFD
  // rather than vanishing.
  const char* Set(const char* text) { return ReplaceWithPrecomposedText(m_text, text); }
  const char* Get() const { return m_text; }

private:
  char* m_text = nullptr;
};
} // namespace Korva::Graphics
