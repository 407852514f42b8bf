/*
 * Lets scripts read modifier keys and the mouse and change the cursor by forwarding each call to
 * the IScriptInputState last given to SetScriptInputState. Each call loads that pointer afresh;
 * while it is null, the answer is false, 0 or no cursor. Cursors reach scripts as counted
 * CursorWrapper handles, and RegisterInputScriptAPI binds it all to the engine.
 */
#include "Korva/AngelScriptEngine/AddOns/CursorWrapper.h"

#include "Korva/AngelScriptEngine/ScriptCalls.h"

#include <array>
#include <atomic>
#include <utility>

namespace Korva::AngelScriptEngine {

using namespace AngelScript;

namespace {

std::atomic<const IScriptInputState*> g_inputState{nullptr};

// In the order the names are tested.
constexpr std::array<std::pair<const char*, int>, 14> kSystemCursors = {{
  {"system::normal", 0},
  {"system::hand", 1},
  {"system::cross", 2},
  {"system::size", 5},
  {"system::size_h", 6},
  {"system::size_v", 7},
  {"system::size_up_left", 8},
  {"system::size_up_right", 9},
  {"system::wait", 3},
  {"system::no", 10},
  {"system::Ibeam", 12},
  {"system::working", 11},
  {"system::up", 4},
  {"system::open_hand", 13},
}};

bool IsKeyDown(IScriptInputState::EModifierKey key)
{
  const IScriptInputState* state = GetScriptInputState();
  return state != nullptr && state->IsModifierKeyDown(key);
}

bool IsAltKeyDown()
{
  return IsKeyDown(IScriptInputState::kOption);
}
bool IsShiftKeyDown()
{
  return IsKeyDown(IScriptInputState::kShift);
}
bool IsCmdKeyDown()
{
  return IsKeyDown(IScriptInputState::kCommand);
}
bool IsCtrlKeyDown()
{
  return IsKeyDown(IScriptInputState::kControl);
}

bool IsButtonDown(unsigned index)
{
  const IScriptInputState* state = GetScriptInputState();
  // The modulo keeps the shift count below 32, so indexes wrap: index 33 reads the same bit as
  // index 1.
  return state != nullptr && ((state->GetPressedMouseButtons() >> (index % 32)) & 1u) != 0;
}

int GetXPosition()
{
  int x = 0;
  int y = 0;
  if (const IScriptInputState* state = GetScriptInputState())
    state->GetMouseScreenPosition(x, y);
  return x;
}

int GetYPosition()
{
  int x = 0;
  int y = 0;
  if (const IScriptInputState* state = GetScriptInputState())
    state->GetMouseScreenPosition(x, y);
  return y;
}

// The handle argument's reference is the caller's to release; the cursor
// itself is not kept.
void SetCursor(CursorWrapper* cursor)
{
  if (cursor == nullptr)
    return;
  // Without a state or a native cursor only the change is skipped; the Release below still runs,
  // so the script's reference is given back on that path too.
  const IScriptInputState* state = GetScriptInputState();
  if (state != nullptr && cursor->GetCursor().GetNativeCursor() != nullptr)
    state->SetCurrentCursor(cursor->GetCursor().GetNativeCursor());
  cursor->Release();
}

} // namespace

void SetScriptInputState(const IScriptInputState* state)
{
  // Pairs with the acquire load in GetScriptInputState, so a thread that sees the pointer also
  // sees the state set up before it. The store does not wait for calls that already loaded the old
  // pointer; the old state must outlive them.
  g_inputState.store(state, std::memory_order_release);
}

const IScriptInputState* GetScriptInputState()
{
  return g_inputState.load(std::memory_order_acquire);
}

void CursorWrapper::Release()
{
  // fetch_sub returns the count before the subtraction, so 1 means this was the last reference.
  if (m_refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    delete this;
}

int SystemCursorKind(const std::string& name)
{
  for (const auto& [systemName, kind] : kSystemCursors)
  {
    if (name == systemName)
      return kind;
  }
  return -1;
}

// The name comes by value, as the script declaration passes it.
CursorWrapper* LoadScriptCursor(std::string name)
{
  const IScriptInputState* state = GetScriptInputState();
  if (state == nullptr)
    return nullptr;
  // Stays null when a "system::" name is not in the table, because the kind is then -1 and neither
  // branch runs. The prefix counts only at the start: "my system::hand" is asked of the resources.
  IScriptCursor* cursor = nullptr;
  if (name.find("system::") != 0)
    cursor = state->CreateResourceCursor(name.c_str());
  else if (const int kind = SystemCursorKind(name); kind >= 0)
    cursor = state->CreateSystemCursor(kind);
  return cursor != nullptr ? new CursorWrapper(cursor) : nullptr;
}

void RegisterInputScriptAPI(asIScriptEngine* engine)
{
  const CScriptRegistrar script(engine);
  const EScriptCallForm form = script.GetForm();
  engine->SetDefaultNamespace("Kv::Keyboard");
  script.Global("bool IsAltKeyDown()", GlobalCall<&IsAltKeyDown>(form));
  script.Global("bool IsShiftKeyDown()", GlobalCall<&IsShiftKeyDown>(form));
  script.Global("bool IsCmdKeyDown()", GlobalCall<&IsCmdKeyDown>(form));
  script.Global("bool IsCtrlKeyDown()", GlobalCall<&IsCtrlKeyDown>(form));
  engine->SetDefaultNamespace("Kv::Mouse");
  script.Global("bool IsButtonDown(uint index)", GlobalCall<&IsButtonDown>(form));
  script.Global("int GetXPosition()", GlobalCall<&GetXPosition>(form));
  script.Global("int GetYPosition()", GlobalCall<&GetYPosition>(form));
  // The type has to exist before LoadCursor and SetCursor, whose declarations name it.
  engine->RegisterObjectType("Cursor", 0, asOBJ_REF);
  script.Behaviour("Cursor", asBEHAVE_ADDREF, "void f()", MethodCall<&CursorWrapper::AddRef>(form));
  script.Behaviour("Cursor", asBEHAVE_RELEASE, "void f()", MethodCall<&CursorWrapper::Release>(form));
  script.Global("Cursor@ LoadCursor(string cursor)", GlobalCall<&LoadScriptCursor>(form));
  script.Global("void SetCursor(Cursor@ cursor)", GlobalCall<&SetCursor>(form));
  engine->SetDefaultNamespace("");
}

} // namespace Korva::AngelScriptEngine
