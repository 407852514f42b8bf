/*
 * Runs the two parser passes of a skin and builds the root that the skin's other elements hang
 * from. Each pass registers its element handlers and variables first and then calls the parser,
 * which calls back into the start and end handlers of "SKIN". The start handler reads the
 * settings, the right-click action and the background, then places the root widget and exposes the
 * window's values; the end handler undoes the levels opened for the root and finishes the load.
 * Both work through one elements handler, whose stacks and model factory carry the state between
 * the callbacks.
 */
#include "Korva/AppEngine/SkinUI/CSkinUIFactory.h"

#include "Korva/AppEngine/SkinModel/CSkinModel.h"
#include "Korva/AppEngine/SkinParser/CSkinParser.h"
#include "Korva/AppEngine/SkinUI/FormatDouble.h"
#include "Korva/AppEngine/SkinUI/ISkinUI.h"
#include "Korva/AppEngine/SkinUI/ISkinWidget.h"
#include "Korva/AppEngine/SkinUI/SkinExposure.h"
#include "Korva/AppEngine/SkinModel/TConnectCommand.h"
#include "Korva/Containers/CNamedAttributes.h"
#include "Korva/Containers/NamedAttributesAccessors.h"
#include "Korva/Core/IMessageLog.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/CoreUtilities/TDestroyAdapter.h"
#include "Korva/DataModel/Objects/Actions/CAction.h"
#include "Korva/GUI/Interfaces/ILightWidget.h"
#include "Korva/GUI/Interfaces/IWidget.h"
#include "Korva/GUI/Resources/CResourcesManager.h"
#include "Korva/GUI/LightWidgets/CGraphicsLightWidget.h"
#include "Korva/Graphics/Drawing/C2DEmptyGraphics.h"
#include "Korva/Graphics/Drawing/CColorDrawer.h"
#include "Korva/Graphics/Images/CImageGraphics.h"
#include "Korva/Layout/IGroupLayoutCell.h"

#include "Platform/NativeGUI/GUIThread.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Korva::AppEngine {
namespace {
using Attributes = Containers::IConstNamedAttributes;
using Containers::IsAttributeFalse;
using Containers::IsAttributeTrue;

bool IsEmpty(const char* text)
{
  return text == nullptr || *text == '\0';
}

// Drops the skin widget's right-click action when the skin is cleared.
class CClearRightClickCommand : public Core::ICommand
{
public:
  explicit CClearRightClickCommand(ISkinWidget& widget) : m_widget(widget) {}
  void Execute() override { m_widget.SetRightClickAction(nullptr, false); }

private:
  ISkinWidget& m_widget;
};

// Hands the action found by identifier to the skin widget, not owned.
class CRightClickTarget
{
public:
  explicit CRightClickTarget(ISkinWidget& widget) : m_widget(widget) {}
  void Set(DataModel::Objects::IConstAction* action) { m_widget.SetRightClickAction(action, false); }

private:
  ISkinWidget& m_widget;
};

// A ratio in percent when the text holds "%", else a fraction; 0..1.
double ReadRatio(const Attributes& attributes, const char* name)
{
  // The text goes straight to strchr, so the caller must have checked that the attribute is
  // present. A number read as 50 with a percent sign gives 50 * 0.01 = 0.5, and one read as 150 is
  // clamped to 1. Both defaults, 100 percent and 1.0, mean the full ratio.
  const char* text = attributes.GetValue(name);
  const double value = std::strchr(text, '%') != nullptr ? Containers::GetFloatAttribute(attributes, name, 100) * 0.01
                                                         : Containers::GetFloatAttribute(attributes, name, 1.0f);
  return std::clamp(value, 0.0, 1.0);
}
} // namespace

// The parser and the skin widget are used here without a check, so neither may be null. The log
// may be null, and messages are then dropped.
CSkinUIFactory::CSkinUIFactory(Core::IMessageLog* log, CSkinParser* parser, ISkinWidget* skinWidget,
                               GUI::IResourcesManager* resources, ISkinUI* parentSkin)
    : m_log(log), m_parser(parser), m_skinWidget(skinWidget), m_parentSkin(parentSkin),
      m_handler(log, parser, &skinWidget->GetSkinUI(), parentSkin)
{
  m_handler.SetResourcesManager(resources != nullptr ? resources : &GUI::GetResourcesManager());
  ResetState();
  // Linux's compositing never needs a buffer for a blend mode.
  m_parser->SetVariable("_blend_mode_requires_buffering_", "false");
}

CSkinUIFactory::~CSkinUIFactory()
{
  ResetState();
}

