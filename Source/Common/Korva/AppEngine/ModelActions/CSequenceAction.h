#pragma once

#include "Korva/AppEngine/CustomActions/CBaseCustomAction.h"
#include "Korva/AppEngine/CustomActions/CBaseCustomActionFactory.h"
#include "Korva/Core/Text/CCharString.h"

#include <vector>

namespace Korva::DataModel::Objects {
class IConstAction;
}

namespace Korva::AppEngine::ModelActions {
// "Sequence": runs the actions of its ';'-separated "action_ids" one after
// the other, in list order, each to the end of its Execute. A sequence that
// would run itself, directly or through other sequences, is refused: Connect
// reports the identifier that closes the cycle and leaves it out, and a run
// that comes back into a sequence already running is skipped. Model thread.
class CSequenceAction : public CBaseCustomAction
{
public:
  explicit CSequenceAction(const char* identifiers) : m_identifiers(identifiers) {}

  void Execute() override;
  // True only when every identifier resolved to an action that is not a
  // cycle back to this sequence. Appends to what is already resolved.
  bool Connect(IAppModelConnect& model) override;
  void Disconnect() override { m_actions.clear(); }

  int GetActionCount() const { return static_cast<int>(m_actions.size()); }

private:
  // Whether running action would come back to this sequence.
  bool LeadsBackHere(DataModel::Objects::IConstAction& action, int depth) const;

  static constexpr int kReservedActions = 100;
  // Sequences nested deeper than this are taken for a cycle.
  static constexpr int kMaxNesting = 64;

  Core::CCharString m_identifiers;
  std::vector<DataModel::Objects::IConstAction*> m_actions; // not owned; null: unresolved
  bool m_running = false;
};

class CSequenceActionFactory : public CBaseCustomActionFactory
{
public:
  ICustomActionFactory* Clone() const override { return new CSequenceActionFactory(); }
  ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) override
  {
    return CreateTypedAction(attributes);
  }
  // Null, with an error to the factory's log, without "action_ids".
  CSequenceAction* CreateTypedAction(const Containers::IConstNamedAttributes& attributes);
};
} // namespace Korva::AppEngine::ModelActions
