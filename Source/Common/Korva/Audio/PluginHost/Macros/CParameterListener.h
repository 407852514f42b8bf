#pragma once

#include "Korva/Core/Events/TCommand.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"

#include <atomic>

namespace Korva::System {
class IThreadInvoker;
} // namespace Korva::System

namespace Korva::Audio::PluginHost {

// Watches one hosted parameter and replays its begin-capture, value-changed
// and end-capture events on the thread of the model that owns it. The events
// come on whatever thread moved the parameter (a plug-in's editor or audio
// thread); their handlers only touch the listener's atomic flags and post one
// of the listener's own deferred commands (never handed over) to the invoker,
// so they allocate nothing themselves and take no lock. Derived classes do
// the model work in the deferred handlers.
//
// Lifetime, as the owner must keep it (the model's thread):
// 1. Disconnect before deleting. Once it returns no handler runs again, as
//    long as a source that notifies on other threads serialises its
//    notifications with listener removal (a locked provider, as the hosted
//    parameter adapters have).
// 2. Delete on the invoker's thread behind the deferred commands already
//    queued there: DisconnectAndDelete does both. A command that reaches a
//    disconnected listener finds nothing to act on and does nothing.
// Usage:
//   auto* listener = new CMappedParameter(&invoker, hosted, macro, curve, min, max);
//   ...
//   CParameterListener::DisconnectAndDelete(listener, &invoker);
class CParameterListener
{
public:
  // Adds the three event commands to source's begin-capture, value-changed
  // and end-capture events, in that order. Neither pointer is owned; the
  // invoker must outlive the listener and every command it queued.
  CParameterListener(DataModel::ICaptureParam* source, System::IThreadInvoker* invoker);
  CParameterListener(const CParameterListener&) = delete;
  CParameterListener& operator=(const CParameterListener&) = delete;

  // Removes the event commands from the source (they stay the listener's)
  // and forgets it. Idempotent; model thread.
  virtual void Disconnect();
  // Disconnects when the owner has not.
  virtual ~CParameterListener();

  // Disconnects listener and deletes it behind what is queued for it: posted
  // to invoker (FIFO), or at once without an invoker or when the invoker
  // refuses the post (a refusing invoker runs nothing more). Null is a no-op.
  static void DisconnectAndDelete(CParameterListener* listener, System::IThreadInvoker* invoker);

  // While off, no event is forwarded. Any thread.
  void SetEnabled(bool enabled) { m_enabled.store(enabled, std::memory_order_relaxed); }
  bool IsEnabled() const { return m_enabled.load(std::memory_order_relaxed); }

  // Null after Disconnect.
  DataModel::ICaptureParam* GetSource() const { return m_source; }
  System::IThreadInvoker* GetInvoker() const { return m_invoker; }

protected:
  // On the thread of the event: post the matching deferred command.
  virtual void OnBeginCapture();
  virtual void OnValueChanged();
  virtual void OnEndCapture();
  // On the invoker's thread; nothing here.
  virtual void DoBeginCapture() {}
  virtual void DoValueChanged() {}
  virtual void DoEndCapture() {}

private:
  using Command = Core::TCommand<CParameterListener>;
  enum class EDeferred
  {
    kBeginCapture,
    kValueChanged,
    kEndCapture,
  };

  // Queues one deferred command unless the listener is off.
  void Post(EDeferred which);

  void RemoveEventListeners();

  // Written by Disconnect on the model's thread; the event handlers do not
  // read it.
  DataModel::ICaptureParam* m_source;
  std::atomic<bool> m_enabled{true};
  System::IThreadInvoker* m_invoker;
  // Added to the source's events.
  Command m_onBeginCapture{this, &CParameterListener::OnBeginCapture};
  Command m_onValueChanged{this, &CParameterListener::OnValueChanged};
  Command m_onEndCapture{this, &CParameterListener::OnEndCapture};
  // Posted to the invoker.
  Command m_doBeginCapture{this, &CParameterListener::DoBeginCapture};
  Command m_doValueChanged{this, &CParameterListener::DoValueChanged};
  Command m_doEndCapture{this, &CParameterListener::DoEndCapture};
};

} // namespace Korva::Audio::PluginHost
