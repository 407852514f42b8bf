#pragma once

namespace Korva::Audio::Plugin {
class IPluginGUIConnections;
} // namespace Korva::Audio::Plugin

namespace Korva::Containers {
class INamedAttributes;
} // namespace Korva::Containers

namespace Korva::AppEngine {

// Sets the "PLUGIN_*" texts that skins and model files read through the
// pre-processor: channel and object counts, product texts, folders, format
// and features. Groups whose source is absent are left out, except the
// object counts ("0") and the feature flags. Existing values are replaced.
// The counts are taken now and not updated later.
void DefinePluginVariables(Audio::Plugin::IPluginGUIConnections& connections, Containers::INamedAttributes& variables);

} // namespace Korva::AppEngine
