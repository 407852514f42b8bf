#pragma once

#include "Korva/Core/Buffers/TDynamicVector.h"

#include <cstdarg>

namespace Korva::Core {

// The framework's text: a NUL-terminated character buffer in a growable
// vector whose count includes the terminator. Count 0 means no text (never
// set, or cleared), count 1 the empty text, count n a text of n - 1
// characters; when the count is 1 or more the last byte is the terminator and
// no earlier byte is NUL. Reading never yields null: an empty string reads as
// one static empty text.
//
// Texts given to SetString, Append and Insert may point into this string's own
// buffer; the result is as if they had been copied first.
class CCharString : public TDynamicVector<char, CExpGrowthStrategy, TMemoryCopier>
{
  using Base = TDynamicVector<char, CExpGrowthStrategy, TMemoryCopier>;

public:
  // Null gives a string with no text (count 0).
  CCharString(const char* text = nullptr);
  // An empty source gives the empty text (count 1).
  CCharString(const CCharString& source);
  // With takeOwnership the array-new'ed text is adopted (AttachBuffer with
  // capacity -1), otherwise it is copied.
  CCharString(char* text, bool takeOwnership);
  // Leaves the source with no text.
  CCharString(CCharString&& source) noexcept;
  ~CCharString() override = default;

  CCharString& operator=(const CCharString& source);
  CCharString& operator=(const char* text);
  CCharString& operator=(CCharString&& source) noexcept;

  // Null: no text, and the buffer is released whatever allowShrink says.
  void SetString(const char* text, bool allowShrink = true);
  void SetString(const CCharString& source, bool allowShrink = true);

  // Takes ownership of an array-new'ed text. capacity -1 means the text's own
  // length; otherwise it is the room in characters (terminator not counted)
  // and must be at least the text's length. Null frees the buffer.
  void AttachBuffer(char* buffer, int capacity = -1);
  // Hands the buffer to the caller (to free with array delete) and leaves the
  // string with no buffer.
  char* Detach();

  // Room for count characters plus the terminator; keeps the text whole. A
  // string without text becomes the empty text.
  void Reserve(int count, bool allowShrink = true);

  int GetLength() const { return m_count > 0 ? m_count - 1 : 0; }
  // Room in characters, terminator not counted.
  int GetCapacity() const { return m_capacity >= 2 ? m_capacity - 1 : 0; }
  bool IsEmpty() const { return m_count <= 1 || m_buffer[0] == '\0'; }
  // Never null.
  const char* GetString() const { return m_count >= 2 ? m_buffer : GetEmptyText(); }
  // The raw buffer, null when there is none.
  char* GetBuffer() { return m_buffer; }
  const char* GetBuffer() const { return m_buffer; }
  // The text from index on; the empty text for an index outside 0..length.
  const char* GetStringFrom(int index) const;

  bool operator<(const CCharString& other) const;
  bool operator==(const CCharString& other) const;
  bool operator==(const char* text) const;
  bool operator!=(const CCharString& other) const { return !(*this == other); }
  bool operator!=(const char* text) const { return !(*this == text); }

  // A new array-new'ed copy of the text (the empty text when empty).
  char* Duplicate() const;

  // No text; with freeBuffer the buffer is released as well.
  void Clear(bool freeBuffer = true);

  // The first min(count, source length) characters of source.
  void SetLeft(const CCharString& source, int count, bool allowShrink = true);
  // Characters first..last inclusive of source; last -1 (or beyond the end)
  // means the last character.
  void SetSubString(const CCharString& source, int first, int last, bool allowShrink = true);
  void GetSubString(int first, int last, CCharString& out) const;

  void Append(const char* text, bool allowShrink = true);
  void Append(const CCharString& text, bool allowShrink = true);
  // Exactly count bytes and a terminator; a negative count changes nothing.
  void Append(const char* data, int count, bool allowShrink);
  // Before the character at index (index = length appends); nothing for null
  // text or an index outside 0..length.
  void Insert(const char* text, int index);
  // Cuts the text to length characters when it is longer.
  void Truncate(int length, bool allowShrink = true);

  // printf-style formatting replaces the text; the buffer grows to fit any
  // result and its capacity is never reduced.
  void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void FormatV(const char* format, va_list arguments) __attribute__((format(printf, 2, 0)));

  // Index of the first c at or after start; the terminator takes part.
  int Find(char c, int start = 0) const;
  // Index of the first occurrence of pattern beginning at or after start.
  int Find(const char* pattern, int start = 0) const;
  // Index of the last c at or before start; a start outside 0..length searches
  // from the terminator position down.
  int ReverseFind(char c, int start = -1) const;

  // Replaces every non-overlapping occurrence, left to right; the number
  // replaced. replacement must not be null.
  int Replace(const char* pattern, const char* replacement);
  int CountOccurrences(const char* pattern) const;

  // strtol of the text; out always receives the value; true when at least one
  // character was consumed.
  bool ToInt(int& out, int base = 10) const;
  // strtod in the "C" locale; false with out untouched when there is no
  // buffer; true when at least one character was consumed.
  bool ToDouble(double& out) const;

  void MakeLower();

  static const char* GetEmptyText();

private:
  // Replaces the text with length bytes of data.
  void AssignRange(const char* data, int length, bool allowShrink);
  void AppendRange(const char* data, int length, bool allowShrink);
  // Sets the count to length + 1 (growing with the text kept) and terminates.
  void SetLengthKeepingText(int length, bool allowShrink);
};

} // namespace Korva::Core
