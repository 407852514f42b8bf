#pragma once

#include "Korva/AngelScriptEngine/AngelScript.h"

#include <string>

namespace Korva::AngelScriptEngine {

// The script value type "utf8::iterator": walks the code points of its own
// copy of a UTF-8 text. It starts before the first character; "next" moves
// onto the next character and returns it, "previous" back onto the previous
// one. A character is returned as a string of that one code point. A step
// that meets an invalid sequence, an invalid code point (a surrogate or above
// U+10FFFF) or the end of the text returns an empty string: the iterator
// never raises.
class Utf8Iterator
{
public:
  Utf8Iterator();
  explicit Utf8Iterator(const std::string& text);
  // Copies the text and the before-start flag; the position moves to the
  // same byte offset in the copy.
  Utf8Iterator(const Utf8Iterator& other);
  Utf8Iterator& operator=(const Utf8Iterator& other);
  ~Utf8Iterator() = default;

  // The first character; the iterator stands on it.
  std::string First();
  // The last character; the iterator stands on it.
  std::string Last();
  // Moves by increment characters (the first step from before the start
  // lands on the first character) and returns the character there; an
  // increment of 0 returns the current character without moving.
  std::string Next(unsigned increment);
  // Moves back by increment characters and returns the character there;
  // running out of text puts the iterator before the start.
  std::string Previous(unsigned increment);
  // The byte offset of the current character; -1 before the start or at the
  // end.
  int Index() const;

private:
  using Position = std::string::size_type;

  // Decodes the character at the position without moving; false for the
  // end of the text, an invalid sequence or an invalid code point.
  bool DecodeHere(std::string& character) const;
  // One character forward; false (and no move) at the end or before an
  // invalid sequence.
  bool StepForward();
  // One character back, to the lead byte before the position; false (and
  // no move) at the start.
  bool StepBack();
  // Moves back as "previous" does and returns the character there.
  std::string PreviousFrom(unsigned increment);

  std::string m_text;
  Position m_position = 0;
  bool m_beforeStart = true;
};

// Registers the namespace "utf8": the type "iterator" and the functions
// "isValid", "replaceInvalid" and "length". The engine's default namespace
// is restored afterwards.
void RegisterUtf8(AngelScript::asIScriptEngine* engine);

} // namespace Korva::AngelScriptEngine
