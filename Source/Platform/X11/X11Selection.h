#pragma once

#include <X11/Xlib.h>

#include <vector>

namespace Korva::Platform {
class CPasteboard;
}

// The selection transfers drag and drop and the clipboard share: asking
// another client for the data of a selection, answering their requests
// from one of our pasteboards, and waiting a bounded time for one event.
namespace Korva::Platform::X11 {
class CX11GUI;

// How long we wait for another client's answer.
constexpr int kSelectionTimeoutMs = 2000;

// Waits for one event of that type (a client message of that type) to the
// window, leaving every other event queued; false after the time-out.
bool WaitForEvent(Display* display, Window window, int type, Atom message, XEvent& event);
// The bytes of the selection in that target, through the property of the
// requestor, in one piece or in the pieces of INCR (large texts); false
// when the owner refused, did not answer (the time-out holds for each
// piece), or sent more than the transfer limit.
bool ConvertSelection(CX11GUI& gui, Window requestor, Atom selection, Atom target, Time time,
                      std::vector<unsigned char>& data);
// The pieces of an INCR transfer into the requestor's property, once the
// INCR notice was read (and so deleted).
bool ReadIncrementally(CX11GUI& gui, Window requestor, Atom property, std::vector<unsigned char>& data);
// The targets the owner of the selection offers (TARGETS); empty when it
// refuses or does not answer, which answered tells apart.
std::vector<Atom> ReadSelectionTargets(CX11GUI& gui, Window requestor, Atom selection, Time time, bool& answered);
// Answers another client's request from the pasteboard: TARGETS lists its
// types as X targets; a target of one of its types gets that data.
void AnswerSelectionRequest(CX11GUI& gui, const XSelectionRequestEvent& request, CPasteboard* pasteboard);
// The X targets of every type on the pasteboard, the preferred first.
std::vector<Atom> TargetsOfPasteboard(CX11GUI& gui, CPasteboard& pasteboard);
} // namespace Korva::Platform::X11
