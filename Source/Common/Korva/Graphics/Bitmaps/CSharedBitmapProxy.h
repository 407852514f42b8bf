#pragma once

#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Graphics/Bitmaps/CSharedBitmap.h"

#include <atomic>

namespace Korva::Graphics {
// A bitmap that forwards to a bitmap of another manager, so that a proxy's
// cache holds its own references: the target's entry is shared for as long
// as any share of the proxy bitmap lives.
class CSharedBitmapProxy : public ISharedBitmap
{
public:
  // Takes over one reference to the wrapped bitmap.
  explicit CSharedBitmapProxy(ISharedBitmap* wrapped);
  CSharedBitmapProxy(const CSharedBitmapProxy&) = delete;
  CSharedBitmapProxy& operator=(const CSharedBitmapProxy&) = delete;
  ~CSharedBitmapProxy() override;

  NativeContextRef GetNativeContext() const override { return Wrapped().GetNativeContext(); }
  Core::C2DSize GetSize() const override { return Wrapped().GetSize(); }
  int GetBitsPerPixel() const override { return Wrapped().GetBitsPerPixel(); }
  const void* GetPixels() const override { return Wrapped().GetPixels(); }
  void* GetPixels() override { return m_data->wrapped->GetPixels(); }
  using IBitmap::CreateDrawSurface;
  IDrawSurface* CreateDrawSurface(const IDrawSurface* reference) override
  {
    return m_data->wrapped->CreateDrawSurface(reference);
  }
  void Clear() override { m_data->wrapped->Clear(); }
  CSharedImage* CreateImage() override { return m_data->wrapped->CreateImage(); }
  using IBitmap::CreatePixelAccess;
  IRGBPixelAccess* CreatePixelAccess() override { return m_data->wrapped->CreatePixelAccess(); }

  ISharedBitmap* Share() override;
  ISharedBitmap* Share() const override;
  std::int32_t GetRefCount() const override { return m_data->count.load(std::memory_order_acquire); }

private:
  // The count is atomic although every change is made under a manager lock
  // or on the GUI thread: it costs nothing and keeps shares safe to release
  // anywhere.
  struct CData
  {
    Core::CEventProvider shared;
    ISharedBitmap* wrapped;
    std::atomic<std::int32_t> count{1};
  };
  explicit CSharedBitmapProxy(CData* data) : m_data(data) {}
  const ISharedBitmap& Wrapped() const { return *m_data->wrapped; }

  CData* m_data;
};
} // namespace Korva::Graphics
