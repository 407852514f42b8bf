#pragma once

namespace Korva::Core {
class IEventProvider;
} // namespace Korva::Core

namespace Korva::DataModel::Objects {
class CMTSharedMetadata;
class IConstParamInfo;
} // namespace Korva::DataModel::Objects

namespace Korva::Audio::PluginHost {
// The metadata every hosted plug-in parameter carries, so views show it
// as the plug-in describes it: "display_name" and "unit" (texts),
// "positions_count" (real -1, integer max - min + 1, boolean and trigger 2)
// and "default_value". Returns the "display_changed" event, which the
// parameter's owner notifies after a refresh. Called once per metadata,
// before other threads see it.
Core::IEventProvider* BuildHostedParamMetadata(DataModel::Objects::CMTSharedMetadata& metadata,
                                               const DataModel::Objects::IConstParamInfo& info);
// Sets the same four entries from another description; any thread.
void RefreshHostedParamMetadata(DataModel::Objects::CMTSharedMetadata& metadata,
                                const DataModel::Objects::IConstParamInfo& info);
// Sets one of the numeric entries ("positions_count", "default_value").
void SetHostedParamMetadataValue(DataModel::Objects::CMTSharedMetadata& metadata, const char* name, double value);
} // namespace Korva::Audio::PluginHost
