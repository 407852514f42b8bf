#pragma once

#include "Korva/AngelScriptEngine/AngelScript.h"
#include "Korva/AngelScriptEngine/AddOns/IScriptInputState.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace Korva::AngelScriptEngine {

// The script type "Kv::Mouse::Cursor": owns one cursor of the GUI layer.
// The count is atomic, so a handle may travel to a script thread inside a
// message.
class CursorWrapper
{
public:
  explicit CursorWrapper(IScriptCursor* cursor) : m_cursor(cursor) {}

  void AddRef() { m_refCount.fetch_add(1, std::memory_order_relaxed); }
  void Release();

  const IScriptCursor& GetCursor() const { return *m_cursor; }

private:
  ~CursorWrapper() = default;

  std::unique_ptr<IScriptCursor> m_cursor;
  std::atomic<std::int32_t> m_refCount{1};
};

// The system cursor kinds that names with the prefix "system::" choose
// ("system::hand" ...), compared exactly; -1 for another name.
int SystemCursorKind(const std::string& name);

// "LoadCursor": a "system::" name gives a cursor of its system kind (none
// for a name outside the table), any other name is asked of the GUI's
// resources; null when there is no cursor.
CursorWrapper* LoadScriptCursor(std::string name);

// Registers the namespaces "Kv::Keyboard" and "Kv::Mouse"; the default
// namespace is the global one afterwards. The script engine registers it on
// demand, when a script requires "Kv::GUI".
void RegisterInputScriptAPI(AngelScript::asIScriptEngine* engine);

} // namespace Korva::AngelScriptEngine
