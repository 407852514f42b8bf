#pragma once

#include <cstdint>

namespace Korva::Platform::NativeGUI {
// The modes a run loop runs in. Timers and sources serve every mode; a
// performed task names the modes it may run in. The default mode is the
// application's loop, the modal-panel mode a modal window's or alert's loop,
// the event-tracking mode a loop that follows one gesture (a pop-up menu).
enum ERunLoopMode : unsigned
{
  kRunLoopDefaultMode = 1u,
  kRunLoopModalPanelMode = 2u,
  kRunLoopEventTrackingMode = 4u,
  kRunLoopCommonModes = 7u,
};

// Work handed to a run loop from any thread. The loop owns it: it runs it
// once on its thread and then deletes it, or deletes it without running it
// when the loop goes first; the destructor tells which by whether Run came.
class IRunLoopTask
{
public:
  virtual void Run() = 0;
  virtual ~IRunLoopTask() = default;
};

// A file descriptor the loop watches for input (the X connection). The loop
// calls it on its own thread only.
class IRunLoopSource
{
public:
  virtual int GetFileDescriptor() const = 0;
  // Input already read from the descriptor and waiting in a queue of the
  // source's own (Xlib's): the loop does not sleep while there is some.
  virtual bool HasPendingInput() = 0;
  // Handles what is readable or queued, without blocking.
  virtual void DispatchInput() = 0;
  // Last call before the loop sleeps: pending output goes out (drawing,
  // requests to the server).
  virtual void BeforeWaiting() = 0;
  virtual ~IRunLoopSource() = default;
};

using RunLoopTimerId = uint64_t;
} // namespace Korva::Platform::NativeGUI
