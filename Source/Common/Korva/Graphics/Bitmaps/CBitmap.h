#pragma once

#include "Korva/Graphics/Bitmaps/CBitmapData.h"
#include "Korva/Graphics/Bitmaps/IBitmap.h"

namespace Korva::Graphics {
// A bitmap over a native bitmap context held through shared data, so that
// shares of it use the same pixel memory.
class CBitmap : public virtual IBitmap
{
public:
  // The bitmap owns the context (it is released with the last holder).
  explicit CBitmap(NativeContextRef context = nullptr);
  CBitmap(const CBitmap&) = delete;
  CBitmap& operator=(const CBitmap&) = delete;

  NativeContextRef GetNativeContext() const override;
  Core::C2DSize GetSize() const override;
  int GetBitsPerPixel() const override;
  const void* GetPixels() const override;
  void* GetPixels() override;
  using IBitmap::CreateDrawSurface;
  IDrawSurface* CreateDrawSurface(const IDrawSurface* reference) override;
  void Clear() override;
  CSharedImage* CreateImage() override;
  using IBitmap::CreatePixelAccess;
  IRGBPixelAccess* CreatePixelAccess() override;
  ~CBitmap() override;

  // Leaves the current data (other holders keep it) for new data owning the
  // given context, which may be null.
  virtual void SetNativeContext(NativeContextRef context);

  // A fresh, uncleared context of that size and the current depth; a size
  // with a dimension that is not positive empties the bitmap; the current
  // size changes nothing.
  void SetSize(const Core::C2DSize& size);

protected:
  explicit CBitmap(CBitmapData* data) : m_data(data) {}
  CBitmapData* m_data;
};
} // namespace Korva::Graphics
