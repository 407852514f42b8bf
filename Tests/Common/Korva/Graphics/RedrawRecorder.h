#pragma once

#include "Korva/Core/Geometry/C2DRectangle.h"
#include "Korva/Core/Events/ICommand.h"

#include <vector>

namespace Korva::Graphics::Testing {
// Records the areas a drawer asks to redraw.
struct CRedrawRecorder : Core::TIArgCommand<const Core::C2DRectangle&>
{
  std::vector<Core::C2DRectangle> areas;
  void Execute(const Core::C2DRectangle& area) override { areas.push_back(area); }
};
} // namespace Korva::Graphics::Testing
