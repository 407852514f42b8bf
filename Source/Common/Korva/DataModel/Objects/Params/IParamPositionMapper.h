#pragma once

namespace Korva::DataModel::Objects {
// Maps a parameter's value onto the normalised 0..1 position of knobs, sliders
// and host automation, and back. Mappers are immutable in use and may be
// evaluated from any thread.
class IParamPositionMapper
{
public:
  virtual double ValueToPosition(double value) const = 0;
  virtual double PositionToValue(double position) const = 0;
  // A new mapper with the same fields, owned by the caller.
  virtual IParamPositionMapper* Clone() const = 0;
  virtual ~IParamPositionMapper() = default;
};
} // namespace Korva::DataModel::Objects
