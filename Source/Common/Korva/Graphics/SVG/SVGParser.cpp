/*
 * Turns SVG text into a CSVGDocument of filled and stroked cubic paths in document pixels.
 * ParseSVGFile loads the bytes and passes them to ParseSVGText, which has tinyxml2 build the
 * element tree and hands its root to a CSVGReader. The reader walks the tree once, gives each
 * element its own copy of the parent's style, and appends shapes as it meets them. Paints that
 * name a gradient wait in a pending list, because the gradient may be declared after the shape;
 * ResolveGradients joins the two after the walk. The viewport size must be set before styles and
 * shapes are read, since percentages resolve against it.
 */
#include "Korva/Graphics/SVG/SVGParser.h"

#include "Korva/Graphics/SVG/SVGPathBuilder.h"
#include "Korva/Graphics/SVG/SVGValueParsing.h"

#include <tinyxml2.h>

#include <algorithm>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace Korva::Graphics {
namespace {
using namespace SVGValues;

// What elements inherit from their parents.
struct CInheritedStyle
{
  // Paints stay text while they are inherited, because they may name a gradient as well as a
  // colour. MakePaint interprets them once a shape exists.
  std::string fill = "#000000";
  std::string stroke = "none";
  double fillOpacity = 1;
  double strokeOpacity = 1;
  double strokeWidth = 1;
  // Product of the opacities from the root down: a shape at 0.5 inside a group at 0.5 gets 0.25.
  // It becomes the shape's own opacity, while fillOpacity and strokeOpacity go into the alpha of
  // the paints.
  double opacity = 1;
  CSVGShape::EFillRule fillRule = CSVGShape::kNonZero;
  bool visible = true;
  // Maps the element's user units to document pixels. It starts as the viewBox mapping, and each
  // element on the way down multiplies its own transform onto the right.
  CSVGMatrix transform{1, 0, 0, 1, 0, 0};
};

struct CGradientElement
{
  bool radial = false;
  // Attribute text as written, without defaults. A missing key is what makes GradientAttribute
  // follow the href, so defaults may only be filled in later, by BuildGradient.
  std::map<std::string, std::string> attributes;
  std::vector<CSVGGradientStop> stops;
};

// A paint that names a gradient, resolved once the whole document is read.
struct CPendingGradient
{
  // An index and not a pointer, since the shapes vector moves its elements as it grows.
  std::size_t shape;
  bool stroke;
  std::string id;
  // The fill or stroke opacity of the shape, multiplied into the alpha of each stop.
  double opacity;
  // Min x, min y, max x, max y in the shape's user space, before its transform. Copied here
  // because the path builder that measured them is gone by the time gradients are resolved.
  double bounds[4];
  CSVGMatrix transform;
};

// std::clamp would let a NaN through, and converting that to an integer is undefined, so any
// non-finite value counts as fully opaque.
double ClampUnit(double value) { return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 1.0; }

// Replaces the top byte and keeps the three colour bytes. Adding 0.5 rounds to nearest: opacity
// 0.5 gives 127.5 + 0.5 = 128, or 0x80.
std::uint32_t WithAlpha(std::uint32_t colour, double opacity)
{
  return (colour & 0xFFFFFF) | static_cast<std::uint32_t>(ClampUnit(opacity) * 255 + 0.5) << 24;
}

// Accepts a number or a percentage, so "0.25" and "25%" both give 0.25. Text that is no length
// counts as opaque. Gradient stop offsets go through here too, as they have the same syntax and
// range.
double ParseOpacity(std::string_view text)
{
  const std::optional<CLength> value = ParseLength(text);
  if (!value)
    return 1;
  return ClampUnit(value->percent ? value->value / 100 : value->value);
}

// Holds the state of one walk. The gradients and pending paints are not cleared afterwards and
// Read gives the document away, so each document needs a fresh reader.
class CSVGReader
{
public:
  explicit CSVGReader(std::uint32_t currentColour) : m_currentColour(currentColour & 0xFFFFFF) {}

