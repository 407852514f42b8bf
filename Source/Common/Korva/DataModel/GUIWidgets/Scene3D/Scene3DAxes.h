#pragma once

#include "Korva/DataModel/Controls/IParamViewerConfig.h"

namespace Korva::DataModel::GUIWidgets::Scene3DAxes {
// How a 3-D object samples an axis: vertices, divisions of the unit length
// and the view positions of the axis's start, end and default.
struct CSampling
{
  int count = 0;
  double divisions = 0;
  double start = 0;
  double end = 0;
  double origin = 0;
};

// count: the axis's positions (zoomed), or whenContinuous on a continuous
// axis, at most maxCount; divisions: the visible positions less one when
// there are more than one, else count - 1.
CSampling SamplingOf(Controls::IParamViewerConfig& config, int whenContinuous, int maxCount);
} // namespace Korva::DataModel::GUIWidgets::Scene3DAxes
