#pragma once

namespace Korva::Containers {
class IConstNamedAttributes;
} // namespace Korva::Containers

namespace Korva::DataModel {
class IObjectInfo;
} // namespace Korva::DataModel

namespace Korva::AppEngine {
// An object's name, comment and metadata from the attributes that begin with
// prefix (null: none): "<prefix>name", "<prefix>comment", and the metadata
// entries "<prefix>locked" ("always" a read-only lock that is on, "never"
// none, any other text a writable lock defaulting to the text as a flag),
// "<prefix>lock_context", "<prefix>persistence_context" (when not empty) and
// "<prefix>persistent_when_default" ("false" or "0" switch it off). The
// metadata replaces the object's only when one of them was given.
bool ReadObjectInfoAttributes(DataModel::IObjectInfo& info, const Containers::IConstNamedAttributes& attributes,
                              const char* prefix);
} // namespace Korva::AppEngine