  std::unique_ptr<CSVGDocument> Read(const tinyxml2::XMLElement& root);

private:
  // Presentation attributes then the style attribute's declarations, in that
  // order, so that style wins.
  std::map<std::string, std::string> CollectProperties(const tinyxml2::XMLElement& element) const;
  void ApplyProperties(const std::map<std::string, std::string>& properties, CInheritedStyle& style);
  // A false drawable is handed down to the whole subtree: gradients in it are still collected, but
  // no shapes are made.
  void ReadChildren(const tinyxml2::XMLElement& parent, const CInheritedStyle& style, int depth, bool drawable);
  void ReadElement(const tinyxml2::XMLElement& element, const CInheritedStyle& parentStyle, int depth,
                   bool drawable);
  void ReadGradient(const tinyxml2::XMLElement& element, bool radial);
  void ReadShape(const tinyxml2::XMLElement& element, const char* name, const CInheritedStyle& style);
  CSVGPaint MakePaint(const std::string& value, double opacity, bool stroke, const double* bounds,
                      const CSVGMatrix& transform);
  void ResolveGradients();
  const CGradientElement* FindGradient(const std::string& id) const;
  std::string GradientAttribute(const CGradientElement& gradient, const char* name) const;
  const std::vector<CSVGGradientStop>& GradientStops(const CGradientElement& gradient) const;
  std::shared_ptr<CSVGGradient> BuildGradient(const CPendingGradient& pending) const;
  double Length(const tinyxml2::XMLElement& element, const char* name, double reference) const;

