#pragma once

#include "Korva/AppEngine/AngelScript/CASProxyPool.h"
#include "Korva/AppEngine/AngelScript/IASProxyHost.h"

#include <string>

namespace AngelScript {
class CScriptArray;
class CScriptDictionary;
} // namespace AngelScript

namespace Korva::Runtime {
class IDynamicObject;
} // namespace Korva::Runtime

namespace Korva::AppEngineAngelScript {

// "Kv::ConstGroup": the members of a model group, looked up by alias and
// handed out as the handles "getObjectById" gives for them. The group
// interfaces are asked of the model object at each call.
class CASConstObjectsGroupProxy : public CASProxyBase
{
public:
  CASConstObjectsGroupProxy(CASProxyPool& pool, Runtime::IDynamicObject* group, IASProxyHost& host);
  void Disconnect() override { m_constGroup = nullptr; }

  // Null for an empty alias, one the group does not hold or a member that is
  // not exposed.
  AngelScript::CScriptHandle GetMember(const std::string& alias) const;
  // The aliases in the group's order; null when dead.
  AngelScript::CScriptArray* GetKeys() const;
  // The group's value into the dictionary's empty key.
  bool SaveTo(AngelScript::CScriptDictionary& dictionary) const;

  Runtime::IDynamicObject* GetConstModelObject() const { return m_constGroup; }

protected:
  Runtime::IDynamicObject* m_constGroup;
  IASProxyHost& m_host;
  AngelScript::asITypeInfo* m_stringArrayType;
};

// "Kv::Group": adds adding and removing members.
class CASObjectsGroupProxy : public CASConstObjectsGroupProxy
{
public:
  CASObjectsGroupProxy(CASProxyPool& pool, Runtime::IDynamicObject* group, IASProxyHost& host);
  void Disconnect() override;

  // Adds the exposed object id under alias (id when alias is empty); false
  // when id is empty or names no exposed object, or the proxy is dead.
  bool Add(const std::string& id, const std::string& alias);
  bool LoadFrom(const AngelScript::CScriptDictionary& dictionary);
  // Makes this group's content a copy of the other's (through their value
  // serializers); "Dead object access" when either has none.
  CASObjectsGroupProxy* Assign(const CASConstObjectsGroupProxy& other);
  Runtime::IDynamicObject* GetModelObject() const { return m_group; }
  void Remove(const std::string& alias);

private:
  Runtime::IDynamicObject* m_group;
};

} // namespace Korva::AppEngineAngelScript
