#include "Korva/Audio/AUHost/CAUPresetFile.h"

#include "Korva/Audio/AUHost/CAUInstance.h"
#include "Korva/Serialization/Base64.h"

#include <tinyxml2.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace Korva::Audio::AUHost {
using namespace AU;

namespace {
// A preset larger than this is no unit's class info.
constexpr size_t kMaxFileSize = 64 * 1024 * 1024;

bool ParseInteger(const char* text, int64_t& value)
{
  if (text == nullptr || *text == '\0')
    return false;
  errno = 0;
  char* end = nullptr;
  const long long parsed = std::strtoll(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0')
    return false;
  value = parsed;
  return true;
}

// Property lists break data lines; base64 decoding takes one run.
std::string WithoutWhitespace(const char* text)
{
  std::string run;
  for (const char* c = text != nullptr ? text : ""; *c != '\0'; ++c)
    if (*c != ' ' && *c != '\t' && *c != '\r' && *c != '\n')
      run += *c;
  return run;
}
} // namespace

CAUPresetFile::CAUPresetFile(CAUInstance& unit) : m_unit(unit)
{
  const char* home = std::getenv("HOME");
  m_defaultFolder = DefaultFolder(home != nullptr ? home : "");
}

std::string CAUPresetFile::DefaultFolder(const std::string& home)
{
  const std::filesystem::path audio = std::filesystem::path(home) / "Library" / "Audio";
  std::error_code error;
  const std::filesystem::path presets = audio / "Presets";
  return std::filesystem::is_directory(presets, error) ? presets.string() : audio.string();
}

std::string CAUPresetFile::ToPropertyList(const CAUDictionary& dictionary)
{
  tinyxml2::XMLPrinter printer;
  printer.PushHeader(false, true);
  printer.PushUnknown(
      "DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\"");
  printer.OpenElement("plist");
  printer.PushAttribute("version", "1.0");
  printer.OpenElement("dict");
  for (const auto& [key, value] : dictionary.GetValues())
  {
    printer.OpenElement("key");
    printer.PushText(key.c_str());
    printer.CloseElement();
    if (const auto* number = std::get_if<int64_t>(&value))
    {
      printer.OpenElement("integer");
      printer.PushText(std::to_string(*number).c_str());
    }
    else if (const auto* text = std::get_if<std::string>(&value))
    {
      printer.OpenElement("string");
      printer.PushText(text->c_str());
    }
    else
    {
      const auto& data = std::get<CAUDictionary::CData>(value);
      char* encoded = Serialization::EncodeStandardBase64(data.data(), data.size());
      printer.OpenElement("data");
      printer.PushText(encoded != nullptr ? encoded : "");
      delete[] encoded;
    }
    printer.CloseElement();
  }
  printer.CloseElement();
  printer.CloseElement();
  return printer.CStr();
}

bool CAUPresetFile::FromPropertyList(const char* text, size_t size, CAUDictionary& dictionary)
{
  dictionary.Clear();
  tinyxml2::XMLDocument document;
  if (text == nullptr || document.Parse(text, size) != tinyxml2::XML_SUCCESS)
    return false;
  const tinyxml2::XMLElement* plist = document.FirstChildElement("plist");
  const tinyxml2::XMLElement* dict = plist != nullptr ? plist->FirstChildElement() : nullptr;
  if (dict == nullptr || std::strcmp(dict->Name(), "dict") != 0 || dict->NextSiblingElement() != nullptr)
    return false;
  CAUDictionary read;
  for (const tinyxml2::XMLElement* key = dict->FirstChildElement(); key != nullptr;)
  {
    const tinyxml2::XMLElement* value = key->NextSiblingElement();
    if (std::strcmp(key->Name(), "key") != 0 || value == nullptr || value->FirstChildElement() != nullptr)
      return false;
    const std::string name = key->GetText() != nullptr ? key->GetText() : "";
    if (read.Has(name))
      return false;
    const char* content = value->GetText();
    if (std::strcmp(value->Name(), "integer") == 0)
    {
      int64_t number = 0;
      if (!ParseInteger(content, number))
        return false;
      read.SetNumber(name, number);
    }
    else if (std::strcmp(value->Name(), "string") == 0)
      read.SetText(name, content != nullptr ? content : "");
    else if (std::strcmp(value->Name(), "data") == 0)
    {
      uint64_t length = 0;
      uint8_t* bytes = Serialization::DecodeBase64(WithoutWhitespace(content).c_str(), length);
      if (bytes == nullptr)
        return false;
      read.SetData(name, CAUDictionary::CData(bytes, bytes + length));
      delete[] bytes;
    }
    else
      return false;
    key = value->NextSiblingElement();
  }
  dictionary = std::move(read);
  return true;
}

bool CAUPresetFile::LoadFile(const char* path)
{
  if (path == nullptr || *path == '\0')
    return false;
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  if (error || size > kMaxFileSize)
    return false;
  std::ifstream file(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  CAUDictionary state;
  if (!file || !FromPropertyList(text.data(), text.size(), state))
    return false;
  return m_unit.Set(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, state) == noErr;
}

bool CAUPresetFile::SaveFile(const char* path)
{
  if (path == nullptr || *path == '\0')
    return false;
  CAUDictionary state;
  if (m_unit.Get(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, state) != noErr)
    return false;
  const std::string text = ToPropertyList(state);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  file.close();
  return static_cast<bool>(file);
}
} // namespace Korva::Audio::AUHost
