#pragma once

#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Graphics/Bitmaps/IBitmap.h"

#include <atomic>
#include <cstdint>

namespace Korva::Graphics {
// The shared record behind bitmaps: one native context and the count of its
// holders (bitmaps, shares, images). The count changes atomically with a
// full barrier, so holders may let go on different threads; the last one
// frees the record and, when it owns it, the context.
class CBitmapData
{
public:
  // One holder; the data owns the context (which may be null).
  static CBitmapData* Create(NativeContextRef context);

  CBitmapData(const CBitmapData&) = delete;
  CBitmapData& operator=(const CBitmapData&) = delete;

  void AddHolder();
  void RemoveHolder();
  std::int32_t GetHolderCount() const { return m_holders.load(std::memory_order_seq_cst); }

  NativeContextRef GetNativeContext() const { return m_context; }
  // Forgets the context without releasing it.
  NativeContextRef DetachNativeContext();
  void SetOwned(bool owned) { m_owned = owned; }
  Core::CEventProvider& GetChangeEvent() { return m_changed; }

private:
  explicit CBitmapData(NativeContextRef context) : m_context(context) {}
  ~CBitmapData();

  bool m_owned = true;
  Core::CEventProvider m_changed;
  NativeContextRef m_context;
  std::atomic<std::int32_t> m_holders{1};
};
} // namespace Korva::Graphics
