#include "Korva/Audio/VSTHost/VSTText.h"

#include "Platform/VST2/VST2Interface.h"

#include <utf8.h>

#include <cstring>
#include <iterator>
#include <vector>

namespace Korva::Audio::VSTHost {

namespace {
// Room added beyond what the host asks for: plug-ins that copy a longer text
// than the published limit then write into our slack, not past the buffer.
constexpr size_t kOverrunSlack = 64;
} // namespace

std::string ValidUTF8FromBuffer(const char* buffer, size_t room)
{
  if (buffer == nullptr || room == 0)
    return {};
  const void* end = std::memchr(buffer, '\0', room);
  const size_t length = end != nullptr ? static_cast<size_t>(static_cast<const char*>(end) - buffer) : room;
  std::string repaired;
  repaired.reserve(length);
  utf8::replace_invalid(buffer, buffer + length, std::back_inserter(repaired));
  return repaired;
}

std::string AskPluginText(VST2::AEffect* effect, int32_t opcode, int32_t index, size_t room)
{
  if (effect == nullptr)
    return {};
  std::vector<char> buffer(room + kOverrunSlack, '\0');
  (void)effect->dispatcher(effect, opcode, index, 0, buffer.data(), 0.0f);
  return ValidUTF8FromBuffer(buffer.data(), room);
}

char* DuplicateText(const std::string& text)
{
  char* copy = new char[text.size() + 1];
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

} // namespace Korva::Audio::VSTHost
