// The viewer attributes of skin elements ("positions_count", "zoom",
// "response_curve", "scale", ...). The input's first line picks the
// parameter (type, minimum, maximum); every further line is one
// "name=value" attribute. Properties: the zoom stays at least 1 and the
// positions count is −1 or at least 1 whatever the texts; a value inside the
// range maps to a clipped position in [0, 1]; with the zoom window inside
// the range (offset in [0, 1]) every position in [0, 1] maps back to a value
// inside the range (half a step beyond it for whole-number types whose range
// ends are not whole); a quantized position maps back to a value that maps to
// the same position.

#include "FuzzCheck.h"

#include "Korva/Containers/CNamedAttributes.h"
#include "Korva/DataModel/Controls/CParamViewerConfig.h"
#include "Korva/DataModel/Controls/ViewerConfigAttributes.h"
#include "Korva/DataModel/Objects/Params/CParamInfo.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

using namespace Korva::DataModel;

namespace {
Objects::CParamInfo* MakeInfo(const std::string& line)
{
  std::istringstream fields(line);
  int type = 2;
  double min = 0.0;
  double max = 1.0;
  fields >> type >> min >> max;
  if (!std::isfinite(min) || !std::isfinite(max) || std::fabs(min) > 1e12 || std::fabs(max) > 1e12)
    return nullptr;
  return new Objects::CParamInfo(static_cast<Objects::EParamType>(type & 3), "p", nullptr, nullptr, nullptr, min,
                                 max, min);
}

bool Near(double a, double b, double scale)
{
  return std::fabs(a - b) <= 1e-7 * std::max(1.0, scale);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::string input(reinterpret_cast<const char*>(data), size);
  if (input.find('\0') != std::string::npos || size > 4096)
    return 0;
  std::istringstream lines(input);
  std::string line;
  std::getline(lines, line);
  const std::unique_ptr<Objects::CParamInfo> info(MakeInfo(line));
  if (info == nullptr)
    return 0;
  Korva::Containers::CNamedAttributes attributes;
  while (std::getline(lines, line))
  {
    const size_t equals = line.find('=');
    if (equals != std::string::npos && equals > 0)
      attributes.SetValue(line.substr(0, equals).c_str(), line.substr(equals + 1).c_str());
  }
  Controls::CParamViewerConfig config(info.get());
  Controls::ApplyViewerConfigAttributes(config, attributes);

  KORVA_FUZZ_CHECK(config.GetZoom() >= 1.0);
  const int count = config.GetPositionsCount();
  KORVA_FUZZ_CHECK(count == -1 || count >= 1);
  const int zoomed = config.GetZoomedPositionsCount();
  KORVA_FUZZ_CHECK(count <= 0 ? zoomed == count : zoomed >= count);

  const double min = std::min(info->GetMin(), info->GetMax());
  const double max = std::max(info->GetMin(), info->GetMax());
  const double scale = std::max(std::fabs(min), std::fabs(max));
  const char* scaleText = attributes.GetValue("scale");
  const bool logScale = scaleText != nullptr && std::string(scaleText) == "log";
  // A log scale has positions only over a range of one sign.
  const bool mappable = !logScale || min > 0.0 || max < 0.0;
  for (const double fraction : {0.0, 0.25, 0.5, 1.0})
  {
    const double value = min + (max - min) * fraction;
    const double position = config.ValueToPosition(true, value);
    if (mappable)
      KORVA_FUZZ_CHECK(position >= 0.0 && position <= 1.0);
  }
  const double offset = config.GetOffset();
  const bool windowInRange = offset >= 0.0 && offset <= 1.0;
  // Whole-number types round to the nearest whole number, which may lie half
  // a step beyond a range whose ends are not whole.
  const double slack = 1e-9 * std::max(1.0, scale) + (info->GetType() == Objects::kReal ? 0.0 : 0.5);
  for (const double position : {0.0, 0.1, 0.5, 0.9, 1.0})
  {
    const double value = config.PositionToValue(position);
    if (mappable && windowInRange)
      KORVA_FUZZ_CHECK(value >= min - slack && value <= max + slack);
  }
  // A value taken from a snapped position lands on that position again
  // (real values only: other types round the value to their own steps).
  if (mappable && info->GetType() == Objects::kReal && zoomed >= 2 && zoomed <= 1000 && config.GetZoom() == 1.0 &&
      attributes.GetValue("response_curve") == nullptr && max - min > 1e-6 * std::max(1.0, scale))
  {
    const double step = 1.0 / (zoomed - 1);
    for (int k = 0; k < zoomed; k += std::max(1, zoomed / 7))
    {
      const double value = config.PositionToValue(k * step);
      KORVA_FUZZ_CHECK(Near(config.ValueToPosition(false, value), k * step, 1.0));
    }
  }
  return 0;
}
