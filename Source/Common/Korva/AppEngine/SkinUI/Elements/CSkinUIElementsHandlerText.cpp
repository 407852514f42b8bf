// The text side of the skin language: LOAD_FONT, the inherited font
// attributes, TEXT, the text attributes of text drawers and their font and
// colour exposures.
#include "Korva/AppEngine/SkinParser/CSkinParser.h"
#include "Korva/AppEngine/SkinModel/TConnectCommand.h"
#include "Korva/AppEngine/SkinModel/CSkinModel.h"
#include "Korva/AppEngine/SkinUI/Elements/CSkinUIElementsHandler.h"
#include "Korva/AppEngine/SkinUI/ISkinUI.h"
#include "Korva/AppEngine/SkinUI/SkinExposure.h"
#include "Korva/Containers/NamedAttributesAccessors.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/DataModel/GUIWidgets/System/CGUISysStringEditBox.h"
#include "Korva/DataModel/GUIWidgets/Text/CGUIStringEditableViewer.h"
#include "Korva/DataModel/GUIWidgets/Text/CGUIStringViewer.h"
#include "Korva/GUI/LightWidgets/CTextLightWidget.h"
#include "Korva/GUI/Widgets/CTextEditBoxBase.h"
#include "Korva/Graphics/Text/CTextDrawer.h"
#include "Korva/Graphics/Text/FontFunctions.h"
#include "Korva/System/Files/PathUtilities.h"

#include <cstdlib>
#include <cstring>

