#pragma once

#include "Korva/Audio/IO/TCPIO/NetworkFrame.h"

#include <string>

namespace Korva::Serialization {
class CMemDataObject;
} // namespace Korva::Serialization

namespace Korva::Audio::IO::TCPIO {

// The protocol version both ends announce.
constexpr int kProtocolVersion = 3;
// The payload answering "Ping": two bytes, not a data object.
constexpr uint8_t kPingReply[2] = {'O', 'k'};

// Keys and message types of the protocol.
namespace MessageKeys {
constexpr const char* kType = "msgType";
constexpr const char* kConnect = "Connect";
constexpr const char* kPing = "Ping";
constexpr const char* kFlush = "Flush";
constexpr const char* kStream = "Stream";
constexpr const char* kClient = "client";
constexpr const char* kServer = "server";
constexpr const char* kVersion = "v";
constexpr const char* kOfflineMode = "offlineMode";
constexpr const char* kChannelCount = "chCount";
constexpr const char* kServerLatency = "serverLatency";
constexpr const char* kSendName = "sendName";
constexpr const char* kRoundTrip = "dly";
constexpr const char* kExtraDelay = "xdly";
constexpr const char* kSynced = "synced";
constexpr const char* kClockOffset = "clko";
constexpr const char* kCompressedAudio = "wpsAudio";
constexpr const char* kAudio = "audio";
constexpr const char* kMIDI = "midi";
constexpr const char* kClientDelay = "cdly";
} // namespace MessageKeys

// "chName0", "chName1", ...
std::string ChannelNameKey(int channel);

// The blob of the object into the buffer (resized to it); false when it
// cannot be written or exceeds the frame bound.
bool SerializeMessage(const Serialization::CMemDataObject& object, CMessageBuffer& buffer);
// The object from a payload; false for anything that is not one whole data
// object (which the protocol ignores).
bool ParseMessage(const uint8_t* payload, size_t size, Serialization::CMemDataObject& object);
// A string value, or false when absent or not a string.
bool ReadText(const Serialization::CMemDataObject& object, const char* key, std::string& text);
bool IsPingReply(const CMessageBuffer& buffer);

} // namespace Korva::Audio::IO::TCPIO
