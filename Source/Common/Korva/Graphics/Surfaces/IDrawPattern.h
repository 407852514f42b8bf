#pragma once

#include "Korva/Graphics/Surfaces/DrawTypes.h"

namespace Korva::Graphics {
class IBitmap;

// Chooses what the surface paints with (source) or through (mask).
// SetBitmap puts the bitmap's pixel (x, y) on the user origin.
class IDrawPatternSelect
{
public:
  virtual void SetRGB(double r, double g, double b) = 0;
  virtual void SetRGBA(double r, double g, double b, double a) = 0;
  virtual void SetBitmap(const IBitmap& bitmap, double x, double y, PatternExtend extend, PatternFilter filter) = 0;
  virtual ~IDrawPatternSelect() = default;
};

// A pattern made by a draw surface; it must not outlive that surface.
class IDrawPattern
{
public:
  virtual void SelectAsSource() = 0;
  virtual void SelectAsMask() = 0;
  virtual void SetExtend(PatternExtend extend) = 0;
  virtual void SetFilter(PatternFilter filter) = 0;
  virtual ~IDrawPattern() = default;
};

class IGradientDrawPattern : public virtual IDrawPattern
{
public:
  ~IGradientDrawPattern() override = default;
  virtual void AddColorStopRGB(double offset, double r, double g, double b) = 0;
  virtual void AddColorStopRGBA(double offset, double r, double g, double b, double a) = 0;
};
} // namespace Korva::Graphics
