#include "Korva/Graphics/Bitmaps/CSharedBitmapProxy.h"

namespace Korva::Graphics {
CSharedBitmapProxy::CSharedBitmapProxy(ISharedBitmap* wrapped) : m_data(new CData)
{
  m_data->wrapped = wrapped;
}

// Notified before the count drops: once it has dropped, another holder may
// free the data at any moment.
CSharedBitmapProxy::~CSharedBitmapProxy()
{
  m_data->shared.Notify();
  if (m_data->count.fetch_sub(1, std::memory_order_acq_rel) != 1)
    return;
  delete m_data->wrapped;
  delete m_data;
}

ISharedBitmap* CSharedBitmapProxy::Share() const
{
  m_data->count.fetch_add(1, std::memory_order_relaxed);
  m_data->shared.Notify();
  return new CSharedBitmapProxy(m_data);
}

ISharedBitmap* CSharedBitmapProxy::Share() { return static_cast<const CSharedBitmapProxy*>(this)->Share(); }
} // namespace Korva::Graphics
