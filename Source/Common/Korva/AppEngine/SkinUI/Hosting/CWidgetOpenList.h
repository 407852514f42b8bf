#pragma once

#include "Korva/AppEngine/SkinUI/Hosting/ISkinWidgetOpenList.h"

#include <memory>
#include <vector>

namespace Korva::AppEngine {

// An open list: entries are owned checks or nested lists (not owned), each
// with a done flag. An entry that answered true is not asked again until
// Reset; one that answered false is asked again at the next Execute. An
// entry with neither check nor child never counts as ready. GUI thread
// only.
class CWidgetOpenList : public ISkinWidgetOpenList
{
public:
  explicit CWidgetOpenList(bool enabled = true) : m_enabled(enabled) {}
  CWidgetOpenList(const CWidgetOpenList&) = delete;
  CWidgetOpenList& operator=(const CWidgetOpenList&) = delete;
  ~CWidgetOpenList() override = default;

  // False while disabled, without asking any entry.
  bool Execute() override;
  // Evaluates only the first pending entry: a window controller makes
  // progress one entry per step. True when none is pending.
  bool ExecuteNext();
  void AddCheck(Core::TIReturnCommand<bool>* check) override;
  void AddChild(ISkinWidgetOpenList* child) override;
  void RemoveChild(ISkinWidgetOpenList* child) override;
  void Reset() override;
  bool IsEnabled() const override { return m_enabled; }
  void SetEnabled(bool enabled) override;
  // Deletes the owned checks and forgets the children.
  void ClearChecks() { m_entries.clear(); }
  bool IsEmpty() const { return m_entries.empty(); }

private:
  struct CEntry
  {
    std::unique_ptr<Core::TIReturnCommand<bool>> check;
    ISkinWidgetOpenList* child = nullptr;
    bool done = false;
  };
  static bool Evaluate(CEntry& entry);

  std::vector<CEntry> m_entries;
  bool m_enabled;
};
} // namespace Korva::AppEngine