// Resets only the elements handler. The host variables and the pre-parsed flag stay as they are.
void CSkinUIFactory::ResetState()
{
  m_handler.Reset();
  m_handler.SetState(CSkinUIElementsHandler::CHandlerState());
}

void CSkinUIFactory::Error(const char* text) const
{
  if (m_log != nullptr)
    m_log->AddMessage(Core::IMessageLog::kError, text, 0);
}

void CSkinUIFactory::Info(const char* text) const
{
  if (m_log != nullptr)
    m_log->AddMessage(Core::IMessageLog::kInfo, text, 0);
}

// The parse step comes in as a callable, so files and texts share the same preparation. All
// handlers and variables must be in place before it is called, because the elements are handled
// during that call.
template <class Parse>
bool CSkinUIFactory::RunPreParse(Parse parse, const char* info)
{
  KORVA_ASSERT_GUI_THREAD("CSkinUIFactory pre-parse");
  using CStart = Core::TArgReturnCommand<CSkinUIFactory, bool, const Attributes&>;
  // The flag already reads true while the pass runs; the pass's own result replaces it at the end.
  m_preParsed = true;
  m_parser->ResetElementHandlers();
  m_parser->SetRootElementName("SKIN");
  Info(info);
  m_parser->AddStartElementHandler("SKIN", new CStart(this, &CSkinUIFactory::PreParseSkin));
  m_handler.RegisterPreParseElements();
  m_handler.GetModelFactory().SetParserVariables();
  // Set after the model's own variables, so for a name used by both, the host's value is written
  // last.
  ApplyHostVariables();
  m_preParsed = parse();
  return m_preParsed;
}

template <class Parse>
bool CSkinUIFactory::RunLoad(Parse parse, CModelState* state, const char* preInfo, const char* info)
{
  KORVA_ASSERT_GUI_THREAD("CSkinUIFactory load");
  using CStart = Core::TArgReturnCommand<CSkinUIFactory, bool, const Attributes&>;
  using CEnd = Core::TReturnCommand<CSkinUIFactory, bool>;
  // An earlier successful PreParseFile or PreParseString is used as it is, and nothing here checks
  // what it read. The caller must therefore load the same skin that it pre-parsed.
  if (!m_preParsed && !RunPreParse(parse, preInfo))
  {
    Error(kFatalError);
    m_preParsed = false;
    return false;
  }
  Info(info);
  // The pre-parse handlers have to go before the building ones are registered for the same
  // elements.
  m_parser->ResetElementHandlers();
  m_parser->SetRootElementName("SKIN");
  m_parser->AddStartElementHandler("SKIN", new CStart(this, &CSkinUIFactory::StartSkin));
  m_parser->AddEndElementHandler("SKIN", new CEnd(this, &CSkinUIFactory::EndSkin));
  m_handler.RegisterElements();
  CSkinModelFactory& model = m_handler.GetModelFactory();
  model.SetParserVariables();
  ApplyHostVariables();
  // The state is lent to the model for this one parse only. The end handler of "SKIN" runs inside
  // parse(), so the state is still set when the load is finished there, and it is taken back
  // afterwards so that no pointer to the caller's object remains.
  model.SetPendingState(state);
  const bool parsed = parse();
  model.SetPendingState(nullptr);
  // Every parse pass, of a file or of a text, uses up its pre-parse pass.
  m_preParsed = false;
  if (!parsed)
    Error(kFatalError);
  return parsed;
}

void CSkinUIFactory::SetHostVariable(const char* name, const char* value)
{
  if (name == nullptr)
    return;
  const std::string text = value != nullptr ? value : "";
  // Keeps one entry for each name. Setting a to 1, b to 2 and then a to 3 leaves a as 3 and b as
  // 2, in that order. A null value is stored as empty text.
  for (auto& [known, knownValue] : m_hostVariables)
    if (known == name)
    {
      knownValue = text;
      return;
    }
  m_hostVariables.emplace_back(name, text);
}

void CSkinUIFactory::ApplyHostVariables()
{
  for (const auto& [name, value] : m_hostVariables)
    m_parser->SetVariable(name.c_str(), value.c_str());
}

bool CSkinUIFactory::PreParseFile(const char* path)
{
  return RunPreParse([this, path] { return m_parser->ParseFile(path); }, "Pre-Parsing the model...");
}

bool CSkinUIFactory::PreParseString(const char* text)
{
  const std::string folder = m_parser->GetBaseFolder();
  return RunPreParse(
      [this, text, folder] {
        m_parser->SetBaseFolder(folder.c_str());
        return m_parser->ParseBuffer(text);
      },
      "Pre-Parsing the skin...");
}

