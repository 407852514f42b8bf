#pragma once

namespace Korva::Core {
class IEventProvider;
} // namespace Korva::Core

namespace Korva::DataModel::Objects {
class CMTSharedMetadata;
class IConstParamInfo;
} // namespace Korva::DataModel::Objects

namespace Korva::Audio::PluginHost {

// The display items of one hosted parameter's metadata, which skins and the
// macros read by name: "display_name", "unit", "positions_count",
// "default_value" and "display_changed". None of them is stored with the
// model ("persistent" is off on each).

// The positions of a parameter by its type: 2 for boolean and trigger,
// max - min + 1 for integer, -1 (continuous) for real and anything else.
int GetHostedPositionsCount(const DataModel::Objects::IConstParamInfo& info);

// Adds the five items, in that order, set from info; answers the
// "display_changed" event, which the format host notifies after each update.
// Before other threads use the metadata.
Core::IEventProvider* AddHostedParamMetadata(DataModel::Objects::CMTSharedMetadata& metadata,
                                             const DataModel::Objects::IConstParamInfo& info);

// Sets the four value items from the current description, skipping any the
// metadata does not answer. Any thread: the items are the metadata's
// thread-safe entries.
void UpdateHostedParamMetadata(DataModel::Objects::CMTSharedMetadata& metadata,
                               const DataModel::Objects::IConstParamInfo& info);

// Sets one numeric item ("positions_count", "default_value") where a format
// knows better than the description's type, e.g. a VST3 step count.
void SetHostedParamMetadataValue(DataModel::Objects::CMTSharedMetadata& metadata, const char* name, double value);

} // namespace Korva::Audio::PluginHost
