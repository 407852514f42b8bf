/*
 * Stands in for a desktop in memory: it makes views, windows, menus and counted cursors, answers
 * queries from stored state, and records alerts instead of showing them. Windows enter m_windows
 * through RegisterWindow, and UnregisterWindow clears the key, modal and owner links to a window
 * that leaves. Posted tasks share one queue, which RunPosted works through once and RunModal
 * drains while its window is on m_modalStack.
 */
#include "Platform/NativeGUI/Offscreen/COffscreenGUI.h"

#include "Platform/Lifetime/KeptUntilUnload.h"
#include "Platform/NativeGUI/Offscreen/COffscreenCursor.h"
#include "Platform/NativeGUI/Offscreen/COffscreenMenu.h"
#include "Platform/NativeGUI/Offscreen/COffscreenView.h"
#include "Platform/NativeGUI/Offscreen/COffscreenWindow.h"

#include <algorithm>

namespace Korva::Platform::NativeGUI {
namespace {
constexpr int kCursorKinds = 14;
constexpr int kArrowKind = 0;

std::string TextOrEmpty(const char* text)
{
  return text != nullptr ? text : "";
}
} // namespace

COffscreenGUI& COffscreenGUI::GetInstance()
{
  // Outlives the static objects, as objects of the toolkit they hold may
  // call it; freed after them.
  static COffscreenGUI* instance = [] {
    auto* made = new COffscreenGUI();
    KeepUntilUnload(made, [](void* kept) { delete static_cast<COffscreenGUI*>(kept); });
    return made;
  }();
  return *instance;
}

// The system colours of a light desktop theme.
COffscreenGUI::COffscreenGUI() : m_systemColors{0x000000, 0xFFFFFF, 0xECECEC, 0xFFFFFF} {}

COffscreenGUI::~COffscreenGUI()
{
  // The members still exist in the destructor's body, so a cursor freed here can still count
  // itself down.
  if (m_currentCursor != nullptr)
    m_currentCursor->Release();
}

INativeView* COffscreenGUI::CreateView()
{
  return new COffscreenView();
}

INativeWindow* COffscreenGUI::CreateWindow(const SRect& contentRect, uint32_t style)
{
  return new COffscreenWindow(*this, contentRect, style);
}

INativeView* COffscreenGUI::AdoptForeignView(uintptr_t handle)
{
  // The handle is looked up among the live views, and the caller gets that same view, not a new
  // one. An unknown handle or a view already adopted gives null.
  COffscreenView* view = COffscreenView::FromHandle(handle);
  if (view == nullptr || view->IsForeign())
    return nullptr;
  view->SetForeign(true);
  return view;
}

INativeMenu* COffscreenGUI::CreateMenu()
{
  return new COffscreenMenu(*this);
}

INativeCursor* COffscreenGUI::GetSystemCursor(int kind)
{
  // Each call makes a new cursor whose one reference belongs to the caller. A kind outside 0 to 13
  // falls back to the arrow.
  return new COffscreenCursor(*this, kind >= 0 && kind < kCursorKinds ? kind : kArrowKind, std::string());
}

INativeCursor* COffscreenGUI::LoadCursor(const char* name)
{
  if (name == nullptr || m_loadableCursors.count(name) == 0)
    return nullptr;
  // Counts successful loads; an unknown or null name has already returned.
  ++m_cursorLoads;
  return new COffscreenCursor(*this, -1, name);
}

// The current cursor is kept with a reference of the back end's own.
void COffscreenGUI::SetCurrentCursor(INativeCursor* cursor)
{
  if (cursor == m_currentCursor)
    return;
  if (cursor != nullptr)
    cursor->Retain();
  if (m_currentCursor != nullptr)
    m_currentCursor->Release();
  m_currentCursor = cursor;
}

INativeWindow* COffscreenGUI::GetKeyWindow()
{
  return m_keyWindow;
}

bool COffscreenGUI::IsMouseButtonDown(int button)
{
  // Wraps any index into 0 to 31, so that the shift stays defined: 33 tests bit 1 and -1 tests bit
  // 31.
  const int bit = ((button % 32) + 32) % 32;
  return (m_buttons & (1u << bit)) != 0;
}

bool COffscreenGUI::IsModifierKeyDown(int modifier)
{
  return (m_modifiers & ModifierBit(modifier)) != 0;
}

uint32_t COffscreenGUI::GetSystemColor(int index)
{
  if (index < 0 || index > 3)
    return 0;
  return m_systemColors[index];
}

void COffscreenGUI::SetSystemColor(int index, uint32_t colour)
{
  // The mask drops the top byte, so 0xFF336699 is stored as 0x336699; an index outside 0 to 3
  // changes nothing.
  if (index >= 0 && index <= 3)
    m_systemColors[index] = colour & 0xFFFFFF;
}

void COffscreenGUI::ShowAlert(const char* message, const char* title, EAlertStyle style, INativeWindow* owner)
{
  m_alerts.push_back({TextOrEmpty(message), TextOrEmpty(title), 10 + static_cast<int>(style), {}, 0, owner});
}

int COffscreenGUI::ShowMessageBox(const SMessageBox& box)
{
  SShownAlert shown{TextOrEmpty(box.message), TextOrEmpty(box.title), box.type, {}, box.timeoutSeconds, box.owner};
  const int count = std::clamp(box.buttonCount, 0, 4);
  for (int i = 0; i < count; ++i)
    shown.buttons.push_back(TextOrEmpty(box.buttons[i]));
  m_alerts.push_back(shown);
  if (!m_answers.empty())
  {
    const int answer = m_answers.front();
    m_answers.pop_front();
    // A queued answer must name a button that exists: with two buttons 1 is returned as it is,
    // while 5 becomes -1. A box without buttons accepts 0.
    return answer >= 0 && answer < std::max(count, 1) ? answer : -1;
  }
  return box.timeoutSeconds >= 1 ? -1 : 0;
}

int COffscreenGUI::RunPosted()
{
  int ran = 0;
  // The count is taken before the first task runs, so tasks posted meanwhile wait for the next
  // call: with two queued, the first posting a third, this returns 2 and leaves one. The empty
  // check covers a task that drains the queue itself, as a nested RunModal does.
  for (size_t pending = m_tasks.size(); pending > 0 && !m_tasks.empty(); --pending, ++ran)
  {
    std::function<void()> task = std::move(m_tasks.front());
    m_tasks.pop_front();
    task();
  }
  return ran;
}

// The loop runs posted tasks until the session is stopped; with nothing left
// to run it ends, as a loop without any source of events would never return.
void COffscreenGUI::RunModal(INativeWindow& window)
{
  m_modalStack.push_back(&window);
  window.SetModal(true);
  // Looks for the address alone, so the test stays valid when a task has ended the session and
  // destroyed the window.
  const auto running = [&] { return std::find(m_modalStack.begin(), m_modalStack.end(), &window) != m_modalStack.end(); };
  while (running() && !m_tasks.empty())
  {
    std::function<void()> task = std::move(m_tasks.front());
    m_tasks.pop_front();
    task();
  }
  if (running())
    StopModal(window);
}

void COffscreenGUI::StopModal(INativeWindow& window)
{
  const auto found = std::find(m_modalStack.begin(), m_modalStack.end(), &window);
  // Stopping a window without a session does nothing, which lets UnregisterWindow call this for
  // every window.
  if (found == m_modalStack.end())
    return;
  m_modalStack.erase(found);
  window.SetModal(false);
}

void COffscreenGUI::RegisterWindow(COffscreenWindow& window)
{
  m_windows.push_back(&window);
}

void COffscreenGUI::UnregisterWindow(COffscreenWindow& window)
{
  m_windows.erase(std::remove(m_windows.begin(), m_windows.end(), &window), m_windows.end());
  if (m_keyWindow == &window)
    m_keyWindow = nullptr;
  StopModal(window);
  for (COffscreenWindow* other : m_windows)
    if (other->GetOwner() == &window)
      other->SetOwner(nullptr);
}

void COffscreenGUI::MakeKeyWindow(COffscreenWindow* window)
{
  if (window == m_keyWindow)
    return;
  COffscreenWindow* old = m_keyWindow;
  // The new key window is stored before either client hears of it, so GetKeyWindow already answers
  // with it inside both callbacks. The loser is told first.
  m_keyWindow = window;
  if (old != nullptr && old->GetClient() != nullptr)
    old->GetClient()->OnNativeWindowKeyChanged(*old, false);
  if (window != nullptr && window->GetClient() != nullptr)
    window->GetClient()->OnNativeWindowKeyChanged(*window, true);
}
} // namespace Korva::Platform::NativeGUI
