// The inline "svg" element: its content is recorded by the parser, printed
// back as XML text and drawn, with the element's attributes on the root.
#include "Korva/AppEngine/SkinParser/CSkinParser.h"
#include "Korva/AppEngine/SkinParser/CSkinParserToXmlString.h"
#include "Korva/AppEngine/SkinParser/IParsedTemplate.h"
#include "Korva/AppEngine/SkinUI/Elements/CSkinUIElementsHandler.h"
#include "Korva/AppEngine/SkinUI/InnerSVGText.h"
#include "Korva/AppEngine/SkinUI/SkinExposure.h"
#include "Korva/Containers/NamedAttributesAccessors.h"
#include "Korva/GUI/LightWidgets/CGraphicsLightWidget.h"
#include "Korva/Graphics/SVG/CSVGSourceGraphics.h"

#include <memory>

namespace Korva::AppEngine {
namespace {
// The SVG current colour holds red in its lowest byte.
std::uint32_t ToSVGColour(const Core::CColor& colour)
{
  // Each channel is widened to 32 bits before it is shifted, so the parts cannot overlap: red 255,
  // green 128, blue 0 gives 255 + 32768 = 33023.
  return static_cast<std::uint32_t>(colour.red) | (static_cast<std::uint32_t>(colour.green) << 8) |
         (static_cast<std::uint32_t>(colour.blue) << 16);
}

// Inverse of ToSVGColour: 33023 gives back red 255, green 128, blue 0. Bits above the lowest 24
// are dropped.
Core::CColor FromSVGColour(std::uint32_t colour)
{
  return Core::CColor(static_cast<std::uint8_t>(colour & 255), static_cast<std::uint8_t>((colour >> 8) & 255),
                      static_cast<std::uint8_t>((colour >> 16) & 255));
}
} // namespace

// Only starts the recording. The attributes are copied because EndSVG, which builds the widget, is
// not passed them.
bool CSkinUIElementsHandler::StartSVG(const Attributes& attributes)
{
  m_parser->StartRecording(this);
  m_svgAttributes = attributes;
  m_svgOpen = true;
  return true;
}

bool CSkinUIElementsHandler::EndSVG()
{
  // An end without a matching start fails here. The flag is cleared before any later step can
  // fail, so one start serves at most one end.
  if (!m_svgOpen)
    return false;
  m_svgOpen = false;
  const std::unique_ptr<IParsedTemplate> content(m_parser->StopRecording(nullptr));
  Containers::CNamedAttributes attributes;
  // Swapping with an empty set leaves the member cleared for the next element, even when the
  // recording yields nothing.
  attributes.Swap(m_svgAttributes);
  if (content == nullptr)
    return false;
  CSkinParserToXmlString printer(m_log);
  printer.SetReportUnknownElements(false);
  const Containers::CNamedAttributes none;
  {
    // Playing the recording into the printer produces the XML text. The block destroys the
    // instance before the printer's text is used.
    const std::unique_ptr<IParsedTemplateInstance> play(content->Instantiate(none, &printer));
    if (play == nullptr || !play->Play())
      return false;
  }
  Containers::CNamedAttributes root(attributes);
  // The size attributes stay off the SVG root; SetGraphicsSize below still reads them from the
  // full set.
  root.RemoveValue("width");
  root.RemoveValue("height");

  ReadCommonAttributes(attributes, false);
  auto* drawer = new Graphics::CSVGSourceGraphics();
  drawer->SetSource(printer.GetText(), root);
  const double scale = PixelScale();
  drawer->SetScale(scale);
  drawer->SetColor(ToSVGColour(Containers::GetColorAttribute(attributes, "currentcolor", CurrentTextColor())));
  // "margin" is the fallback for both directions. With margin 4, h_margin 10 and a scale of 2, the
  // horizontal margin is 20 and the vertical one 8.
  const double margin = Containers::GetDoubleAttribute(attributes, "margin", 0);
  drawer->SetHorizontalMargin(Containers::GetDoubleAttribute(attributes, "h_margin", margin) * scale);
  drawer->SetVerticalMargin(Containers::GetDoubleAttribute(attributes, "v_margin", margin) * scale);
  // The content's size comes first, so that SetGraphicsSize can then apply the element's own
  // attributes over it.
  drawer->SizeToContent();
  auto* widget = new GUI::LightWidgets::CGraphicsLightWidget(drawer, true);
  SetGraphicsSize(*drawer, attributes);
  bool result = ReadWidgetAttributes(widget, attributes, false, false, true, true, true);
  // The element has already ended, so its levels are closed here. The failing returns above lie
  // before ReadCommonAttributes and need no pops.
  PopParents();
  PopInheritedAttributes();

  const char* id = attributes.GetValue("id");
  if (id == nullptr || *id == '\0')
    return result;
  // The call stands left of the && so that the text is exposed even when the widget's attributes
  // failed. A new text passes through InnerSVGText before it replaces the source.
  result = ExposeString(
               m_modelFactory, std::string(id) + ".innerSVG", [drawer] { return std::string(drawer->GetSourceText()); },
               [drawer](const char* text) { drawer->SetSourceText(InnerSVGText(text).c_str()); }) &&
           result;
  const std::string currentColor = std::string(id) + ".currentcolor";
  if (IsReferenced(currentColor))
    result = ExposeColor(
                 currentColor, attributes, [drawer] { return FromSVGColour(drawer->GetColor()); },
                 [drawer](const Core::CColor& colour) { drawer->SetColor(ToSVGColour(colour)); }) &&
             result;
  return result;
}
} // namespace Korva::AppEngine
