/*
 * Builds and takes apart the payloads that travel inside frames: data objects as blobs,
 * channel-name keys, strings and the two-byte ping answer.
 */
#include "Korva/Audio/IO/TCPIO/NetworkMessage.h"

#include "Korva/Serialization/DataObjects/CMemDataObject.h"

#include <cstring>
#include <memory>

namespace Korva::Audio::IO::TCPIO {

std::string ChannelNameKey(int channel)
{
  return "chName" + std::to_string(channel);
}

bool SerializeMessage(const Serialization::CMemDataObject& object, CMessageBuffer& buffer)
{
  const uint64_t size = object.GetBinarySize();
  if (size == 0 || size > kMaxFramePayload)
    return false;
  buffer.resize(static_cast<size_t>(size));
  uint64_t written = 0;
  // A count other than the announced size is a failure too, and the buffer is emptied so that no
  // partial blob can be sent.
  if (!object.WriteBinary(buffer.data(), written) || written != size)
  {
    buffer.clear();
    return false;
  }
  return true;
}

bool ParseMessage(const uint8_t* payload, size_t size, Serialization::CMemDataObject& object)
{
  if (payload == nullptr || size == 0)
    return false;
  uint64_t consumed = size;
  return object.ReadBinary(static_cast<const void*>(payload), consumed) && consumed > 0;
}

bool ReadText(const Serialization::CMemDataObject& object, const char* key, std::string& text)
{
  char* value = nullptr;
  if (!object.ReadString(key, value))
    return false;
  // The array that was read belongs to this function: text takes a copy and the array is freed on
  // return.
  std::unique_ptr<char[]> owned(value);
  text = value != nullptr ? value : "";
  return true;
}

bool IsPingReply(const CMessageBuffer& buffer)
{
  return buffer.size() == sizeof(kPingReply) && std::memcmp(buffer.data(), kPingReply, sizeof(kPingReply)) == 0;
}

} // namespace Korva::Audio::IO::TCPIO
