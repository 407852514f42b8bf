#pragma once

#include "Korva/Graphics/Images/CImage.h"

namespace Korva::Graphics {
class ISharedImage : public virtual IImage
{
public:
  ~ISharedImage() override = default;
  // A new image on the same data (caller owns).
  virtual ISharedImage* Share() const = 0;
  virtual ISharedImage* Share() = 0;
  virtual std::int32_t GetRefCount() const = 0;
};

class CSharedImage : public CImage, public ISharedImage
{
public:
  // Takes over the handle; the last share releases it.
  explicit CSharedImage(NativeImageRef image);
  ~CSharedImage() override = default;

  ISharedImage* Share() const override;
  ISharedImage* Share() override;
  std::int32_t GetRefCount() const override;

private:
  explicit CSharedImage(CImageData* data) : CImage(data) {}
};
} // namespace Korva::Graphics
