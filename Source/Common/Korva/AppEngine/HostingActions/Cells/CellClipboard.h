#pragma once

#include <optional>
#include <string>

namespace Korva::System {
class IClipboard;
} // namespace Korva::System

namespace Korva::AppEngine::HostingActions {

// How a cell travels on the clipboard beside its plug-in value (an object
// clipboard entry under the plug-in value's interface id): the cell's custom
// name as NUL-terminated text under the "PluginName" type, and its mappings
// as a "PluginParamsMap" list. Clipboard data is outside input: every read
// stays within the size the clipboard gives.
namespace CellClipboard {

// The format of the custom name's entry.
std::string NameFormat();
// The format of the plug-in value's entry.
std::string PluginValueFormat();

// Puts text and its terminating NUL under NameFormat.
bool WriteName(System::IClipboard& clipboard, const char* text);
// The text of the name entry up to its first NUL or its end, whichever
// comes first; none when there is no entry.
std::optional<std::string> ReadName(System::IClipboard& clipboard);
// Whether the plug-in value's entry exists and has at most maxBytes bytes.
bool IsPluginEntryWithin(System::IClipboard& clipboard, int maxBytes);

} // namespace CellClipboard
} // namespace Korva::AppEngine::HostingActions
