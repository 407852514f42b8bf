#pragma once

#include "Korva/Graphics/Bitmaps/CBitmap.h"

#include <cstdint>

namespace Korva::Graphics {
class ISharedBitmap : public virtual IBitmap
{
public:
  ~ISharedBitmap() override = default;
  // A new bitmap on the same pixel memory (caller owns).
  virtual ISharedBitmap* Share() = 0;
  virtual ISharedBitmap* Share() const = 0;
  virtual std::int32_t GetRefCount() const = 0;
};

class CSharedBitmap : public CBitmap, public ISharedBitmap
{
public:
  explicit CSharedBitmap(NativeContextRef context = nullptr) : CBitmap(context) {}
  ~CSharedBitmap() override = default;

  ISharedBitmap* Share() override;
  ISharedBitmap* Share() const override;
  std::int32_t GetRefCount() const override { return m_data->GetHolderCount(); }

protected:
  explicit CSharedBitmap(CBitmapData* data) : CBitmap(data) {}
};

// A bitmap that makes its own memory of a size and depth: 8 (grey) or 24 and
// 32 (both 32-bit BGRA). A zero dimension or another depth leaves it empty.
class CDIBBitmap : public CSharedBitmap
{
public:
  CDIBBitmap(const Core::C2DSize& size, int bitsPerPixel);
  ~CDIBBitmap() override = default;

  // The requested depth while there is no memory, the memory's otherwise.
  int GetBitsPerPixel() const override;

private:
  mutable int m_bitsPerPixel;
};
} // namespace Korva::Graphics
