/*
 * Counts the holders of one native context and ends the record with the last of them.
 */
#include "Korva/Graphics/Bitmaps/CBitmapData.h"

namespace Korva::Graphics {
CBitmapData* CBitmapData::Create(NativeContextRef context) { return new CBitmapData(context); }

CBitmapData::~CBitmapData()
{
  if (m_owned && m_context != nullptr)
    m_context->Release();
}

void CBitmapData::AddHolder()
{
  m_holders.fetch_add(1, std::memory_order_seq_cst);
  m_changed.Notify();
}

void CBitmapData::RemoveHolder()
{
  // fetch_sub returns the count before the change, so 1 means this was the last holder.
  if (m_holders.fetch_sub(1, std::memory_order_seq_cst) == 1)
    delete this;
}

NativeContextRef CBitmapData::DetachNativeContext()
{
  NativeContextRef context = m_context;
  // With null here the destructor releases nothing.
  m_context = nullptr;
  return context;
}
} // namespace Korva::Graphics
