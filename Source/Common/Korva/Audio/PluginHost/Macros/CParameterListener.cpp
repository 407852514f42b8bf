/*
 * Turns the events of a source parameter into commands queued on an invoker. The constructor hooks
 * three member commands to the source; their handlers go through Post, which picks the matching
 * deferred member command and queues it. Removal undoes the hooks and clears m_source, which also
 * tells a deferred handler that the listener is disconnected. Deletion can go through the same
 * queue, behind the commands posted earlier.
 */
#include "Korva/Audio/PluginHost/Macros/CParameterListener.h"

#include "Korva/System/Invokers/IThreadInvoker.h"

#include <memory>
#include <utility>

namespace Korva::Audio::PluginHost {

namespace {
// Deletes a listener when it runs, or when the invoker deletes it unrun.
class CDeleteListener : public virtual Core::ICommand
{
public:
  explicit CDeleteListener(std::unique_ptr<CParameterListener> listener) : m_listener(std::move(listener)) {}
  void Execute() override { m_listener.reset(); }

private:
  std::unique_ptr<CParameterListener> m_listener;
};
} // namespace

CParameterListener::CParameterListener(DataModel::ICaptureParam* source, System::IThreadInvoker* invoker)
    : m_source(source), m_invoker(invoker)
{
  if (m_source == nullptr)
    return;
  m_source->GetBeginCaptureEvent().AddListener(m_onBeginCapture);
  m_source->GetValueChangedEvent().AddListener(m_onValueChanged);
  m_source->GetEndCaptureEvent().AddListener(m_onEndCapture);
}

CParameterListener::~CParameterListener()
{
  // The virtual Disconnect would reach only this class's version here, the derived part being gone
  // already, so the removal is called directly.
  RemoveEventListeners();
}

void CParameterListener::Disconnect()
{
  RemoveEventListeners();
}

void CParameterListener::RemoveEventListeners()
{
  if (m_source == nullptr)
    return;
  m_source->GetBeginCaptureEvent().RemoveListener(&m_onBeginCapture);
  m_source->GetValueChangedEvent().RemoveListener(&m_onValueChanged);
  m_source->GetEndCaptureEvent().RemoveListener(&m_onEndCapture);
  // Clearing the pointer makes a second call return early, as when the destructor follows
  // Disconnect.
  m_source = nullptr;
}

void CParameterListener::DisconnectAndDelete(CParameterListener* listener, System::IThreadInvoker* invoker)
{
  if (listener == nullptr)
    return;
  listener->Disconnect();
  // Ownership is taken before the invoker test, so the early return deletes the listener too.
  std::unique_ptr<CParameterListener> owned(listener);
  if (invoker == nullptr)
    return;
  // A refused post deletes the command, and the listener with it.
  (void)invoker->InvokeAsync(new CDeleteListener(std::move(owned)), /*deleteAfter=*/true);
}

void CParameterListener::OnBeginCapture()
{
  Post(EDeferred::kBeginCapture);
}

void CParameterListener::OnValueChanged()
{
  Post(EDeferred::kValueChanged);
}

void CParameterListener::OnEndCapture()
{
  Post(EDeferred::kEndCapture);
}

void CParameterListener::Post(EDeferred which)
{
  // Tested only when posting: a command queued before SetEnabled(false) still runs.
  if (!IsEnabled() || m_invoker == nullptr)
    return;
  Command* command = nullptr;
  switch (which)
  {
  case EDeferred::kBeginCapture: command = &m_doBeginCapture; break;
  case EDeferred::kValueChanged: command = &m_doValueChanged; break;
  case EDeferred::kEndCapture: command = &m_doEndCapture; break;
  }
  // The command stays the listener's: the queue only borrows it.
  (void)m_invoker->InvokeAsync(command, /*deleteAfter=*/false);
}

} // namespace Korva::Audio::PluginHost
