// The elements that draw scales, grids, curves and colour maps, and the
// curve and surface viewer groups the 3-D objects share with them.
#include "Korva/AppEngine/SkinUI/Elements/CSkinUIElementsHandler.h"
#include "Korva/AppEngine/SkinUI/SkinExposure.h"
#include "Korva/Containers/NamedAttributesAccessors.h"
#include "Korva/AppEngine/SkinModel/CSkinModel.h"
#include "Korva/AppEngine/SkinParser/CSkinParser.h"
#include "Korva/DataModel/Controls/CCurveViewer.h"
#include "Korva/DataModel/Controls/CSurfaceViewer.h"
#include "Korva/DataModel/GUIWidgets/Graphs/CGUIColorScaleViewer.h"
#include "Korva/DataModel/GUIWidgets/Graphs/CGUICurveGridViewer.h"
#include "Korva/DataModel/GUIWidgets/Graphs/CGUICurveOverTimeColorMap.h"
#include "Korva/DataModel/GUIWidgets/Graphs/CGUICurveViewer.h"
#include "Korva/DataModel/GUIWidgets/Graphs/CGUIGrid.h"
#include "Korva/DataModel/GUIWidgets/Graphs/CGUIRuler.h"
#include "Korva/DataModel/GUIWidgets/Graphs/CGUISurfaceColorMap.h"
#include "Korva/DataModel/GUIWidgets/Graphs/CXYCurvesViewer.h"
#include "Korva/Graphics/Text/CTextFormat.h"

#include <string>