// The callable may run twice, first for the pre-parse and then for the load, so the path must stay
// valid until this call returns.
bool CSkinUIFactory::LoadFile(const char* path, CModelState* state)
{
  return RunLoad([this, path] { return m_parser->ParseFile(path); }, state, "Pre-Parsing the model...",
                 "Parsing the skin...");
}

bool CSkinUIFactory::LoadString(const char* text, CModelState* state)
{
  // A pass forgets the folder a text's paths are relative to: each pass is
  // given it again.
  const std::string folder = m_parser->GetBaseFolder();
  return RunLoad(
      [this, text, folder] {
        m_parser->SetBaseFolder(folder.c_str());
        return m_parser->ParseBuffer(text);
      },
      state, "Pre-Parsing the skin...", "Parsing the string...");
}

bool CSkinUIFactory::PreParseSkin(const Attributes& attributes)
{
  // "SKIN" is the root element, so its start handler sets this variable before any nested element
  // is handled.
  std::string factor;
  FormatDouble(m_handler.CurrentScaleFactor(), factor, false, false);
  m_parser->SetVariable("PIXEL_SCALE_FACTOR", factor.c_str());
  // The window objects are made only when the skin refers to them.
  (void)attributes;
  return true;
}

void CSkinUIFactory::ReadSkinSettings(const Attributes& attributes)
{
  ISkinWidget& widget = *m_skinWidget;
  // Each of the three flags keeps its present value when its attribute is missing. Info is
  // switched on only by a true value, while warnings and messages are switched off only by a false
  // one.
  if (attributes.GetValue("show_info") != nullptr)
    widget.SetShowInfo(IsAttributeTrue(attributes, "show_info"));
  if (attributes.GetValue("show_warnings") != nullptr)
    widget.SetShowWarnings(!IsAttributeFalse(attributes, "show_warnings"));
  if (attributes.GetValue("show_messages") != nullptr)
    widget.SetShowMessages(!IsAttributeFalse(attributes, "show_messages"));
  if (const char* path = attributes.GetValue("log_file_path"))
    widget.SetLogFilePath(path);
  // These texts are passed on even when missing, so a skin loaded later through the same widget
  // does not show the name or author of the one before.
  widget.SetName(attributes.GetValue("name"));
  widget.SetAuthor(attributes.GetValue("author"));
  widget.SetComment(attributes.GetValue("comment"));
  widget.SetEngineVersion(CSkinUIElementsHandler::kEngineVersion);
  widget.SetLanguageVersion(attributes.GetValue("language_version"));
  // "normal" gives 1, "high" gives 2 and any other text gives 0. A missing attribute leaves the
  // priority alone.
  if (const char* priority = attributes.GetValue("refresh_priority"))
    widget.SetRefreshPriority(std::strcmp(priority, "normal") == 0 ? 1 : (std::strcmp(priority, "high") == 0 ? 2 : 0));
}

void CSkinUIFactory::ReadBackground(const Attributes& attributes, bool& autoSize)
{
  autoSize = true;
  if (Graphics::ISharedImageResource* image = m_handler.ReadImage(attributes, "background_image"))
  {
    auto* graphics = new Graphics::CImageGraphics();
    graphics->SetImage(image, nullptr);
    graphics->SetSizeFromFirstImage();
    const bool repeat = IsAttributeTrue(attributes, "repeat");
    const bool stretch = IsAttributeTrue(attributes, "stretch");
    // Repeat wins when both attributes are true. A plain image turns autoSize off, while a
    // repeated or stretched one leaves it on for the root.
    graphics->SetFillMode(
        repeat ? Graphics::CImageGraphics::kFillRepeat
               : (stretch ? Graphics::CImageGraphics::kFillStretch : Graphics::CImageGraphics::kFillNormal));
    autoSize = repeat || stretch;
    m_skinWidget->SetBackgroundGraphics(graphics);
    return;
  }
  const bool topLevel = m_handler.GetCurrentState().rootLayoutCell == nullptr;
  // A named colour is used even when the skin is also marked transparent. Without one, a top-level
  // skin that is not transparent is filled with black, and a nested or transparent skin gets an
  // empty graphics.
  if (attributes.GetValue("background_color") != nullptr ||
      (topLevel && !Containers::AttributeEquals(attributes, "transparent", "true")))
    m_skinWidget->SetBackgroundGraphics(new Graphics::CColorDrawer(
        Containers::GetColorAttribute(attributes, "background_color", Core::CColor(0, 0, 0)), true));
  else
    m_skinWidget->SetBackgroundGraphics(new Graphics::C2DEmptyGraphics(true, false));
}

