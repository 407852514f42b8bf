/*
 * Turns a list of action identifiers into action pointers, then runs those actions in list order
 * on each Execute. The factory refuses an empty list, Connect splits the text and looks up each
 * identifier, and a search through already connected sequences rejects those that would close a
 * cycle. Nothing runs until Connect has filled m_actions, and the m_running flag guards the run
 * itself.
 */
#include "Korva/AppEngine/ModelActions/CSequenceAction.h"

#include "Korva/AppEngine/CustomActions/CCustomActionWrapper.h"
#include "Korva/AppEngine/CustomActions/GetTypedObject.h"
#include "Korva/Containers/IConstNamedAttributes.h"
#include "Korva/Core/Text/CCharStringTokenizer.h"
#include "Korva/Core/IMessageLog.h"
#include "Korva/DataModel/Objects/Actions/IConstAction.h"

#include <string>

namespace Korva::AppEngine::ModelActions {
bool CSequenceAction::LeadsBackHere(DataModel::Objects::IConstAction& action, int depth) const
{
  auto* wrapper = dynamic_cast<CCustomActionWrapper*>(&action);
  // An action that is not a wrapped sequence has no list to follow, so the search ends there.
  if (wrapper == nullptr)
    return false;
  auto* sequence = dynamic_cast<CSequenceAction*>(&wrapper->GetCustomAction());
  if (sequence == nullptr)
    return false;
  // Connect starts at depth 0, so a chain that reaches depth 64 counts as a cycle. This also ends
  // the search inside a loop of other sequences that does not contain this one.
  if (sequence == this || depth >= kMaxNesting)
    return true;
  for (DataModel::Objects::IConstAction* next : sequence->m_actions)
    if (next != nullptr && LeadsBackHere(*next, depth + 1))
      return true;
  return false;
}

bool CSequenceAction::Connect(IAppModelConnect& model)
{
  const size_t before = m_actions.size();
  m_actions.reserve(before + kReservedActions);
  bool connected = true;
  Core::CCharStringTokenizer fields(m_identifiers, ';');
  for (fields.First(); !fields.IsDone(); fields.Next())
  {
    const char* id = fields.GetCurrent().GetString();
    auto* action = GetTypedObject<DataModel::Objects::IConstAction>(model, id, GetMessageLog(), ObjectKinds::kAction);
    if (action != nullptr && LeadsBackHere(*action, 0))
    {
      if (GetMessageLog() != nullptr)
        GetMessageLog()->AddMessage(Core::IMessageLog::kError,
                                    (std::string(id) + ": a sequence cannot run itself.").c_str(), 0);
      action = nullptr;
    }
    // A failed identifier keeps its place as null and the loop goes on to the rest: "a;b;c" with b
    // unknown gives a, null, c and false.
    connected = action != nullptr && connected;
    m_actions.push_back(action);
  }
  m_actions.shrink_to_fit();
  return connected;
}

void CSequenceAction::Execute()
{
  // A cycle that Connect could not see (a sequence connected later) ends
  // here instead of recursing.
  if (m_running)
    return;
  m_running = true;
  for (DataModel::Objects::IConstAction* action : m_actions)
    if (action != nullptr)
      action->Execute();
  m_running = false;
}

CSequenceAction* CSequenceActionFactory::CreateTypedAction(const Containers::IConstNamedAttributes& attributes)
{
  const char* identifiers = attributes.GetValue("action_ids");
  if (identifiers == nullptr || *identifiers == '\0')
  {
    if (GetMessageLog() != nullptr)
      GetMessageLog()->AddMessage(
          Core::IMessageLog::kError,
          "cannot create action: action_ids attribute should be a valid list of actions identifiers", 0);
    return nullptr;
  }
  return new CSequenceAction(identifiers);
}
} // namespace Korva::AppEngine::ModelActions
