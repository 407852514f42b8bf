// The data other X clients drop or paste: the first byte picks the target
// the bytes came under, the rest is the data. Texts always come out as
// well-formed UTF-8 (valid UTF-8 unchanged, Latin-1 converted letter by
// letter), decoding is idempotent, other data passes unchanged, and what
// a drop stores reads back through the clipboard's text reader. A dropped
// file list gives at most one path: absolute, on one line, and the one our
// own drag of it sends back; the list's entries (the files a drop names as
// not taken) are each on one line, never a comment, and the first of them
// is that path.

#include "FuzzCheck.h"

#include "Korva/System/Clipboard/CClipboard.h"
#include "Korva/System/Clipboard/ClipboardFormats.h"
#include "Platform/AppKit/CPasteboard.h"
#include "Platform/X11/X11TransferData.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {
using namespace Korva::Platform::X11;

const char* const kTargets[] = {"UTF8_STRING", "text/plain;charset=utf-8", "text/plain", "STRING",
                                "text/uri-list", "application/x-korva-preset", "TARGETS"};

void CheckStoredText(const std::string& type, const std::vector<unsigned char>& decoded)
{
  Korva::Platform::CPasteboard* pasteboard = Korva::Platform::CPasteboard::Create();
  pasteboard->AddType(type);
  KORVA_FUZZ_CHECK(pasteboard->SetData(type, decoded.data(), decoded.size()));
  {
    Korva::System::CClipboard clipboard(pasteboard);
    char* text = nullptr;
    if (Korva::System::GetClipboardText(clipboard, text))
    {
      std::unique_ptr<char[]> owned(text);
      // The reader stops at an embedded NUL; up to there the bytes are ours.
      const size_t length = std::strlen(text);
      KORVA_FUZZ_CHECK(length <= decoded.size());
      // An empty decoded text may have no buffer at all to compare with.
      KORVA_FUZZ_CHECK(length == 0 || std::memcmp(text, decoded.data(), length) == 0);
    }
  }
  pasteboard->Release();
}
// The file a dropped "text/uri-list" names, read as the drop targets read
// it, and the list's entries.
bool DroppedFile(const std::vector<unsigned char>& data, std::string& path, std::vector<std::string>* entries = nullptr)
{
  Korva::Platform::CPasteboard* pasteboard = Korva::Platform::CPasteboard::Create();
  const std::string type = Korva::System::GetFileURLClipboardFormat();
  pasteboard->AddType(type);
  KORVA_FUZZ_CHECK(pasteboard->SetData(type, data.data(), data.size()));
  bool given = false;
  {
    Korva::System::CClipboard clipboard(pasteboard);
    char* found = nullptr;
    given = Korva::System::GetClipboardFileURL(clipboard, found) && found != nullptr;
    path = given ? found : "";
    delete[] found;
    if (entries != nullptr)
      *entries = Korva::System::GetClipboardFileURLEntries(clipboard);
  }
  pasteboard->Release();
  return given;
}

void CheckDroppedFile(const std::vector<unsigned char>& decoded)
{
  std::string path;
  std::vector<std::string> entries;
  const bool given = DroppedFile(decoded, path, &entries);
  for (const std::string& entry : entries)
    KORVA_FUZZ_CHECK(!entry.empty() && entry[0] != '#' && entry.find_first_of("\r\n") == std::string::npos);
  if (!given)
    return;
  KORVA_FUZZ_CHECK(!entries.empty() && entries.front() == path);
  KORVA_FUZZ_CHECK(!path.empty() && path[0] == '/');
  KORVA_FUZZ_CHECK(path.find_first_of("\r\n") == std::string::npos);
  Korva::Platform::CPasteboard* pasteboard = Korva::Platform::CPasteboard::Create();
  pasteboard->AddType(Korva::System::GetFileURLClipboardFormat());
  std::vector<unsigned char> ours;
  {
    Korva::System::CClipboard clipboard(pasteboard);
    KORVA_FUZZ_CHECK(Korva::System::SetClipboardFileURL(clipboard, path.c_str()));
    const auto data = pasteboard->GetData(Korva::System::GetFileURLClipboardFormat());
    KORVA_FUZZ_CHECK(data != nullptr);
    ours.assign(data->begin(), data->end());
  }
  pasteboard->Release();
  std::string again;
  KORVA_FUZZ_CHECK(DroppedFile(ours, again) && again == path);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size == 0)
    return 0;
  const std::string target = kTargets[data[0] % (sizeof(kTargets) / sizeof(kTargets[0]))];
  const unsigned char* bytes = data + 1;
  const size_t length = size - 1;
  const std::string type = PasteboardTypeOfTarget(target);
  std::vector<unsigned char> decoded;
  KORVA_FUZZ_CHECK(DecodeTransferData(target, bytes, length, decoded));
  if (type == "public.utf8-plain-text")
  {
    KORVA_FUZZ_CHECK(IsValidUTF8(decoded.data(), decoded.size()));
    std::vector<unsigned char> again;
    KORVA_FUZZ_CHECK(DecodeTransferData("UTF8_STRING", decoded.data(), decoded.size(), again));
    // Only a trailing NUL of the decoded text may go the second time.
    if (decoded.empty() || decoded.back() != 0)
      KORVA_FUZZ_CHECK(again == decoded);
    const size_t body = length > 0 && bytes[length - 1] == 0 ? length - 1 : length;
    if (target == "STRING")
      KORVA_FUZZ_CHECK(decoded.size() >= body && decoded.size() <= 2 * body);
    else if (IsValidUTF8(bytes, body))
      KORVA_FUZZ_CHECK(decoded == std::vector<unsigned char>(bytes, bytes + body));
    CheckStoredText(type, decoded);
  }
  else
  {
    KORVA_FUZZ_CHECK(decoded == std::vector<unsigned char>(bytes, bytes + length));
    KORVA_FUZZ_CHECK(type.empty() == (target == "TARGETS"));
    if (target == "text/uri-list")
      CheckDroppedFile(decoded);
  }
  return 0;
}
