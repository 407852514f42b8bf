/*
 * Turns a bundle's property list into component entries and back. Read checks the folder and file
 * on disk and hands the text to Parse, which walks the dictionaries with ForEachEntry and fills
 * the executable name and the component list; Format writes the same keys from those members. A
 * fault in the file's overall shape ends in Fail, which empties the component list, while a fault
 * inside one component just adds a line to the problems and the walk goes on.
 */
#include "Platform/AudioUnit/CAUBundleInfo.h"

#include <tinyxml2.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace AU {
namespace {
using tinyxml2::XMLElement;

bool IsIdentifier(const std::string& text)
{
  if (text.empty() || text.size() > CAUBundleInfo::kMaxTextBytes || (text[0] >= '0' && text[0] <= '9'))
    return false;
  // The ranges are spelled out so that the answer does not change with the locale, as that of
  // isalnum can.
  for (const char c : text)
    if (!(c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
      return false;
  return true;
}

bool IsPlainFileName(const std::string& text)
{
  // GetModulePath joins this name to a folder: a slash would lead out of that folder, and a zero
  // byte would end the path early in a C call.
  return !text.empty() && text.size() <= CAUBundleInfo::kMaxTextBytes && text != "." && text != ".." &&
         text.find('/') == std::string::npos && text.find('\0') == std::string::npos;
}

// Names reach logs and menus: control characters become spaces.
std::string PrintableName(const char* text)
{
  std::string name;
  // The cast keeps bytes from 0x80 up out of the control range where char is signed, so UTF-8
  // letters are not turned into spaces.
  for (const char* c = text; *c != '\0' && name.size() < CAUBundleInfo::kMaxTextBytes; ++c)
    name += static_cast<unsigned char>(*c) < 0x20 || *c == 0x7F ? ' ' : *c;
  return name;
}

const char* TextOf(const XMLElement* value)
{
  // tinyxml2 gives null for an element without text; the empty string lets callers build a
  // std::string from the result unchecked.
  return value->GetText() != nullptr ? value->GetText() : "";
}

bool ParseInteger(const char* text, int64_t& value)
{
  // strtoll reports overflow through errno and does not reset it on success, so an old value would
  // look like a failure.
  errno = 0;
  char* end = nullptr;
  const long long parsed = std::strtoll(text, &end, 10);
  // The whole text must be the number: "12" passes, "12a" stops at the "a" and is refused. The
  // caller's value stays untouched on failure.
  if (*text == '\0' || errno != 0 || end == text || *end != '\0')
    return false;
  value = parsed;
  return true;
}

// Calls take(key, value element) for each key of a dictionary element,
// in order; false when the dictionary is not a run of key and value
// elements.
template <class TTake>
bool ForEachEntry(const XMLElement& dictionary, TTake take)
{
  const XMLElement* key = dictionary.FirstChildElement();
  while (key != nullptr)
  {
    const XMLElement* value = key->NextSiblingElement();
    // An odd element at the end has no value and fails here. Pairs before the bad one have already
    // gone to take, so on false the caller must drop what it gathered. An empty dictionary never
    // gets here and counts as well formed.
    if (std::string(key->Name()) != "key" || value == nullptr)
      return false;
    take(std::string(TextOf(key)), *value);
    key = value->NextSiblingElement();
  }
  return true;
}

bool IsString(const XMLElement& value)
{
  // With child elements inside, GetText would give at most the text before the first of them, so
  // such a value does not count as a string.
  return std::string(value.Name()) == "string" && value.FirstChildElement() == nullptr;
}

void AddValue(XMLElement& dictionary, const char* key, const char* kind,
              const std::string& text)
{
  // Text goes in raw, since tinyxml2 escapes characters such as "&" and "<" when it prints.
  dictionary.InsertNewChildElement("key")->SetText(key);
  dictionary.InsertNewChildElement(kind)->SetText(text.c_str());
}
} // namespace

bool SAudioComponentEntry::operator==(const SAudioComponentEntry& other) const
{
  // Of the description just the three codes take part, which are the fields of it that Parse and
  // Format carry.
  return description.componentType == other.description.componentType &&
         description.componentSubType == other.description.componentSubType &&
         description.componentManufacturer == other.description.componentManufacturer && name == other.name &&
         factoryFunction == other.factoryFunction && version == other.version;
}

std::string CAUBundleInfo::CodeText(uint32_t code)
{
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8)
  {
    const char c = static_cast<char>((code >> shift) & 0xFF);
    // The first zero byte ends the text, even with other bytes after it: 0x61620000 gives "ab" and
    // 0 gives an empty text.
    if (c == '\0')
      break;
    text += c;
  }
  return text;
}

bool CAUBundleInfo::CodeFromText(const std::string& text, uint32_t& code)
{
  // The result is built in place, so after a failure code holds the bytes before the bad one.
  // Bytes from the fifth on are neither used nor checked.
  code = 0;
  for (size_t i = 0; i < 4; ++i)
  {
    const auto c = i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
    if (i < text.size() && (c < 0x20 || c > 0x7E))
      return false;
    // The first character lands in the top byte: "ab" becomes 0x61620000, which CodeText turns
    // back into "ab".
    code |= static_cast<uint32_t>(c) << (24 - 8 * i);
  }
  return true;
}

std::string CAUBundleInfo::BundleName(const std::string& bundlePath)
{
  std::string name = bundlePath;
  // Trailing slashes must go first, or the search below would find the last one and leave an empty
  // name. "/x/Foo.component/" gives "Foo".
  while (name.size() > 1 && name.back() == '/')
    name.pop_back();
  if (const size_t slash = name.rfind('/'); slash != std::string::npos)
    name.erase(0, slash + 1);
  const std::string extension = kBundleExtension;
  // The strict comparison keeps a folder called just ".component" from ending up with an empty
  // name.
  if (name.size() > extension.size() && name.compare(name.size() - extension.size(), extension.size(), extension) == 0)
    name.resize(name.size() - extension.size());
  return name;
}

std::string CAUBundleInfo::GetModulePath(const std::string& bundlePath) const
{
  // Uses the current executable name, so Read, Parse or SetExecutable has to come first.
  return bundlePath + "/" + kExecutableFolder + "/" + m_executable + ".so";
}

bool CAUBundleInfo::Fail(std::string why)
{
  // The problems and the executable name stay as they were; the false result lets callers return
  // this call directly.
  m_error = std::move(why);
  m_components.clear();
  return false;
}

bool CAUBundleInfo::Read(const std::string& bundlePath)
{
  // Parse clears these as well, but the failures below return before it runs and must not leave an
  // earlier bundle's results.
  m_components.clear();
  m_problems.clear();
  m_error.clear();
  struct stat status = {};
  if (bundlePath.empty() || ::stat(bundlePath.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
    return Fail("not a bundle folder: " + bundlePath);
  const std::string infoPath = bundlePath + "/" + kInfoFile;
  if (::stat(infoPath.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
    return Fail("the bundle has no info file: " + infoPath);
  // Checked before reading, so an oversized file is never loaded into memory.
  if (static_cast<size_t>(status.st_size) > kMaxFileSize)
    return Fail("the info file is too large: " + infoPath);
  std::ifstream file(infoPath, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // A file that failed to open has its fail bit set and is neither good nor at its end, so it is
  // refused here.
  if (!file.good() && !file.eof())
    return Fail("the info file does not read: " + infoPath);
  // Parse has left its reason in m_error; Fail stores it again with the path added.
  if (!Parse(text.data(), text.size(), BundleName(bundlePath)))
    return Fail(m_error + ": " + infoPath);
  return true;
}

bool CAUBundleInfo::Parse(const char* text, size_t length, const std::string& defaultExecutable)
{
  m_components.clear();
  m_problems.clear();
  m_error.clear();
  // Set before the walk, so that a "CFBundleExecutable" string replaces it. An empty string does
  // so too and is then refused as a file name.
  m_executable = defaultExecutable;
  if (text == nullptr || length > kMaxFileSize)
    return Fail("the info file is too large");
  tinyxml2::XMLDocument document;
  if (document.Parse(text, length) != tinyxml2::XML_SUCCESS)
    return Fail("the info file is no XML property list");
  const XMLElement* root = document.RootElement();
  const XMLElement* top = root != nullptr ? root->FirstChildElement() : nullptr;
  if (root == nullptr || std::string(root->Name()) != "plist" || top == nullptr ||
      std::string(top->Name()) != "dict" || top->NextSiblingElement() != nullptr)
    return Fail("the info file holds no dictionary");

  // Points into document and is valid as long as that lives. When a key is repeated, the last one
  // wins.
  const XMLElement* components = nullptr;
  bool shaped = ForEachEntry(*top, [&](const std::string& key, const XMLElement& value) {
    if (key == "CFBundleExecutable" && IsString(value))
      m_executable = TextOf(&value);
    else if (key == "AudioComponents")
      components = &value;
  });
  if (!shaped)
    return Fail("the info file's dictionary is not a list of keys and values");
  // Tested after the walk so that the default name is held to the same rule as one from the file.
  if (!IsPlainFileName(m_executable))
    return Fail("the info file names no usable executable");
  if (components == nullptr || std::string(components->Name()) != "array")
    return Fail("the info file lists no \"AudioComponents\"");

  // Counts skipped items too, so the number in a problem is the item's place in the array, from 0.
  int index = 0;
  for (const XMLElement* item = components->FirstChildElement(); item != nullptr;
       item = item->NextSiblingElement(), ++index)
  {
    // The limit counts accepted entries; items left out do not use up places.
    if (m_components.size() == kMaxComponents)
    {
      m_problems.push_back("more than " + std::to_string(kMaxComponents) + " components: the rest are left out");
      break;
    }
    const std::string where = "component " + std::to_string(index);
    if (std::string(item->Name()) != "dict")
    {
      m_problems.push_back(where + " is no dictionary");
      continue;
    }
    SAudioComponentEntry entry;
    std::string problem;
    shaped = ForEachEntry(*item, [&](const std::string& key, const XMLElement& value) {
      uint32_t* code = key == "type"           ? &entry.description.componentType
                       : key == "subtype"      ? &entry.description.componentSubType
                       : key == "manufacturer" ? &entry.description.componentManufacturer
                                               : nullptr;
      // Unknown keys and a "name" that is no string are passed over. A "factoryFunction" that is
      // no string leaves the field empty, which the identifier test below refuses. If several
      // values are bad, the last one's problem is kept.
      if (code != nullptr && !(IsString(value) && CodeFromText(TextOf(&value), *code)))
        problem = "its \"" + key + "\" is no code";
      else if (key == "name" && IsString(value))
        entry.name = PrintableName(TextOf(&value));
      else if (key == "factoryFunction" && IsString(value))
        entry.factoryFunction = TextOf(&value);
      else if (key == "version" && !(std::string(value.Name()) == "integer" && ParseInteger(TextOf(&value), entry.version)))
        problem = "its \"version\" is no integer";
    });
    // A broken shape replaces any problem found in the pairs before the break.
    if (!shaped)
      problem = "it is not a list of keys and values";
    else if (problem.empty() && !IsIdentifier(entry.factoryFunction))
      problem = "it names no usable factory function";
    if (!problem.empty())
    {
      m_problems.push_back(where + " is left out: " + problem);
      continue;
    }
    m_components.push_back(std::move(entry));
  }
  // True even when every component was left out; the problems tell that case from an empty array.
  return true;
}

std::string CAUBundleInfo::Format() const
{
  tinyxml2::XMLDocument document;
  document.InsertEndChild(document.NewDeclaration("xml version=\"1.0\" encoding=\"UTF-8\""));
  XMLElement* plist = document.NewElement("plist");
  plist->SetAttribute("version", "1.0");
  // The document owns the nodes it makes, so none is deleted here.
  document.InsertEndChild(plist);
  XMLElement* top = plist->InsertNewChildElement("dict");
  AddValue(*top, "CFBundleExecutable", "string", m_executable);
  top->InsertNewChildElement("key")->SetText("AudioComponents");
  XMLElement* array = top->InsertNewChildElement("array");
  for (const SAudioComponentEntry& entry : m_components)
  {
    XMLElement* item = array->InsertNewChildElement("dict");
    AddValue(*item, "type", "string", CodeText(entry.description.componentType));
    AddValue(*item, "subtype", "string", CodeText(entry.description.componentSubType));
    AddValue(*item, "manufacturer", "string", CodeText(entry.description.componentManufacturer));
    AddValue(*item, "name", "string", entry.name);
    AddValue(*item, "factoryFunction", "string", entry.factoryFunction);
    // Written even when 0, so an entry read without a version gains an explicit one.
    AddValue(*item, "version", "integer", std::to_string(entry.version));
  }
  tinyxml2::XMLPrinter printer;
  document.Print(&printer);
  // CStr points into the printer's buffer; the returned std::string copies it before the printer
  // goes away.
  return printer.CStr();
}

} // namespace AU
