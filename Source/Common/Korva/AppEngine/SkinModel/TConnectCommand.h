#pragma once

#include "Korva/AppEngine/CustomActions/GetTypedObject.h"
#include "Korva/AppEngine/ObjectsDictionary/AppObjectIds.h"
#include "Korva/AppEngine/ObjectsDictionary/IAppObjectsDictionary.h"
#include "Korva/Audio/Plugin/Editor/ISkinModel.h"
#include "Korva/Core/Events/ICommand.h"
#include "Korva/Core/Events/IEventProvider.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/DataModel/ICollection.h"
#include "Korva/DataModel/Objects/Actions/IConstAction.h"
#include "Korva/DataModel/Objects/Params/IConstParamInfo.h"
#include "Korva/Runtime/IDynamicObject.h"
#include "Korva/Runtime/TInterfaceTraits.h"

#include <optional>
#include <type_traits>
#include <string>

namespace Korva::AppEngine {
// The word that names an endpoint kind in the wrong-type message.
template <class E>
struct TEndpointKind;
#define KORVA_ENDPOINT_KIND(Type, Word)                                                                                \
  template <>                                                                                                          \
  struct TEndpointKind<Type>                                                                                           \
  {                                                                                                                    \
    static constexpr const char* kWord = Word;                                                                         \
  };
KORVA_ENDPOINT_KIND(DataModel::IConstCaptureParam, "read only parameter")
KORVA_ENDPOINT_KIND(DataModel::ICaptureParam, "parameter")
KORVA_ENDPOINT_KIND(DataModel::IConstCaptureString, "read only string")
KORVA_ENDPOINT_KIND(DataModel::ICaptureString, "string")
KORVA_ENDPOINT_KIND(DataModel::IConstCaptureCurve, "read only curve")
KORVA_ENDPOINT_KIND(DataModel::ICaptureCurve, "curve")
KORVA_ENDPOINT_KIND(DataModel::IConstCaptureSurface, "read only surface")
KORVA_ENDPOINT_KIND(DataModel::ICaptureSurface, "surface")
KORVA_ENDPOINT_KIND(DataModel::IConstCaptureCustomProperty, "read only custom property")
KORVA_ENDPOINT_KIND(DataModel::ICaptureCustomProperty, "custom property")
KORVA_ENDPOINT_KIND(DataModel::Objects::IConstParamInfo, "parameter info")
KORVA_ENDPOINT_KIND(DataModel::Objects::IConstAction, "action")
KORVA_ENDPOINT_KIND(Core::IEventProvider, "event")
KORVA_ENDPOINT_KIND(DataModel::IConstCollection, "read only collection")
KORVA_ENDPOINT_KIND(ISkinModel, "model")
#undef KORVA_ENDPOINT_KIND

// The object of id in objects seen as E, or null; with report set, a miss
// goes to the dictionary's log ("<id>: Unknown identifier (object does not
// exist)." or "<id>: Unknown <kind> identifier (wrong object type).").
// E = Runtime::IDynamicObject answers the object itself.
template <class E>
E* GetTypedObject(const IConstAppObjectsDictionary& objects, const char* id, bool report)
{
  Runtime::IDynamicObject* object = id != nullptr ? objects.GetObject(id) : nullptr;
  Core::IMessageLog* log = report ? objects.GetMessageLog() : nullptr;
  if (object == nullptr)
  {
    ReportUnknownObject(log, id != nullptr ? id : "");
    return nullptr;
  }
  if constexpr (std::is_same_v<E, Runtime::IDynamicObject>)
    return object;
  else
  {
    auto* endpoint = static_cast<E*>(object->GetInterface(Runtime::TInterfaceTraits<E>::GetInterfaceId()));
    if (endpoint == nullptr)
      ReportWrongObjectType(log, id, TEndpointKind<E>::kWord);
    return endpoint;
  }
}

// The deferred connections that MODEL elements queue on the factory's link
// list: each looks its identifier up once the whole section exists and hands
// the endpoint to its target. A command owns its texts, never its target;
// the connect operation's result, if any, is ignored.
//
// TConnectCommand passes a pointer; a command that is not required finds
// nothing silently and still succeeds.
template <class T, class E, class R = void>
class TConnectCommand : public Core::TIReturnCommand<bool>
{
public:
  using Member = R (T::*)(E*);
  TConnectCommand(const IConstAppObjectsDictionary& objects, T* target, Member connect, const char* id,
                  bool required = true)
      : m_objects(objects), m_target(target), m_connect(connect), m_id(ToText(id)), m_required(required)
  {}
  bool Execute() override
  {
    E* endpoint = GetTypedObject<E>(m_objects, IdText(), m_required);
    if (endpoint != nullptr)
      (m_target->*m_connect)(endpoint);
    return endpoint != nullptr || !m_required;
  }

protected:
  static std::optional<std::string> ToText(const char* text)
  {
    return text != nullptr ? std::optional<std::string>(text) : std::nullopt;
  }
  const char* IdText() const { return m_id ? m_id->c_str() : nullptr; }

private:
  const IConstAppObjectsDictionary& m_objects;
  T* m_target; // not owned
  Member m_connect;
  std::optional<std::string> m_id;
  bool m_required;
};

// Passes a reference; always reports a miss.
template <class T, class E, class R = void>
class TConnectByRefCommand : public Core::TIReturnCommand<bool>
{
public:
  using Member = R (T::*)(E&);
  TConnectByRefCommand(const IConstAppObjectsDictionary& objects, T* target, Member connect, const char* id)
      : m_objects(objects), m_target(target), m_connect(connect), m_id(id != nullptr ? id : ""), m_hasId(id != nullptr)
  {}
  bool Execute() override
  {
    E* endpoint = GetTypedObject<E>(m_objects, m_hasId ? m_id.c_str() : nullptr, true);
    if (endpoint != nullptr)
      (m_target->*m_connect)(*endpoint);
    return endpoint != nullptr;
  }

private:
  const IConstAppObjectsDictionary& m_objects;
  T* m_target; // not owned
  Member m_connect;
  std::string m_id;
  bool m_hasId;
};

// Passes a name with the endpoint: the given name, else the identifier. The
// endpoint goes as Arg, a reference by default (a pointer for a target such
// as an objects group that takes one).
template <class T, class E, class R = void, class Arg = E&>
class TConnectByRefWithIdCommand : public Core::TIReturnCommand<bool>
{
public:
  using Member = R (T::*)(const char*, Arg);
  TConnectByRefWithIdCommand(const IConstAppObjectsDictionary& objects, T* target, Member connect, const char* id,
                             const char* name = nullptr)
      : m_objects(objects), m_target(target), m_connect(connect), m_id(id != nullptr ? id : ""),
        m_name(name != nullptr ? name : ""), m_hasId(id != nullptr), m_hasName(name != nullptr)
  {}
  bool Execute() override
  {
    const char* id = m_hasId ? m_id.c_str() : nullptr;
    E* endpoint = GetTypedObject<E>(m_objects, id, true);
    if (endpoint == nullptr)
      return false;
    const char* name = m_hasName ? m_name.c_str() : id;
    if constexpr (std::is_pointer_v<Arg>)
      (m_target->*m_connect)(name, endpoint);
    else
      (m_target->*m_connect)(name, *endpoint);
    return true;
  }

private:
  const IConstAppObjectsDictionary& m_objects;
  T* m_target; // not owned
  Member m_connect;
  std::string m_id;
  std::string m_name;
  bool m_hasId;
  bool m_hasName;
};
} // namespace Korva::AppEngine