  // Kept in the reader and not in CInheritedStyle, so a change outlives the element that made it.
  std::uint32_t m_currentColour;
  std::unique_ptr<CSVGDocument> m_document;
  // FindGradient returns pointers into this map. They are used only after the walk, when nothing
  // is inserted or replaced any more.
  std::map<std::string, CGradientElement> m_gradients;
  std::vector<CPendingGradient> m_pending;
  std::size_t m_pointBudget = SVGLimits::kMaxPointsPerDocument;
  // The size that percentages refer to, in user units: the viewBox size when there is a valid one,
  // otherwise the document size.
  double m_viewportWidth = 0;
  double m_viewportHeight = 0;
};

std::map<std::string, std::string> CSVGReader::CollectProperties(const tinyxml2::XMLElement& element) const
{
  std::map<std::string, std::string> properties;
  for (const tinyxml2::XMLAttribute* a = element.FirstAttribute(); a != nullptr; a = a->Next())
    properties[a->Name()] = a->Value();
  const char* style = element.Attribute("style");
  std::string_view declarations = style != nullptr ? style : "";
  while (!declarations.empty())
  {
    // For the last declaration find returns npos, and the min turns that into the end of the text.
    // The second min below keeps the skip over the semicolon within bounds.
    const size_t end = std::min(declarations.find(';'), declarations.size());
    const std::string_view declaration = declarations.substr(0, end);
    declarations.remove_prefix(std::min(end + 1, declarations.size()));
    const size_t colon = declaration.find(':');
    // Also passes over the blank piece that "fill:red; " leaves after its semicolon.
    if (colon == std::string_view::npos)
      continue;
    properties[std::string(Trim(declaration.substr(0, colon)))] = std::string(Trim(declaration.substr(colon + 1)));
  }
  return properties;
}

// Overlays an element's own properties on the style copied from its parent. Names it does not know
// are ignored, so the full attribute map, with geometry and ids in it, can be passed in.
void CSVGReader::ApplyProperties(const std::map<std::string, std::string>& properties, CInheritedStyle& style)
{
  for (const auto& [name, value] : properties)
  {
    // Every property read here is inherited: these keep the parent's value.
    if (EqualsNoCase(Trim(value), "inherit") || EqualsNoCase(Trim(value), "unset"))
      continue;
    if (name == "color")
    {
      // An unreadable colour leaves the current one in place.
      if (std::optional<std::uint32_t> colour = ParseColour(value, m_currentColour))
        m_currentColour = *colour;
    }
    else if (name == "fill")
      style.fill = value;
    else if (name == "stroke")
      style.stroke = value;
    else if (name == "fill-opacity")
      style.fillOpacity = ParseOpacity(value);
    else if (name == "stroke-opacity")
      style.strokeOpacity = ParseOpacity(value);
    else if (name == "opacity")
      style.opacity *= ParseOpacity(value);
    else if (name == "stroke-width")
      style.strokeWidth = std::max(0.0, ResolveLength(value, m_viewportWidth, style.strokeWidth));
    else if (name == "fill-rule")
      style.fillRule = EqualsNoCase(Trim(value), "evenodd") ? CSVGShape::kEvenOdd : CSVGShape::kNonZero;
    else if (name == "visibility")
      style.visible = !EqualsNoCase(Trim(value), "hidden") && !EqualsNoCase(Trim(value), "collapse");
    else if (name == "display" && EqualsNoCase(Trim(value), "none"))
      style.visible = false;
  }
  // Colours that name the current colour take it now, so that a later
  // "color" changes only later elements.
  for (std::string* paint : {&style.fill, &style.stroke})
    if (IsCurrentColour(*paint))
    {
      // Room for '#', six digits and the terminator. The lowest byte of the colour is red, so
      // 0x000000FF is written as "#ff0000". The paint is then ordinary colour text, which children
      // inherit unchanged.
      char hex[8];
      std::snprintf(hex, sizeof hex, "#%02x%02x%02x", m_currentColour & 255, (m_currentColour >> 8) & 255,
                    (m_currentColour >> 16) & 255);
      *paint = hex;
    }
}

// A missing or unreadable attribute gives 0. The reference is the size that 100% stands for: the
// viewport width for x values, its height for y values.
double CSVGReader::Length(const tinyxml2::XMLElement& element, const char* name, double reference) const
{
  const char* value = element.Attribute(name);
  return value != nullptr ? ResolveLength(value, reference, 0) : 0;
}

void CSVGReader::ReadChildren(const tinyxml2::XMLElement& parent, const CInheritedStyle& style, int depth,
                              bool drawable)
{
  // Recursion through ReadElement adds one level per element, so this bounds the stack a deeply
  // nested document can use. The root counts as depth 0.
  if (depth >= SVGLimits::kMaxElementDepth)
    return;
  for (const tinyxml2::XMLElement* child = parent.FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement())
    ReadElement(*child, style, depth + 1, drawable);
}

void CSVGReader::ReadElement(const tinyxml2::XMLElement& element, const CInheritedStyle& parentStyle, int depth,
                             bool drawable)
{
  const char* name = element.Name();
  // Handled before the style is touched and whatever drawable says, so gradients are found inside
  // defs as well as next to the shapes.
  if (std::strcmp(name, "linearGradient") == 0 || std::strcmp(name, "radialGradient") == 0)
  {
    ReadGradient(element, name[0] == 'r');
    return;
  }
  // Changes made to this copy reach the element's children but not its siblings.
  CInheritedStyle style = parentStyle;
  ApplyProperties(CollectProperties(element), style);
  // The element's transform goes on the right: its coordinates pass through it first and through
  // the ancestors' transforms after that.
  if (const char* transform = element.Attribute("transform"))
    style.transform = Multiply(style.transform, ParseTransform(transform));
  if (std::strcmp(name, "g") == 0 || std::strcmp(name, "svg") == 0 || std::strcmp(name, "a") == 0)
  {
    if (const char* display = element.Attribute("display"); display != nullptr && EqualsNoCase(Trim(display), "none"))
      return;
    ReadChildren(element, style, depth, drawable);
  }
  else if (std::strcmp(name, "defs") == 0 || std::strcmp(name, "symbol") == 0 || std::strcmp(name, "clipPath") == 0 ||
           std::strcmp(name, "mask") == 0 || std::strcmp(name, "pattern") == 0 || std::strcmp(name, "marker") == 0)
    ReadChildren(element, style, depth, false); // gradients only
  else if (drawable)
    ReadShape(element, name, style);
}

// Builds the outline in user units and lets the builder transform it, then stores the shape with
// its paints. Unknown elements and outlines without a single segment leave no shape behind.
void CSVGReader::ReadShape(const tinyxml2::XMLElement& element, const char* name, const CInheritedStyle& style)
{
  // The shortest sub-path is a start point and one cubic, which takes four points, so with fewer
  // left nothing could be drawn.
  if (m_document->shapes.size() >= static_cast<std::size_t>(SVGLimits::kMaxShapes) || m_pointBudget < 4)
    return;
  CSVGPathBuilder builder(style.transform, m_pointBudget);
  const double w = m_viewportWidth, h = m_viewportHeight;
  if (std::strcmp(name, "path") == 0)
  {
    if (const char* data = element.Attribute("d"))
      builder.AddPathData(data);
  }
  else if (std::strcmp(name, "rect") == 0)
  {
    double rx = Length(element, "rx", w), ry = Length(element, "ry", h);
    // A radius that is not given takes the other one's value. With only rx="5", ry starts as 0 and
    // becomes 5; with neither, both stay 0 and the corners are square.
    if (element.Attribute("rx") == nullptr)
      rx = ry;
    if (element.Attribute("ry") == nullptr)
      ry = rx;
    builder.AddRectangle(Length(element, "x", w), Length(element, "y", h), Length(element, "width", w),
                         Length(element, "height", h), rx, ry);
  }
  else if (std::strcmp(name, "circle") == 0)
  {
    // A percentage radius refers to the viewport diagonal divided by the square root of 2. For a
    // 300 by 400 viewport that is 500 / 1.414 = 353.6, so "10%" is about 35.4.
    const double r = Length(element, "r", std::hypot(w, h) / std::sqrt(2.0));
    builder.AddEllipse(Length(element, "cx", w), Length(element, "cy", h), r, r);
  }
  else if (std::strcmp(name, "ellipse") == 0)
    builder.AddEllipse(Length(element, "cx", w), Length(element, "cy", h), Length(element, "rx", w),
                       Length(element, "ry", h));
  else if (std::strcmp(name, "line") == 0)
  {
    builder.MoveTo(Length(element, "x1", w), Length(element, "y1", h));
    builder.LineTo(Length(element, "x2", w), Length(element, "y2", h));
  }
  else if (std::strcmp(name, "polyline") == 0 || std::strcmp(name, "polygon") == 0)
  {
    const char* points = element.Attribute("points");
    // The fifth letter tells "polygon" from "polyline"; only the polygon is closed.
    builder.AddPolyline(ParseNumberList(points != nullptr ? points : ""), name[4] == 'g');
  }
  else
    return;
  CSVGShape shape;
  shape.paths = builder.TakePaths();
  if (shape.paths.empty())
    return;
  shape.visible = style.visible;
  shape.opacity = style.opacity;
  // The points are already in document pixels, so the width must be scaled to match. The root of
  // the determinant is the mean scale: scale(2, 8) has determinant 16 and widens a stroke of 1 to
  // 4. Taking the absolute value keeps mirrored shapes from yielding the root of a negative
  // number.
  shape.strokeWidth = style.strokeWidth * std::sqrt(std::fabs(style.transform[0] * style.transform[3] -
                                                              style.transform[1] * style.transform[2]));
  shape.fillRule = style.fillRule;
  // The shape has to be in the document before MakePaint runs, because a pending gradient records
  // the index of the last shape.
  m_document->shapes.push_back(std::move(shape));
  CSVGShape& stored = m_document->shapes.back();
  const double* bounds = builder.GetLocalBounds();
  stored.fill = MakePaint(style.fill, style.fillOpacity, false, bounds, style.transform);
  stored.stroke = MakePaint(style.stroke, style.strokeOpacity, true, bounds, style.transform);
}

// Returns a finished paint for a plain colour. For "url(#id)" it queues a request and returns an
// empty paint, which ResolveGradients completes or leaves as it is. Unreadable colours paint
// nothing.
CSVGPaint CSVGReader::MakePaint(const std::string& value, double opacity, bool stroke, const double* bounds,
                                const CSVGMatrix& transform)
{
  CSVGPaint paint;
  const std::string_view text = Trim(value);
  if (text.empty() || EqualsNoCase(text, "none") || IsTransparentColour(text))
    return paint;
  if (StartsWithNoCase(text, "url("))
  {
    // Only the text between '#' and ')' is used as the id. A reference lacking either, or having
    // them in the wrong order, paints nothing.
    const size_t hash = text.find('#');
    const size_t close = text.find(')');
    if (hash == std::string_view::npos || close == std::string_view::npos || close < hash)
      return paint;
    CPendingGradient pending{m_document->shapes.size() - 1, stroke, std::string(Trim(text.substr(hash + 1, close - hash - 1))),
                             opacity, {bounds[0], bounds[1], bounds[2], bounds[3]}, transform};
    m_pending.push_back(std::move(pending));
    return paint;
  }
  if (std::optional<std::uint32_t> colour = ParseColour(text, m_currentColour))
  {
    paint.type = CSVGPaint::kColour;
    paint.colour = WithAlpha(*colour, opacity);
  }
  return paint;
}

// Stores the gradient's raw attributes and its stops; geometry is left to BuildGradient, since it
// depends on the shape being painted.
void CSVGReader::ReadGradient(const tinyxml2::XMLElement& element, bool radial)
{
  const char* id = element.Attribute("id");
  // Without an id neither a paint nor another gradient could refer to it.
  if (id == nullptr)
    return;
  CGradientElement gradient;
  gradient.radial = radial;
  for (const tinyxml2::XMLAttribute* a = element.FirstAttribute(); a != nullptr; a = a->Next())
    gradient.attributes[a->Name()] = a->Value();
  double lastOffset = 0;
  for (const tinyxml2::XMLElement* stop = element.FirstChildElement("stop"); stop != nullptr;
       stop = stop->NextSiblingElement("stop"))
  {
    if (gradient.stops.size() >= static_cast<std::size_t>(SVGLimits::kMaxGradientStops))
      break;
    const std::map<std::string, std::string> properties = CollectProperties(*stop);
    auto value = [&properties](const char* name) -> const std::string* {
      const auto found = properties.find(name);
      return found != properties.end() ? &found->second : nullptr;
    };
    double offset = value("offset") != nullptr ? ParseOpacity(*value("offset")) : 0;
    // Stops at 0.6 and then 0.4 are stored as 0.6 and 0.6, which makes a hard edge there.
    offset = std::max(offset, lastOffset); // offsets never decrease
    lastOffset = offset;
    std::uint32_t colour = 0;
    const std::string* colourText = value("stop-color");
    if (colourText != nullptr)
      colour = ParseColour(*colourText, m_currentColour).value_or(0);
    double stopOpacity = value("stop-opacity") != nullptr ? ParseOpacity(*value("stop-opacity")) : 1;
    // The colour value has no alpha of its own, so a transparent stop is expressed through
    // opacity, overriding any stop-opacity.
    if (colourText != nullptr && IsTransparentColour(*colourText))
      stopOpacity = 0;
    gradient.stops.push_back({offset, WithAlpha(colour, stopOpacity)});
  }
  // A second gradient with the same id replaces the first.
  m_gradients[id] = std::move(gradient);
}

const CGradientElement* CSVGReader::FindGradient(const std::string& id) const
{
  const auto found = m_gradients.find(id);
  return found != m_gradients.end() ? &found->second : nullptr;
}

// Attributes and stops a gradient does not set come from the gradient its
// href names, through a chain of bounded length.
std::string CSVGReader::GradientAttribute(const CGradientElement& gradient, const char* name) const
{
  const CGradientElement* current = &gradient;
  // The step limit also ends a loop of references, such as two gradients that name each other.
  for (int step = 0; current != nullptr && step < SVGLimits::kMaxGradientReferences; ++step)
  {
    const auto found = current->attributes.find(name);
    if (found != current->attributes.end())
      return found->second;
    // "xlink:href" is looked up first, so it wins when both spellings are present. Only references
    // within the document, starting with '#', are followed.
    auto href = current->attributes.find("xlink:href");
    if (href == current->attributes.end())
      href = current->attributes.find("href");
    if (href == current->attributes.end() || href->second.empty() || href->second[0] != '#')
      return {};
    current = FindGradient(href->second.substr(1));
  }
  return {};
}

// Takes the first non-empty stop list along the href chain. The result refers to a list in
// m_gradients and may be empty, so a caller that wants to change stops must copy them.
const std::vector<CSVGGradientStop>& CSVGReader::GradientStops(const CGradientElement& gradient) const
{
  const CGradientElement* current = &gradient;
  for (int step = 0; step < SVGLimits::kMaxGradientReferences; ++step)
  {
    if (!current->stops.empty())
      return current->stops;
    auto href = current->attributes.find("xlink:href");
    if (href == current->attributes.end())
      href = current->attributes.find("href");
    if (href == current->attributes.end() || href->second.empty() || href->second[0] != '#')
      break;
    const CGradientElement* next = FindGradient(href->second.substr(1));
    if (next == nullptr)
      break;
    current = next;
  }
  return current->stops;
}

// Combines a gradient element with one shape's box, transform and opacity. Each use gets its own
// object, because the same gradient lands differently on every shape. Null means that no gradient
// has that id.
std::shared_ptr<CSVGGradient> CSVGReader::BuildGradient(const CPendingGradient& pending) const
{
  const CGradientElement* element = FindGradient(pending.id);
  if (element == nullptr)
    return nullptr;
  const bool userSpace = GradientAttribute(*element, "gradientUnits") == "userSpaceOnUse";
  const double bx = pending.bounds[0], by = pending.bounds[1];
  const double bw = pending.bounds[2] - bx, bh = pending.bounds[3] - by;
  // In user space a percentage is a share of the viewport: "50%" of a width of 200 is 100. In
  // bounding box units it is just the fraction 0.5, and the box matrix below scales it.
  auto coordinate = [&](const char* name, const char* fallback, double reference) {
    std::string value = GradientAttribute(*element, name);
    if (value.empty())
      value = fallback;
    const std::optional<CLength> length = ParseLength(value);
    if (!length)
      return 0.0;
    if (userSpace)
      return length->percent ? length->value / 100 * reference : length->value;
    return length->percent ? length->value / 100 : length->value;
  };
  const double referenceW = m_viewportWidth, referenceH = m_viewportHeight;
  const double referenceD = std::hypot(referenceW, referenceH) / std::sqrt(2.0);
  auto gradient = std::make_shared<CSVGGradient>();
  CSVGMatrix unit;
  if (!element->radial)
  {
    const double x1 = coordinate("x1", "0%", referenceW), y1 = coordinate("y1", "0%", referenceH);
    const double x2 = coordinate("x2", "100%", referenceW), y2 = coordinate("y2", "0%", referenceH);
    const double dx = x2 - x1, dy = y2 - y1;
    // Sends (0, 0) to the start point and (0, 1) to the end point, with the x axis at right angles
    // to them. From (0, 0) to (100, 0) the matrix is {0, -100, 100, 0, 0, 0}; its inverse takes
    // (50, 0) to (0, 0.5), halfway along the stops.
    unit = {dy, -dx, dx, dy, x1, y1};
  }
  else
  {
    const double cx = coordinate("cx", "50%", referenceW), cy = coordinate("cy", "50%", referenceH);
    const double r = coordinate("r", "50%", referenceD);
    const std::string fxText = GradientAttribute(*element, "fx"), fyText = GradientAttribute(*element, "fy");
    // The focal point falls back to the centre as actually resolved, not to a fixed 50%.
    const double fx = fxText.empty() ? cx : coordinate("fx", "50%", referenceW);
    const double fy = fyText.empty() ? cy : coordinate("fy", "50%", referenceH);
    unit = {r, 0, 0, r, cx, cy};
    // Expressed in radii from the centre: cx 50, fx 75 and r 50 give 0.5. A zero radius would
    // divide by zero.
    gradient->fx = r > 0 ? (fx - cx) / r : 0;
    gradient->fy = r > 0 ? (fy - cy) / r : 0;
  }
  // Built from the outside in: the shape's transform, the bounding box, gradientTransform and last
  // the unit gradient. Matrix products do not commute, so this order must stay; the inverse then
  // leads from document pixels back to gradient space.
  CSVGMatrix toUser = pending.transform;
  if (!userSpace)
    toUser = Multiply(toUser, CSVGMatrix{bw, 0, 0, bh, bx, by});
  const std::string gradientTransform = GradientAttribute(*element, "gradientTransform");
  if (!gradientTransform.empty())
    toUser = Multiply(toUser, ParseTransform(gradientTransform));
  toUser = Multiply(toUser, unit);
  // A degenerate gradient keeps a zero matrix, which the renderer reads as
  // "no transform".
  if (!Invert(toUser, gradient->transform))
    gradient->transform = {0, 0, 0, 0, 0, 0};
  const std::string spread = GradientAttribute(*element, "spreadMethod");
  gradient->spread = spread == "reflect" ? CSVGGradient::kReflect
                     : spread == "repeat" ? CSVGGradient::kRepeat
                                          : CSVGGradient::kPad;
  gradient->stops = GradientStops(*element);
  // Works on this use's own copy of the stops. An alpha of 0x80 with a fill opacity of 0.5 becomes
  // 0x40.
  for (CSVGGradientStop& stop : gradient->stops)
    stop.colour = WithAlpha(stop.colour, ((stop.colour >> 24) / 255.0) * pending.opacity);
  return gradient;
}

// Must run after the whole tree is read and before the document is handed out. No shapes are added
// here, so the stored indices hold.
void CSVGReader::ResolveGradients()
{
  for (const CPendingGradient& pending : m_pending)
  {
    CSVGShape& shape = m_document->shapes[pending.shape];
    CSVGPaint& paint = pending.stroke ? shape.stroke : shape.fill;
    paint.gradient = BuildGradient(pending);
    if (paint.gradient == nullptr)
      continue; // an unknown gradient paints nothing
    // Cannot be null, as BuildGradient has just found the same id. The kind comes from the named
    // element itself, even if its attributes or stops were borrowed through href.
    const CGradientElement* element = FindGradient(pending.id);
    paint.type = element->radial ? CSVGPaint::kRadialGradient : CSVGPaint::kLinearGradient;
  }
}

// Order matters here: size and viewBox first, then the viewport, then the root's style, the
// children and at last the gradients.
std::unique_ptr<CSVGDocument> CSVGReader::Read(const tinyxml2::XMLElement& root)
{
  m_document = std::make_unique<CSVGDocument>();
  const std::vector<double> viewBox =
      ParseNumberList(root.Attribute("viewBox") != nullptr ? root.Attribute("viewBox") : "");
  // A viewBox with an empty or negative size is ignored, which also keeps the divisions below away
  // from zero.
  const bool hasViewBox = viewBox.size() == 4 && viewBox[2] > 0 && viewBox[3] > 0;
  // A missing or unreadable size falls back to the viewBox, and a percentage is a share of it:
  // "50%" with a viewBox width of 200 gives 100. Without a viewBox both give 0.
  auto dimension = [&](const char* name, double viewBoxSize) {
    const char* text = root.Attribute(name);
    const std::optional<CLength> length = ParseLength(text != nullptr ? text : "");
    if (!length)
      return hasViewBox ? viewBoxSize : 0.0;
    if (length->percent)
      return hasViewBox ? viewBoxSize * length->value / 100 : 0.0;
    return std::max(0.0, length->value);
  };
  m_document->width = dimension("width", hasViewBox ? viewBox[2] : 0);
  m_document->height = dimension("height", hasViewBox ? viewBox[3] : 0);
  CInheritedStyle style;
  m_viewportWidth = hasViewBox ? viewBox[2] : m_document->width;
  m_viewportHeight = hasViewBox ? viewBox[3] : m_document->height;
  if (hasViewBox && m_document->width > 0 && m_document->height > 0)
  {
    double sx = m_document->width / viewBox[2], sy = m_document->height / viewBox[3];
    double tx = 0, ty = 0;
    const char* aspect = root.Attribute("preserveAspectRatio");
    // Anything but "none" scales evenly by the smaller factor and centres the rest. A viewBox of
    // 100 by 50 in a 200 by 200 document has factors 2 and 4, so it uses 2 and moves down by (200
    // - 100) / 2 = 50.
    if (aspect == nullptr || std::strncmp(aspect, "none", 4) != 0)
    {
      const double s = std::min(sx, sy);
      tx = (m_document->width - viewBox[2] * s) / 2;
      ty = (m_document->height - viewBox[3] * s) / 2;
      sx = sy = s;
    }
    // Subtracting the scaled viewBox origin puts its corner at (tx, ty).
    style.transform = {sx, 0, 0, sy, tx - viewBox[0] * sx, ty - viewBox[1] * sy};
  }
  ApplyProperties(CollectProperties(root), style);
  if (const char* transform = root.Attribute("transform"))
    style.transform = Multiply(style.transform, ParseTransform(transform));
  ReadChildren(root, style, 0, true);
  ResolveGradients();
  // The move is needed because m_document is a member, which a return statement would otherwise
  // try to copy.
  return std::move(m_document);
}
} // namespace

