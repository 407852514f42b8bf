/*
 * Reads an axis's configuration into the vertex count, spacing and view positions that the 3-D
 * objects draw from.
 */
#include "Korva/DataModel/GUIWidgets/Scene3D/Scene3DAxes.h"

#include <algorithm>

namespace Korva::DataModel::GUIWidgets::Scene3DAxes {
CSampling SamplingOf(Controls::IParamViewerConfig& config, int whenContinuous, int maxCount)
{
  CSampling sampling;
  const int positions = config.GetZoomedPositionsCount();
  sampling.count = std::min(positions == -1 ? whenContinuous : positions, maxCount);
  const double visible = config.GetVisiblePositionsCount();
  // 5 visible positions give 4 divisions, a spacing of 0.25. A count of 1 can leave 0 here, so
  // callers check count before dividing.
  sampling.divisions = visible > 1 ? std::min(visible, double(maxCount)) - 1 : sampling.count - 1;
  sampling.start = config.GetRangeStartPosition(false);
  sampling.end = config.GetRangeEndPosition(false);
  sampling.origin = config.GetDefaultPosition(false);
  return sampling;
}
} // namespace Korva::DataModel::GUIWidgets::Scene3DAxes
