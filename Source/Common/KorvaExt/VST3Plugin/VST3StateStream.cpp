/*
 * Reads and writes the component state as a length followed by NUL-terminated XML text. Read
 * rejects bad input in stages, from the length through the bytes to the XML and its root name, and
 * leaves text empty on every failure. Write produces the same layout, and Describe turns a Read
 * result into log text.
 */
#include "KorvaExt/VST3Plugin/VST3StateStream.h"

#include <tinyxml2.h>

#include <cstring>

namespace KorvaExt::VST3Plugin::VST3StateStream {
using namespace Steinberg;

namespace {
bool ReadExactly(IBStream* stream, void* buffer, int32 size)
{
  // A stream may report success yet deliver fewer bytes, so the count is checked as well.
  int32 read = 0;
  return stream->read(buffer, size, &read) == kResultOk && read == size;
}

// What is left in the stream after its position; -1 when it cannot tell.
int64 RemainingBytes(IBStream* stream)
{
  int64 here = 0;
  int64 end = 0;
  if (stream->tell(&here) != kResultOk || stream->seek(0, IBStream::kIBSeekEnd, &end) != kResultOk)
    return -1;
  // The position must be put back, because the text is read from here next.
  int64 back = 0;
  if (stream->seek(here, IBStream::kIBSeekSet, &back) != kResultOk || back != here)
    return -1;
  return end >= here ? end - here : -1;
}

} // namespace

EReadResult Read(IBStream* stream, std::string& text)
{
  text.clear();
  if (stream == nullptr)
    return EReadResult::kNoStream;
  int32 length = 0;
  if (!ReadExactly(stream, &length, sizeof(length)))
    return EReadResult::kShortStream;
  // The length includes the NUL, so 1 would mean an empty text; negative values are refused here
  // too.
  if (length <= 1 || length > kMaxTextBytes + 1)
    return EReadResult::kBadLength;
  const int64 remaining = RemainingBytes(stream);
  // A result of -1 skips this check, and a short stream is then caught by the read itself.
  if (remaining >= 0 && remaining < length)
    return EReadResult::kShortStream;
  text.resize(static_cast<size_t>(length));
  if (!ReadExactly(stream, text.data(), length))
  {
    text.clear();
    return EReadResult::kShortStream;
  }
  // The NUL ends the text, wherever the host's copy put one.
  text.resize(std::strlen(text.c_str()));
  if (text.empty())
    return EReadResult::kNotXml;
  tinyxml2::XMLDocument probe;
  // The parse only validates; the caller gets the text as read, not a reserialized document.
  if (probe.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS)
  {
    text.clear();
    return EReadResult::kNotXml;
  }
  const tinyxml2::XMLElement* root = probe.RootElement();
  if (root == nullptr || std::strcmp(root->Name(), kRootName) != 0)
  {
    text.clear();
    return EReadResult::kWrongRoot;
  }
  return EReadResult::kOk;
}

bool Write(IBStream* stream, const std::string& text)
{
  // The limit leaves room for the NUL and keeps the length within int32.
  if (stream == nullptr || text.size() >= static_cast<size_t>(kMaxTextBytes))
    return false;
  // For a text of 3 bytes the length is 4 and the stream receives 8 bytes.
  int32 length = static_cast<int32>(text.size() + 1);
  int32 written = 0;
  if (stream->write(&length, sizeof(length), &written) != kResultOk || written != sizeof(length))
    return false;
  if (stream->write(const_cast<char*>(text.c_str()), length, &written) != kResultOk || written != length)
    return false;
  return true;
}

const char* Describe(EReadResult result)
{
  switch (result)
  {
  case EReadResult::kOk:
    return "ok";
  case EReadResult::kNoStream:
    return "no state stream";
  case EReadResult::kShortStream:
    return "the state stream ends before its announced length";
  case EReadResult::kBadLength:
    return "the state stream announces an impossible length";
  case EReadResult::kNotXml:
    return "the state is not an XML document";
  case EReadResult::kWrongRoot:
    return "the state document's root element is not \"Preset\"";
  }
  return "unknown";
}
} // namespace KorvaExt::VST3Plugin::VST3StateStream
