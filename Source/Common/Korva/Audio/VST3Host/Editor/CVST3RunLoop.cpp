/*
 * Serves a plug-in's descriptors and timers from the toolkit's run loop. Registering wraps a
 * descriptor in a source kept in m_sources, or starts a repeating timer recorded in m_timers.
 * Unregistering removes every entry of the given handler, and Clear removes whatever is left.
 * Entries leave the loop before they are given up, and sources are then passed to a
 * CRetiredSources task instead of being freed on the spot, since the call may come from one of
 * their own handlers.
 */
#include "Korva/Audio/VST3Host/Editor/CVST3RunLoop.h"

#include "Platform/NativeGUI/GUIThread.h"
#include "Platform/NativeGUI/RunLoop/CRunLoop.h"

#include <poll.h>

#include <algorithm>

namespace Korva::Audio::VST3Host {
namespace NG = Platform::NativeGUI;
using Steinberg::kInvalidArgument;
using Steinberg::kResultFalse;
using Steinberg::kResultOk;

// The loop asks every source on every pass; the handler runs only when its
// descriptor is readable (or hung up, which the plug-in must hear of too).
class CVST3RunLoop::CDescriptorSource : public NG::IRunLoopSource
{
public:
  CDescriptorSource(Steinberg::Linux::IEventHandler* handler, int fd)
      : m_handler(TVST3Ptr<Steinberg::Linux::IEventHandler>::Share(handler)), m_fd(fd)
  {}
  int GetFileDescriptor() const override { return m_fd; }
  // Nothing is buffered here; readiness is found out by the poll in DispatchInput.
  bool HasPendingInput() override { return false; }
  void DispatchInput() override
  {
    // The zero timeout keeps the GUI thread from blocking. poll reports POLLHUP and POLLERR
    // without being asked for them. A descriptor that is no longer open yields POLLNVAL, which is
    // not in the mask, so the handler is not called for it.
    pollfd descriptor{m_fd, POLLIN, 0};
    if (poll(&descriptor, 1, 0) > 0 && (descriptor.revents & (POLLIN | POLLHUP | POLLERR)) != 0)
      m_handler->onFDIsSet(m_fd);
  }
  void BeforeWaiting() override {}
  Steinberg::Linux::IEventHandler* GetHandler() const { return m_handler.Get(); }

private:
  TVST3Ptr<Steinberg::Linux::IEventHandler> m_handler;
  int m_fd;
};

namespace {
// Removed sources are freed on the loop's next pass: a handler may remove
// its own source (and drop the last reference to itself) while the loop is
// inside it.
class CRetiredSources : public NG::IRunLoopTask
{
public:
  // A template, because a vector of pointers to a derived source does not convert to a vector of
  // base pointers; each element is moved over singly.
  template <class Source>
  explicit CRetiredSources(std::vector<std::unique_ptr<Source>> sources)
  {
    for (auto& source : sources)
      m_sources.push_back(std::move(source));
  }
  // Empty on purpose: the sources are freed when the task itself is destroyed.
  void Run() override {}

private:
  std::vector<std::unique_ptr<NG::IRunLoopSource>> m_sources;
};
} // namespace

CVST3RunLoop::CVST3RunLoop(NG::CRunLoop* loop) : m_loop(loop != nullptr ? *loop : NG::CRunLoop::GetMain()) {}

CVST3RunLoop::~CVST3RunLoop()
{
  // The loop refers to the sources and to callbacks with plain handler pointers, so they have to
  // be taken out before the members go.
  Clear();
}

Steinberg::tresult PLUGIN_API CVST3RunLoop::queryInterface(const Steinberg::TUID iid, void** object)
{
  if (object == nullptr)
    return kInvalidArgument;
  *object = nullptr;
  if (Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::FUnknown::iid) ||
      Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::Linux::IRunLoop::iid))
    *object = static_cast<Steinberg::Linux::IRunLoop*>(this);
  return *object != nullptr ? kResultOk : Steinberg::kNoInterface;
}

