/*
 * Walks UTF-8 text one code point at a time and offers that walk, with a few text helpers, to
 * scripts. The iterator's state is a byte offset and a before-start flag: StepForward and StepBack
 * shift the offset, DecodeHere reads the character there, and the public calls combine them. The
 * library checks used for this report failure by a return code, so bad text makes the iterator
 * return an empty string. RegisterUtf8 binds everything and needs the script type "string"
 * registered first.
 */
#include "Korva/AngelScriptEngine/AddOns/Utf8Iterator.h"

#include "Korva/AngelScriptEngine/ScriptCalls.h"

#include <utf8.h>

#include <cstdint>
#include <iterator>
#include <new>

namespace Korva::AngelScriptEngine {

using namespace AngelScript;

Utf8Iterator::Utf8Iterator() = default;

Utf8Iterator::Utf8Iterator(const std::string& text) : m_text(text) {}

Utf8Iterator::Utf8Iterator(const Utf8Iterator& other)
    : m_text(other.m_text), m_position(other.m_beforeStart ? 0 : other.m_position), m_beforeStart(other.m_beforeStart)
{}

Utf8Iterator& Utf8Iterator::operator=(const Utf8Iterator& other)
{
  if (this != &other)
  {
    m_text = other.m_text;
    m_position = other.m_beforeStart ? 0 : other.m_position;
    m_beforeStart = other.m_beforeStart;
  }
  return *this;
}

bool Utf8Iterator::DecodeHere(std::string& character) const
{
  auto start = m_text.cbegin() + static_cast<std::ptrdiff_t>(m_position);
  auto end = start;
  std::uint32_t codePoint = 0;
  // Validation moves end past one whole character, so start to end covers all its bytes, three for
  // the euro sign. On failure the caller's string is left untouched.
  if (utf8::internal::validate_next(end, m_text.cend(), codePoint) != utf8::internal::UTF8_OK)
    return false;
  character.assign(start, end);
  return true;
}

bool Utf8Iterator::StepForward()
{
  auto position = m_text.cbegin() + static_cast<std::ptrdiff_t>(m_position);
  if (utf8::internal::validate_next(position, m_text.cend()) != utf8::internal::UTF8_OK)
    return false;
  m_position = static_cast<Position>(position - m_text.cbegin());
  return true;
}

bool Utf8Iterator::StepBack()
{
  if (m_position == 0)
    return false;
  // Skips trail bytes back to a lead byte: with only a euro sign in the text, offset 3 goes to 2,
  // 1 and then 0. The test for 0 ends the scan when the text begins with a trail byte. Nothing is
  // validated here; PreviousFrom decodes afterwards.
  Position position = m_position - 1;
  while (position > 0 && utf8::internal::is_trail(static_cast<unsigned char>(m_text[position])))
    --position;
  m_position = position;
  return true;
}

std::string Utf8Iterator::First()
{
  m_position = 0;
  m_beforeStart = false;
  std::string character;
  DecodeHere(character);
  return character;
}

std::string Utf8Iterator::Last()
{
  // From the end offset, one step back lands on the last character.
  m_position = m_text.size();
  return PreviousFrom(1);
}

std::string Utf8Iterator::Next(unsigned increment)
{
  if (increment > 0)
  {
    const bool wasBeforeStart = m_beforeStart;
    m_beforeStart = false;
    // Leaving the before-start state uses up one step, as offset 0 already names the first
    // character: on "abc", next(3) from the start steps twice and lands on offset 2.
    const unsigned steps = wasBeforeStart ? increment - 1 : increment;
    for (unsigned step = 0; step < steps; ++step)
    {
      // Steps already made are kept when a later one fails, so "previous" can go back from the end
      // of the text.
      if (!StepForward())
        return std::string();
    }
  }
  std::string character;
  if (m_beforeStart || !DecodeHere(character))
    return std::string();
  return character;
}

std::string Utf8Iterator::Previous(unsigned increment)
{
  return PreviousFrom(increment);
}

std::string Utf8Iterator::PreviousFrom(unsigned increment)
{
  for (unsigned step = 0; step < increment; ++step)
  {
    if (!StepBack())
    {
      // StepBack fails only at offset 0, so a following next(1) returns the first character again.
      m_beforeStart = true;
      return std::string();
    }
  }
  if (m_position >= m_text.size())
  {
    m_beforeStart = true;
    return std::string();
  }
  std::string character;
  if (!DecodeHere(character))
    return std::string();
  m_beforeStart = false;
  return character;
}

int Utf8Iterator::Index() const
{
  // The flag is needed because offset 0 alone could also mean the first character. Offsets count
  // bytes: in "éa" the letter a has index 2.
  if (m_beforeStart || m_position >= m_text.size())
    return -1;
  return static_cast<int>(m_position);
}

namespace {

// The engine supplies the raw storage of its value type, so the constructors build the object in
// place.
void ConstructDefault(Utf8Iterator* memory)
{
  new (memory) Utf8Iterator();
}
void ConstructCopy(const Utf8Iterator& other, Utf8Iterator* memory)
{
  new (memory) Utf8Iterator(other);
}
void ConstructFromText(const std::string& text, Utf8Iterator* memory)
{
  new (memory) Utf8Iterator(text);
}
void Destruct(Utf8Iterator* iterator)
{
  // Frees the iterator's string; the storage itself stays with the engine.
  iterator->~Utf8Iterator();
}

bool IsValid(const std::string& text)
{
  return utf8::is_valid(text.begin(), text.end());
}

std::string ReplaceInvalid(const std::string& text)
{
  std::string repaired;
  utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(repaired));
  return repaired;
}

// utf8::distance raises an exception of its own on an invalid sequence
// (utf8::not_enough_room, "Not enough space", for a cut one): the script is
// told what is wrong with its text instead.
unsigned Length(const std::string& text)
{
  try
  {
    // Counts code points, not bytes: "aé" has three bytes and gives 2.
    return static_cast<unsigned>(utf8::distance(text.begin(), text.end()));
  }
  catch (const utf8::exception&)
  {
    if (asIScriptContext* context = asGetActiveContext())
      context->SetException("Invalid UTF-8 text");
    return 0;
  }
}

} // namespace

