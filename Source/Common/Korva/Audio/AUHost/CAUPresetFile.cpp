/*
 * Moves a hosted unit's class info between the unit and a preset file. Loading reads the whole
 * file into memory, lets FromPropertyList pick the binary or the XML reader by the leading bytes,
 * and hands the resulting flat dictionary to the unit in a single Set. Saving runs the other way:
 * Get from the unit, a check by CanWrite, then ToPropertyList and a replacing write. CanWrite
 * stands in both paths, so texts that were loaded can also be written. LoadFile and SaveFile
 * report a failure through Fail, which logs the reason and supplies their false.
 */
#include "Korva/Audio/AUHost/CAUPresetFile.h"

#include "Korva/Audio/AUHost/CAUInstance.h"
#include "Korva/Audio/AUHost/CAUPresetXmlReader.h"
#include "Korva/Audio/AUHost/CBinaryPropertyListReader.h"
#include "Korva/Core/IMessageLog.h"
#include "Korva/Serialization/Streams/Base64.h"

#include "Korva/System/Files/WholeFiles.h"
#include <utf8.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

namespace Korva::Audio::AUHost {
using namespace AU;

namespace {
// A preset larger than this is no unit's class info.
constexpr size_t kMaxFileSize = 64 * 1024 * 1024;

// The characters of XML 1.0; utf8 has already ruled out surrogates.
bool IsXmlCharacter(uint32_t codePoint)
{
  return codePoint == 0x9 || codePoint == 0xA || codePoint == 0xD || (codePoint >= 0x20 && codePoint <= 0xFFFD) ||
         codePoint >= 0x10000;
}

// A key that fails is not repeated in the problem: it is not text to show.
bool IsPropertyListText(std::string_view text, const std::string* ofKey, std::string* problem)
{
  // Validity has to be settled first: unchecked::next trusts the lead byte for the length of a
  // sequence and would run past the end of a text cut off in the middle of one.
  const auto invalid = utf8::find_invalid(text.begin(), text.end());
  bool fits = invalid == text.end();
  for (auto position = text.begin(); fits && position != text.end();)
    fits = IsXmlCharacter(utf8::unchecked::next(position));
  if (!fits && problem != nullptr)
    *problem = (ofKey != nullptr ? "the string of \"" + *ofKey + "\"" : std::string("a key")) +
               " holds a character an XML property list cannot";
  return fits;
}

// Quotes stay as they are, since the result goes between tags and not into attributes. Working
// byte by byte does not harm UTF-8: the bytes of a longer sequence are all 0x80 or above and take
// the default branch.
void AppendEscaped(std::string& xml, const std::string& text)
{
  for (const char c : text)
    switch (c)
    {
    case '&': xml += "&amp;"; break;
    case '<': xml += "&lt;"; break;
    case '>': xml += "&gt;"; break;
    // A raw carriage return reads back as a line feed.
    case '\r': xml += "&#13;"; break;
    default: xml += c; break;
    }
}

// The text goes in as given, so keys and strings must pass through AppendEscaped first; decimal
// numbers and base64 contain nothing that needs it.
void AppendElement(std::string& xml, const char* name, const std::string& escapedText)
{
  xml += '\t';
  xml += '<';
  xml += name;
  xml += '>';
  xml += escapedText;
  xml += "</";
  xml += name;
  xml += ">\n";
}

// Integer, string and data share the default: FromBinaryPropertyList accepts them as entries, so
// it asks for their name only when one is the root.
const char* KindName(SPropertyListValue::EKind kind)
{
  switch (kind)
  {
  case SPropertyListValue::EKind::kReal: return "a real";
  case SPropertyListValue::EKind::kBoolean: return "a boolean";
  case SPropertyListValue::EKind::kDate: return "a date";
  case SPropertyListValue::EKind::kArray: return "an array";
  case SPropertyListValue::EKind::kDictionary: return "a dictionary";
  default: return "a value";
  }
}

// The binary reader accepts nested lists, reals and dates, so the restriction to a flat dictionary
// of three kinds is applied here, on the finished tree.
CAUPresetFile::SReadResult FromBinaryPropertyList(const uint8_t* bytes, size_t size, CAUDictionary& dictionary)
{
  SPropertyListValue root;
  auto read = CBinaryPropertyListReader::Read(bytes, size, root);
  if (!read)
    return {false, std::move(read.problem)};
  if (root.kind != SPropertyListValue::EKind::kDictionary)
    return {false, std::string("the property list holds ") + KindName(root.kind) + ", not a dictionary"};
  for (auto& [key, value] : root.entries)
    switch (value.kind)
    {
    case SPropertyListValue::EKind::kInteger: dictionary.SetNumber(key, value.integer); break;
    case SPropertyListValue::EKind::kString: dictionary.SetText(key, std::move(value.text)); break;
    case SPropertyListValue::EKind::kData: dictionary.SetData(key, std::move(value.data)); break;
    default:
      // Entries ahead of the refused one are already stored, and a refused list must not leave
      // half a dictionary.
      dictionary.Clear();
      return {false, "the value of \"" + key + "\" is " + KindName(value.kind) +
                         "; a unit's class info holds integers, strings and data"};
    }
  return {true, {}};
}
} // namespace

CAUPresetFile::CAUPresetFile(CAUInstance& unit, Core::IMessageLog* log) : m_unit(unit), m_log(log)
{
  // getenv gives null when HOME is not set, and a std::string must not be built from null. The
  // folder is worked out once and kept, because GetDefaultFolder returns a pointer into the
  // member.
  const char* home = std::getenv("HOME");
  m_defaultFolder = DefaultFolder(home != nullptr ? home : "");
}

std::string CAUPresetFile::DefaultFolder(const std::string& home)
{
  const std::filesystem::path audio = std::filesystem::path(home) / "Library" / "Audio";
  std::error_code error;
  const std::filesystem::path presets = audio / "Presets";
  // With the error_code overload a folder that is missing or cannot be examined counts as no
  // directory instead of throwing.
  return std::filesystem::is_directory(presets, error) ? presets.string() : audio.string();
}

std::string CAUPresetFile::ToPropertyList(const CAUDictionary& dictionary)
{
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                    "<plist version=\"1.0\">\n";
  if (dictionary.GetValues().empty())
    return xml + "<dict/>\n</plist>\n";
  xml += "<dict>\n";
  std::string escaped;
  for (const auto& [key, value] : dictionary.GetValues())
  {
    escaped.clear();
    AppendEscaped(escaped, key);
    AppendElement(xml, "key", escaped);
    if (const auto* number = std::get_if<int64_t>(&value))
      AppendElement(xml, "integer", std::to_string(*number));
    else if (const auto* text = std::get_if<std::string>(&value))
    {
      escaped.clear();
      AppendEscaped(escaped, *text);
      AppendElement(xml, "string", escaped);
    }
    else
    {
      const auto& data = std::get<CAUDictionary::CData>(value);
      // The encoder's array belongs to this code, hence the delete[] once AppendElement has copied
      // the text. A null result is written as an empty element.
      char* encoded = Serialization::EncodeStandardBase64(data.data(), data.size());
      AppendElement(xml, "data", encoded != nullptr ? encoded : "");
      delete[] encoded;
    }
  }
  return xml + "</dict>\n</plist>\n";
}

bool CAUPresetFile::CanWrite(const CAUDictionary& dictionary, std::string* problem)
{
  for (const auto& [key, value] : dictionary.GetValues())
  {
    if (!IsPropertyListText(key, nullptr, problem))
      return false;
    // Numbers and data are passed over: they are written as digits and base64, which XML can carry
    // whatever the value.
    const auto* text = std::get_if<std::string>(&value);
    if (text != nullptr && !IsPropertyListText(*text, &key, problem))
      return false;
  }
  return true;
}

CAUPresetFile::SReadResult CAUPresetFile::FromPropertyList(const char* text, size_t size, CAUDictionary& dictionary)
{
  dictionary.Clear();
  if (text == nullptr)
    return {false, "no property list"};
  const auto* bytes = reinterpret_cast<const uint8_t*>(text);
  SReadResult read;
  // Whatever lacks the binary signature, an empty file included, goes to the XML reader, whose
  // problem then explains the refusal.
  if (CBinaryPropertyListReader::IsBinaryPropertyList(bytes, size))
    read = FromBinaryPropertyList(bytes, size, dictionary);
  else
  {
    auto xml = CAUPresetXmlReader::Read(text, size, dictionary);
    read = {xml.read, std::move(xml.problem)};
  }
  // Matters for binary lists: an ASCII string there may hold the byte 0x01, which decodes well but
  // has no place in XML. A read that already failed skips the check and keeps its own problem.
  if (read && !CanWrite(dictionary, &read.problem))
    read.read = false;
  if (!read)
    dictionary.Clear();
  return read;
}

// Returns false so that callers can report and leave in one statement. The path may be null, as
// LoadFile and SaveFile pass on what they were given.
bool CAUPresetFile::Fail(const char* path, const std::string& problem) const
{
  if (m_log != nullptr)
  {
    const std::string text = std::string("AU preset \"") + (path != nullptr ? path : "") + "\": " + problem;
    m_log->AddMessage(Core::IMessageLog::kError, text.c_str(), 0);
  }
  return false;
}

bool CAUPresetFile::LoadFile(const char* path)
{
  if (path == nullptr || *path == '\0')
    return Fail(path, "no file named");
  std::error_code error;
  // Asking for the size first keeps an oversized file from being read into memory; exactly 64 MiB
  // (67108864 bytes) still passes.
  const auto size = std::filesystem::file_size(path, error);
  if (error)
    return Fail(path, "cannot be read: " + error.message());
  if (size > kMaxFileSize)
    return Fail(path, "is larger than any unit's class info");
  std::ifstream file(path, std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // A file that did not open has left its failbit here and the text empty. Reaching the end
  // through buffer iterators sets no flag, so a normal read passes.
  if (!file)
    return Fail(path, "cannot be read");
  CAUDictionary state;
  const SReadResult read = FromPropertyList(text.data(), text.size(), state);
  if (!read)
    return Fail(path, read.problem);
  // The unit is first touched here, after the list has been parsed and checked in full.
  const OSStatus status = m_unit.Set(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, state);
  return status == noErr || Fail(path, "the unit refused the preset (error " + std::to_string(status) + ")");
}

bool CAUPresetFile::SaveFile(const char* path)
{
  if (path == nullptr || *path == '\0')
    return Fail(path, "no file named");
  CAUDictionary state;
  const OSStatus status = m_unit.Get(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, state);
  if (status != noErr)
    return Fail(path, "the unit gave no class info (error " + std::to_string(status) + ")");
  std::string problem;
  // Checked before anything is written, so a refusal leaves an existing file alone.
  if (!CanWrite(state, &problem))
    return Fail(path, problem);
  // Replaced whole or not at all: a save that fails keeps the preset there.
  const std::string text = ToPropertyList(state);
  const std::vector<unsigned char> bytes(text.begin(), text.end());
  return System::WriteFileReplacing(path, bytes) || Fail(path, "cannot be written");
}
} // namespace Korva::Audio::AUHost
