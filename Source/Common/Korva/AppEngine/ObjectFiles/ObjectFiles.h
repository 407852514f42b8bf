#pragma once

namespace Korva::Containers {
class IConstNamedAttributes;
}
namespace Korva::Runtime {
class IDynamicObject;
}
namespace Korva::Serialization {
class IReadDataStream;
class IValueDeSerialize;
class IWriteDataStream;
} // namespace Korva::Serialization

namespace Korva::AppEngine {
// Object files: one model object's value in an XML document whose root
// "Export" holds "applicative_type" (a label of what the file is for),
// "data_type" (the kind of object, ObjectDataTypeId) and "content" (the
// value, through the object's value serializer, preceded by "content.meta",
// the object's persistent metadata, when it has any). The plug-in scanner's
// records have the same form. Both run on the caller's thread and keep no
// state.

// The interface id of the first kind the object offers (parameter, string,
// curve, surface, custom property, objects group); null for none.
const char* ObjectDataTypeId(const Runtime::IDynamicObject& object);

// True when the object was saved: through its own file saver when it has
// one, else as an object file; no file is written when the document could
// not be filled, and an existing file is replaced only by a complete one.
[[nodiscard]] bool SaveObjectToFile(Runtime::IDynamicObject& object, const char* path, const char* applicativeType,
                                    const char* saveContext);

// True when the object was loaded. A file is accepted only when its
// applicative type matches the one asked for (none asked: any) and its data
// type matches the object's; a refused file leaves the object untouched.
// With the applicative type "system::filepath" a writable string receives
// the path itself and no file is read. extra attributes join the stream's
// context, beside "ApplicativeContext" = loadContext.
[[nodiscard]] bool LoadObjectFromFile(Runtime::IDynamicObject& object, const char* path, const char* applicativeType,
                                      const char* loadContext, const Containers::IConstNamedAttributes* extra);

// The object's value under "content" with its metadata under
// "content.meta", as the default persistency policy lets them through in the
// stream's context: the form of object files and of objects on the
// clipboard. False when the object has no value serializer or a write
// failed; an object the policy leaves out writes only its metadata.
[[nodiscard]] bool WriteObjectContent(Serialization::IWriteDataStream& stream, Runtime::IDynamicObject& object);
// Reads "content.meta" into the object's metadata, then, when the policy
// lets the object load in the stream's context, its value from "content"
// (ReadObjectValueOrKeep); an object the policy keeps (a locked one in a
// preset) is left as it is and counts as read.
[[nodiscard]] bool ReadObjectContentOrKeep(Runtime::IDynamicObject& object, Serialization::IValueDeSerialize& value,
                                           const Serialization::IReadDataStream& stream);

// Reads the object's value from name of the stream; a value the object
// refuses leaves it as it was (the serializers reset an object whose value
// is missing or unreadable in a complete stream).
[[nodiscard]] bool ReadObjectValueOrKeep(Runtime::IDynamicObject& object, Serialization::IValueDeSerialize& value,
                                         const Serialization::IReadDataStream& stream, const char* name);
} // namespace Korva::AppEngine
