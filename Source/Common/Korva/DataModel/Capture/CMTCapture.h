#pragma once

#include "Korva/Core/Values/ICapture.h"
#include "Korva/System/Invokers/CMTEventProvider.h"

#include <atomic>
#include <cstdint>

namespace Korva::DataModel {
// A capture flag for whole operations (a plug-in-wide gesture, a hosted
// plug-in's edit) that any thread may begin and end. No lock: the
// compare-and-swap on the state lets exactly one caller make each transition,
// so there is one begin notification per capture and one end per end,
// whatever threads race. A begin while capturing and an end while idle are
// ignored.
class CMTCapture : public virtual Core::ICapture
{
public:
  CMTCapture() = default;
  CMTCapture(const CMTCapture&) = delete;
  CMTCapture& operator=(const CMTCapture&) = delete;

  Core::IEventProvider& GetBeginCaptureEvent() override { return m_beginCapture; }
  Core::IEventProvider& GetEndCaptureEvent() override { return m_endCapture; }
  bool IsCapturing() const override { return m_state.load(std::memory_order_acquire) == kCapturing; }
  void BeginCapture() override;
  void EndCapture() override;

private:
  static constexpr std::int32_t kIdle = 0;
  static constexpr std::int32_t kCapturing = 1;

  System::CMTEventProvider m_beginCapture;
  System::CMTEventProvider m_endCapture;
  std::atomic<std::int32_t> m_state{kIdle};
};
} // namespace Korva::DataModel
