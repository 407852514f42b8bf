#pragma once

#include "Korva/Graphics/Bitmaps/CBitmap.h"

namespace Korva::Graphics {
// A bitmap view over a native context made elsewhere. It owns the context
// unless SetNotOwned is called; a lender may also take the context back with
// DetachNativeContext before deleting the adapter.
class CBitmapAdapter : public CBitmap
{
public:
  explicit CBitmapAdapter(NativeContextRef context) : CBitmap(context) {}
  ~CBitmapAdapter() override = default;

  void SetNotOwned() { m_data->SetOwned(false); }
  virtual NativeContextRef DetachNativeContext() { return m_data->DetachNativeContext(); }
};
} // namespace Korva::Graphics
