#pragma once

// Horizontal and vertical alignment codes as skins store them.

namespace Korva::Core::Align {

enum EHAlign : int
{
  kHAlignLeft = 0,
  kHAlignCenter = 1,
  kHAlignRight = 2,
};

enum EVAlign : int
{
  kVAlignTop = 0,
  kVAlignCenter = 1,
  kVAlignBottom = 2,
};

// Both alignments of a content block, passed as one value.
struct CAlignment
{
  EHAlign horizontal = kHAlignLeft;
  EVAlign vertical = kVAlignTop;
};

} // namespace Korva::Core::Align
