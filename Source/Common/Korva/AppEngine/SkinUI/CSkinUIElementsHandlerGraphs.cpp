// The elements that draw scales, grids, curves and colour maps, and the
// curve and surface viewer groups the 3-D objects share with them.
#include "Korva/AppEngine/SkinUI/CSkinUIElementsHandler.h"
#include "Korva/AppEngine/SkinUI/SkinExposure.h"
#include "Korva/Containers/NamedAttributesAccessors.h"
#include "Korva/DataModel/Controls/CCurveViewer.h"
#include "Korva/DataModel/Controls/CSurfaceViewer.h"

#include <string>

namespace Korva::AppEngine {
namespace {
// A null prefix counts as empty, since building a std::string from a null pointer is undefined.
// For example, "curve_" and "x_" give "curve_x_", and null and "x_" give "x_".
std::string Prefixed(const char* prefix, const char* name)
{
  return std::string(prefix != nullptr ? prefix : "") + name;
}
} // namespace

bool CSkinUIElementsHandler::ReadCurveViewerAttributes(DataModel::Controls::CCurveViewer& viewer,
                                                       const Attributes& attributes, const char* prefix)
{
  bool result = ReadAndExposeViewerConfig(viewer.GetXConfig(), attributes, Prefixed(prefix, "x_").c_str());
  // The call stands left of "&& result", so the Y axis is read even when the X axis failed, and
  // the failure is still reported.
  result = ReadAndExposeViewerConfig(viewer.GetYConfig(), attributes, Prefixed(prefix, "y_").c_str()) && result;
  viewer.SetVerticalOrientation(Containers::AttributeEquals(attributes, "orientation", "vertical"));
  const char* id = attributes.GetValue("id");
  // Without an identifier there is no name to expose the orientation under. The viewer itself is
  // already set up by then, so only the axis results count.
  if (id == nullptr || *id == '\0')
    return result;
  const std::string property = Prefixed(prefix, "orientation");
  // Both lambdas below keep this raw pointer, so the viewer must outlive the exposed parameter.
  auto* target = &viewer;
  return ExposeParam(
             m_modelFactory, id, attributes,
             {property.c_str(), nullptr, CExposedParam::kObject, DataModel::Objects::kBoolean, 0, 1,
              viewer.IsVerticalOrientation() ? 1.0 : 0.0, "horizontal;vertical"},
             [target] { return target->IsVerticalOrientation() ? 1.0 : 0.0; },
             [target](double value) { target->SetVerticalOrientation(value != 0); }) &&
         result;
}

bool CSkinUIElementsHandler::ReadSurfaceViewerAttributes(DataModel::Controls::CSurfaceViewer& viewer,
                                                         const Attributes& attributes, const char* prefix)
{
  bool result = ReadAndExposeViewerConfig(viewer.GetXConfig(), attributes, Prefixed(prefix, "x_").c_str());
  // As for curves, every axis is read even after an earlier one failed; swapping the operands of
  // && would skip the remaining axes.
  result = ReadAndExposeViewerConfig(viewer.GetYConfig(), attributes, Prefixed(prefix, "y_").c_str()) && result;
  return ReadAndExposeViewerConfig(viewer.GetZConfig(), attributes, Prefixed(prefix, "z_").c_str()) && result;
}
} // namespace Korva::AppEngine
