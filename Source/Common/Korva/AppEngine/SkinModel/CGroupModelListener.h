#pragma once

#include "Korva/Core/Events/IDisconnect.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/Runtime/IConstDynamicObjectsDictionary.h"

#include <string>

namespace Korva::DataModel {
class CObjectsGroup;
} // namespace Korva::DataModel

namespace Korva::AppEngine {
class IAppObjectsDictionary;

// Keeps a GROUP's members in step with a model for an identifier with "*":
// every entry of the dictionary whose name matches the pattern (case
// sensitive, "*" any run, "?" one character) is a member under the alias
// rewritten from the name (each "*" of the alias takes the run the matching
// "*" of the pattern covered), now and as entries come and go.
//
// Lives on the model's thread; the model owns it and disconnects it before
// the group or the dictionary goes.
class CGroupModelListener : public virtual Core::IDisconnect
{
public:
  // alias null or empty: members keep the entries' names.
  CGroupModelListener(IAppObjectsDictionary& objects, DataModel::CObjectsGroup& group, const char* pattern,
                      const char* alias);
  CGroupModelListener(const CGroupModelListener&) = delete;
  CGroupModelListener& operator=(const CGroupModelListener&) = delete;
  ~CGroupModelListener() override;

  // Enters the matching entries there are and follows the dictionary; false
  // after Disconnect.
  bool Connect();
  void Disconnect() override;

  void OnObjectAdded(Runtime::IConstDynamicObjectsDictionary::Entry& entry);
  void OnObjectRemoved(Runtime::IConstDynamicObjectsDictionary::Entry& entry);

private:
  using CListener = Core::TArgCommand<CGroupModelListener, Runtime::IConstDynamicObjectsDictionary::Entry&>;
  // The member name of a matching entry, else empty.
  bool MemberName(const Runtime::IConstDynamicObjectsDictionary::Entry& entry, std::string& name) const;

  CListener m_added{this, &CGroupModelListener::OnObjectAdded};
  CListener m_removed{this, &CGroupModelListener::OnObjectRemoved};
  IAppObjectsDictionary* m_objects;  // not owned; null after Disconnect
  DataModel::CObjectsGroup* m_group; // not owned; null after Disconnect
  std::string m_pattern;
  std::string m_alias;
  bool m_hasAlias;
  bool m_listening = false;
};
} // namespace Korva::AppEngine
