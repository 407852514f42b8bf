#pragma once

#include <string>

namespace Korva::Runtime {
class IClonableNamedObjectsFactory;
} // namespace Korva::Runtime

namespace Korva::AppEngine::HostingActions {

// The macro place of the product's own plug-in: the places are the 64 cells
// by property index, then the product's own plug-in. Its custom property
// index is not its place, so it is never derived from the property's id.
inline constexpr int kSelfPluginMacroPlace = 64;

// "plugin_param_mapping_index": an integer, "true" reading 1 and "false" 0;
// anything else (or absent) is -1.
int ReadPluginIndexAttribute(const char* text);

// Whether the property's metadata says it holds the product's own plug-in
// (read-only parameter "self_plugin" not 0).
bool IsSelfPluginProperty(const Runtime::IClonableNamedObjectsFactory* metadata);

// The index under which the mapping table and the MIDI routing name a cell:
// the configured index when it is not -1; the self plug-in's place for the
// property that holds the product's own plug-in; otherwise what is left of
// the property id once every "dsp.input_property" is removed, when that is
// a decimal integer; -1 else.
int DerivePluginIndex(int configured, const std::string& propertyId,
                      const Runtime::IClonableNamedObjectsFactory* metadata);

} // namespace Korva::AppEngine::HostingActions