void RegisterUtf8(asIScriptEngine* engine)
{
  const CScriptRegistrar script(engine);
  const EScriptCallForm form = script.GetForm();
  // Copied, since the engine's pointer need not outlive the change of namespace.
  const std::string previousNamespace = engine->GetDefaultNamespace();
  engine->SetDefaultNamespace("utf8");
  engine->RegisterObjectType("iterator", sizeof(Utf8Iterator), asOBJ_VALUE | asGetTypeTraits<Utf8Iterator>());
  script.Behaviour("iterator", asBEHAVE_CONSTRUCT, "void f()", ObjectLastCall<&ConstructDefault>(form));
  script.Behaviour("iterator", asBEHAVE_CONSTRUCT, "void f(const iterator& in)", ObjectLastCall<&ConstructCopy>(form));
  script.Behaviour("iterator", asBEHAVE_CONSTRUCT, "void f(const string &in)",
                   ObjectLastCall<&ConstructFromText>(form));
  script.Behaviour("iterator", asBEHAVE_DESTRUCT, "void f()", ObjectLastCall<&Destruct>(form));
  script.Method("iterator", "string first()", MethodCall<&Utf8Iterator::First>(form));
  script.Method("iterator", "string last()", MethodCall<&Utf8Iterator::Last>(form));
  script.Method("iterator", "string next(uint inc=1)", MethodCall<&Utf8Iterator::Next>(form));
  script.Method("iterator", "string previous(uint inc=1)", MethodCall<&Utf8Iterator::Previous>(form));
  script.Method("iterator", "int index()const", MethodCall<&Utf8Iterator::Index>(form));
  script.Global("bool isValid(const string& in)", GlobalCall<&IsValid>(form));
  script.Global("string replaceInvalid(const string& in)", GlobalCall<&ReplaceInvalid>(form));
  script.Global("uint length(const string& in)", GlobalCall<&Length>(form));
  engine->SetDefaultNamespace(previousNamespace.c_str());
}

} // namespace Korva::AngelScriptEngine
