/*
 * Cuts the track into four stretches (two margins and the two sides of the value) and takes each
 * from the normal or the selected catalog. Segments is the one place where the split is worked
 * out; Draw and IsOpaqueAt both walk its result, so a hit test meets the image that was painted.
 * The setters go through Store, which redraws only on a real change. The current state picks the
 * image within both catalogs.
 */
#include "Korva/DataModel/GUIWidgets/States/CMultiBitmapLinearDrawer.h"

#include "Korva/DataModel/GUIWidgets/States/PixelRounding.h"

#include <algorithm>

namespace Korva::DataModel::GUIWidgets {
template <typename T>
void CMultiBitmapLinearDrawer::Store(T& member, T value)
{
  if (member == value)
    return;
  member = value;
  RedrawAll();
}

void CMultiBitmapLinearDrawer::SetValue(float value) { Store(m_value, value); }
// The cast gives both arguments the type of the member, since Store deduces its single T from the
// two of them.
void CMultiBitmapLinearDrawer::SetState(int state) { Store(m_state, std::int32_t(state)); }
void CMultiBitmapLinearDrawer::SetReverse(bool reverse) { Store(m_reverse, reverse); }
void CMultiBitmapLinearDrawer::SetHorizontal(bool horizontal) { Store(m_horizontal, horizontal); }
void CMultiBitmapLinearDrawer::SetMarginBefore(int margin) { Store(m_marginBefore, std::int32_t(margin)); }
void CMultiBitmapLinearDrawer::SetMarginAfter(int margin) { Store(m_marginAfter, std::int32_t(margin)); }

int CMultiBitmapLinearDrawer::GetValueLength() const
{
  const Core::C2DSize size = GetSize();
  return (m_horizontal ? size.width : size.height) - m_marginBefore - m_marginAfter;
}

int CMultiBitmapLinearDrawer::SelectedLength() const
{
  // A track of 100 with margins of 10 and 5 has a value length of 85, so a value of 0.4 covers 34
  // pixels.
  return RoundHalfAway(static_cast<float>(GetValueLength()) * m_value);
}

// Horizontal segments run left to right from the start margin; vertical ones
// top to bottom from the end margin, values growing upwards.
std::array<CMultiBitmapLinearDrawer::CSegment, 4> CMultiBitmapLinearDrawer::Segments() const
{
  const Core::C2DSize size = GetSize();
  const bool atStart = m_value == 0.0f;
  const bool atEnd = m_value == 1.0f;
  // The margins follow the exact value, not the rounded length: at 0.001 the length may round to 0
  // while the start margin has already changed its look.
  const bool startMarginSelected = m_reverse ? atStart : !atStart;
  const bool endMarginSelected = m_reverse ? !atEnd : atEnd;
  const int mb = m_marginBefore;
  const int ma = m_marginAfter;
  const int l = SelectedLength();
  if (m_horizontal)
  {
    const int w = size.width;
    // A selected image wider than the track is read further right by the excess: 120 pixels on a
    // track of 100 give a shift of 20, so the stretch starting at 10 reads from 30. Only the
    // horizontal, non-reversed value stretch is shifted.
    const int shift = std::max(0, m_selected.GetImageSize(m_state).width - w);
    return {CSegment{0, mb, startMarginSelected, 0}, CSegment{mb, mb + l, !m_reverse, m_reverse ? 0 : shift},
            CSegment{mb + l, w - ma, m_reverse, 0}, CSegment{w - ma, w, endMarginSelected, 0}};
  }
  const int h = size.height;
  // Height 100, start margin 10, end margin 5 and value 0.4 give l = 34 and r = 51, so the
  // stretches are 0 to 5, 5 to 56, 56 to 90 and 90 to 100 from the top.
  const int r = GetValueLength() - l;
  return {CSegment{0, ma, endMarginSelected, 0}, CSegment{ma, ma + r, m_reverse, 0},
          CSegment{ma + r, h - mb, !m_reverse, 0}, CSegment{h - mb, h, startMarginSelected, 0}};
}

void CMultiBitmapLinearDrawer::Draw(Graphics::IDrawSurface& surface)
{
  const Core::C2DSize size = GetSize();
  for (const CSegment& segment : Segments())
  {
    const int length = segment.end - segment.start;
    if (length <= 0)
      continue;
    const Core::C2DRectangle area = m_horizontal ? Core::C2DRectangle(segment.start, 0, length, size.height)
                                                 : Core::C2DRectangle(0, segment.start, size.width, length);
    // The images are laid out like the track itself, so a stretch is copied from the same place it
    // is drawn to, apart from the shift.
    Core::C2DRectangle source = area;
    if (m_horizontal)
      source.position.x += segment.shift;
    else
      source.position.y += segment.shift;
    CatalogOf(segment.selected).DrawPart(m_state, surface, source, area.GetPosition());
  }
}

bool CMultiBitmapLinearDrawer::IsOpaqueAt(const Core::C2DPoint& point)
{
  const int along = m_horizontal ? point.x : point.y;
  for (const CSegment& segment : Segments())
  {
    // The end is exclusive, so a point on a border belongs to one stretch only and an empty
    // stretch never matches.
    if (along < segment.start || along >= segment.end)
      continue;
    Core::C2DPoint inImage = point;
    (m_horizontal ? inImage.x : inImage.y) += segment.shift;
    return CatalogOf(segment.selected).IsOpaqueAt(m_state, inImage, Core::C2DPoint(0, 0));
  }
  return false;
}

bool CMultiBitmapLinearDrawer::SetOpacity(double opacity)
{
  // Both calls are made before the results are combined; a direct && would skip the selected image
  // when the normal one refuses.
  const bool normal = m_normal.SetOpacity(m_state, opacity);
  const bool selected = m_selected.SetOpacity(m_state, opacity);
  return normal && selected;
}

bool CMultiBitmapLinearDrawer::IsTransparent()
{
  return m_normal.IsTransparent(m_state) || m_selected.IsTransparent(m_state);
}

Core::C2DRectangle CMultiBitmapLinearDrawer::GetSelectedRect() const
{
  const Core::C2DSize size = GetSize();
  const int l = SelectedLength();
  const bool atStart = m_value == 0.0f;
  const bool atEnd = m_value == 1.0f;
  // Without reverse, the example of height 100, margins 10 and 5 and value 0.4 gives 34 + 10 = 44,
  // a rectangle from 56 down to the bottom edge. At 1 the end margin joins in and the whole 100 is
  // covered.
  const int e = l + (atStart ? 0 : m_marginBefore) + (atEnd ? m_marginAfter : 0);
  const int eReverse = l + (atEnd ? 0 : m_marginBefore) + (atStart ? m_marginAfter : 0);
  if (m_horizontal)
  {
    if (m_reverse)
      return Core::C2DRectangle(size.width - eReverse, 0, eReverse, size.height);
    return Core::C2DRectangle(0, 0, atStart ? 0 : e, size.height);
  }
  if (m_reverse)
    return Core::C2DRectangle(0, 0, size.width, size.height - eReverse);
  if (atStart)
    return Core::C2DRectangle(0, size.height, size.width, 0);
  return Core::C2DRectangle(0, size.height - e, size.width, e);
}

void CMultiBitmapLinearDrawer::SizeToImages()
{
  Core::C2DSize largest;
  for (const Graphics::CDynamicImageCatalog* catalog : {&m_normal, &m_selected})
    for (int index = 0; index < catalog->GetCount(); ++index)
    {
      const Core::C2DSize size = catalog->GetImageSize(index);
      // Width and height are maximised separately: images of 100 by 20 and 30 by 80 give 100 by
      // 80.
      largest = Core::C2DSize(std::max(largest.width, size.width), std::max(largest.height, size.height));
    }
  SetSize(largest);
}
} // namespace Korva::DataModel::GUIWidgets
