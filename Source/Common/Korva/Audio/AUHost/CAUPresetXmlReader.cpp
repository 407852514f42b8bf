/*
 * Turns the XML form of a preset into a flat dictionary without building a tree. Read gives the
 * whole text to expat in one call, and expat calls back into OnStart, OnText and OnEnd, which
 * reach the reader object through the user data pointer. Start checks each opening tag against
 * what m_depth allows, the text gathers in m_text, and End takes it in turn as a key and as that
 * key's value. The first failure is kept in m_problem, stops the parser and makes later callbacks
 * do nothing. The caller's dictionary is filled only after the whole text has passed.
 */
#include "Korva/Audio/AUHost/CAUPresetXmlReader.h"

#include "Korva/Serialization/Streams/Base64.h"

#include <expat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace Korva::Audio::AUHost {
namespace {
// Lets a unique_ptr own the parser, so each return in Read frees it.
struct SParserRelease
{
  void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};

bool IsXmlSpace(char c)
{
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Decimal, with the white space around it that other readers allow.
bool ParseInteger(const std::string& text, int64_t& value)
{
  // The range [first, last) shrinks from both ends; a text of nothing but white space ends empty
  // and is refused.
  size_t first = 0;
  size_t last = text.size();
  while (first < last && IsXmlSpace(text[first]))
    ++first;
  while (last > first && IsXmlSpace(text[last - 1]))
    --last;
  const std::string digits = text.substr(first, last - first);
  if (digits.empty())
    return false;
  // strtoll sets errno on overflow but does not reset it on success, so an older error would
  // otherwise be taken for this number's.
  errno = 0;
  char* end = nullptr;
  const long long parsed = std::strtoll(digits.c_str(), &end, 10);
  // "12x" stops at the x and fails on *end; 9223372036854775808, one above the largest int64_t,
  // fails on errno.
  if (errno != 0 || end == digits.c_str() || *end != '\0')
    return false;
  value = parsed;
  return true;
}

// Property lists break data lines; base64 decoding takes one run.
std::string WithoutWhitespace(const std::string& text)
{
  std::string run;
  for (const char c : text)
    if (!IsXmlSpace(c))
      run += c;
  return run;
}
} // namespace

CAUPresetXmlReader::SResult CAUPresetXmlReader::Read(const char* text, size_t size, AU::CAUDictionary& dictionary)
{
  dictionary.Clear();
  // XML_Parse takes its length as an int, so a larger size could not be passed on.
  if (text == nullptr || size > static_cast<size_t>(INT_MAX))
    return {false, "the file is no property list"};
  std::unique_ptr<XML_ParserStruct, SParserRelease> parser(XML_ParserCreate(nullptr));
  if (parser == nullptr)
    return {false, "no memory for the XML parser"};
  CAUPresetXmlReader reader;
  reader.m_parser = parser.get();
  XML_SetUserData(parser.get(), &reader);
  XML_SetElementHandler(parser.get(), &OnStart, &OnEnd);
  XML_SetCharacterDataHandler(parser.get(), &OnText);
  XML_SetEntityDeclHandler(parser.get(), &OnEntityDeclaration);
  // XML_TRUE marks this as the last piece, which makes an element left open an error rather than a
  // wait for more text.
  const bool parsed = XML_Parse(parser.get(), text, static_cast<int>(size), XML_TRUE) == XML_STATUS_OK;
  // A problem set by a handler comes first: stopping the parser makes XML_Parse fail too, but with
  // a message that only says parsing was aborted.
  if (reader.m_problem.empty() && !parsed)
    reader.m_problem = "line " + std::to_string(XML_GetCurrentLineNumber(parser.get())) + ": " +
                       XML_ErrorString(XML_GetErrorCode(parser.get()));
  // Reached by a well-formed "plist" element with nothing in it.
  if (reader.m_problem.empty() && !reader.m_sawDictionary)
    reader.m_problem = "the property list holds no dictionary";
  if (!reader.m_problem.empty())
    return {false, reader.m_problem};
  dictionary = std::move(reader.m_dictionary);
  return {true, {}};
}

void CAUPresetXmlReader::OnStart(void* reader, const char* name, const char** /*attributes*/)
{
  static_cast<CAUPresetXmlReader*>(reader)->Start(name);
}

// The name is not needed: expat has already matched the closing tag to the opening one.
void CAUPresetXmlReader::OnEnd(void* reader, const char* /*name*/)
{
  static_cast<CAUPresetXmlReader*>(reader)->End();
}

// Expat may deliver one text in several pieces, so they are appended until End uses the whole. A
// piece has no terminating NUL, hence the length.
void CAUPresetXmlReader::OnText(void* reader, const char* text, int length)
{
  auto& self = *static_cast<CAUPresetXmlReader*>(reader);
  // Text between the elements of the list is layout; only a key's or a
  // value's is kept.
  if (self.m_depth == 3 && self.m_problem.empty())
    self.m_text.append(text, static_cast<size_t>(length));
}

void CAUPresetXmlReader::OnEntityDeclaration(void* reader, const char* /*name*/, int /*isParameterEntity*/,
                                             const char* /*value*/, int /*valueLength*/, const char* /*base*/,
                                             const char* /*systemId*/, const char* /*publicId*/,
                                             const char* /*notationName*/)
{
  static_cast<CAUPresetXmlReader*>(reader)->Fail("the file declares entities, which a property list has no use for");
}

void CAUPresetXmlReader::Start(const char* name)
{
  // Expat may still make a few callbacks after it is told to stop; they must not alter the state
  // or the problem.
  if (!m_problem.empty())
    return;
  const std::string element = name;
  switch (m_depth)
  {
  case 0:
    if (element != "plist")
      return Fail("the document is no property list (its root is <" + element + ">)");
    break;
  case 1:
    if (m_sawDictionary)
      return Fail("the property list holds more than one value");
    if (element != "dict")
      return Fail("the property list holds a <" + element + ">, not a dictionary");
    m_sawDictionary = true;
    break;
  case 2:
    // m_haveKey makes the children of the dictionary alternate: a key while it is false, one of
    // the three value kinds while it is true.
    if (!m_haveKey && element != "key")
      return Fail("a <" + element + "> stands where a key should");
    if (m_haveKey && element != "integer" && element != "string" && element != "data")
      return Fail("the value of \"" + m_key + "\" is a <" + element +
                  ">; a unit's class info holds integers, strings and data");
    m_element = element;
    // End and StoreValue may have moved the text away, so it is cleared to a known state; an empty
    // element then yields an empty text.
    m_text.clear();
    break;
  default:
    return Fail("a <" + m_element + "> holds a <" + element + ">; a unit's class info nests no values");
  }
  ++m_depth;
}

void CAUPresetXmlReader::End()
{
  if (!m_problem.empty())
    return;
  // After the decrement m_depth names the enclosing level: 2 means a key or value has just closed,
  // 1 the dictionary, where a key still waiting has no value.
  --m_depth;
  if (m_depth == 2)
  {
    if (m_haveKey)
    {
      m_haveKey = false;
      StoreValue();
    }
    else if (m_dictionary.Has(m_text))
      Fail("the key \"" + m_text + "\" is repeated");
    else
    {
      m_key = std::move(m_text);
      m_haveKey = true;
    }
  }
  else if (m_depth == 1 && m_haveKey)
    Fail("the key \"" + m_key + "\" has no value");
}

// Start lets through three element names, so what is neither integer nor string is data.
void CAUPresetXmlReader::StoreValue()
{
  if (m_element == "integer")
  {
    int64_t number = 0;
    if (!ParseInteger(m_text, number))
      return Fail("the integer of \"" + m_key + "\" is no 64-bit decimal number");
    m_dictionary.SetNumber(m_key, number);
  }
  else if (m_element == "string")
    m_dictionary.SetText(m_key, std::move(m_text));
  else
  {
    uint64_t length = 0;
    uint8_t* bytes = Serialization::DecodeBase64(WithoutWhitespace(m_text).c_str(), length);
    if (bytes == nullptr)
      return Fail("the data of \"" + m_key + "\" is not base64");
    m_dictionary.SetData(m_key, AU::CAUDictionary::CData(bytes, bytes + length));
    // The decoder's array is copied into the dictionary and released here; the failing path above
    // has none to release.
    delete[] bytes;
  }
}

void CAUPresetXmlReader::Fail(std::string problem)
{
  if (!m_problem.empty())
    return;
  // The line is where the parser stands now, so this must run inside a callback. XML_FALSE makes
  // the stop final rather than a pause.
  m_problem = "line " + std::to_string(XML_GetCurrentLineNumber(static_cast<XML_Parser>(m_parser))) + ": " +
              std::move(problem);
  XML_StopParser(static_cast<XML_Parser>(m_parser), XML_FALSE);
}
} // namespace Korva::Audio::AUHost
