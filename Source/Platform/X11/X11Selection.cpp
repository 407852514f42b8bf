/*
 * Moves selection data between this client and others through window properties. To fetch, Request
 * asks the owner to write into the KORVA_SELECTION property of the requestor and waits for its
 * SelectionNotify; only then does ReadProperty take the value and delete it. Large data goes on to
 * ReadIncrementally, where each deletion asks for the next piece. As every fetch uses that one
 * property, transfers to the same requestor must not overlap. To serve, AnswerSelectionRequest
 * writes the data into the other client's property and then notifies it.
 */
#include "Platform/X11/X11Selection.h"

#include "Platform/AppKit/CPasteboard.h"
#include "Platform/X11/CX11GUI.h"
#include "Platform/X11/X11Handles.h"
#include "Platform/X11/X11TransferData.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <chrono>
#include <poll.h>
#include <string>

namespace Korva::Platform::X11 {
namespace {
// What IsWanted looks for, handed through Xlib as an untyped pointer; message counts only when
// type is ClientMessage.
struct SWanted
{
  Window window;
  int type;
  Atom message;
};

// Xlib runs this predicate while it holds the display, so it may only look at the event and must
// not call Xlib.
Bool IsWanted(Display*, XEvent* event, XPointer argument)
{
  const auto* wanted = reinterpret_cast<const SWanted*>(argument);
  // For a SelectionNotify, xany.window is the requestor, as both are the first field after the
  // common header.
  if (event->xany.window != wanted->window || event->type != wanted->type)
    return False;
  return wanted->type != ClientMessage || event->xclient.message_type == wanted->message ? True : False;
}

struct SWantedProperty
{
  Window window;
  Atom property;
};

// Our own deletions of the property also raise PropertyNotify, with the state PropertyDelete; the
// test of the state keeps them from passing as new pieces.
Bool IsNewValueOfProperty(Display*, XEvent* event, XPointer argument)
{
  const auto* wanted = reinterpret_cast<const SWantedProperty*>(argument);
  return event->type == PropertyNotify && event->xproperty.window == wanted->window &&
                 event->xproperty.atom == wanted->property && event->xproperty.state == PropertyNewValue
             ? True
             : False;
}

// Waits for one event the predicate takes, leaving every other event
// queued; false after the time-out.
bool WaitForMatch(Display* display, Bool (*matches)(Display*, XEvent*, XPointer), XPointer argument, XEvent& event)
{
  // A fixed end time, so that unrelated events waking the poll do not extend the wait.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSelectionTimeoutMs);
  while (!XCheckIfEvent(display, &event, matches, argument))
  {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // Less than a millisecond left counts as none. A negative time-out must not reach poll, which
    // would then wait without limit.
    if (left.count() <= 0)
      return false;
    pollfd descriptor{ConnectionNumber(display), POLLIN, 0};
    poll(&descriptor, 1, static_cast<int>(left.count()));
    // Brings what has arrived into Xlib's queue, where the next check looks for a match.
    XEventsQueued(display, QueuedAfterReading);
  }
  return true;
}

std::string AtomName(Display* display, Atom atom)
{
  // None names no atom, and asking the server for its name would be an error.
  if (atom == None)
    return {};
  char* name = XGetAtomName(display, atom);
  if (name == nullptr)
    return {};
  std::string text(name);
  XFree(name);
  return text;
}

// On failure type still tells the caller why: None when the property does not exist, INCR when the
// owner will send the data in pieces. ConvertSelection and ReadIncrementally both rely on this.
bool ReadProperty(CX11GUI& gui, Window window, Atom property, std::vector<unsigned char>& data, Atom& type,
                  int& format)
{
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* raw = nullptr;
  // The length is asked in units of 4 bytes, whatever the format of the property.
  const long longs = static_cast<long>(kMaxTransferBytes / 4);
  if (XGetWindowProperty(gui.GetDisplay(), window, property, 0, longs, True, AnyPropertyType, &type, &format, &count,
                         &after, &raw) != Success)
    return false;
  // Takes over Xlib's buffer, so that each return below frees it.
  CXData owned(raw);
  // Bytes left over mean the value exceeds the limit, and the server then keeps the property. An
  // empty property is no failure: Xlib still hands out a buffer for it, and data ends up empty.
  if (raw == nullptr || after != 0 || type == gui.GetAtom("INCR"))
    return false;
  // Xlib stores 32-bit items as C longs: where a long has 8 bytes, 3 atoms take 24 bytes, not 12.
  const size_t bytes = format == 32 ? count * sizeof(long) : format == 16 ? count * 2 : count;
  data.assign(raw, raw + bytes);
  return true;
}

// Whether the owner answered is told apart from whether it gave the data
// (it may refuse a target).
bool Request(CX11GUI& gui, Window requestor, Atom selection, Atom target, Time time, bool& answered)
{
  Display* display = gui.GetDisplay();
  XConvertSelection(display, selection, target, gui.GetAtom("KORVA_SELECTION"), requestor, time);
  XFlush(display);
  XEvent event{};
  // A refusal arrives as a SelectionNotify whose property is None, so answered is true although
  // the function returns false.
  answered = WaitForEvent(display, requestor, SelectionNotify, None, event);
  return answered && event.xselection.property != None;
}
} // namespace

bool WaitForEvent(Display* display, Window window, int type, Atom message, XEvent& event)
{
  SWanted wanted{window, type, message};
  return WaitForMatch(display, IsWanted, reinterpret_cast<XPointer>(&wanted), event);
}

bool ConvertSelection(CX11GUI& gui, Window requestor, Atom selection, Atom target, Time time,
                      std::vector<unsigned char>& data)
{
  bool answered = false;
  if (!Request(gui, requestor, selection, target, time, answered))
    return false;
  Atom type = None;
  int format = 0;
  const Atom property = gui.GetAtom("KORVA_SELECTION");
  // Only data made of bytes is accepted; a value in 16- or 32-bit items is read, and so deleted,
  // but reported as a failure.
  if (ReadProperty(gui, requestor, property, data, type, format))
    return format == 8;
  // Reading the INCR notice deleted it, which starts the pieces.
  return type == gui.GetAtom("INCR") && ReadIncrementally(gui, requestor, property, data);
}

// Each piece comes as a new value of the property after we deleted the one
// before; an empty one ends the transfer. A notice of a value already read
// (or of the INCR notice itself) finds the property gone and is passed over.
bool ReadIncrementally(CX11GUI& gui, Window requestor, Atom property, std::vector<unsigned char>& data)
{
  Display* display = gui.GetDisplay();
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, requestor, &attributes) == 0)
    return false;
  // XSelectInput replaces the whole mask, so the events already selected are passed along with the
  // new one.
  if ((attributes.your_event_mask & PropertyChangeMask) == 0)
    XSelectInput(display, requestor, attributes.your_event_mask | PropertyChangeMask);
  data.clear();
  SWantedProperty wanted{requestor, property};
  bool checkFirst = (attributes.your_event_mask & PropertyChangeMask) == 0;
  for (;;)
  {
    // A window that did not hear property changes before may have missed
    // the first piece's notice: the property is looked at once without one.
    XEvent event{};
    if (!checkFirst && !WaitForMatch(display, IsNewValueOfProperty, reinterpret_cast<XPointer>(&wanted), event))
      return false;
    checkFirst = false;
    std::vector<unsigned char> piece;
    Atom type = None;
    int format = 0;
    if (!ReadProperty(gui, requestor, property, piece, type, format))
    {
      // No property means its value was taken in an earlier round, so the loop waits for the next
      // notice. Any other failure ends the transfer.
      if (type == None)
        continue;
      return false;
    }
    // ReadProperty limits a single piece; this limits their sum.
    if (format != 8 || data.size() + piece.size() > kMaxTransferBytes)
      return false;
    if (piece.empty())
      return true;
    data.insert(data.end(), piece.begin(), piece.end());
  }
}

