#pragma once

#include "Korva/Core/Values/TIValue.h"
#include "Korva/System/Invokers/CMTEventProvider.h"

#include <atomic>

namespace Korva::Audio::Plugin {

// An observable value that any thread may read while another sets it: the
// value is atomic and its change event a multi-thread provider, notified on
// the setting thread only when the value changed.
template <typename T>
class TAtomicValue : public virtual Core::TIValue<T>
{
public:
  explicit TAtomicValue(T initial = T()) : m_value(initial) {}
  TAtomicValue(const TAtomicValue&) = delete;
  TAtomicValue& operator=(const TAtomicValue&) = delete;

  Core::IEventProvider& GetValueChangedEvent() override { return m_changed; }
  T GetValue() const override { return m_value.load(std::memory_order_acquire); }
  void SetValue(T value) override
  {
    if (m_value.exchange(value, std::memory_order_acq_rel) != value)
      m_changed.Notify();
  }

private:
  std::atomic<T> m_value;
  System::CMTEventProvider m_changed;
};

} // namespace Korva::Audio::Plugin