Steinberg::tresult PLUGIN_API CVST3RunLoop::registerEventHandler(Steinberg::Linux::IEventHandler* handler,
                                                                 Steinberg::Linux::FileDescriptor fd)
{
  KORVA_ASSERT_GUI_THREAD("IRunLoop::registerEventHandler");
  if (handler == nullptr || fd < 0)
    return kInvalidArgument;
  // Owned through a pointer, so the object the loop refers to stays where it is when the vector
  // grows.
  m_sources.push_back(std::make_unique<CDescriptorSource>(handler, fd));
  m_loop.AddSource(*m_sources.back());
  return kResultOk;
}

// Every descriptor of the handler goes (JUCE registers several under one).
Steinberg::tresult PLUGIN_API CVST3RunLoop::unregisterEventHandler(Steinberg::Linux::IEventHandler* handler)
{
  if (handler == nullptr)
    return kInvalidArgument;
  std::vector<std::unique_ptr<CDescriptorSource>> removed;
  for (auto source = m_sources.begin(); source != m_sources.end();)
  {
    if ((*source)->GetHandler() != handler)
    {
      ++source;
      continue;
    }
    // The loop forgets the source first, then ownership moves to the removed list. With sources of
    // handlers A, B, A, removing A leaves B and retires two.
    m_loop.RemoveSource(**source);
    removed.push_back(std::move(*source));
    source = m_sources.erase(source);
  }
  if (removed.empty())
    return kResultFalse;
  m_loop.Perform(std::make_unique<CRetiredSources>(std::move(removed)), NG::kRunLoopCommonModes);
  return kResultOk;
}

Steinberg::tresult PLUGIN_API CVST3RunLoop::registerTimer(Steinberg::Linux::ITimerHandler* handler,
                                                          Steinberg::Linux::TimerInterval milliseconds)
{
  KORVA_ASSERT_GUI_THREAD("IRunLoop::registerTimer");
  if (handler == nullptr || milliseconds == 0)
    return kInvalidArgument;
  STimer timer;
  timer.handler = TVST3Ptr<Steinberg::Linux::ITimerHandler>::Share(handler);
  // With 40 ms registered at time 1000, the first call is due at 1040 and the repeat interval is
  // 40.
  const double interval = static_cast<double>(milliseconds);
  // The loop keeps the callback; the handler it names is held here until
  // the timer is removed.
  timer.id = m_loop.AddTimer([handler] { handler->onTimer(); }, NG::CRunLoop::NowMs() + interval, interval,
                             NG::kRunLoopCommonModes);
  m_timers.push_back(std::move(timer));
  return kResultOk;
}

Steinberg::tresult PLUGIN_API CVST3RunLoop::unregisterTimer(Steinberg::Linux::ITimerHandler* handler)
{
  const auto first = std::find_if(m_timers.begin(), m_timers.end(),
                                  [handler](const STimer& timer) { return timer.handler.Get() == handler; });
  // A null handler matches no entry anyway, since registerTimer refuses null.
  if (handler == nullptr || first == m_timers.end())
    return kResultFalse;
  for (auto timer = first; timer != m_timers.end();)
  {
    if (timer->handler.Get() != handler)
    {
      ++timer;
      continue;
    }
    // Stopped before the entry is erased: the callback has a plain pointer, and erasing drops the
    // reference that keeps the handler alive.
    m_loop.RemoveTimer(timer->id);
    timer = m_timers.erase(timer);
  }
  return kResultOk;
}

void CVST3RunLoop::Clear()
{
  for (const auto& source : m_sources)
    m_loop.RemoveSource(*source);
  // The check avoids posting an empty task when Clear runs again, as it does when the owner clears
  // the loop before destroying it.
  if (!m_sources.empty())
    m_loop.Perform(std::make_unique<CRetiredSources>(std::move(m_sources)), NG::kRunLoopCommonModes);
  // A moved-from vector has unspecified contents; clearing makes it empty for certain.
  m_sources.clear();
  for (const STimer& timer : m_timers)
    m_loop.RemoveTimer(timer.id);
  m_timers.clear();
}
} // namespace Korva::Audio::VST3Host