std::vector<Atom> ReadSelectionTargets(CX11GUI& gui, Window requestor, Atom selection, Time time, bool& answered)
{
  std::vector<Atom> targets;
  std::vector<unsigned char> data;
  Atom type = None;
  int format = 0;
  if (!Request(gui, requestor, selection, gui.GetAtom("TARGETS"), time, answered) ||
      !ReadProperty(gui, requestor, gui.GetAtom("KORVA_SELECTION"), data, type, format) || format != 32)
    return targets;
  // The bytes are the C longs ReadProperty copied, one for each atom, hence the division by
  // sizeof(long) below.
  const auto* atoms = reinterpret_cast<const long*>(data.data());
  // At most 256 targets are taken, however many the owner lists.
  for (size_t i = 0; i < data.size() / sizeof(long) && i < 256; ++i)
    targets.push_back(static_cast<Atom>(atoms[i]));
  return targets;
}

std::vector<Atom> TargetsOfPasteboard(CX11GUI& gui, CPasteboard& pasteboard)
{
  std::vector<Atom> atoms;
  for (const std::string& type : pasteboard.GetTypes())
    for (const std::string& target : TargetsOfPasteboardType(type))
    {
      const Atom atom = gui.GetAtom(target.c_str());
      // Several types may share a target; the first mention keeps its place, which preserves the
      // order of preference.
      if (std::find(atoms.begin(), atoms.end(), atom) == atoms.end())
        atoms.push_back(atom);
    }
  return atoms;
}

void AnswerSelectionRequest(CX11GUI& gui, const XSelectionRequestEvent& request, CPasteboard* pasteboard)
{
  Display* display = gui.GetDisplay();
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.display = display;
  reply.xselection.requestor = request.requestor;
  reply.xselection.selection = request.selection;
  reply.xselection.target = request.target;
  reply.xselection.time = request.time;
  // The reply starts as a refusal and becomes a success only where data was written. With no
  // pasteboard, an unknown target or no data, it goes out as it is, so the requestor need not wait
  // for its time-out.
  reply.xselection.property = None;
  // Older clients may send no property; by convention the target's atom then names it.
  const Atom property = request.property != None ? request.property : request.target;
  if (pasteboard != nullptr)
  {
    if (request.target == gui.GetAtom("TARGETS"))
    {
      std::vector<Atom> targets = TargetsOfPasteboard(gui, *pasteboard);
      targets.push_back(gui.GetAtom("TARGETS"));
      // Format 32 expects an array of C longs, which Atom matches, so the vector can be passed
      // directly.
      XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(targets.data()), static_cast<int>(targets.size()));
      reply.xselection.property = property;
    }
    else
    {
      const std::string target = AtomName(display, request.target);
      const std::string type = PasteboardTypeOfTarget(target);
      const CPasteboard::CData data = type.empty() ? nullptr : pasteboard->GetData(type);
      if (data)
      {
        const std::vector<unsigned char> encoded = EncodeTransferData(target, data->data(), data->size());
        XChangeProperty(display, request.requestor, property, request.target, 8, PropModeReplace, encoded.data(),
                        static_cast<int>(encoded.size()));
        reply.xselection.property = property;
      }
    }
  }
  // The property is written before this notice, since the requestor reads it on receipt. With an
  // empty event mask the event goes to the client that created the window.
  XSendEvent(display, request.requestor, False, NoEventMask, &reply);
  // Sends the reply at once; it could otherwise stay in the output buffer while the other client
  // waits.
  XFlush(display);
}
} // namespace Korva::Platform::X11
