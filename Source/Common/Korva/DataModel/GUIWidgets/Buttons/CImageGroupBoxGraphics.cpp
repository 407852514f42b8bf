/*
 * Draws a frame from nine images in a 3 by 3 grid, numbered row by row from 0 at the top left to 8
 * at the bottom right, with 4 in the centre. SetSize turns the image sizes into piece positions,
 * which drawing and hit testing then share. Corners keep their image size, while edges and centre
 * take up the remaining length. Whether any piece is transparent or the grid has gaps decides if
 * DrawAt treats the frame as a whole or piece by piece.
 */
#include "Korva/DataModel/GUIWidgets/Buttons/CImageGroupBoxGraphics.h"

#include "Korva/Graphics/Drawing/DrawingFunctions.h"
#include "Korva/Graphics/Surfaces/CScopedDrawState.h"
#include "Korva/Graphics/Surfaces/IDrawSurface.h"

#include <algorithm>

namespace Korva::DataModel::GUIWidgets {
namespace {
// The edges each piece shares with a neighbour, so seams fall on device
// pixels under a fractional scale: 1 top, 2 left, 4 bottom, 8 right.
constexpr std::array<int, CImageGroupBoxGraphics::kPiecesCount> kSnappedEdges = {12, 14, 6, 13, 15, 7, 9, 11, 3};
constexpr bool IsEdgeOrCentre(int piece) { return piece == 1 || piece == 3 || piece == 4 || piece == 5 || piece == 7; }
constexpr bool InCentreColumn(int piece) { return piece % 3 == 1; }
constexpr bool InMiddleRow(int piece) { return piece / 3 == 1; }
} // namespace

CImageGroupBoxGraphics::CImageGroupBoxGraphics()
{
  for (int piece = 0; piece < kPiecesCount; ++piece)
  {
    // Piece 0, for example, gets 12 = 4 + 8: its bottom and right edges face its neighbours.
    m_pieces[piece].SetSnappedEdges(kSnappedEdges[piece]);
    if (IsEdgeOrCentre(piece))
      m_pieces[piece].SetFillMode(m_edgesFillMode);
  }
}

void CImageGroupBoxGraphics::SetPieceImage(int piece, Graphics::ISharedImageResource* image,
                                           Graphics::I2DDrawer* mask)
{
  // For an index outside 0 to 8 both objects are deleted here, so the caller must not use them
  // after the call.
  if (piece < 0 || piece >= kPiecesCount)
  {
    delete image;
    delete mask;
    return;
  }
  m_pieces[piece].SetImage(image, mask);
  RedrawAll();
}

void CImageGroupBoxGraphics::SetEdgesFillMode(int mode)
{
  if (mode == m_edgesFillMode)
    return;
  m_edgesFillMode = mode;
  // Corners are left out, as they do not take up leftover length.
  for (int piece = 0; piece < kPiecesCount; ++piece)
    if (IsEdgeOrCentre(piece))
      m_pieces[piece].SetFillMode(mode);
  RedrawAll();
}

// Edges fill what the pieces beside them leave. With W = 100 and corners 10 and 15 wide, piece 1
// starts at x = 10 and is 75 wide. With W = 20 the rest would be -5, so it becomes 0 and the two
// corners overlap.
void CImageGroupBoxGraphics::SetSize(const Core::C2DSize& size)
{
  C2DGraphicsBase::SetSize(size);
  const Core::C2DSize own = GetSize();
  const int W = own.width, H = own.height;
  std::array<Core::C2DSize, kPiecesCount> image;
  for (int piece = 0; piece < kPiecesCount; ++piece)
    image[piece] = m_pieces[piece].GetImageSize();
  const auto w = [&](int piece) { return image[piece].width; };
  const auto h = [&](int piece) { return image[piece].height; };
  const auto stretched = [](int length) { return std::max(0, length); };
  // The centre is measured against pieces 1, 3, 5 and 7 rather than the corners, so it meets the
  // edges even where their thickness differs from the corners'.
  const std::array<Core::C2DRectangle, kPiecesCount> layout = {
      Core::C2DRectangle(0, 0, w(0), h(0)),
      Core::C2DRectangle(w(0), 0, stretched(W - w(0) - w(2)), h(1)),
      Core::C2DRectangle(W - w(2), 0, w(2), h(2)),
      Core::C2DRectangle(0, h(0), w(3), stretched(H - h(0) - h(6))),
      Core::C2DRectangle(w(3), h(1), stretched(W - w(3) - w(5)), stretched(H - h(1) - h(7))),
      Core::C2DRectangle(W - w(5), h(2), w(5), stretched(H - h(2) - h(8))),
      Core::C2DRectangle(0, H - h(6), w(6), h(6)),
      Core::C2DRectangle(w(6), H - h(7), stretched(W - w(6) - w(8)), h(7)),
      Core::C2DRectangle(W - w(8), H - h(8), w(8), h(8)),
  };
  for (int piece = 0; piece < kPiecesCount; ++piece)
  {
    m_positions[piece] = layout[piece].GetPosition();
    Graphics::CImageGraphics& graphics = m_pieces[piece];
    graphics.SetSize(layout[piece].GetSize());
    // A flag is off in the direction in which a piece takes leftover length: corners get both, 1
    // and 7 only the vertical one, 3 and 5 only the horizontal one, the centre neither.
    graphics.SetStretchHorizontally(!InCentreColumn(piece) && layout[piece].GetWidth() == w(piece));
    graphics.SetStretchVertically(!InMiddleRow(piece) && layout[piece].GetHeight() == h(piece));
  }
}

void CImageGroupBoxGraphics::Draw(Graphics::IDrawSurface& surface)
{
  for (int piece = 0; piece < kPiecesCount; ++piece)
  {
    // Restoring the state for each piece keeps the translations from adding up.
    const Graphics::CScopedDrawState state(surface);
    surface.GetTransform().Translate(m_positions[piece].x, m_positions[piece].y);
    m_pieces[piece].Draw(surface);
  }
}

bool CImageGroupBoxGraphics::IsOpaqueAt(const Core::C2DPoint& point)
{
  // The point is moved into each piece's own coordinates; one opaque piece is enough.
  for (int piece = 0; piece < kPiecesCount; ++piece)
    if (m_pieces[piece].IsOpaqueAt(Core::C2DPoint(point.x - m_positions[piece].x, point.y - m_positions[piece].y)))
      return true;
  return false;
}

bool CImageGroupBoxGraphics::SetOpacity(double opacity)
{
  bool all = true;
  for (Graphics::CImageGraphics& piece : m_pieces)
    all = piece.SetOpacity(opacity) && all;
  return all;
}

bool CImageGroupBoxGraphics::IsEmpty(int piece) const
{
  // A piece without width or height counts as having no image; the index is not checked.
  const Core::C2DSize size = m_pieces[piece].GetImageSize();
  return size.width == 0 || size.height == 0;
}

bool CImageGroupBoxGraphics::IsTransparent()
{
  // Empty pieces are skipped here, as HasGaps judges whether their absence leaves a hole.
  for (int piece = 0; piece < kPiecesCount; ++piece)
    if (!IsEmpty(piece) && m_pieces[piece].IsTransparent())
      return true;
  return HasGaps();
}

void CImageGroupBoxGraphics::DrawAt(Graphics::IDrawSurface& surface, const Core::C2DPoint& offset,
                                    const Core::C2DRectangle& clip)
{
  if (!IsTransparent())
  {
    C2DGraphicsBase::DrawAt(surface, offset, clip);
    return;
  }
  // Each piece is drawn at its own position plus the offset, and the loop stops early once the
  // surface's clip is empty.
  for (int piece = 0; piece < kPiecesCount && !Graphics::IsClipEmpty(surface); ++piece)
    m_pieces[piece].DrawAt(surface, Core::C2DPoint(offset.x + m_positions[piece].x, offset.y + m_positions[piece].y),
                           clip);
}

// Works from which pieces have images, not from pixel sizes. A row or column that is empty
// throughout is no gap in itself, because its neighbours grow into it; an image missing beside a
// present one is. With only piece 4 missing, row 1 compares 3 with 4, finds them different and the
// result is true.
bool CImageGroupBoxGraphics::HasGaps() const
{
  std::array<bool, kPiecesCount> empty{};
  int filled = 0;
  for (int piece = 0; piece < kPiecesCount; ++piece)
  {
    empty[piece] = IsEmpty(piece);
    filled += empty[piece] ? 0 : 1;
  }
  if (filled == 0)
    return true;
  // A centre on its own has no edges to subtract and so spans the full size.
  if (filled == 1 && !empty[4])
    return false;
  const auto rowEmpty = [&](int row) { return empty[row * 3] && empty[row * 3 + 1] && empty[row * 3 + 2]; };
  const auto columnEmpty = [&](int column) { return empty[column] && empty[column + 3] && empty[column + 6]; };
  int emptyRows = 0, emptyColumns = 0;
  for (int i = 0; i < 3; ++i)
  {
    emptyRows += rowEmpty(i) ? 1 : 0;
    emptyColumns += columnEmpty(i) ? 1 : 0;
  }
  // A line (a, b, c) mismatches when a neighbouring pair differs along it,
  // judged only where the lines across it have images.
  const auto mismatches = [&](int a, int b, int c, bool firstAcrossEmpty, bool lastAcrossEmpty) {
    return (!firstAcrossEmpty && empty[a] != empty[b]) || (!lastAcrossEmpty && empty[b] != empty[c]) ||
           (!firstAcrossEmpty && !lastAcrossEmpty && empty[a] != empty[c]);
  };
  bool mismatch = false;
  const bool rowTestRan = emptyColumns <= 1;
  // With 2, 5 and 8 all empty, the last column is left out of the comparison: w(2) is 0, so piece
  // 1 reaches the right side and the row is complete.
  if (rowTestRan)
    for (int row = 0; row < 3 && !mismatch; ++row)
      if (!rowEmpty(row))
        mismatch = mismatches(row * 3, row * 3 + 1, row * 3 + 2, columnEmpty(0), columnEmpty(2));
  // When only one row has images, the row test alone decides and the columns are not compared.
  if (emptyRows >= 2)
    return rowTestRan && mismatch;
  if (!mismatch)
    for (int column = 0; column < 3 && !mismatch; ++column)
      if (!columnEmpty(column))
        mismatch = mismatches(column, column + 3, column + 6, rowEmpty(0), rowEmpty(2));
  return mismatch;
}
} // namespace Korva::DataModel::GUIWidgets