bool CSkinUIFactory::StartSkin(const Attributes& attributes)
{
  // No root layout cell means that this skin does not sit inside a cell of another one.
  const bool topLevel = m_handler.GetCurrentState().rootLayoutCell == nullptr;
  if (topLevel)
  {
    // The host is where the skin's root widget goes.
    CSkinUIElementsHandler::CHandlerState state(m_handler.GetCurrentState());
    state.parents.lightWidget = m_skinWidget->GetLightWidget();
    state.lightMode = !IsAttributeFalse(attributes, "light_mode");
    m_handler.ClearStacks();
    m_handler.SetState(state);
  }
  // A failed step does not stop the ones after it. The result collects the failures and is
  // returned at the end.
  bool result = m_handler.BeginSkin(attributes);
  m_handler.ReadCommonAttributes(attributes, topLevel);
  ReadSkinSettings(attributes);

  // The right-click action.
  const bool hadRightClick = m_skinWidget->GetRightClickAction() != nullptr;
  const char* rightClick = attributes.GetValue("right_click_action");
  if (rightClick == nullptr)
    m_skinWidget->SetRightClickAction(nullptr, false);
  else
  {
    if (*rightClick == '\0')
      m_skinWidget->SetRightClickAction(new DataModel::Objects::CAction(), true);
    else
    {
      // The named action may not exist yet, so a link command looks it up later and hands it to
      // this target. The command keeps a plain pointer to the target, which is why the model takes
      // ownership of it.
      auto* target = new CRightClickTarget(*m_skinWidget);
      m_handler.GetSkinUI().GetModel().AddOwnedObject(new CoreUtilities::TDestroyAdapter<CRightClickTarget>(target));
      CSkinModelFactory& factory = m_handler.GetModelFactory();
      factory.AddLinkCommand(new TConnectCommand<CRightClickTarget, DataModel::Objects::IConstAction>(
          factory.GetObjects(), target, &CRightClickTarget::Set, rightClick));
    }
    // A linked action is not owned by the widget, so its pointer must be dropped when the skin
    // that holds the action is cleared.
    m_handler.GetSkinUI().AddClearCommand(new CClearRightClickCommand(*m_skinWidget));
  }
  const bool rightClickFlag = !IsEmpty(rightClick) || hadRightClick;

  bool autoSize = true;
  // Must come before PlaceRoot: the root draws the graphics stored here and takes its autoSize
  // from here.
  ReadBackground(attributes, autoSize);
  result = PlaceRoot(attributes, autoSize, rightClickFlag) && result;

  // The window's opacity.
  const char* opacity = attributes.GetValue("window.opacity");
  // Starts again from 1 so that the opacity of an earlier load is not used as the default in
  // AddWindowObjects. The widget's own opacity changes only when the attribute has text, and that
  // check also keeps null away from ReadRatio.
  m_opacity = 1.0;
  if (!IsEmpty(opacity))
  {
    m_opacity = ReadRatio(attributes, "window.opacity");
    m_skinWidget->SetWindowOpacity(m_opacity);
  }
  if (m_parentSkin == nullptr)
    result = AddWindowObjects(attributes) && result;
  return result;
}
} // namespace Korva::AppEngine

