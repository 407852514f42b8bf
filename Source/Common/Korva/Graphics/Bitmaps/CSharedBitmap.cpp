#include "Korva/Graphics/Bitmaps/CSharedBitmap.h"

#include "Korva/Graphics/Bitmaps/BitmapContextFunctions.h"

namespace Korva::Graphics {
// The cast picks the const overload; without it this would call itself.
ISharedBitmap* CSharedBitmap::Share() { return static_cast<const CSharedBitmap*>(this)->Share(); }

ISharedBitmap* CSharedBitmap::Share() const
{
  // The constructor used below adopts a holder without adding one, so it is added here.
  m_data->AddHolder();
  return new CSharedBitmap(m_data);
}

CDIBBitmap::CDIBBitmap(const Core::C2DSize& size, int bitsPerPixel) : m_bitsPerPixel(bitsPerPixel)
{
  SetNativeContext(CreateTopDownBitmapContext(size, bitsPerPixel));
}

int CDIBBitmap::GetBitsPerPixel() const
{
  if (GetNativeContext() == nullptr)
    return m_bitsPerPixel;
  // Remembers the real depth: a bitmap requested with 24 answers 32 once it has memory.
  m_bitsPerPixel = CBitmap::GetBitsPerPixel();
  return m_bitsPerPixel;
}
} // namespace Korva::Graphics
