#pragma once

#include "Korva/Runtime/INamedObjectsFactory.h"

#include <string>

// The savers and loaders of a custom property's files are named objects of
// the property's metadata, registered by the subsystems that own the formats:
// the file extension without its dot, in lower case, followed by
// "_file_saver" or "_file_loader", with "ANY_file_saver" and
// "ANY_file_loader" as the fallbacks.
namespace Korva::DataModel::CustomPropertyFileFormats {
inline constexpr const char kSaverSuffix[] = "_file_saver";
inline constexpr const char kLoaderSuffix[] = "_file_loader";
inline constexpr const char kAnySaver[] = "ANY_file_saver";
inline constexpr const char kAnyLoader[] = "ANY_file_loader";

// The name of the format object for path: its extension without the dot,
// then suffix, the whole in lower case; empty when the path has no extension
// (none, or only the dot).
std::string FormatObjectName(const char* path, const char* suffix);

// The metadata's object for path's format (or the fallback) seen through
// interfaceId; null when neither exists or the path has no extension. The
// caller hands it back with ReleaseMetadataItem.
void* FindFormatObject(const Runtime::IClonableNamedObjectsFactory* metadata, const char* path, const char* suffix,
                       const char* fallback, const char* interfaceId);
} // namespace Korva::DataModel::CustomPropertyFileFormats
