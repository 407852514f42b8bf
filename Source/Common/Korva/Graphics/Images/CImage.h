#pragma once

#include "Korva/Core/Geometry/C2DSize.h"
#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Graphics/Bitmaps/ImageFunctions.h"

#include <atomic>
#include <cstdint>

namespace Korva::Graphics {
// An immutable platform image.
class IImage
{
public:
  virtual NativeImageRef GetNativeImage() const = 0;
  virtual NativeImageRef GetNativeImage() = 0;
  virtual Core::C2DSize GetSize() const = 0;
  virtual int GetBitsPerPixel() const = 0;
  virtual ~IImage() = default;
};

// Shared data of images: the handle, whether the last holder releases it,
// and the holder count, changed atomically so shares may go on any thread.
struct CImageData
{
  bool owned = false;
  Core::CEventProvider shared;
  NativeImageRef image = nullptr;
  std::atomic<std::int32_t> count{1};
};

class CImage : public virtual IImage
{
public:
  CImage(const CImage&) = delete;
  CImage& operator=(const CImage&) = delete;

  NativeImageRef GetNativeImage() const override;
  NativeImageRef GetNativeImage() override;
  Core::C2DSize GetSize() const override;
  int GetBitsPerPixel() const override;
  ~CImage() override;

protected:
  explicit CImage(CImageData* data) : m_data(data) {}
  CImageData* m_data;
};
} // namespace Korva::Graphics
