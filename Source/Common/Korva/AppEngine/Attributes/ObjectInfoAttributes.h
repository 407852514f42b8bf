#pragma once

namespace Korva::Containers {
class IConstNamedAttributes;
} // namespace Korva::Containers

namespace Korva::Core {
class IMessageLog;
} // namespace Korva::Core

namespace Korva::DataModel {
class IObjectInfo;
} // namespace Korva::DataModel

namespace Korva::DataModel::Objects {
class CMTSharedMetadata;
} // namespace Korva::DataModel::Objects

namespace Korva::AppEngine {
// An object's name, comment and metadata from the attributes that begin with
// prefix (null: none): "<prefix>name", "<prefix>comment", and the metadata
// entries "<prefix>locked" ("always" a read-only lock that is on, "never"
// none, any other text a writable lock defaulting to the text as a flag),
// "<prefix>lock_context", "<prefix>persistence_context" (when not empty) and
// "<prefix>persistent_when_default" ("false" or "0" switch it off). The
// metadata replaces the object's only when one of them was given.
//
// "<prefix>load_file_types" lists file types ("*.wav;*.*"; "*.*" is "ANY");
// for each, "<prefix><type>_file_loader" names the class id of a registered
// file loader, entered in the metadata under that attribute's name. A
// missing attribute ("missing <prefix><type>_file_loader attribute") or an
// unregistered class ("<class id>: invalid file loader type") is an error
// in log (may be null) and makes the result false; the other types are
// still read.
bool ReadObjectInfoAttributes(DataModel::IObjectInfo& info, const Containers::IConstNamedAttributes& attributes,
                              const char* prefix, Core::IMessageLog* log = nullptr);
// Enters in metadata a factory of the file loader class classId under name.
void AddFileLoaderFactory(DataModel::Objects::CMTSharedMetadata& metadata, const char* name, const char* classId);
} // namespace Korva::AppEngine
