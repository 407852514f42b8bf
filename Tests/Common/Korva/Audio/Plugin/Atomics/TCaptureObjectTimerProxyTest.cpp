#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "Korva/Audio/Plugin/Atomics/TCaptureObjectTimerProxy.h"
#include "Korva/Audio/Plugin/Factories/TMTRefCountCaptureObjectFactory.h"
#include "Korva/Core/Events/ICommand.h"
#include "Korva/DataModel/Objects/Properties/CEmptyDynamicPropertyValue.h"
#include "Korva/System/Locks/CCriticalSection.h"

namespace Korva::DataModel {
namespace {

using Objects::IConstCustomPropertyInfo;

class CValue : public Objects::CEmptyDynamicPropertyValue
{
public:
  IDynamicPropertyValue* Clone() const override { return new CValue(*this); }
  bool IsEqual(const IDynamicPropertyValue&) const override { return false; }
};

template <typename TCall>
class TCallCommand : public Core::ICommand
{
public:
  explicit TCallCommand(TCall call) : m_call(std::move(call)) {}
  void Execute() override { m_call(); }

private:
  TCall m_call;
};

// A state change holds its source's lock and pauses the proxy from its own
// thread, while the proxy's tick tells listeners of a change, and a listener
// reads the value again under that same lock. The pause must not wait for a
// listener: before, the tick fired value-changed under the proxy's lock, so
// the pause waited for the listener, which waited for the state change.
TEST(TConstCaptureObjectTimerProxyTest, APauseDoesNotWaitForAValueChangedListener)
{
  System::CCriticalSection stateLock;
  Audio::Plugin::TMTRefCountCaptureObjectFactory<IConstCustomPropertyInfo> source;
  source.SetLock(&stateLock);
  TConstCaptureObjectTimerProxy<IConstCustomPropertyInfo> proxy(source, nullptr);
  source.SetValue(CValue());

  std::atomic<bool> paused{false};
  bool pausedDuringTheListener = false;
  std::thread stateChange;
  TCallCommand listener([&] {
    std::promise<void> holding;
    stateChange = std::thread([&] {
      stateLock.Lock();
      holding.set_value();
      proxy.EnableValueUpdate(false);
      paused.store(true);
      stateLock.Unlock();
    });
    holding.get_future().wait();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!paused.load() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    pausedDuringTheListener = paused.load();
  });
  proxy.GetValueChangedEvent().AddListener(listener);
  proxy.UpdateValue();
  stateChange.join();
  proxy.GetValueChangedEvent().RemoveListener(&listener);
  EXPECT_TRUE(pausedDuringTheListener) << "the pause waited for the value-changed listener";
}

} // namespace
} // namespace Korva::DataModel
