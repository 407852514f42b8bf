#pragma once

namespace Korva::Audio::PluginHost {

// The class ids under which documents store the cell values of the hosted
// file formats. Each format's value class answers its own; a program that
// does not host a format still knows its id, to keep such a cell
// (CUnhostedPluginPropertyValue).
inline constexpr const char kVSTPluginValueClassId[] = "{37B3E375-2258-4189-8507-350088B68F4C}";
inline constexpr const char kVST3PluginValueClassId[] = "{F3E2022D-A285-4F68-9D9A-9BD01C3C1479}";
inline constexpr const char kAUPluginValueClassId[] = "{79935EFF-4C1D-46F0-8D57-A07A821A3345}";

} // namespace Korva::Audio::PluginHost