std::unique_ptr<CSVGDocument> ParseSVGText(const char* text, std::size_t length, std::uint32_t currentColour)
{
  if (text == nullptr || length > SVGLimits::kMaxTextBytes)
    return nullptr;
  // The first argument has tinyxml2 decode entities in attribute values.
  tinyxml2::XMLDocument xml(true, tinyxml2::COLLAPSE_WHITESPACE);
  if (xml.Parse(text, length) != tinyxml2::XML_SUCCESS)
    return nullptr;
  const tinyxml2::XMLElement* root = xml.RootElement();
  if (root == nullptr || std::strcmp(root->Name(), "svg") != 0)
    return nullptr;
  return CSVGReader(currentColour).Read(*root);
}

std::unique_ptr<CSVGDocument> ParseSVGFile(const char* path)
{
  if (path == nullptr)
    return nullptr;
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr)
    return nullptr;
  std::string text;
  char buffer[65536];
  std::size_t read = 0;
  // Stops soon after the limit is passed, so a huge file is never loaded whole. At least one byte
  // over the limit is kept by then, which makes ParseSVGText refuse the text instead of parsing a
  // cut-off document.
  while ((read = std::fread(buffer, 1, sizeof buffer, file)) > 0 && text.size() <= SVGLimits::kMaxTextBytes)
    text.append(buffer, read);
  std::fclose(file);
  // A file has no surrounding text colour, so "currentcolor" starts out black.
  return ParseSVGText(text.data(), text.size(), 0);
}
} // namespace Korva::Graphics
