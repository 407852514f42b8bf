#pragma once

#include "Korva/Graphics/Drawing/C2DGraphicsBase.h"
#include "Korva/Graphics/Images/CImageGraphics.h"

#include <array>
#include <cstdint>

namespace Korva::DataModel::GUIWidgets {
// A frame of nine images around an area: four corners at their own size,
// four edges and the centre stretched or tiled between them. Pieces are
// indexed 0 top-left, 1 top, 2 top-right, 3 left, 4 centre, 5 right,
// 6 bottom-left, 7 bottom, 8 bottom-right; the layout follows SetSize. GUI
// thread only.
class CImageGroupBoxGraphics : public Graphics::C2DGraphicsBase
{
public:
  static constexpr int kPiecesCount = 9;

  CImageGroupBoxGraphics();

  void Draw(Graphics::IDrawSurface& surface) override;
  bool IsOpaqueAt(const Core::C2DPoint& point) override;
  bool SetOpacity(double opacity) override;
  bool IsTransparent() override;
  void DrawAt(Graphics::IDrawSurface& surface, const Core::C2DPoint& offset, const Core::C2DRectangle& clip) override;
  void SetSize(const Core::C2DSize& size) override;

  // Takes the resource and the mask; an index outside 0..8 is ignored.
  void SetPieceImage(int piece, Graphics::ISharedImageResource* image, Graphics::I2DDrawer* mask);
  // 1 repeats the edges and the centre, 2 stretches them.
  void SetEdgesFillMode(int mode);
  // Whether the pieces with images leave part of the box uncovered.
  bool HasGaps() const;

  Core::C2DPoint GetPiecePosition(int piece) const { return m_positions[piece]; }
  Core::C2DSize GetPieceSize(int piece) const { return m_pieces[piece].GetSize(); }

private:
  bool IsEmpty(int piece) const;

  std::array<Graphics::CImageGraphics, kPiecesCount> m_pieces;
  std::array<Core::C2DPoint, kPiecesCount> m_positions{};
  std::int32_t m_edgesFillMode = 1;
};
} // namespace Korva::DataModel::GUIWidgets