namespace Korva::AppEngine {
namespace {
using Containers::AttributeEquals;
using Containers::GetColorAttribute;
using Containers::IsAttributeFalse;
using DataModel::Objects::kBoolean;
using DataModel::Objects::kInteger;
namespace Widgets = DataModel::GUIWidgets;

// A null prefix counts as empty: nullptr with "y_" gives "y_", while "x_curve." with "x_" gives
// "x_curve.x_".
std::string Prefixed(const char* prefix, const char* name)
{
  return std::string(prefix != nullptr ? prefix : "") + name;
}

// An empty ID counts as none. The expose steps ask this first, because the names they publish are
// built on the ID.
bool HasId(const Containers::IConstNamedAttributes& attributes)
{
  const char* id = attributes.GetValue("id");
  return id != nullptr && *id != '\0';
}

// Returns the style's position in the table plus one, leaving 0 for a missing or unknown value.
// "dash_dot" stands at index 2 and so gives 3. Reordering the table would change the pen styles
// passed to the graphics.
int ReadPenStyle(const Containers::IConstNamedAttributes& attributes, const char* name)
{
  const char* const styles[] = {"dash", "dot", "dash_dot", "dash_dot_dot"};
  for (int style = 0; style < 4; ++style)
    if (AttributeEquals(attributes, name, styles[style]))
      return style + 1;
  return 0;
}

// cairo's fast and best antialias modes.
int ReadAntiAliasMode(const Containers::IConstNamedAttributes& attributes)
{
  // A missing or unknown value also selects the best mode, 6.
  return AttributeEquals(attributes, "anti_alias_mode", "fast") ? 4 : 6;
}

// 1 means vertical. A missing or unknown value gives 0, horizontal.
int ReadOrientation(const Containers::IConstNamedAttributes& attributes)
{
  return AttributeEquals(attributes, "orientation", "vertical") ? 1 : 0;
}
} // namespace

// A new graph element needs just one more row here, provided its start opens the widget level that
// the shared end will close.
void CSkinUIElementsHandler::RegisterGraphElements()
{
  using H = CSkinUIElementsHandler;
  const std::pair<const char*, bool (H::*)(const Attributes&)> elements[] = {
      {"RULER", &H::StartRuler},
      {"COLOR_SCALE", &H::StartColorScale},
      {"GRID", &H::StartGrid},
      {"CURVE_GRAPH", &H::StartCurveGraph},
      {"XY_CURVES_GRAPH", &H::StartXYCurvesGraph},
      {"CURVE_GRID", &H::StartCurveGrid},
      {"CURVE_XSCALE", &H::StartCurveXScale},
      {"CURVE_YSCALE", &H::StartCurveYScale},
      {"CURVE_OVER_TIME_COLOR_MAP", &H::StartCurveOverTimeColorMap},
      {"SURFACE_COLORMAP_2DPLOT", &H::StartSurfaceColorMap2DPlot},
  };
  for (const auto& [name, start] : elements)
  {
    AddStart(name, start);
    AddEnd(name, &H::EndWidgetElement);
  }
}

// The default is scaled as well, so callers must pass it unscaled. With a pixel scale of 2, a
// width of 1.5 gives 3, and a missing attribute with default 1 gives 2.
double CSkinUIElementsHandler::ReadLineWidth(const Attributes& attributes, const char* name, double defaultValue)
{
  return Containers::GetDoubleAttribute(attributes, name, defaultValue) * PixelScale();
}

template <class Graphics>
bool CSkinUIElementsHandler::ExposeExtraPixels(Graphics& graphics, const Attributes& attributes)
{
  // Having nothing to publish is not a failure, so the caller's result stays as it was.
  if (!HasId(attributes))
    return true;
  const char* id = attributes.GetValue("id");
  auto* target = &graphics;
  // Both values are published without a setter, so a skin can read them but not write them;
  // changes are announced through the graphics' event. They are rounded half away from zero, 2.5
  // becoming 3. If the first one fails, the second is not attempted.
  return ExposeParam(
             m_modelFactory, id, attributes,
             {"x_extra_pixels", nullptr, CExposedParam::kObject, kInteger, 0, 2147483647,
              double(RoundHalfAway(graphics.GetXExtraPixels())), nullptr, nullptr, true},
             [target] { return double(RoundHalfAway(target->GetXExtraPixels())); }, nullptr,
             &graphics.GetExtraPixelsChangedEvent()) &&
         ExposeParam(
             m_modelFactory, id, attributes,
             {"y_extra_pixels", nullptr, CExposedParam::kObject, kInteger, 0, 2147483647,
              double(RoundHalfAway(graphics.GetYExtraPixels())), nullptr, nullptr, true},
             [target] { return double(RoundHalfAway(target->GetYExtraPixels())); }, nullptr,
             &graphics.GetExtraPixelsChangedEvent());
}

// The value published at the start is read from the graphics, so callers set the anti-alias flag
// from the attributes before they come here.
template <class Graphics>
bool CSkinUIElementsHandler::ExposeAntiAlias(Graphics& graphics, const Attributes& attributes)
{
  if (!HasId(attributes))
    return true;
  auto* target = &graphics;
  // The flag travels as a number: on is 1.0, off is 0.0, and the setter takes every value other
  // than zero as on.
  return ExposeParam(
      m_modelFactory, attributes.GetValue("id"), attributes,
      {"anti_alias", nullptr, CExposedParam::kObject, kBoolean, 0, 1, graphics.IsAntiAlias() ? 1.0 : 0.0, "Off;On"},
      [target] { return target->IsAntiAlias() ? 1.0 : 0.0; },
      [target](double value) { target->SetAntiAlias(value != 0); });
}

// The orientation is worked out early because it decides the default label alignment, which margin
// attribute is read and which alignment attribute controls centring.
bool CSkinUIElementsHandler::StartRuler(const Attributes& attributes)
{
  ReadCommonAttributes(attributes, false);
  auto* ruler = new Widgets::CGUIRuler(nullptr);
  Widgets::CGUIRulerGraphics& graphics = ruler->GetRulerGraphics();
  ConnectParamViewerConfig(ruler->GetConfig(), attributes);
  bool result = ReadAndExposeViewerConfig(ruler->GetConfig(), attributes);
  result = m_modelFactory.ReadContentAttributes(graphics.GetTextViewer().GetDataToText(), attributes, "") && result;
  const bool vertical = ReadOrientation(attributes) == 1;
  // The labels' alignment: a vertical ruler's labels default to the right,
  // a horizontal one's to the top.
  const auto alignment = [&attributes](const char* name, const char* first, const char* last, int fallback) {
    if (AttributeEquals(attributes, name, first))
      return int(Graphics::CTextFormat::kAlignTopOrLeft);
    if (AttributeEquals(attributes, name, last))
      return int(Graphics::CTextFormat::kAlignBottomOrRight);
    if (AttributeEquals(attributes, name, "center"))
      return int(Graphics::CTextFormat::kAlignCentre);
    // The fallback applies only when the attribute is absent. A value that matches none of the
    // three words gives centre, so text_h_align="middle" on a vertical ruler centres the labels
    // instead of putting them on the right.
    return attributes.GetValue(name) == nullptr ? fallback : int(Graphics::CTextFormat::kAlignCentre);
  };
  Graphics::CTextFormat format;
  // With no alignment attributes, a vertical ruler gets right and centre, a horizontal one centre
  // and top.
  format.horizontalAlignment = alignment("text_h_align", "left", "right",
                                         vertical ? Graphics::CTextFormat::kAlignBottomOrRight
                                                  : Graphics::CTextFormat::kAlignCentre);
  format.verticalAlignment = alignment("text_v_align", "top", "bottom",
                                       vertical ? Graphics::CTextFormat::kAlignCentre
                                                : Graphics::CTextFormat::kAlignTopOrLeft);
  format.angle = CurrentEscapement();
  graphics.SetTextFormat(format);
  graphics.SetColor(GetColorAttribute(attributes, "color", CurrentTextColor()));
  graphics.SetOrientation(vertical ? 1 : 0);
  // "margin" is the common value that "v_margin" or "h_margin" overrides. Scaling comes after that
  // choice: margin="5" alone at a pixel scale of 1.5 gives 7.5, which is rounded to 8.
  const int margin = Containers::GetIntAttribute(attributes, "margin", 0);
  graphics.SetMargin(
      RoundHalfAway(Containers::GetIntAttribute(attributes, vertical ? "v_margin" : "h_margin", margin) * PixelScale()));
  // This looks at the attribute itself and not at the alignment worked out above. A horizontal
  // ruler without "text_h_align" has centred text by default, yet passes false here.
  graphics.SetCenterLabels(AttributeEquals(attributes, vertical ? "text_v_align" : "text_h_align", "center"));
  graphics.SetFont(CurrentFont());
  // Must come after the font is set, since the fitted height depends on it, and before the size
  // attributes are read, so that these are applied on top of the fitted height.
  graphics.FitHeightToText();
  SetGraphicsSize(graphics, attributes);
  result = ReadWidgetAttributes(ruler, attributes, false, false, true, true, true) && result;
  return ExposeFont(attributes, graphics) && result;
}

// Without colour attributes the scale runs from black at the low end to white at the high end.
bool CSkinUIElementsHandler::StartColorScale(const Attributes& attributes)
{
  ReadCommonAttributes(attributes, false);
  auto* scale = new Widgets::CGUIColorScaleViewer(nullptr);
  ConnectParamViewerConfig(scale->GetConfig(), attributes);
  bool result = ReadAndExposeViewerConfig(scale->GetConfig(), attributes);
  Widgets::CColorScaleGraphics& graphics = scale->GetScaleGraphics();
  graphics.SetLowColor(GetColorAttribute(attributes, "low_color", Core::CColor(0, 0, 0)));
  graphics.SetHighColor(GetColorAttribute(attributes, "high_color", Core::CColor(255, 255, 255)));
  // A horizontal scale keeps the orientation the graphics were created with; only vertical is set
  // explicitly. The size is applied after this.
  if (ReadOrientation(attributes) == 1)
    graphics.SetOrientation(1);
  SetGraphicsSize(graphics, attributes);
  return ReadWidgetAttributes(scale, attributes, false, true, true, true, true) && result;
}

// Each axis is optional. One that names a parameter info gets a connected, exposed configuration;
// one that doesn't has its lines switched off.
bool CSkinUIElementsHandler::StartGrid(const Attributes& attributes)
{
  ReadCommonAttributes(attributes, false);
  auto* grid = new Widgets::CGUIGrid(nullptr, nullptr);
  Widgets::CGridGraphics& graphics = grid->GetGridGraphics();
  bool result = true;
  // Only the presence of the attribute is tested here, so an empty value still counts as an axis
  // to connect.
  const bool x = attributes.GetValue("x_param_info_id") != nullptr;
  const bool y = attributes.GetValue("y_param_info_id") != nullptr;
  if (x)
  {
    ConnectParamViewerConfig(grid->GetXConfig(), attributes, "x_");
    result = ReadAndExposeViewerConfig(grid->GetXConfig(), attributes, "x_") && result;
  }
  else
    graphics.SetShowXLines(false);
  if (y)
  {
    ConnectParamViewerConfig(grid->GetYConfig(), attributes, "y_");
    result = ReadAndExposeViewerConfig(grid->GetYConfig(), attributes, "y_") && result;
  }
  else
    graphics.SetShowYLines(false);
  // A grid without either axis has both sets of lines switched off. This earns a warning and not
  // an error: the widget is still created and the result is unaffected.
  if (!x && !y)
    Warning(std::string(m_parser->GetCurrentElementName()) +
            ", not connected to any parameter information (x or y)");
  // Colours fall back in two steps: "color" defaults to the current text colour, and the origin
  // and subdivision colours default to whatever "color" gave.
  const Core::CColor colour = GetColorAttribute(attributes, "color", CurrentTextColor());
  // Kept unscaled because it serves as the default for the two widths below, and ReadLineWidth
  // scales its default. With line_width="2" at a scale of 1.5, the origin line becomes 3; a width
  // already scaled here would come out as 4.5.
  const double width = Containers::GetDoubleAttribute(attributes, "line_width", 1);
  graphics.SetColor(colour);
  graphics.SetPenStyle(ReadPenStyle(attributes, "pen_style"));
  graphics.SetLineWidth(ReadLineWidth(attributes, "line_width", 1));
  graphics.SetOriginColor(GetColorAttribute(attributes, "origin_color", colour));
  graphics.SetOriginPenStyle(ReadPenStyle(attributes, "origin_pen_style"));
  graphics.SetOriginLineWidth(ReadLineWidth(attributes, "origin_line_width", width));
  graphics.SetSubdivColor(GetColorAttribute(attributes, "subdiv_color", colour));
  graphics.SetSubdivPenStyle(ReadPenStyle(attributes, "subdiv_pen_style"));
  graphics.SetSubdivLineWidth(ReadLineWidth(attributes, "subdiv_line_width", width));
  graphics.SetXSubdivCount(Containers::GetIntAttribute(attributes, "x_subdiv_count", 0));
  graphics.SetYSubdivCount(Containers::GetIntAttribute(attributes, "y_subdiv_count", 0));
  SetGraphicsSize(graphics, attributes);
  result = ExposeExtraPixels(graphics, attributes) && result;
  // Unlike the extra pixels, the subdivision counts can be written. The incoming number is rounded
  // half away from zero, so 3.5 sets 4 subdivisions. The starting values are read back from the
  // graphics, which is why this follows the setters above.
  if (HasId(attributes))
  {
    const char* id = attributes.GetValue("id");
    auto* target = &graphics;
    result = ExposeParam(
                 m_modelFactory, id, attributes,
                 {"x_subdiv_count", nullptr, CExposedParam::kParameter, kInteger, 0, 2147483647,
                  double(graphics.GetXSubdivCount())},
                 [target] { return double(target->GetXSubdivCount()); },
                 [target](double value) { target->SetXSubdivCount(RoundHalfAway(value)); }) &&
             ExposeParam(
                 m_modelFactory, id, attributes,
                 {"y_subdiv_count", nullptr, CExposedParam::kParameter, kInteger, 0, 2147483647,
                  double(graphics.GetYSubdivCount())},
                 [target] { return double(target->GetYSubdivCount()); },
                 [target](double value) { target->SetYSubdivCount(RoundHalfAway(value)); }) &&
             result;
  }
  return ReadWidgetAttributes(grid, attributes, false, true, true, true, true) && result;
}

// Connects one curve, reads its axes, then styles the graphics. Exposing comes after the styling
// because the published values start from what the graphics hold at that moment.
bool CSkinUIElementsHandler::StartCurveGraph(const Attributes& attributes)
{
  ReadCommonAttributes(attributes, false);
  auto* graph = new Widgets::CGUICurveViewer(nullptr);
  ConnectCurveViewer("curve_id", graph->GetViewer(), attributes);
  bool result = ReadCurveViewerAttributes(graph->GetViewer(), attributes);
  Widgets::CCurveGraphics& graphics = graph->GetCurveGraphics();
  graphics.SetColor(GetColorAttribute(attributes, "color", CurrentTextColor()));
  graphics.SetPenStyle(ReadPenStyle(attributes, "pen_style"));
  // Bar graph is 1 and filled is 2; a missing or unknown style gives 0.
  graphics.SetGraphStyle(AttributeEquals(attributes, "graph_style", "bargraph")
                             ? 1
                             : (AttributeEquals(attributes, "graph_style", "filled") ? 2 : 0));
  // Anti-aliasing is on unless explicitly switched off, whereas the high density mode further down
  // is off unless explicitly switched on.
  graphics.SetAntiAlias(!IsAttributeFalse(attributes, "anti_alias"));
  graphics.SetAntiAliasMode(ReadAntiAliasMode(attributes));
  graphics.SetSampleRate(Containers::GetFloatAttribute(attributes, "sample_rate", 1));
  graphics.SetLineWidth(ReadLineWidth(attributes, "line_width", 1));
  graphics.SetHighDensityMode(Containers::IsAttributeTrue(attributes, "high_density_mode"));
  SetGraphicsSize(graphics, attributes);
  result = ExposeExtraPixels(graphics, attributes) && result;
  result = ExposeAntiAlias(graphics, attributes) && result;
  return ReadWidgetAttributes(graph, attributes, false, true, true, true, true) && result;
}

// Draws one curve against another, so it keeps two viewers, and each must be connected and
// configured separately.
bool CSkinUIElementsHandler::StartXYCurvesGraph(const Attributes& attributes)
{
  ReadCommonAttributes(attributes, false);
  auto* graph = new Widgets::CXYCurvesViewer(nullptr);
  // Two sets of prefixes are in play. Connecting uses "x_" and "y_", while the viewer attributes
  // use "x_curve." and "y_curve.", so the X viewer's own axes are read under "x_curve.x_" and
  // "x_curve.y_".
  ConnectCurveViewer("curve_id", graph->GetXViewer(), attributes, "x_");
  ConnectCurveViewer("curve_id", graph->GetYViewer(), attributes, "y_");
  bool result = ReadCurveViewerAttributes(graph->GetXViewer(), attributes, "x_curve.");
  result = ReadCurveViewerAttributes(graph->GetYViewer(), attributes, "y_curve.") && result;
  Widgets::CXYCurvesGraphics& graphics = graph->GetCurvesGraphics();
  graphics.SetColor(GetColorAttribute(attributes, "color", CurrentTextColor()));
  graphics.SetPenStyle(ReadPenStyle(attributes, "pen_style"));
  // The numbers differ from those of the plain curve graph: here 1 joins the points into a curve
  // and 0, also the result for a missing or unknown style, draws dots.
  graphics.SetGraphStyle(AttributeEquals(attributes, "graph_style", "curve") ? 1 : 0);
  graphics.SetAntiAlias(!IsAttributeFalse(attributes, "anti_alias"));
  graphics.SetAntiAliasMode(ReadAntiAliasMode(attributes));
  graphics.SetLineWidth(ReadLineWidth(attributes, "line_width", 1));
  graphics.SetPositionsCount(Containers::GetIntAttribute(attributes, "positions_count", 1024));
  SetGraphicsSize(graphics, attributes);
  result = ExposeExtraPixels(graphics, attributes) && result;
  result = ExposeAntiAlias(graphics, attributes) && result;
  if (HasId(attributes))
  {
    const char* id = attributes.GetValue("id");
    auto* target = &graphics;
    // The labels in "Dots;Curve" follow the style numbers, 0 first, so they have to change
    // together with the mapping above. The number of positions is exposed as a parameter and not
    // as an object property; both can be written.
    result = ExposeParam(
                 m_modelFactory, id, attributes,
                 {"graph_style", nullptr, CExposedParam::kObject, kInteger, 0, 1, double(graphics.GetGraphStyle()),
                  "Dots;Curve"},
                 [target] { return double(target->GetGraphStyle()); },
                 [target](double value) { target->SetGraphStyle(RoundHalfAway(value)); }) &&
             ExposeParam(
                 m_modelFactory, id, attributes,
                 {"positions_count", nullptr, CExposedParam::kParameter, kInteger, 0, 2147483647,
                  double(graphics.GetPositionsCount())},
                 [target] { return double(target->GetPositionsCount()); },
                 [target](double value) { target->SetPositionsCount(RoundHalfAway(value)); }) &&
             result;
  }
  return ReadWidgetAttributes(graph, attributes, false, true, true, true, true) && result;
}

// Takes its axes from a curve and not from parameter infos, so neither axis is switched off here.
// The subdivision counts are read once from the attributes and not exposed.
bool CSkinUIElementsHandler::StartCurveGrid(const Attributes& attributes)
{
  ReadCommonAttributes(attributes, false);
  auto* grid = new Widgets::CGUICurveGridViewer(nullptr);
  ConnectCurveViewer("curve_id", grid->GetViewer(), attributes);
  bool result = ReadCurveViewerAttributes(grid->GetViewer(), attributes);
  Widgets::CGridGraphics& graphics = grid->GetGridGraphics();
  // Without "origin_color" the origin takes the text colour, not "color".
  graphics.SetOriginColor(GetColorAttribute(attributes, "origin_color", CurrentTextColor()));
  graphics.SetOriginPenStyle(ReadPenStyle(attributes, "origin_pen_style"));
  // The subdivision lines fall back to this colour, so it is read before them.
  const Core::CColor colour = GetColorAttribute(attributes, "color", CurrentTextColor());
  graphics.SetColor(colour);
  graphics.SetPenStyle(ReadPenStyle(attributes, "pen_style"));
  graphics.SetSubdivColor(GetColorAttribute(attributes, "subdiv_color", colour));
  graphics.SetSubdivPenStyle(ReadPenStyle(attributes, "subdiv_pen_style"));
  graphics.SetXSubdivCount(Containers::GetIntAttribute(attributes, "x_subdiv_count", 0));
  graphics.SetYSubdivCount(Containers::GetIntAttribute(attributes, "y_subdiv_count", 0));
  SetGraphicsSize(graphics, attributes);
  result = ExposeExtraPixels(graphics, attributes) && result;
  return ReadWidgetAttributes(grid, attributes, false, true, true, true, true) && result;
}

// Shared by the X and Y scales, whose ruler types differ but offer the same viewer and graphics
// accessors. Callers must have read the common attributes already.
template <class Ruler>
bool CSkinUIElementsHandler::StartCurveScale(Ruler* ruler, const Attributes& attributes, bool vertical)
{
  ConnectCurveViewer("curve_id", ruler->GetViewer(), attributes);
  bool result = ReadCurveViewerAttributes(ruler->GetViewer(), attributes);
  Widgets::CGUIRulerGraphics& graphics = ruler->GetRulerGraphics();
  result = m_modelFactory.ReadContentAttributes(graphics.GetTextViewer().GetDataToText(), attributes, "") && result;
  graphics.SetColor(GetColorAttribute(attributes, "color", CurrentTextColor()));
  graphics.SetMargin(Containers::GetIntAttribute(attributes, vertical ? "v_margin" : "h_margin", 0));
  // As with the plain ruler, centring follows the attribute that runs along the scale:
  // "text_v_align" for a vertical one, "text_h_align" for a horizontal one.
  graphics.SetCenterLabels(AttributeEquals(attributes, vertical ? "text_v_align" : "text_h_align", "center"));
  graphics.SetFont(CurrentFont());
  SetGraphicsSize(graphics, attributes);
  return ReadWidgetAttributes(ruler, attributes, false, true, true, true, true) && result;
}

// The X scale is the horizontal one, so the false passed on selects "h_margin" and "text_h_align".
bool CSkinUIElementsHandler::StartCurveXScale(const Attributes& attributes)
{
  ReadCommonAttributes(attributes, false);
  return StartCurveScale(new Widgets::CGUIXCurveRuler(nullptr), attributes, false);
}

// The Y scale passes true and so reads "v_margin" and "text_v_align".
bool CSkinUIElementsHandler::StartCurveYScale(const Attributes& attributes)
{
  ReadCommonAttributes(attributes, false);
  return StartCurveScale(new Widgets::CGUIYCurveRuler(nullptr), attributes, true);
}

// Shows how a curve changes over a span of time, which is why the widget is given a timer
// provider, unlike the other graphs here.
bool CSkinUIElementsHandler::StartCurveOverTimeColorMap(const Attributes& attributes)
{
  ReadCommonAttributes(attributes, false);
  auto* map = new Widgets::CGUICurveOverTimeColorMap(nullptr, m_modelFactory.GetTimerProvider());
  ConnectCurveViewer("curve_id", map->GetViewer(), attributes);
  // The curve's variable is the map's "y" axis, its value the colour ("z").
  bool result = ReadAndExposeViewerConfig(map->GetViewer().GetXConfig(), attributes, "y_");
  // The two axes are read directly instead of through ReadCurveViewerAttributes, which would use
  // the "x_" and "y_" names and expose an orientation for the viewer. The orientation here belongs
  // to the drawer.
  result = ReadAndExposeViewerConfig(map->GetViewer().GetYConfig(), attributes, "z_") && result;
  Widgets::CGUICurveOverTimeColorMapDrawer& drawer = map->GetDrawer();
  drawer.SetLowColor(GetColorAttribute(attributes, "low_color", Core::CColor(0, 0, 0)));
  drawer.SetHighColor(GetColorAttribute(attributes, "high_color", Core::CColor(255, 255, 255)));
  drawer.SetAntiAlias(!IsAttributeFalse(attributes, "anti_alias"));
  if (ReadOrientation(attributes) == 1)
    drawer.SetOrientation(1);
  // The span defaults to 5000 milliseconds, that is 5 seconds.
  drawer.SetDuration(Containers::GetIntAttribute(attributes, "duration_ms", 5000));
  drawer.SetPaused(Containers::IsAttributeTrue(attributes, "paused"));
  drawer.SetSampleRate(Containers::GetFloatAttribute(attributes, "sample_rate", 1));
  SetGraphicsSize(drawer, attributes);
  result = ExposeExtraPixels(drawer, attributes) && result;
  // Pausing can be changed while the skin runs: the setter pauses for every value other than zero.
  // In the labels, "running" stands for 0 and "paused" for 1.
  if (HasId(attributes))
  {
    auto* target = &drawer;
    result = ExposeParam(
                 m_modelFactory, attributes.GetValue("id"), attributes,
                 {"paused", nullptr, CExposedParam::kObject, kBoolean, 0, 1, drawer.IsPaused() ? 1.0 : 0.0,
                  "running;paused"},
                 [target] { return target->IsPaused() ? 1.0 : 0.0; },
                 [target](double value) { target->SetPaused(value != 0); }) &&
             result;
  }
  return ReadWidgetAttributes(map, attributes, false, true, true, true, true) && result;
}

// Plots a surface flat, with the Z value shown as a colour between the low and the high one. The
// viewer supplies three axis configurations, and the drawer holds the look and the orientation.
bool CSkinUIElementsHandler::StartSurfaceColorMap2DPlot(const Attributes& attributes)
{
  ReadCommonAttributes(attributes, false);
  auto* map = new Widgets::CGUISurfaceColorMap(nullptr);
  ConnectSurfaceViewer("surface_id", map->GetViewer(), attributes);
  bool result = ReadSurfaceViewerAttributes(map->GetViewer(), attributes);
  Widgets::CGUISurfaceColorMapDrawer& drawer = map->GetDrawer();
  drawer.SetLowColor(GetColorAttribute(attributes, "low_color", Core::CColor(0, 0, 0)));
  drawer.SetHighColor(GetColorAttribute(attributes, "high_color", Core::CColor(255, 255, 255)));
  drawer.SetAntiAlias(!IsAttributeFalse(attributes, "anti_alias"));
  drawer.SetOrientation(ReadOrientation(attributes));
  drawer.SetSampleRate(Containers::GetFloatAttribute(attributes, "sample_rate", 1));
  SetGraphicsSize(drawer, attributes);
  result = ExposeExtraPixels(drawer, attributes) && result;
  return ReadWidgetAttributes(map, attributes, false, true, true, true, true) && result;
}

// Reads both axis configurations and the orientation of one curve viewer. The prefix keeps apart
// the names of several viewers in one element, as in the XY graph.
bool CSkinUIElementsHandler::ReadCurveViewerAttributes(DataModel::Controls::CCurveViewer& viewer,
                                                       const Attributes& attributes, const char* prefix)
{
  bool result = ReadAndExposeViewerConfig(viewer.GetXConfig(), attributes, Prefixed(prefix, "x_").c_str());
  result = ReadAndExposeViewerConfig(viewer.GetYConfig(), attributes, Prefixed(prefix, "y_").c_str()) && result;
  // The attribute is read without the prefix, although the property below is published with it.
  // Both viewers of an XY graph therefore start from the same "orientation" but can be changed
  // separately, as "x_curve.orientation" and "y_curve.orientation".
  viewer.SetVerticalOrientation(Containers::AttributeEquals(attributes, "orientation", "vertical"));
  const char* id = attributes.GetValue("id");
  if (id == nullptr || *id == '\0')
    return result;
  // Held in a named string because the description below takes its c_str(), which must stay valid
  // throughout the call.
  const std::string property = Prefixed(prefix, "orientation");
  auto* target = &viewer;
  // Exposing stands before the earlier result in the && chain, so the orientation is published
  // even when one of the axes has failed.
  return ExposeParam(
             m_modelFactory, id, attributes,
             {property.c_str(), nullptr, CExposedParam::kObject, DataModel::Objects::kBoolean, 0, 1,
              viewer.IsVerticalOrientation() ? 1.0 : 0.0, "horizontal;vertical"},
             [target] { return target->IsVerticalOrientation() ? 1.0 : 0.0; },
             [target](double value) { target->SetVerticalOrientation(value != 0); }) &&
         result;
}

// Does for a surface what the function above does for a curve, with a third axis and without an
// orientation, which the colour map sets on its drawer.
bool CSkinUIElementsHandler::ReadSurfaceViewerAttributes(DataModel::Controls::CSurfaceViewer& viewer,
                                                         const Attributes& attributes, const char* prefix)
{
  bool result = ReadAndExposeViewerConfig(viewer.GetXConfig(), attributes, Prefixed(prefix, "x_").c_str());
  result = ReadAndExposeViewerConfig(viewer.GetYConfig(), attributes, Prefixed(prefix, "y_").c_str()) && result;
  // As above, the Z axis is read whatever the other two returned, and a failure in any of the
  // three makes the result false.
  return ReadAndExposeViewerConfig(viewer.GetZConfig(), attributes, Prefixed(prefix, "z_").c_str()) && result;
}
} // namespace Korva::AppEngine
