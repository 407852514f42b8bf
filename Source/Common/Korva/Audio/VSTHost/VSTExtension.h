#pragma once

#include <cstdint>

namespace VST2 {
struct AEffect;
}

namespace Korva::Audio::VSTHost {

// The private extension our own VST2 plug-ins speak: state lock, editor
// scale and bypass query, reached through effVendorSpecific. One tag is the
// handshake answer, the index of every call and the answer of every
// operation performed; any other answer means "not done" and an out value
// is not to be used.
constexpr int32_t kVSTExtensionTag = 0x4B6F7256;

enum class EVSTExtensionOperation
{
  kQueryLevel = 0,
  kEnable = 1,
  kLockState = 2,
  kUnlockState = 3,
  kSetEditorScale = 4,
  kQueryBypass = 5,
};

// One extension call with size bytes of data (null when size is 0); true
// when the plug-in answered with the tag.
bool CallVSTExtension(VST2::AEffect* effect, EVSTExtensionOperation operation, void* data, int32_t size);

// The handshake made once per adapter: "hasVantrelExtensions", then the
// level query and, for a level above 0, the enable call. 0 for a plug-in
// that does not answer the handshake or the query (it is asked nothing
// further).
int32_t NegotiateVSTExtension(VST2::AEffect* effect);

} // namespace Korva::Audio::VSTHost