namespace Korva::AppEngine {
namespace {
using Containers::IsAttributeTrue;
using DataModel::Objects::kInteger;
using DataModel::Objects::kReal;
using Graphics::IFontDescription;

bool IsEmpty(const char* text)
{
  return text == nullptr || *text == '\0';
}

// Accepts a number followed by other text: "12px" and "150%" pass, "big" and "%" do not. When
// strtol finds no digits it sets the end to the start of the text, which is what the comparison
// tests.
bool HasIntegerPrefix(const char* text)
{
  if (IsEmpty(text))
    return false;
  char* end = nullptr;
  (void)std::strtol(text, &end, 10);
  return end != text;
}

// Null equals no word, so an absent attribute falls through a chain of comparisons just as an
// unknown word does.
bool Equals(const char* text, const char* word)
{
  return text != nullptr && std::strcmp(text, word) == 0;
}

// Disconnects a viewer when the skin is cleared.
template <class Viewer>
class CDisconnectCommand : public Core::ICommand
{
public:
  // Keeps only a reference, so the viewer must still exist when the skin's clear commands run. Any
  // type with a Disconnect method fits; it is used for string viewers and string controls.
  explicit CDisconnectCommand(Viewer& viewer) : m_viewer(viewer) {}
  void Execute() override { m_viewer.Disconnect(); }

private:
  Viewer& m_viewer;
};
} // namespace

// The font arrives with the inherited values and is changed in place. Each attribute touches its
// own property only, and a missing or unknown word leaves the inherited one.
void CSkinUIElementsHandler::ReadFontAttributes(Graphics::CSharedFont& font, int& sizeMode, int inheritedMode,
                                                const Attributes& attributes)
{
  IFontDescription& description = font.GetDescription();
  if (const char* face = attributes.GetValue("font_face"); !IsEmpty(face))
    description.SetFaceName(face);
  const char* modeText = attributes.GetValue("font_size_mode");
  int mode = Equals(modeText, "character") ? 1 : (Equals(modeText, "cell") ? 0 : inheritedMode);
  const char* sizeText = attributes.GetValue("font_size");
  // "font_height" is consulted only when "font_size" is missing or does not begin with a number.
  if (!HasIntegerPrefix(sizeText))
    sizeText = attributes.GetValue("font_height");
  if (HasIntegerPrefix(sizeText))
  {
    const long n = std::strtol(sizeText, nullptr, 10);
    const double scale = PixelScale();
    const int current = description.GetSize();
    // With a current size of 20 and a scale of 2, "12" gives 24, "150%" gives 30, "+3" gives 26
    // and "-3" gives 14. A percentage is not scaled, since the current size already is. The long
    // long product keeps a large percentage from overflowing before the division.
    const bool percentage = std::strrchr(sizeText, '%') != nullptr;
    const bool relative = std::strpbrk(sizeText, "+-") != nullptr;
    int size = percentage ? static_cast<int>(static_cast<long long>(current) * n / 100) : RoundHalfAway(scale * n);
    if (relative)
    {
      // The sign is part of the parsed number, so adding serves both directions. A result below 1
      // is stored as 0: 4 with "-10" at a scale of 1 gives -6 and ends at 0.
      size = current + RoundHalfAway(scale * n);
      if (size < 1)
        size = 0;
    }
    // The size is derived from one measured in the inherited mode but stored under the new mode,
    // so the two do not measure the same thing. This only warns; the size is still set.
    if ((relative || percentage) && mode != inheritedMode)
      Warning(std::string(m_parser->GetCurrentElementName()) + " font_size=" + sizeText +
              ": mixing font size modes may result in unexpected font size");
    description.SetSize(size, mode);
  }
  // The mode is handed back even when no size is given, so that it can be inherited by itself. The
  // font's description is then left untouched.
  sizeMode = mode;
  const char* weight = attributes.GetValue("font_weight");
  if (Equals(weight, "bold"))
    description.SetWeight(IFontDescription::kWeightBold);
  else if (Equals(weight, "normal"))
    description.SetWeight(IFontDescription::kWeightNormal);
  const char* decoration = attributes.GetValue("text_decoration");
  if (Equals(decoration, "underline"))
    description.SetUnderline(true);
  else if (Equals(decoration, "none"))
    description.SetUnderline(false);
  const char* style = attributes.GetValue("font_style");
  if (Equals(style, "italic"))
    description.SetItalic(true);
  else if (Equals(style, "normal"))
    description.SetItalic(false);
  const char* quality = attributes.GetValue("font_quality");
  if (Equals(quality, "cleartype"))
    description.SetQuality(IFontDescription::kQualityClearType);
  else if (Equals(quality, "anti_alias"))
    description.SetQuality(IFontDescription::kQualityAntiAlias);
  else if (Equals(quality, "no_anti_alias"))
    description.SetQuality(IFontDescription::kQualityNoAntiAlias);
  else if (Equals(quality, "default"))
    description.SetQuality(IFontDescription::kQualityDefault);
}

bool CSkinUIElementsHandler::StartLoadFont(const Attributes& attributes)
{
  // The returned path is an array owned here, hence the array form of unique_ptr.
  const std::unique_ptr<char[]> path(m_parser->GetFileAttribute(attributes, "file"));
  if (IsEmpty(attributes.GetValue("file")) || path == nullptr)
  {
    Error("Cannot load font. \"file\" attribute missing.");
    return false;
  }
  // The path is normalized before it is checked, so the check, the registration and the skin's
  // list of font files all use the same spelling.
  Core::CCharString normalizedPath(path.get());
  System::NormalizePath(normalizedPath);
  const std::string normalized = normalizedPath.GetString();
  // A skin reads fonts only from its own folder and the product's data
  // folders, as it reads included documents; one refused is said and left
  // out.
  if (!m_parser->AcceptNamedFile(normalized.c_str()))
    return true;
  // An earlier registration of the same path is dropped first. On a first load there is none, so
  // the outcome is not looked at.
  Graphics::UnregisterFontFile(normalized.c_str());
  const bool registered = Graphics::RegisterFontFile(normalized.c_str());
  m_skin->AddFontFile(normalized.c_str());
  // Only the exact text "true" silences a failed registration; the path has been handed to the
  // skin by then in either case.
  if (!registered && !Equals(attributes.GetValue("ignore_missing"), "true"))
  {
    Error("Could not load font " + normalized);
    return false;
  }
  return true;
}

// Without a "string_id" the text is the fixed "value"; with one it follows a string object of the
// model. Both branches leave a widget and its drawer, so the attributes are read by one shared
// path below.
bool CSkinUIElementsHandler::StartText(const Attributes& attributes)
{
  ReadCommonAttributes(attributes, false);
  const char* stringId = attributes.GetValue("string_id");
  GUI::CLightWidget* widget = nullptr;
  Graphics::CTextDrawer* drawer = nullptr;
  if (IsEmpty(stringId))
  {
    auto* text = new GUI::LightWidgets::CTextLightWidget(true, true);
    text->GetText().SetValue(attributes.GetValue("value"));
    widget = text;
    drawer = &text->GetTextDrawer();
  }
  else
  {
    auto* viewer = new DataModel::GUIWidgets::CGUIStringViewer(nullptr, true, true);
    using CConnect = TConnectByRefCommand<DataModel::Controls::CStringViewer, DataModel::IConstCaptureString>;
    // The connection is queued as a link command instead of being made here, so the string object
    // is looked up when that command runs. The clear command is its counterpart and ends the
    // connection.
    m_modelFactory.AddLinkCommand(new CConnect(m_modelFactory.GetObjects(), &viewer->GetViewer(),
                                               &DataModel::Controls::CStringViewer::Connect, stringId));
    m_skin->AddClearCommand(new CDisconnectCommand<DataModel::Controls::CStringViewer>(viewer->GetViewer()));
    widget = viewer;
    drawer = &viewer->GetTextDrawer();
  }
  // The order matters: ReadTextSizeAttributes measures the text and so needs the font, transform
  // and format set here. It also replaces the automatic sizing that this call switches off.
  bool result = ReadTextAttributes(*drawer, attributes);
  bool widthGiven = false;
  bool heightGiven = false;
  ReadTextSizeAttributes(*drawer, attributes, widthGiven, heightGiven);
  result = ReadWidgetAttributes(widget, attributes, false, false, widthGiven, heightGiven, true) && result;
  return result;
}

// Follows the same steps as StartText, but there is no fixed text: the control is connected
// through "string_id" even when the attribute is missing.
bool CSkinUIElementsHandler::StartTextField(const Attributes& attributes)
{
  ReadCommonAttributes(attributes, false);
  auto* field = new DataModel::GUIWidgets::CGUIStringEditableViewer(nullptr, true, true);
  ConnectStringControl(field->GetControl(), attributes.GetValue("string_id"));
  bool result = ReadTextAttributes(field->GetTextDrawer(), attributes);
  bool widthGiven = false;
  bool heightGiven = false;
  ReadTextSizeAttributes(field->GetTextDrawer(), attributes, widthGiven, heightGiven);
  return ReadWidgetAttributes(field, attributes, true, false, widthGiven, heightGiven, true) && result;
}

bool CSkinUIElementsHandler::StartTextEditBox(const Attributes& attributes)
{
  ReadCommonAttributes(attributes, false);
  auto* field = new DataModel::GUIWidgets::CGUISysStringEditBox(nullptr);
  ConnectStringControl(field->GetStringControl(), attributes.GetValue("string_id"));
  return ReadTextEditBoxAttributes(*field, attributes);
}

void CSkinUIElementsHandler::ConnectStringControl(DataModel::Controls::CStringControl& control, const char* id)
{
  using CConnect = TConnectByRefCommand<DataModel::Controls::CStringControl, DataModel::ICaptureString>;
  // The id may be null and is then passed as empty text, because the command is queued in either
  // case.
  m_modelFactory.AddLinkCommand(new CConnect(m_modelFactory.GetObjects(), &control,
                                             &DataModel::Controls::CStringControl::Connect, id != nullptr ? id : ""));
  m_skin->AddClearCommand(new CDisconnectCommand<DataModel::Controls::CStringControl>(control));
}

bool CSkinUIElementsHandler::ReadTextEditBoxAttributes(GUI::Widgets::CTextEditBoxBase& field,
                                                       const Attributes& attributes)
{
  field.SetTextColor(CurrentTextColor());
  // "background_color" also serves as the default for "background_edit_color". If only the latter
  // is given, the normal background is left alone; if neither is, both keep the field's own
  // colours.
  if (attributes.GetValue("background_color") != nullptr)
  {
    const Core::CColor background =
        Containers::GetColorAttribute(attributes, "background_color", Core::CColor(255, 255, 255));
    field.SetBackgroundColor(background);
    field.SetEditBackgroundColor(Containers::GetColorAttribute(attributes, "background_edit_color", background));
  }
  else if (attributes.GetValue("background_edit_color") != nullptr)
    field.SetEditBackgroundColor(
        Containers::GetColorAttribute(attributes, "background_edit_color", Core::CColor(255, 255, 255)));
  // Edges are shown unless the attribute is explicitly false.
  field.SetBordered(!Containers::IsAttributeFalse(attributes, "show_edges"));
  const char* align = attributes.GetValue("text_h_align");
  // The codes are 0 for left, 1 for centre and 2 for right. Another word, or none, keeps the
  // field's own alignment, unlike in ReadTextAttributes, where it means centre.
  if (Equals(align, "left"))
    field.SetAlignment(0);
  else if (Equals(align, "right"))
    field.SetAlignment(2);
  else if (Equals(align, "center"))
    field.SetAlignment(1);
  field.SetSelectOnFocus(IsAttributeTrue(attributes, "select_on_focus"));
  field.SetFont(CurrentFont());
  field.SetChangeOnType(IsAttributeTrue(attributes, "change_on_type"));
  const bool read = ReadSystemWidgetAttributes(field, attributes, true);
  // The size has to be set before the registration below: that call asks for both fits, and the
  // cell then takes its explicit size from the widget's pixels.
  SetObjectSize(field, attributes);
  const bool placed = RegisterSystemWidget(field, attributes, false, true, true, true, true);
  GUI::Widgets::CTextEditBoxBase* f = &field;
  const bool exposed = ExposeFont(attributes, *f);
  // The three outcomes are combined only at the end, so a failure in one step does not skip the
  // next.
  return read && placed && exposed;
}

bool CSkinUIElementsHandler::ReadTextAttributes(Graphics::CTextDrawer& drawer, const Attributes& attributes)
{
  // Automatic sizing stays off while the attributes are applied; ReadTextSizeAttributes decides it
  // afterwards.
  drawer.SetAutoSize(false, false);
  // Texts are measured at the resolution they are drawn at.
  drawer.Refresh(GetBackingScaleFactor());
  drawer.SetFont(CurrentFont());
  drawer.SetTextColor(CurrentTextColor());
  const char* background = attributes.GetValue("background_color");
  const bool withBackground = !IsEmpty(background);
  if (withBackground)
    drawer.SetBackgroundColor(Containers::GetColorAttribute(attributes, "background_color", Core::CColor(0, 0, 0)));
  // Without a "background_color" the drawer is transparent, so what lies behind the text stays
  // visible.
  drawer.SetTransparent(!withBackground);
  const char* transform = attributes.GetValue("text_transform");
  if (Equals(transform, "lowercase"))
    drawer.SetTextTransform(Graphics::CTextDrawer::kTransformLowerCase);
  else if (Equals(transform, "uppercase"))
    drawer.SetTextTransform(Graphics::CTextDrawer::kTransformUpperCase);
  const char* fit = attributes.GetValue("fit_text");
  if (Equals(fit, "truncate"))
    drawer.SetFitMode(1);
  else if (Equals(fit, "ellipsis"))
    drawer.SetFitMode(2);
  else if (Equals(fit, "abbreviate"))
    drawer.SetFitMode(3);
  Graphics::CTextFormat format = drawer.GetTextFormat();
  // The flags are rebuilt from zero, so text is single-line and unwrapped unless asked otherwise.
  // "word_break" does not imply "multiline"; each has its own flag.
  format.flags = 0;
  if (!IsAttributeTrue(attributes, "multiline"))
    format.flags |= Graphics::CTextFormat::kSingleLine;
  if (IsAttributeTrue(attributes, "word_break"))
    format.flags |= Graphics::CTextFormat::kWordBreak;
  const char* hAlign = attributes.GetValue("text_h_align");
  // 0, 1 and 2 stand for left, centre and right here, and for top, centre and bottom below. A
  // missing or unknown word means centre in both directions.
  format.horizontalAlignment = Equals(hAlign, "left") ? 0 : (Equals(hAlign, "right") ? 2 : 1);
  const char* vAlign = attributes.GetValue("text_v_align");
  format.verticalAlignment = Equals(vAlign, "top") ? 0 : (Equals(vAlign, "bottom") ? 2 : 1);
  format.angle = CurrentEscapement();
  drawer.SetTextFormat(format);
  bool result = ExposeFont(attributes, drawer);
  const char* id = attributes.GetValue("id");
  if (!IsEmpty(id))
  {
    Graphics::CTextDrawer* d = &drawer;
    const std::string textColor = std::string(id) + ".text_color";
    // The colour parameters are created only if something refers to them. The background colour
    // additionally requires that the element was given one.
    if (IsReferenced(textColor))
      result = ExposeColor(
                   textColor, attributes, [d] { return d->GetTextColor(); },
                   [d](const Core::CColor& c) { d->SetTextColor(c); }) &&
               result;
    const std::string backgroundColor = std::string(id) + ".background_color";
    if (withBackground && IsReferenced(backgroundColor))
      result = ExposeColor(
                   backgroundColor, attributes, [d] { return d->GetBackgroundColor(); },
                   [d](const Core::CColor& c) { d->SetBackgroundColor(c); }) &&
               result;
  }
  return result;
}

// Sets the drawer's final size in pixels and tells the caller which sides were given, so that
// ReadWidgetAttributes can be told the same.
void CSkinUIElementsHandler::ReadTextSizeAttributes(Graphics::CTextDrawer& drawer, const Attributes& attributes,
                                                    bool& widthGiven, bool& heightGiven)
{
  const int width = WholeNumberAttribute(attributes, "width", -1, kMaxPixelSize);
  const int height = WholeNumberAttribute(attributes, "height", -1, kMaxPixelSize);
  const bool widthAbsent = IsEmpty(attributes.GetValue("width"));
  const bool heightAbsent = IsEmpty(attributes.GetValue("height"));
  if (widthAbsent)
  {
    // Text cannot wrap without a width.
    Graphics::CTextFormat format = drawer.GetTextFormat();
    // The mask clears one flag and keeps the rest, so "word_break" has no effect on an element
    // without a "width".
    format.flags &= static_cast<std::uint8_t>(~Graphics::CTextFormat::kWordBreak);
    drawer.SetTextFormat(format);
  }
  drawer.SetAutoSize(widthAbsent, heightAbsent);
  // A side whose attribute is written but reads as -1 is neither automatic nor given; it takes the
  // measured size once.
  widthGiven = !widthAbsent && width != -1;
  heightGiven = !heightAbsent && height != -1;
  const double scale = PixelScale();
  Core::C2DSize size = drawer.GetSize();
  if (widthGiven)
  {
    // The width is set first so that wrapped text is measured at it and yields the right height.
    // The given width is then restored, since the measured one may differ. With width="100" at a
    // scale of 1.5 and text measured as 120 by 36, the size becomes 150 by 36; adding height="20"
    // makes it 150 by 30.
    drawer.SetSize(Core::C2DSize(RoundHalfAway(width * scale), size.height));
    size = drawer.ComputeTextSize();
    size.width = RoundHalfAway(width * scale);
  }
  else
    size = drawer.ComputeTextSize();
  if (heightGiven)
    size.height = RoundHalfAway(height * scale);
  drawer.SetSize(size);
}

void CSkinUIElementsHandler::KeepOwned(Core::IDestroy* object)
{
  m_modelFactory.GetModel().AddOwnedObject(object);
}

// The getters are called once now for the starting values and are also handed over for later
// reads. Style and weight are 0 or 1, matching the positions in "Normal;Italic" and "Normal;Bold".
bool CSkinUIElementsHandler::ExposeFontValues(const char* id, const Attributes& attributes, const CFontValues& values)
{
  bool result = ExposeParam(m_modelFactory, id, attributes,
                            {"font_size", "Font Size", CExposedParam::kParameter, kReal, 0, 1638, values.getSize(),
                             nullptr, "%.0f"},
                            values.getSize, values.setSize);
  // Each further call stands left of the &&, so a failure with one value does not keep the
  // remaining ones from being exposed.
  result = ExposeParam(m_modelFactory, id, attributes,
                       {"font_style", "Font Style", CExposedParam::kParameter, kInteger, 0, 1, values.getStyle(),
                        "Normal;Italic"},
                       values.getStyle, values.setStyle) &&
           result;
  result = ExposeParam(m_modelFactory, id, attributes,
                       {"font_weight", "Font Weight", CExposedParam::kParameter, kInteger, 0, 1, values.getWeight(),
                        "Normal;Bold"},
                       values.getWeight, values.setWeight) &&
           result;
  result = ExposeString(m_modelFactory, std::string(id) + ".font_face", values.getFace, values.setFace) && result;
  return result;
}

// Splits one colour into three parameters, "r", "g" and "b", each running from 0 to 1 over a byte
// of the colour.
bool CSkinUIElementsHandler::ExposeColor(const std::string& prefix, const Attributes& attributes,
                                         std::function<Core::CColor()> getter,
                                         std::function<void(const Core::CColor&)> setter)
{
  bool result = true;
  const char* components[] = {"r", "g", "b"};
  for (int index = 0; index < 3; ++index)
  {
    // The getter, setter and index are captured by value because these functions outlive both the
    // loop pass and this call.
    const auto read = [getter, index] {
      const Core::CColor colour = getter();
      const unsigned char value = index == 0 ? colour.red : (index == 1 ? colour.green : colour.blue);
      // Dividing by 255.0 keeps the fraction: a byte of 51 reads as 0.2, where an integer division
      // would give 0.
      return value / 255.0;
    };
    const auto write = [getter, setter, index](double value) {
      // The current colour is read again on each write, so changing one component keeps the latest
      // values of the other two.
      Core::CColor colour = getter();
      // Clamping comes before the rounding, which keeps the cast in range: 0.5 gives 127.5 and
      // rounds to 128, 1.0 gives 255.5 and is cut to 255, and 2.0 also ends at 255.
      const auto byte = static_cast<unsigned char>(std::clamp(value * 255.0, 0.0, 255.0) + 0.5);
      (index == 0 ? colour.red : (index == 1 ? colour.green : colour.blue)) = byte;
      setter(colour);
    };
    // The prefix, such as "r.", keeps the attributes meant for one component apart from those of
    // the others, since the three calls share one attribute set.
    const std::string attributePrefix = std::string(components[index]) + ".";
    result = ExposeParam(m_modelFactory, prefix, attributes,
                         {components[index], components[index], CExposedParam::kParameter, kReal, 0, 1, read(), nullptr,
                          "%.2f", false, attributePrefix.c_str()},
                         read, write) &&
             result;
  }
  return result;
}
} // namespace Korva::AppEngine
