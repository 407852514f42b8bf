/*
 * Gives scripts access to a model group of objects by alias. The const proxy reads members, lists
 * keys and saves the group's value to a dictionary; the derived proxy also loads, assigns, adds
 * and removes. Methods look up the model interface they need on each call and raise a script
 * exception when the group is gone, while an empty or unknown name gives just an empty result. The
 * host turns model objects into script handles and supplies the dictionary in which Add finds
 * objects.
 */
#include "Korva/AppEngine/AngelScript/CASObjectsGroupProxy.h"

#include "Korva/AppEngine/AngelScript/CASPropertyProxies.h"
#include "Korva/AppEngine/AngelScript/ProxyKinds.h"
#include "Korva/Containers/IConstValueIterator.h"
#include "Korva/DataModel/IObjectsGroup.h"
#include "Korva/Runtime/IConstDynamicObjectsDictionary.h"
#include "Korva/Runtime/IDynamicObject.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"
#include "Korva/Serialization/Streams/CReadDataStreamAttribute.h"
#include "Korva/Serialization/Streams/CWriteDataStreamAttribute.h"
#include "Korva/Serialization/Serializers/IValueSerialize.h"

#include <angelscript/scriptarray.h>

#include <memory>
#include <vector>

namespace Korva::AppEngineAngelScript {

using namespace AngelScript;

namespace {
// Null comes back both for a null object and for one that returns no such interface, so callers
// need a single test for the two cases.
template <class I>
I* InterfaceOf(Runtime::IDynamicObject* object)
{
  return object != nullptr ? static_cast<I*>(object->GetInterface(I::GetInterfaceId())) : nullptr;
}
} // namespace

CASConstObjectsGroupProxy::CASConstObjectsGroupProxy(CASProxyPool& pool, Runtime::IDynamicObject* group,
                                                     IASProxyHost& host)
    : CASProxyBase(pool), m_constGroup(group), m_host(host), m_stringArrayType(nullptr)
{
  SetKind(kConstGroupKind);
  // The array type is looked up once, here. Without an engine it stays null, and GetKeys then
  // returns null without raising an exception.
  if (asIScriptEngine* engine = host.GetScriptEngine())
    m_stringArrayType = engine->GetTypeInfoByDecl("array<string>");
}

CScriptHandle CASConstObjectsGroupProxy::GetMember(const std::string& alias) const
{
  auto* group = InterfaceOf<DataModel::IConstObjectsGroup>(m_constGroup);
  if (group == nullptr)
  {
    RaiseDeadObjectAccess();
    return {};
  }
  // An empty or unknown alias gives an empty handle, so a script can test for a member without
  // causing an exception.
  if (alias.empty())
    return {};
  const Runtime::IDynamicObject* member = group->GetObjects().GetObject(alias.c_str());
  return member != nullptr ? m_host.GetObjectHandle(member) : CScriptHandle();
}

CScriptArray* CASConstObjectsGroupProxy::GetKeys() const
{
  auto* group = InterfaceOf<DataModel::IConstObjectsGroup>(m_constGroup);
  if (group == nullptr)
  {
    RaiseDeadObjectAccess();
    return nullptr;
  }
  if (m_stringArrayType == nullptr)
    return nullptr;
  // The names are gathered first because the script array is created at its final size. A null
  // name becomes an empty string and still takes its place.
  std::vector<std::string> aliases;
  const std::unique_ptr<Containers::IConstValueIterator<const char*>> names(
      group->GetObjects().CreateNamesIterator());
  if (names != nullptr)
    for (names->Start(); !names->IsDone(); names->Next())
      aliases.emplace_back(names->GetCurrent() != nullptr ? names->GetCurrent() : "");
  CScriptArray* keys = CScriptArray::Create(m_stringArrayType, static_cast<asUINT>(aliases.size()));
  // The null test is in the loop condition, so a failed creation skips the copying and null is
  // returned. At gives the address of the element, which for this array type is a std::string.
  for (asUINT index = 0; keys != nullptr && index < aliases.size(); ++index)
    *static_cast<std::string*>(keys->At(index)) = aliases[index];
  return keys;
}

bool CASConstObjectsGroupProxy::SaveTo(CScriptDictionary& dictionary) const
{
  if (m_constGroup == nullptr)
  {
    RaiseDeadObjectAccess();
    return false;
  }
  return SaveObjectValueTo(m_constGroup, dictionary);
}

bool CASObjectsGroupProxy::LoadFrom(const CScriptDictionary& dictionary)
{
  if (m_group == nullptr)
  {
    RaiseDeadObjectAccess();
    return false;
  }
  return LoadObjectValueFrom(m_group, dictionary);
}

// The value goes through a memory object under a name of its own: the
// memory object stores nothing under an empty name.
CASObjectsGroupProxy* CASObjectsGroupProxy::Assign(const CASConstObjectsGroupProxy& other)
{
  // The source needs only the serializing interface and the target only the deserializing one. If
  // either is missing, the exception is raised before anything is copied.
  Runtime::IDynamicObject* source = other.GetConstModelObject();
  const auto* serializer =
      source != nullptr ? static_cast<const Serialization::IValueSerialize*>(
                              source->GetInterface(Serialization::IValueSerialize::GetInterfaceId()))
                        : nullptr;
  auto* deserializer = m_group != nullptr ? static_cast<Serialization::IValueDeSerialize*>(m_group->GetInterface(
                                                Serialization::IValueDeSerialize::GetInterfaceId()))
                                          : nullptr;
  if (serializer == nullptr || deserializer == nullptr)
  {
    RaiseDeadObjectAccess();
    return this;
  }
  // The source is written out completely before the target reads anything, so assigning a group to
  // itself works from a finished copy. When writing fails, the target is left untouched.
  Serialization::CMemDataObject copy;
  Serialization::CWriteDataStreamAttribute written(copy, "group");
  if (serializer->SerializeValue(written))
  {
    const Serialization::CReadDataStreamAttribute read(copy, "group");
    (void)deserializer->DeSerializeValue(read);
  }
  return this;
}

CASObjectsGroupProxy::CASObjectsGroupProxy(CASProxyPool& pool, Runtime::IDynamicObject* group, IASProxyHost& host)
    : CASConstObjectsGroupProxy(pool, group, host), m_group(group)
{
  // The base constructor has already set the const kind, so this has to come after it to replace
  // it.
  SetKind(kGroupKind);
}

void CASObjectsGroupProxy::Disconnect()
{
  CASConstObjectsGroupProxy::Disconnect();
  // This class holds its own pointer to the group for the changing methods. Clearing it makes
  // LoadFrom, Add, Remove and Assign raise the dead object exception from then on.
  m_group = nullptr;
}

// The id is looked up in the host's dictionary, not in the group. Add("voices[2].gain", "gain")
// stores that object under "gain", the name GetMember and Remove then take; with an empty alias it
// is stored under "voices[2].gain" itself.
bool CASObjectsGroupProxy::Add(const std::string& id, const std::string& alias)
{
  auto* group = InterfaceOf<DataModel::IObjectsGroup>(m_group);
  if (group == nullptr)
  {
    RaiseDeadObjectAccess();
    return false;
  }
  const Runtime::IConstDynamicObjectsDictionary* exposed = m_host.GetDictionary();
  // An empty id, an unknown id or a host without a dictionary gives false without an exception,
  // unlike a group that is gone.
  if (id.empty() || exposed == nullptr)
    return false;
  Runtime::IDynamicObject* object = exposed->GetObject(id.c_str());
  if (object == nullptr)
    return false;
  (void)group->AddObject(alias.empty() ? id.c_str() : alias.c_str(), object);
  return true;
}

void CASObjectsGroupProxy::Remove(const std::string& alias)
{
  auto* group = InterfaceOf<DataModel::IObjectsGroup>(m_group);
  if (group == nullptr)
    RaiseDeadObjectAccess();
  else if (!alias.empty())
    group->RemoveObject(alias.c_str());
}

} // namespace Korva::AppEngineAngelScript
