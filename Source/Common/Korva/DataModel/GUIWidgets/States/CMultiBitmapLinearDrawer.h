#pragma once

#include "Korva/Graphics/Drawing/C2DGraphicsBase.h"
#include "Korva/Graphics/Images/CImageCatalog.h"

#include <array>
#include <cstdint>

namespace Korva::DataModel::GUIWidgets {
// A track split at a normalised value: the selected image of the current
// state from the start of the range (left, or bottom when vertical) up to
// the value, the normal image beyond it; with reverse the selected look
// covers the part beyond the value. The start margin is selected as soon as
// the value passes 0, the end margin only at 1 (the other way round with
// reverse). Every pixel is drawn from the image at that pixel, so a hit test
// asks the image drawn at the point. GUI thread only.
class CMultiBitmapLinearDrawer : public Graphics::C2DGraphicsBase
{
public:
  CMultiBitmapLinearDrawer() = default;

  void Draw(Graphics::IDrawSurface& surface) override;
  bool IsOpaqueAt(const Core::C2DPoint& point) override;
  // Both current images take it, or the answer is false.
  bool SetOpacity(double opacity) override;
  bool IsTransparent() override;

  Graphics::CDynamicImageCatalog& GetNormalImages() { return m_normal; }
  Graphics::CDynamicImageCatalog& GetSelectedImages() { return m_selected; }

  // Each redraws the whole area when the value changes.
  void SetValue(float value);
  void SetState(int state);
  void SetReverse(bool reverse);
  void SetHorizontal(bool horizontal);
  void SetMarginBefore(int margin);
  void SetMarginAfter(int margin);

  float GetValue() const { return m_value; }
  bool IsReverse() const { return m_reverse; }
  bool IsHorizontal() const { return m_horizontal; }
  int GetMarginBefore() const { return m_marginBefore; }
  int GetMarginAfter() const { return m_marginAfter; }
  // The length the value runs over: the track's length less both margins.
  int GetValueLength() const;
  // What the selected look covers, margins included.
  Core::C2DRectangle GetSelectedRect() const;
  // The largest width and height over both catalogs.
  void SizeToImages();

private:
  // One stretch of the track along its axis, from start to end (exclusive),
  // drawn from the selected or the normal image; shift moves the source
  // along the axis.
  struct CSegment
  {
    int start = 0;
    int end = 0;
    bool selected = false;
    int shift = 0;
  };
  std::array<CSegment, 4> Segments() const;
  int SelectedLength() const;
  Graphics::CDynamicImageCatalog& CatalogOf(bool selected) { return selected ? m_selected : m_normal; }
  template <typename T>
  void Store(T& member, T value);

  Graphics::CDynamicImageCatalog m_normal;
  Graphics::CDynamicImageCatalog m_selected;
  float m_value = 0.0f;
  std::int32_t m_state = 0;
  bool m_reverse = false;
  bool m_horizontal = false;
  std::int32_t m_marginBefore = 0;
  std::int32_t m_marginAfter = 0;
};
} // namespace Korva::DataModel::GUIWidgets