namespace Korva::AppEngine {
bool CSkinUIFactory::PlaceRoot(const Attributes& attributes, bool autoSize, bool mouseSensitive)
{
  // The host's size, or the skin's own "width" and "height", in pixels.
  Core::C2DSize host(0, 0);
  if (GUI::ILightWidget* light = m_skinWidget->GetLightWidget())
    host = light->GetSize();
  else if (GUI::IWidget* system = m_skinWidget->GetSystemWidget())
    host = system->GetSize();
  const double scale = m_handler.PixelScale();
  // Whole skin units, as pixels between 0 and the largest widget size.
  const double width = std::trunc(Containers::GetStrictDoubleAttribute(attributes, "width", -1));
  const double height = std::trunc(Containers::GetStrictDoubleAttribute(attributes, "height", -1));
  const bool widthGiven = !IsEmpty(attributes.GetValue("width")) && width != -1;
  const bool heightGiven = !IsEmpty(attributes.GetValue("height")) && height != -1;
  constexpr int kMax = CSkinUIElementsHandler::kMaxPixelSize;
  Core::C2DSize size(RoundHalfAway(host.width * scale), RoundHalfAway(host.height * scale));
  if (widthGiven || heightGiven)
  {
    size = host;
    // Scaled first and clamped afterwards: a width of 100 at scale 1.5 gives 150 pixels, and a
    // width of -5 gives 0.
    if (widthGiven)
      size.width = std::clamp(RoundHalfAway(width * scale), 0, kMax);
    if (heightGiven)
      size.height = std::clamp(RoundHalfAway(height * scale), 0, kMax);
  }
  if (m_skinWidget->GetLightWidget() == nullptr && m_skinWidget->GetSystemWidget() == nullptr)
    return true;
  // EndSkin reads these two flags to know how many levels to close, so they must match what is
  // opened below.
  m_extraRootParents = false;
  m_extraRootInherited = false;
  bool result = true;
  GUI::IWidget* hostSystem = m_skinWidget->GetSystemWidget();
  if (m_skinWidget->GetLightWidget() == nullptr && hostSystem != nullptr)
  {
    if (!m_handler.GetCurrentState().lightMode || IsAttributeTrue(attributes, "system_widget"))
    {
      // Without light widgets the host itself is the skin's root: every
      // widget of the skin is native and opens inside it.
      hostSystem->SetSize(size);
      // Read first and kept, so the host is registered even when reading its attributes failed.
      const bool read = m_handler.ReadSystemWidgetAttributes(*hostSystem, attributes, mouseSensitive);
      return m_handler.RegisterSystemWidget(*hostSystem, attributes, autoSize, true, true, false, false) && read;
    }
    // The host's own widget gets a cell and a level of its own, at its own
    // place; the root goes into it through a native adapter.
    m_extraRootParents = true;
    m_extraRootInherited = true;
    // The host gets an empty attribute set, because the skin's attributes belong to the root
    // placed inside it.
    const Containers::CNamedAttributes none;
    result = m_handler.RegisterSystemWidget(*hostSystem, none, true, true, true, false, false);
  }
  // The root widget draws the skin's background; the skin widget keeps it.
  Graphics::I2DGraphics* background = m_skinWidget->GetBackgroundGraphics();
  // The root owns its graphics only when an empty one is made here. Owning the skin widget's
  // background as well would delete it twice.
  auto* root = new GUI::LightWidgets::CGraphicsLightWidget(
      background != nullptr ? background : new Graphics::C2DEmptyGraphics(true, false), background == nullptr);
  root->SetSize(size);
  // The skin, not its host, owns its root: the root goes with the skin.
  m_handler.GetSkinUI().AddLightWidget(root);
  // By now the skin already owns the root, so a failed read does not leak it.
  return m_handler.ReadWidgetAttributes(root, attributes, mouseSensitive, autoSize, false, false, false) && result;
}

bool CSkinUIFactory::AddWindowObjects(const Attributes& attributes)
{
  CSkinModelFactory& factory = m_handler.GetModelFactory();
  CSkinModel& model = factory.GetModel();
  bool result = true;
  // The lambdas below keep this raw pointer, so the skin widget must outlive the skin's model.
  ISkinWidget* widget = m_skinWidget;
  // An opacity object that is already in the model is left alone, and that is no failure.
  if (model.GetObjects().GetObject("window.opacity") == nullptr)
    result = ExposeParam(
        factory, "window", attributes,
        {"opacity", "Window Opacity", CExposedParam::kObject, DataModel::Objects::kReal, 0, 1, m_opacity, nullptr,
         "%.2f", false, "window.opacity."},
        [widget] { return widget->GetWindowOpacity(); }, [widget](double value) { widget->SetWindowOpacity(value); });
  // No setter is passed, so the loaded state can be read but not written through this parameter.
  // The event tells the model when the widget's state changes.
  result = ExposeParam(
               factory, "window", attributes,
               {"loaded", "Window Loaded", CExposedParam::kObject, DataModel::Objects::kBoolean, 0, 1, 0,
                "Not loaded;Loaded", nullptr, true, "window.loaded."},
               [widget] { return widget->IsLoaded() ? 1.0 : 0.0; }, nullptr, &widget->GetLoadedChangedEvent()) &&
           result;
  return result;
}

bool CSkinUIFactory::EndSkin()
{
  // Closes the root's level first and then the extra one of a native host. A light root inside a
  // native host therefore takes two pops of each kind, and the other cases take one. Loading is
  // finished only after the levels are closed, and its result becomes that of the element.
  m_handler.PopParents();
  if (m_extraRootParents)
    m_handler.PopParents();
  if (m_extraRootInherited)
    m_handler.PopInheritedAttributes();
  m_handler.PopInheritedAttributes();
  return m_handler.FinishLoading();
}
} // namespace Korva::AppEngine
