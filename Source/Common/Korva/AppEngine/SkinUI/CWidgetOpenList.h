#pragma once

#include "Korva/Core/ICommand.h"

#include <memory>
#include <vector>

namespace Korva::AppEngine {

// What opens the native side of a part of a skin (the skin itself, one of
// its windows, a sub-skin): commands that make native views and windows,
// and the open lists of the parts nested in it. Each entry has a done flag:
// while the list is open a command runs until it has once answered true,
// so a window whose parent had no native view yet is tried again at the
// next run. A reset (the native window went) makes every entry pending
// again, nested lists too. GUI thread only.
class ISkinWidgetOpenList
{
public:
  // Takes the command.
  virtual void AddCommand(Core::TIReturnCommand<bool>* command) = 0;
  // Not owned; runs at once when this list is open.
  virtual void AddList(ISkinWidgetOpenList* list) = 0;
  virtual void RemoveList(ISkinWidgetOpenList* list) = 0;
  virtual void SetOpen(bool open) = 0;
  virtual bool IsOpen() const = 0;
  // Runs every pending entry while open; true when all are done.
  virtual bool Run() = 0;
  // Runs the first pending entry only; true when it is done (or none waits).
  virtual bool RunFirst() = 0;
  virtual void Reset() = 0;
  virtual ~ISkinWidgetOpenList() = default;
};

class CWidgetOpenList : public ISkinWidgetOpenList
{
public:
  CWidgetOpenList() = default;
  CWidgetOpenList(const CWidgetOpenList&) = delete;
  CWidgetOpenList& operator=(const CWidgetOpenList&) = delete;
  ~CWidgetOpenList() override = default;

  void AddCommand(Core::TIReturnCommand<bool>* command) override;
  void AddList(ISkinWidgetOpenList* list) override;
  void RemoveList(ISkinWidgetOpenList* list) override;
  void SetOpen(bool open) override { m_open = open; }
  bool IsOpen() const override { return m_open; }
  bool Run() override;
  bool RunFirst() override;
  void Reset() override;
  // Drops every entry (the commands go).
  void Clear() { m_entries.clear(); }
  std::size_t GetCount() const { return m_entries.size(); }

private:
  struct CEntry
  {
    std::unique_ptr<Core::TIReturnCommand<bool>> command; // or null for a list
    ISkinWidgetOpenList* list = nullptr;
    bool done = false;
  };
  static bool RunEntry(CEntry& entry);

  std::vector<CEntry> m_entries;
  bool m_open = false;
  // Set while Run walks the entries: a command may add more (a sub-skin
  // loaded by its open command adds its list).
  bool m_running = false;
};
} // namespace Korva::AppEngine
