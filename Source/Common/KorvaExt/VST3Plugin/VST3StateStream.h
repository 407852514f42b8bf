#pragma once

#include "Korva/Audio/VST3Host/Interfaces/VST3Interfaces.h"

#include <cstdint>
#include <string>

namespace KorvaExt::VST3Plugin {
// The state stream a VST3 host keeps for the component: a native int32 L,
// then L bytes of UTF-8 XML text of the plug-in state document (root
// element "Preset") ending with one NUL.
namespace VST3StateStream {
inline constexpr const char* kRootName = "Preset";
// The largest text a stream may announce; hosts never hold states this
// big, and a longer announced length is a corrupt or hostile stream.
inline constexpr int32_t kMaxTextBytes = 64 * 1024 * 1024;

enum class EReadResult
{
  kOk,
  kNoStream,
  kShortStream,
  kBadLength,
  kNotXml,
  kWrongRoot,
};

// Reads one state into text (without its NUL). The announced length is
// checked against kMaxTextBytes and, when the stream can seek, against
// what is left in it before anything is allocated; the text must parse as
// XML with the root element "Preset".
EReadResult Read(Steinberg::IBStream* stream, std::string& text);
// Writes L and the text with its NUL; false when the stream takes less.
bool Write(Steinberg::IBStream* stream, const std::string& text);
// What the message log says about a refused state.
const char* Describe(EReadResult result);
} // namespace VST3StateStream
} // namespace KorvaExt::VST3Plugin
