#include "Korva/System/Clipboard/ClipboardFormats.h"

#include "Korva/CoreUtilities/TextFunctions.h"
#include "Platform/CoreServices/UniformTypes.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

namespace Korva::System {
namespace {
const char kFileURLScheme[] = "file://";

bool IsAsciiLetterOrDigit(char c)
{
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool LooksLikeUniformTypeIdentifier(const char* format)
{
  if (!format || !IsAsciiLetterOrDigit(format[0]))
    return false;
  bool hasDot = false;
  for (const char* c = format + 1; *c; ++c)
  {
    if (*c == '.')
      hasDot = true;
    else if (!IsAsciiLetterOrDigit(*c) && *c != '-')
      return false;
  }
  return hasDot;
}

// All the bytes stored under a format; false when there are none.
bool ReadText(IClipboard& clipboard, const char* format, std::string& text)
{
  std::unique_ptr<Core::IConstBuffer> buffer(clipboard.GetData(format));
  if (!buffer)
    return false;
  const char* bytes = static_cast<const char*>(buffer->GetData());
  text.assign(bytes ? bytes : "", bytes ? static_cast<size_t>(buffer->GetSize()) : 0);
  return true;
}

bool IsUnreserved(unsigned char c)
{
  return IsAsciiLetterOrDigit(static_cast<char>(c)) || c == '-' || c == '.' || c == '_' || c == '~';
}

std::string PercentEncodePath(const std::string& path)
{
  std::string encoded;
  for (unsigned char c : path)
  {
    if (IsUnreserved(c) || c == '/')
      encoded += static_cast<char>(c);
    else
    {
      encoded += '%';
      CoreUtilities::AppendHexByte(encoded, c);
    }
  }
  return encoded;
}

// Decodes %XX escapes; false for a broken escape or an encoded NUL, which
// would silently cut the path short.
bool PercentDecode(const std::string& text, std::string& decoded)
{
  decoded.clear();
  for (size_t i = 0; i < text.size(); ++i)
  {
    if (text[i] != '%')
    {
      decoded += text[i];
      continue;
    }
    if (i + 2 >= text.size())
      return false;
    const int high = CoreUtilities::HexDigitValue(text[i + 1]);
    const int low = CoreUtilities::HexDigitValue(text[i + 2]);
    if (high < 0 || low < 0 || (high == 0 && low == 0))
      return false;
    decoded += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return true;
}

// The URIs of a list as file managers drop them ("text/uri-list": one URI
// a line, each line ended by CR LF, "#" starting a comment); a lone URL
// with no end of line is a list of one.
std::vector<std::string> URIsOfList(const std::string& list)
{
  std::vector<std::string> uris;
  for (size_t at = 0; at < list.size();)
  {
    const size_t end = std::min(list.find_first_of("\r\n", at), list.size());
    if (end > at && list[at] != '#')
      uris.push_back(list.substr(at, end - at));
    at = end + 1;
  }
  return uris;
}

// Empty when the list holds none.
std::string FirstURIOfList(const std::string& list)
{
  const std::vector<std::string> uris = URIsOfList(list);
  return uris.empty() ? std::string() : uris.front();
}

// The local path of a file URL ("file:///path" or "file://localhost/path").
bool PathOfFileURL(std::string url, std::string& path)
{
  const size_t terminator = url.find('\0');
  if (terminator != std::string::npos)
    url.erase(terminator);
  if (url.compare(0, std::strlen(kFileURLScheme), kFileURLScheme) != 0)
    return false;
  std::string rest = url.substr(std::strlen(kFileURLScheme));
  if (rest.compare(0, 9, "localhost") == 0)
    rest.erase(0, 9);
  const size_t queryOrFragment = rest.find_first_of("?#");
  if (queryOrFragment != std::string::npos)
    rest.erase(queryOrFragment);
  if (!rest.starts_with('/') || !PercentDecode(rest, path))
    return false;
  while (path.size() > 1 && path.back() == '/')
    path.pop_back();
  return true;
}

std::string AbsolutePath(const std::string& path)
{
  if (path.starts_with('/'))
    return path;
  char folder[4096];
  if (!::getcwd(folder, sizeof folder))
    return {};
  return std::string(folder) + "/" + path;
}
} // namespace

const char* GetTextClipboardFormat()
{
  return "public.utf8-plain-text";
}

const char* GetFileURLClipboardFormat()
{
  return "public.file-url";
}

bool HasClipboardText(IClipboard& clipboard)
{
  return clipboard.IsFormatAvailable(GetTextClipboardFormat());
}

bool HasClipboardFileURL(IClipboard& clipboard)
{
  return clipboard.IsFormatAvailable(GetFileURLClipboardFormat());
}

bool SetClipboardText(IClipboard& clipboard, const char* text)
{
  return clipboard.SetData(text, text ? static_cast<int>(std::strlen(text)) : 0, GetTextClipboardFormat());
}

bool GetClipboardText(IClipboard& clipboard, char*& text)
{
  text = nullptr;
  std::string content;
  if (!ReadText(clipboard, GetTextClipboardFormat(), content))
    return false;
  text = new char[content.size() + 1];
  std::memcpy(text, content.data(), content.size());
  text[content.size()] = '\0';
  return true;
}

bool SetClipboardFileURL(IClipboard& clipboard, const char* path)
{
  if (!path || !*path)
    return false;
  const std::string absolute = AbsolutePath(path);
  if (absolute.empty())
    return false;
  const std::string url = kFileURLScheme + PercentEncodePath(absolute);
  return clipboard.SetData(url.data(), static_cast<int>(url.size()), GetFileURLClipboardFormat());
}

bool GetClipboardFileURL(IClipboard& clipboard, char*& path)
{
  path = nullptr;
  std::string url;
  std::string decoded;
  if (!ReadText(clipboard, GetFileURLClipboardFormat(), url) || !PathOfFileURL(FirstURIOfList(url), decoded))
    return false;
  path = CoreUtilities::DuplicateString(decoded.c_str());
  return true;
}

std::vector<std::string> GetClipboardFileURLEntries(IClipboard& clipboard)
{
  std::vector<std::string> entries;
  std::string list;
  if (!ReadText(clipboard, GetFileURLClipboardFormat(), list))
    return entries;
  for (const std::string& uri : URIsOfList(list))
  {
    std::string path;
    entries.push_back(PathOfFileURL(uri, path) ? path : uri);
  }
  return entries;
}

char* ToPasteboardType(const char* format)
{
  if (!format)
    return nullptr;
  if (LooksLikeUniformTypeIdentifier(format))
    return CoreUtilities::DuplicateString(format);
  return CoreUtilities::DuplicateString(Platform::CreateDynamicTypeForPasteboardName(format).c_str());
}

char* FromPasteboardType(const char* type)
{
  if (!type || !*type || !LooksLikeUniformTypeIdentifier(type) || std::strncmp(type, "dyn.", 4) != 0)
    return nullptr;
  std::string name;
  return Platform::GetPasteboardNameOfDynamicType(type, name) ? CoreUtilities::DuplicateString(name.c_str()) : nullptr;
}
} // namespace Korva::System
