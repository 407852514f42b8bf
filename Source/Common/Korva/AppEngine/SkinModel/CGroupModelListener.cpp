/*
 * Mirrors the matching entries of a dictionary into a group. Connect enters those already there
 * and then listens, and both go through OnObjectAdded. MemberName decides alone which entry counts
 * and under what name, so an addition and its removal arrive at the same member.
 */
#include "Korva/AppEngine/SkinModel/CGroupModelListener.h"

#include "Korva/AppEngine/ObjectsDictionary/IAppObjectsDictionary.h"
#include "Korva/Containers/IIterator.h"
#include "Korva/Containers/IConstValueIterator.h"
#include "Korva/CoreUtilities/TextFunctions.h"
#include "Korva/DataModel/CObjectsGroup.h"

#include <memory>
#include <vector>

namespace Korva::AppEngine {
// m_alias may be copied from m_pattern, which works because m_pattern is declared, and so
// initialised, before it.
CGroupModelListener::CGroupModelListener(IAppObjectsDictionary& objects, DataModel::CObjectsGroup& group,
                                         const char* pattern, const char* alias)
    : m_objects(&objects), m_group(&group), m_pattern(pattern != nullptr ? pattern : ""),
      m_alias(alias != nullptr && *alias != '\0' ? alias : m_pattern), m_hasAlias(alias != nullptr && *alias != '\0')
{}

CGroupModelListener::~CGroupModelListener()
{
  Disconnect();
}

bool CGroupModelListener::Connect()
{
  if (m_objects == nullptr)
    return false;
  // Names first: entering a member may touch the dictionary's listeners.
  std::vector<std::string> names;
  if (const std::unique_ptr<Containers::IConstValueIterator<const char*>> iterator{m_objects->CreateNamesIterator()})
    for (iterator->Start(); !iterator->IsDone(); iterator->Next())
      if (const char* name = iterator->GetCurrent())
        names.emplace_back(name);
  for (const std::string& name : names)
  {
    // The entry only points into names, which lives until the loop ends. An object that is gone by
    // now comes as null, and MemberName turns it down.
    Runtime::IConstDynamicObjectsDictionary::Entry entry{name.c_str(), m_objects->GetObject(name.c_str())};
    OnObjectAdded(entry);
  }
  // A second Connect enters the entries again but does not listen twice.
  if (!m_listening)
  {
    m_objects->GetAddedEvent().AddListener(m_added);
    m_objects->GetRemovedEvent().AddListener(m_removed);
    m_listening = true;
  }
  return true;
}

void CGroupModelListener::Disconnect()
{
  // The pointers are cleared below, so a second call, such as the destructor's after the model's,
  // finds nothing to leave.
  if (m_objects != nullptr && m_listening)
  {
    m_objects->GetAddedEvent().RemoveListener(&m_added);
    m_objects->GetRemovedEvent().RemoveListener(&m_removed);
  }
  m_listening = false;
  m_objects = nullptr;
  m_group = nullptr;
}

bool CGroupModelListener::MemberName(const Runtime::IConstDynamicObjectsDictionary::Entry& entry,
                                     std::string& name) const
{
  // The test of m_group also guards the callers, which use it without a check once this returns
  // true. On false, name is left as it came.
  if (m_group == nullptr || entry.object == nullptr || entry.name == nullptr ||
      !CoreUtilities::WildcardMatch(entry.name, m_pattern.c_str()))
    return false;
  // Without an alias a member keeps the entry's name: rewriting into the
  // pattern itself would leave a "?" in every name, and all but one member
  // would collide.
  if (!m_hasAlias)
  {
    name = entry.name;
    return true;
  }
  // Pattern "knob*" with alias "k*" makes "k3" of the entry "knob3".
  name = CoreUtilities::SubstituteWildcards(entry.name, Core::CCharString(m_pattern.c_str()),
                                            Core::CCharString(m_alias.c_str()))
             .GetString();
  return true;
}

void CGroupModelListener::OnObjectAdded(Runtime::IConstDynamicObjectsDictionary::Entry& entry)
{
  std::string name;
  if (MemberName(entry, name))
    (void)m_group->AddObject(name.c_str(), entry.object);
}

void CGroupModelListener::OnObjectRemoved(Runtime::IConstDynamicObjectsDictionary::Entry& entry)
{
  std::string name;
  if (MemberName(entry, name))
    m_group->RemoveObject(name.c_str());
}
} // namespace Korva::AppEngine
