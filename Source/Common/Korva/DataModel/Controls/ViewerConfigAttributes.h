#pragma once

#include "Korva/Containers/IConstNamedAttributes.h"
#include "Korva/DataModel/Controls/IParamViewerConfig.h"

namespace Korva::DataModel::Controls {
// Configures a viewer from a skin element's attributes, each name preceded by
// prefix ("" for a knob, "x_", "y_", "z_" for the axes of curve and surface
// views), in this order: "positions_count", "fixed_positions_count",
// "response_curve", "reverse", "zoom", "offset", "enable_positions_zoom",
// "positions_zoom_base_factor", "max_positions_zoom", "scale",
// "use_parameter_curve". A number that does not parse counts as absent.
void ApplyViewerConfigAttributes(IParamViewerConfig& config, const Containers::IConstNamedAttributes& attributes,
                                 const char* prefix = "");

// "true" or "1".
bool IsTrueAttribute(const char* text);
} // namespace Korva::DataModel::Controls
