#include "Platform/X11/CX11Clipboard.h"

#include "Platform/AppKit/CPasteboard.h"
#include "Platform/X11/CX11GUI.h"
#include "Platform/X11/X11Selection.h"
#include "Platform/X11/X11TransferData.h"

#include <X11/extensions/Xfixes.h>

#include <string>
#include <vector>

namespace Korva::Platform::X11 {
namespace {
std::string AtomName(Display* display, Atom atom)
{
  char* name = atom != None ? XGetAtomName(display, atom) : nullptr;
  if (name == nullptr)
    return {};
  std::string text(name);
  XFree(name);
  return text;
}
} // namespace

CX11Clipboard::CX11Clipboard(CX11GUI& gui) : m_gui(gui)
{
  XSetWindowAttributes attributes{};
  attributes.event_mask = PropertyChangeMask;
  Display* display = gui.GetDisplay();
  m_window = XCreateWindow(display, gui.GetRootWindow(), -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent,
                           CWEventMask, &attributes);
  int errorBase = 0;
  if (XFixesQueryExtension(display, &m_fixesEventBase, &errorBase))
    XFixesSelectSelectionInput(display, m_window, gui.GetAtom("CLIPBOARD"),
                               XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                   XFixesSelectionClientCloseNotifyMask);
  else
    m_fixesEventBase = -1;
}

CX11Clipboard::~CX11Clipboard()
{
  XDestroyWindow(m_gui.GetDisplay(), m_window);
}

void CX11Clipboard::Export()
{
  Display* display = m_gui.GetDisplay();
  const Atom clipboard = m_gui.GetAtom("CLIPBOARD");
  XSetSelectionOwner(display, clipboard, m_window, m_gui.GetLastEventTime());
  m_owner = XGetSelectionOwner(display, clipboard) == m_window;
  XFlush(display);
}

// Another client's copy replaces ours in the pasteboard, type by type as
// far as we know them.
void CX11Clipboard::Import()
{
  Display* display = m_gui.GetDisplay();
  const Atom clipboard = m_gui.GetAtom("CLIPBOARD");
  // The owner's reply comes after every notice the server sent before it.
  const Window owner = XGetSelectionOwner(display, clipboard);
  if (m_fixesEventBase >= 0)
  {
    XEvent notice;
    while (XCheckTypedWindowEvent(display, m_window, m_fixesEventBase + XFixesSelectionNotify, &notice))
      (void)HandleEvent(notice);
    if (!m_changed)
      return;
  }
  if (owner == None || owner == m_window)
    return;
  // A copy that fails to come over is not asked for again until the next
  // one: an owner that never answers would stall every poll.
  m_changed = false;
  m_owner = false;
  const Time time = m_gui.GetLastEventTime();
  // The other client's copy replaced what the pasteboard held, whether or
  // not it comes over: a paste never gives the copy before it.
  CPasteboard* general = CPasteboard::GetGeneral();
  bool answered = false;
  std::vector<Atom> targets = ReadSelectionTargets(m_gui, m_window, clipboard, time, answered);
  // An owner that refuses TARGETS may still give text; one that did not
  // answer at all would hold the paste (and the GUI) as long again.
  if (!answered)
  {
    general->ClearContents();
    return;
  }
  if (targets.empty())
    targets.push_back(m_gui.GetAtom("UTF8_STRING"));
  bool cleared = false;
  for (const Atom target : targets)
  {
    const std::string name = AtomName(display, target);
    const std::string type = PasteboardTypeOfTarget(name);
    if (type.empty() || (cleared && general->GetData(type)))
      continue;
    std::vector<unsigned char> raw;
    std::vector<unsigned char> decoded;
    if (!ConvertSelection(m_gui, m_window, clipboard, target, time, raw) ||
        !DecodeTransferData(name, raw.data(), raw.size(), decoded))
      continue;
    if (!cleared)
    {
      general->ClearContents();
      cleared = true;
    }
    general->AddType(type);
    general->SetData(type, decoded.data(), decoded.size());
  }
  if (!cleared)
    general->ClearContents();
}

bool CX11Clipboard::HandleEvent(XEvent& event)
{
  const Atom clipboard = m_gui.GetAtom("CLIPBOARD");
  if (m_fixesEventBase >= 0 && event.type == m_fixesEventBase + XFixesSelectionNotify)
  {
    const auto& notice = reinterpret_cast<const XFixesSelectionNotifyEvent&>(event);
    if (notice.window != m_window || notice.selection != clipboard)
      return false;
    if (notice.owner != m_window)
      m_changed = true;
    return true;
  }
  if (event.type == SelectionClear && event.xselectionclear.selection == clipboard &&
      event.xselectionclear.window == m_window)
  {
    m_owner = false;
    return true;
  }
  if (event.type == SelectionRequest && event.xselectionrequest.selection == clipboard &&
      event.xselectionrequest.owner == m_window)
  {
    AnswerSelectionRequest(m_gui, event.xselectionrequest, m_owner ? CPasteboard::GetGeneral() : nullptr);
    return true;
  }
  return false;
}
} // namespace Korva::Platform::X11
