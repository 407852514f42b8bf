#pragma once

#include "Korva/AppEngine/CustomActions/IAppModelConnect.h"
#include "Korva/AppEngine/ObjectsDictionary/AppObjectIds.h"
#include "Korva/Runtime/IDynamicObject.h"
#include "Korva/Runtime/TInterfaceTraits.h"

namespace Korva::Core {
class IMessageLog;
} // namespace Korva::Core

namespace Korva::AppEngine {
// The kind words of the typed lookups: the word only labels the message, the
// interface asked for decides.
namespace ObjectKinds {
inline constexpr const char kWritableString[] = "writable string";
inline constexpr const char kString[] = "string";
inline constexpr const char kWritableParameter[] = "writable parameter";
inline constexpr const char kWritableParam[] = "writable param";
inline constexpr const char kParameter[] = "parameter";
inline constexpr const char kParam[] = "param";
inline constexpr const char kProperty[] = "property";
inline constexpr const char kAction[] = "action";
inline constexpr const char kEvent[] = "event";
inline constexpr const char kCollection[] = "collection";
inline constexpr const char kReadOnlyCollection[] = "read only collection";
inline constexpr const char kObject[] = "object";
} // namespace ObjectKinds

// The two reports of a failed lookup, type 0 and level 0, to log when it is
// not null: the identifier followed by ": Unknown identifier (object does not
// exist)." or by ": Unknown ", the kind word and " identifier (wrong object
// type).".
void ReportUnknownObject(Core::IMessageLog* log, const char* id);
void ReportWrongObjectType(Core::IMessageLog* log, const char* id, const char* kindWord);

// The object of that identifier seen through its interface id
// interfaceId, or null with one of the two reports.
void* GetTypedObject(IAppModelConnect& model, const char* id, Core::IMessageLog* log, const char* kindWord,
                     const char* interfaceId);

// The object of that identifier seen as I, or null with one of the two
// reports: the way an action turns an identifier of its attributes into an
// interface.
template <class I>
I* GetTypedObject(IAppModelConnect& model, const char* id, Core::IMessageLog* log, const char* kindWord)
{
  return static_cast<I*>(GetTypedObject(model, id, log, kindWord, Runtime::TInterfaceTraits<I>::GetInterfaceId()));
}
} // namespace Korva::AppEngine
