#pragma once

#include <atomic>

namespace Korva::Audio::Plugin {

// A setting field that the audio thread reads while another thread (a state
// load, the settings dialog) writes it. Each access is a relaxed atomic: no
// torn words and no data race, but no order between fields either, so a
// block may see a setting half updated, which the MIDI handling tolerates.
// Copies read the source field by field.
template <typename T>
class TRelaxedAtomic
{
public:
  TRelaxedAtomic(T value = T()) : m_value(value) {}
  TRelaxedAtomic(const TRelaxedAtomic& source) : m_value(source.Load()) {}
  TRelaxedAtomic& operator=(const TRelaxedAtomic& source)
  {
    Store(source.Load());
    return *this;
  }
  TRelaxedAtomic& operator=(T value)
  {
    Store(value);
    return *this;
  }

  T Load() const { return m_value.load(std::memory_order_relaxed); }
  void Store(T value) { m_value.store(value, std::memory_order_relaxed); }
  operator T() const { return Load(); }

private:
  std::atomic<T> m_value;
};

} // namespace Korva::Audio::Plugin
