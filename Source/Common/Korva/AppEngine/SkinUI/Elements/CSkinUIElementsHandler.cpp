/*
 * Builds a skin's widgets and layout from parser callbacks, and in a separate pre-pass records the
 * ids that the elements refer to. The two passes register different commands under the same
 * element names. While building, open elements are levels on several stacks (parents, last
 * children, fonts, colours, layouts), and an empty stack falls back to m_state, which lets a build
 * resume at a saved place. Start and end handlers must therefore push and pop in step.
 * FinishLoading comes last: it builds the model, runs the queued commands and then activates the
 * layouts.
 */
#include "Korva/AppEngine/SkinUI/Elements/CSkinUIElementsHandler.h"

#include "Korva/AppEngine/SkinModel/CSkinModel.h"
#include "Korva/AppEngine/SkinParser/CSkinParser.h"
#include "Korva/AppEngine/SkinUI/CustomWidgets/CCustomWidgetParser.h"
#include "Korva/AppEngine/SkinUI/Hosting/CGUISubSkinLightWidget.h"
#include "Korva/AppEngine/SkinUI/ISkinUI.h"
#include "Korva/Containers/NamedAttributesAccessors.h"
#include "Korva/Core/IMessageLog.h"
#include "Korva/GUI/Interfaces/IWidget.h"
#include "Korva/GUI/Interfaces/IWindow.h"
#include "Korva/GUI/System/GUISystemFunctions.h"
#include "Korva/Graphics/Text/CFontManager.h"
#include "Korva/Layout/CTableLayoutCell.h"
#include "Korva/Layout/IGroupLayoutCell.h"

namespace Korva::AppEngine {
namespace {
constexpr int kSystemTextColor = 0;

// pop_back on an empty deque is undefined behaviour, so an end without a matching level leaves the
// stack as it is.
template <class T>
void PopGuarded(std::deque<T>& stack)
{
  if (!stack.empty())
    stack.pop_back();
}
} // namespace

CSkinUIElementsHandler::CHandlerState::CHandlerState()
    : font(std::make_unique<Graphics::CSharedFont>(Graphics::CFontManager::GetDefaultFont())),
      textColor(GUI::GetSystemColor(kSystemTextColor))
{
  // Weight and underline are set explicitly, so whatever the default font has for them does not
  // reach the skin's text.
  font->GetDescription().SetWeight(400);
  font->GetDescription().SetUnderline(false);
}

// Written by hand because the font is held by a unique_ptr: the copy gets a font object of its
// own, while cells and table remain the same objects. other.font must not be null. A new field has
// to be added here, in the assignment and in GetState.
CSkinUIElementsHandler::CHandlerState::CHandlerState(const CHandlerState& other)
    : rootLayoutCell(other.rootLayoutCell), rootLayoutPosition(other.rootLayoutPosition), table(other.table),
      tablePosition(other.tablePosition), parents(other.parents), lastChildren(other.lastChildren),
      font(std::make_unique<Graphics::CSharedFont>(*other.font)), fontSizeMode(other.fontSizeMode),
      fontEscapement(other.fontEscapement), textColor(other.textColor), lightMode(other.lightMode),
      openList(other.openList)
{}

CSkinUIElementsHandler::CHandlerState& CSkinUIElementsHandler::CHandlerState::operator=(const CHandlerState& other)
{
  if (this == &other)
    return *this;
  rootLayoutCell = other.rootLayoutCell;
  rootLayoutPosition = other.rootLayoutPosition;
  table = other.table;
  tablePosition = other.tablePosition;
  parents = other.parents;
  lastChildren = other.lastChildren;
  // The new font is made before the old one is released.
  font = std::make_unique<Graphics::CSharedFont>(*other.font);
  fontSizeMode = other.fontSizeMode;
  fontEscapement = other.fontEscapement;
  textColor = other.textColor;
  lightMode = other.lightMode;
  openList = other.openList;
  return *this;
}

// The skin and the parser must not be null, as both are used during construction; the log may be,
// since the message methods test it.
CSkinUIElementsHandler::CSkinUIElementsHandler(Core::IMessageLog* log, CSkinParser* parser, ISkinUI* skin,
                                               ISkinUI* parentSkin, CSkinModel* modelTarget)
    : m_log(log), m_parser(parser), m_skin(skin), m_parentSkin(parentSkin),
      m_modelFactory(log, parser, &skin->GetModel(), modelTarget)
{
  // "gui.BeginCapture" and "gui.EndCapture" count in the skin's capture.
  m_modelFactory.SetGUICaptureObject(skin);
  // A MODEL section's build leaves the scripts to FinishLoading's.
  m_modelFactory.SetDeferScripts(true);
  Reset();
  RegisterElements();
}

CSkinUIElementsHandler::~CSkinUIElementsHandler()
{
  // Commands still queued in m_postOpen are dropped here without being run.
  Reset();
}

// Leaves m_state, the custom widget factories, the tooltips and the 3D views alone; the last two
// are cleared by BeginSkin.
void CSkinUIElementsHandler::Reset()
{
  ClearStacks();
  m_popupMenus.clear();
  m_postOpen.clear();
  m_modelFactory.CleanBuildState();
}

// With the stacks empty, the Current... methods answer from m_state again. Top-level layouts still
// waiting for FinishLoading are forgotten without being activated.
void CSkinUIElementsHandler::ClearStacks()
{
  m_layouts.clear();
  m_tables.clear();
  m_parents.clear();
  m_lastChildren.clear();
  m_fonts.clear();
  m_escapements.clear();
  m_textColors.clear();
  m_topLevelLayouts.clear();
  m_3dObjects.clear();
  m_3dInsertion = nullptr;
  m_svgAttributes.Clear();
  m_svgOpen = false;
  m_elementScaling = 1.0;
  m_popupMenu = nullptr;
  m_popupMenuDepth = 0;
  m_menuItems.clear();
  m_fileMenuScans.clear();
  m_openLists.clear();
}

// The command holds a pointer to this handler, so the parser must not run it once the handler is
// gone.
void CSkinUIElementsHandler::AddStart(const char* name, bool (CSkinUIElementsHandler::*start)(const Attributes&))
{
  m_parser->AddStartElementHandler(name, new CStart(this, start));
}

void CSkinUIElementsHandler::AddEnd(const char* name, bool (CSkinUIElementsHandler::*end)())
{
  m_parser->AddEndElementHandler(name, new CEnd(this, end));
}

void CSkinUIElementsHandler::RegisterElements()
{
  m_modelFactory.RegisterElementHandlers();
  m_parser->SetReportUnknownElements(true);
  using H = CSkinUIElementsHandler;
  // No end handler is registered for this element, so its start must leave no level open.
  AddStart("LOAD_FONT", &H::StartLoadFont);
  // These groups close through EndInherited, which pops font, escapement, text colour and layout
  // but no parents. Elements that open a parents level need EndWidgetElement instead.
  const std::pair<const char*, bool (H::*)(const Attributes&)> groups[] = {{"COLUMN", &H::StartColumn},
                                                                           {"ROW", &H::StartRow},
                                                                           {"CELL", &H::StartCell},
                                                                           {"LAYER_STACK", &H::StartLayerStack}};
  for (const auto& [name, start] : groups)
  {
    AddStart(name, start);
    AddEnd(name, &H::EndInherited);
  }
  AddStart("TABLE", &H::StartTable);
  AddEnd("TABLE", &H::EndTable);
  AddStart("TABLE_ROW", &H::StartTableRow);
  AddEnd("TABLE_ROW", &H::EndTableRow);
  AddStart("IMAGE_GROUP_BOX", &H::StartImageGroupBox);
  AddEnd("IMAGE_GROUP_BOX", &H::EndWidgetElement);
  AddStart("svg", &H::StartSVG);
  AddEnd("svg", &H::EndSVG);
  AddStart("TEXT", &H::StartText);
  AddEnd("TEXT", &H::EndWidgetElement);
  AddStart("TEXT_FIELD", &H::StartTextField);
  AddEnd("TEXT_FIELD", &H::EndWidgetElement);
  AddStart("TEXT_EDIT_BOX", &H::StartTextEditBox);
  AddEnd("TEXT_EDIT_BOX", &H::EndWidgetElement);
  RegisterMenuElements();
  RegisterWindowElements();
  RegisterCanvasElements();
  RegisterCollectionElements();
  RegisterSystemControlElements();
  RegisterParamWidgetElements();
  RegisterButtonElements();
  RegisterView3DElements();
  RegisterPadElements();
  RegisterGraphElements();
  using CCustomStart = Core::TArgReturnCommand<CCustomWidgetParser, bool, const Attributes&>;
  // Covers the factories added so far, which are none when the constructor calls this. A factory
  // added later has no handler until registration runs again.
  for (const auto& custom : m_customWidgets)
  {
    m_parser->AddStartElementHandler(custom->GetName().c_str(),
                                     new CCustomStart(custom.get(), &CCustomWidgetParser::ParseElement));
    // The end pops a parents level and the inherited ones, so ParseElement has to open them all.
    AddEnd(custom->GetName().c_str(), &H::EndWidgetElement);
  }
}

void CSkinUIElementsHandler::AddCustomWidgetFactory(const char* name, const ICustomWidgetFactory* factory, bool owned)
{
  // Held by pointer, so the address that the registered commands keep stays the same when the
  // vector grows.
  m_customWidgets.push_back(std::make_unique<CCustomWidgetParser>(factory, owned, *this, name));
}

// The target gets the factories as not owned, so this handler has to outlive the target's use of
// them. The target must be another handler, because adding to m_customWidgets would invalidate
// this loop.
void CSkinUIElementsHandler::LendCustomWidgetFactoriesTo(CSkinUIElementsHandler& target) const
{
  for (const auto& custom : m_customWidgets)
    target.AddCustomWidgetFactory(custom->GetName().c_str(), custom->GetFactory(), false);
}

namespace {
// The pre-parse collector of one element: records the identifiers its
// attributes name, then (unless told otherwise) its drag and drop ids.
class CPreParseIds : public CSkinParser::CStartCommand
{
public:
  CPreParseIds(CSkinUIElementsHandler& handler, std::vector<std::string> names, bool dragAndDrop)
      : m_handler(handler), m_names(std::move(names)), m_dragAndDrop(dragAndDrop)
  {}
  bool Execute(const Containers::IConstNamedAttributes& attributes) override
  {
    for (const std::string& name : m_names)
      m_handler.GetModelFactory().AddIdAttribute(attributes, name.c_str());
    // Without drag and drop the result is true at once; with it, PreParseDragAndDropIds also
    // returns true, so collecting ids does not fail an element.
    return !m_dragAndDrop || m_handler.PreParseDragAndDropIds(attributes);
  }

private:
  CSkinUIElementsHandler& m_handler;
  // A copy of its own, since the table that the names come from is local to
  // RegisterPreParseElements and gone by the time the parser runs.
  std::vector<std::string> m_names;
  bool m_dragAndDrop;
};

// Puts each axis letter in front of the base name: Axes("param_id", "xy") gives "x_param_id" and
// "y_param_id", and the default axes add "z_param_id".
std::vector<std::string> Axes(const char* base, const char* axes = "xyz")
{
  std::vector<std::string> names;
  for (const char* axis = axes; *axis != '\0'; ++axis)
    names.push_back(std::string(1, *axis) + "_" + base);
  return names;
}
} // namespace

void CSkinUIElementsHandler::RegisterPreParseElements()
{
  m_modelFactory.RegisterPrePassHandlers();
  // Many elements have no handler in this pass, so unknown names are not reported here; the build
  // pass reports them.
  m_parser->SetReportUnknownElements(false);
  struct CCollector
  {
    std::vector<const char*> elements;
    std::vector<std::string> ids;
    bool dragAndDrop;
  };
  const std::vector<std::string> actionIds = {"action_id", "action", "right_click_action_id"};
  // Ends up with six names: "x_param_id", "y_param_id" and the four added below.
  std::vector<std::string> zoomPad = Axes("param_id", "xy");
  for (const char* extra : {"x_zoom_param_id", "y_zoom_param_id", "x_offset_param_id", "y_offset_param_id"})
    zoomPad.emplace_back(extra);
  std::vector<std::string> menuItem = actionIds;
  menuItem.emplace_back("checked_param_id");
  // One row serves all elements with the same id attributes. An empty id list still collects the
  // drag and drop ids, and false in the last column skips those. A new element that refers to ids
  // needs a row here, or a handler of its own as VIEW_3D has, besides its build handler.
  const CCollector collectors[] = {
      {{"IMAGE_GROUP_BOX", "WINDOW", "WIDGET", "CANVAS", "svg", "IMAGE"}, {}, true},
      {{"TEXT", "TEXT_FIELD", "TEXT_EDIT_BOX", "TOOLTIP"}, {"string_id"}, true},
      {{"IMAGE_PARAM_BUTTON", "IMAGE_PARAM_TOGGLE_SWITCH", "INVISIBLE_PARAM_TOGGLE_SWITCH", "IMAGE_PARAM_SLIDER",
        "INVISIBLE_PARAM_SLIDER", "IMAGE_PARAM_METER", "IMAGE_PARAM_LINEAR_METER", "IMAGE_PARAM_KNOB",
        "INVISIBLE_PARAM_KNOB", "PARAM_TEXT", "PARAM_TEXT_EDIT_BOX", "PARAM_TEXT_CONTROL", "INVISIBLE_PARAM_BUTTON",
        "PARAM_TOOLTIP", "SYSTEM_PARAM_CHECKBOX", "SYSTEM_PARAM_DROPDOWN_LIST"},
       {"param_id"},
       true},
      {{"IMAGE_PARAM_MENU_BUTTON", "INVISIBLE_PARAM_MENU_BUTTON"}, {"param_id", "display_param_info_id"}, true},
      {{"XYZ_PARAM_SCRATCH_PAD", "XYZ_IMAGE_PARAM_JOYSTICK", "XYZ_PARAM_CLICK_PAD", "XY_PARAM_PAD"},
       Axes("param_id"),
       true},
      {{"XY_ZOOM_SELECT_PAD"}, zoomPad, true},
      {{"RULER", "COLOR_SCALE"}, {"param_info_id"}, true},
      {{"GRID", "GRID_3D"}, Axes("param_info_id"), true},
      {{"CURVE_GRAPH", "CURVE_GRID", "CURVE_XSCALE", "CURVE_YSCALE", "CURVE_OVER_TIME_COLOR_MAP"}, {"curve_id"}, true},
      {{"XY_CURVES_GRAPH", "XY_CURVES_3D"}, Axes("curve_id", "xy"), true},
      {{"SURFACE_COLORMAP_2DPLOT", "COLOR_SURFACE_3D"}, {"surface_id"}, true},
      {{"IMAGE_ACTION_BUTTON", "INVISIBLE_ACTION_BUTTON", "SYSTEM_ACTION_BUTTON"}, actionIds, true},
      {{"MENU_ITEM"}, menuItem, true},
      {{"FILE_SELECT_MENU"}, {"file_path_string_id", "file_name_string_id"}, false},
  };
  // Each element name gets its own command object with its own copy of the row's ids.
  for (const CCollector& collector : collectors)
    for (const char* element : collector.elements)
      m_parser->AddStartElementHandler(element, new CPreParseIds(*this, collector.ids, collector.dragAndDrop));
  // These elements need more than a list of attribute names: ids are derived from the element's
  // own id, or a nested skin is read.
  m_parser->AddStartElementHandler("VIEW_3D", new CStart(this, &CSkinUIElementsHandler::PreParseView3D));
  m_parser->AddStartElementHandler("GL_OBJECT_3D", new CStart(this, &CSkinUIElementsHandler::PreParseGLObject3D));
  m_parser->AddStartElementHandler("TESSL_WIDGET", new CStart(this, &CSkinUIElementsHandler::PreParseSubSkin));
  m_parser->AddStartElementHandler("TESSL_WINDOW", new CStart(this, &CSkinUIElementsHandler::PreParseSubSkinWindow));
  using CCustomStart = Core::TArgReturnCommand<CCustomWidgetParser, bool, const Attributes&>;
  for (const auto& custom : m_customWidgets)
    m_parser->AddStartElementHandler(custom->GetName().c_str(),
                                     new CCustomStart(custom.get(), &CCustomWidgetParser::PreParseElement));
}

namespace {
// The depth of sub-skin pre-parses on this thread (loads run on one thread).
thread_local int t_subSkinDepth = 0;

} // namespace

// Works on a copy of the attributes, so "src", "innerTESSL" and the drag and drop ids reach
// PreParseSubSkin unchanged. With the id "mixer" the content becomes "mixer.content"; with a
// missing or empty id none is set.
bool CSkinUIElementsHandler::PreParseSubSkinWindow(const Attributes& attributes)
{
  // The window's content is a sub-skin widget of its own: "<id>.content",
  // shown and placed by the window.
  Containers::CNamedAttributes content(attributes);
  if (const char* id = attributes.GetValue("id"); id != nullptr && *id != '\0')
    content.SetValue("id", (std::string(id) + ".content").c_str());
  for (const char* name : {"display", "visible", "opacity", "h_position", "v_position"})
    content.RemoveValue(name);
  content.SetValue("mouse_sensitive", "true");
  return PreParseSubSkin(content);
}

// Reads the nested skin with this handler's exposure, so the ids it refers to are recorded
// together with those of the outer skin.
bool CSkinUIElementsHandler::PreParseSubSkin(const Attributes& attributes)
{
  (void)PreParseDragAndDropIds(attributes);
  const char* src = attributes.GetValue("src");
  const char* inner = attributes.GetValue("innerTESSL");
  // A non-empty "src" wins over "innerTESSL". An element with neither has nothing to read and is
  // no error.
  const bool fromFile = src != nullptr && *src != '\0';
  if (!fromFile && (inner == nullptr || *inner == '\0'))
    return true;
  // Stops a skin that includes itself, directly or through others. Were the limit 3, depths 0, 1
  // and 2 would go on and the next level would fail.
  if (t_subSkinDepth >= kMaxSubSkinDepth)
  {
    Error("Sub-skins nest deeper than " + std::to_string(kMaxSubSkinDepth) + " levels; the innermost is skipped.");
    return false;
  }
  std::string path;
  if (fromFile)
  {
    // The returned array is the caller's to delete. A null result becomes an empty path, which
    // still goes through the folder check.
    const std::unique_ptr<char[]> resolved(m_parser->GetFileAttribute(attributes, "src"));
    path = resolved != nullptr ? resolved.get() : "";
    // A sub-skin is read only from where the skin may read its includes.
    if (!m_parser->IsInsideAllowedFolders(path.c_str()))
    {
      Error(path + ": sub-skin outside the skin's folders");
      return false;
    }
  }
  // A throw-away sub-skin widget set up as the element's will be, so that
  // the pre-pass knows the same action types and custom widgets.
  const std::unique_ptr<CGUISubSkinLightWidget> temporary(MakeSubSkinWidget(attributes));
  // The counter belongs to the thread and not to the handler, so handlers of nested loads count on
  // from it. Nothing may return between the increment and the decrement, or later loads would
  // start too deep.
  ++t_subSkinDepth;
  const bool preParsed =
      fromFile ? temporary->SetSourceAndCheck(path.c_str(), CGUISubSkinLightWidget::kFileSource, m_log,
                                              &m_modelFactory.GetExposure())
               : temporary->SetSourceAndCheck(inner, CGUISubSkinLightWidget::kTextSource, m_log,
                                              &m_modelFactory.GetExposure());
  --t_subSkinDepth;
  return preParsed;
}

bool CSkinUIElementsHandler::PreParseView3D(const Attributes& attributes)
{
  // The names are made from the view's id: "view" with "persistent_viewpoint" true records
  // "view.transform.tx" to "view.transform.rz", six in all. Without an id there is nothing to
  // build them on, and just the drag and drop ids are collected.
  const char* id = attributes.GetValue("id");
  if (id != nullptr && *id != '\0' && Containers::IsAttributeTrue(attributes, "persistent_viewpoint"))
    for (const char* part :
         {".transform.tx", ".transform.ty", ".transform.tz", ".transform.rx", ".transform.ry", ".transform.rz"})
      m_modelFactory.GetExposure().Add((std::string(id) + part).c_str());
  return PreParseDragAndDropIds(attributes);
}

bool CSkinUIElementsHandler::PreParseDragAndDropIds(const Attributes& attributes)
{
  m_modelFactory.AddIdList(attributes.GetValue("drag_source_ids"));
  // "alive" and the dropped file ids are looked at only for an element that is a drop target.
  if (const char* drop = attributes.GetValue("drop_target_ids"))
  {
    m_modelFactory.AddIdList(drop);
    m_modelFactory.AddIdAttribute(attributes, "alive");
    m_modelFactory.AddIdList(attributes.GetValue("dropped_file_name_string_ids"));
    m_modelFactory.AddIdList(attributes.GetValue("dropped_file_path_string_ids"));
  }
  return true;
}

// Resumes building at the place a state describes, as GetState recorded it: new cells go in after
// the saved positions.
void CSkinUIElementsHandler::SetState(const CHandlerState& state)
{
  m_state = state;
  if (state.rootLayoutCell != nullptr)
    state.rootLayoutCell->SetInsertAfter(state.rootLayoutPosition);
  // When the table is itself the root cell its position was set just above, and a second call
  // would replace it with the table's.
  if (state.table != nullptr && static_cast<Layout::IGroupLayoutCell*>(state.table) != state.rootLayoutCell)
    state.table->SetInsertAfter(state.tablePosition);
  // Puts a base level under those of the elements, so m_lastChildren is one deeper than m_parents.
  // PopParents records what the outermost element created in this level.
  m_lastChildren.push_back(state.lastChildren);
}

// Saves the innermost values of all stacks, so that a later SetState can go on from here after the
// levels have closed.
void CSkinUIElementsHandler::GetState(CHandlerState& state) const
{
  state.rootLayoutCell = CurrentContainer();
  state.rootLayoutPosition = state.rootLayoutCell != nullptr ? state.rootLayoutCell->GetInsertAfter() : nullptr;
  state.table = CurrentTable();
  state.tablePosition = state.table != nullptr ? state.table->GetInsertAfter() : nullptr;
  state.parents = CurrentParents();
  // The saved parents do not carry a tooltip into the resumed build.
  state.parents.tooltip = nullptr;
  state.lastChildren = CurrentLastChildren();
  state.font = std::make_unique<Graphics::CSharedFont>(CurrentFont());
  state.fontSizeMode = CurrentFontSizeMode();
  state.fontEscapement = CurrentEscapement();
  state.textColor = CurrentTextColor();
  state.lightMode = m_state.lightMode;
  // Kept by address and not copied, so the list must still exist when the state is used; in item
  // mode there is none.
  state.openList = m_itemMode ? nullptr : &CurrentOpenList();
}

// ---- the current values ----------------------------------------------------

Layout::IGroupLayoutCell* CSkinUIElementsHandler::CurrentContainer() const
{
  // The innermost open level counts, and the resumed state when none is open. The methods below
  // follow the same rule.
  return m_layouts.empty() ? m_state.rootLayoutCell : m_layouts.back();
}

Layout::CTableLayoutCell* CSkinUIElementsHandler::CurrentTable() const
{
  return m_tables.empty() ? m_state.table : m_tables.back();
}

// The reference points into the top of the stack, so a caller that pops must copy it first, as
// PopParents does.
const CSkinUIElementsHandler::CParents& CSkinUIElementsHandler::CurrentParents() const
{
  return m_parents.empty() ? m_state.parents : m_parents.back();
}

const CSkinUIElementsHandler::CLastChildren& CSkinUIElementsHandler::CurrentLastChildren() const
{
  return m_lastChildren.empty() ? m_state.lastChildren : m_lastChildren.back();
}

const Graphics::CSharedFont& CSkinUIElementsHandler::CurrentFont() const
{
  return m_fonts.empty() ? *m_state.font : *m_fonts.back().font;
}

int CSkinUIElementsHandler::CurrentFontSizeMode() const
{
  // Size mode and font share one stack entry, so both come from the same level.
  return m_fonts.empty() ? m_state.fontSizeMode : m_fonts.back().sizeMode;
}

Core::CColor CSkinUIElementsHandler::CurrentTextColor() const
{
  return m_textColors.empty() ? m_state.textColor : m_textColors.back();
}

double CSkinUIElementsHandler::CurrentEscapement() const
{
  return m_escapements.empty() ? m_state.fontEscapement : m_escapements.back();
}

double CSkinUIElementsHandler::CurrentScaleFactor() const
{
  if (Layout::IGroupLayoutCell* container = CurrentContainer())
    return container->GetAbsoluteScaling();
  return m_skin->GetScaleX();
}

double CSkinUIElementsHandler::GetBackingScaleFactor() const
{
  const CParents& parents = CurrentParents();
  // A window without a native counterpart is passed over, and the system widget is tried before
  // the skin's own scale.
  if (parents.window != nullptr && parents.window->HasNative())
    return parents.window->GetBackingScaleFactor();
  if (parents.systemWidget != nullptr && parents.systemWidget->HasNative())
    return parents.systemWidget->GetBackingScaleFactor();
  return m_skin->GetScaleY();
}

bool CSkinUIElementsHandler::IsReferenced(const std::string& name)
{
  return m_modelFactory.GetExposure().IsExposed(name.c_str());
}

// ---- levels ------------------------------------------------------------------

void CSkinUIElementsHandler::PushFont(std::unique_ptr<Graphics::CSharedFont> font, int sizeMode)
{
  m_fonts.push_back({std::move(font), sizeMode});
}

// The two stacks grow together here and are popped together by PopParents.
void CSkinUIElementsHandler::PushParents(const CParents& parents, const CLastChildren& lastChildren)
{
  m_parents.push_back(parents);
  m_lastChildren.push_back(lastChildren);
}

void CSkinUIElementsHandler::PopParents()
{
  if (m_parents.empty())
    return;
  // Copied, because the next line destroys the entry. The pop has to come before CurrentParents is
  // asked below, which then gives the enclosing level.
  const CParents closed = m_parents.back();
  m_parents.pop_back();
  if (m_lastChildren.empty())
    return;
  const CLastChildren last = m_lastChildren.back();
  m_lastChildren.pop_back();
  // Without a level left there is nowhere to record the closed element's widgets.
  if (m_lastChildren.empty())
    return;
  // What the closed level created becomes the last children of the level
  // that encloses it, so the next sibling goes after it.
  const CParents& enclosing = CurrentParents();
  CLastChildren& target = m_lastChildren.back();
  if (closed.systemWidget != nullptr)
  {
    // A system widget that differs from the enclosing one was made by the closed element and
    // becomes the last child. If both are the same, the element made none, and the last one
    // created inside it is passed up instead.
    if (closed.systemWidget != enclosing.systemWidget)
      target.systemWidget = closed.systemWidget;
    else if (last.systemWidget != nullptr)
      target.systemWidget = last.systemWidget;
    if (closed.lightWidget != nullptr && closed.lightWidget != enclosing.lightWidget)
      target.lightWidget = closed.lightWidget;
    // A tooltip goes up to a real parents level, never into m_state, and not out of a system
    // widget that the closed element made.
    if (!m_parents.empty() && closed.tooltip != nullptr && closed.systemWidget == enclosing.systemWidget)
      m_parents.back().tooltip = closed.tooltip;
  }
  else if (closed.lightWidget != nullptr && closed.lightWidget != enclosing.lightWidget)
  {
    // A light level inside a light parent: its widget is the new last child.
    target.lightWidget = closed.lightWidget;
  }
  // Windows follow the rule of the system widgets, whichever branch ran above.
  if (closed.window != nullptr)
  {
    if (closed.window != enclosing.window)
      target.window = closed.window;
    else if (last.window != nullptr)
      target.window = last.window;
  }
}

// Takes one level off each of the four stacks. A start handler must push on all of them, even for
// a value it leaves unchanged, or its end would remove a level of an enclosing element.
void CSkinUIElementsHandler::PopInheritedAttributes()
{
  PopGuarded(m_fonts);
  PopGuarded(m_escapements);
  PopGuarded(m_textColors);
  PopGuarded(m_layouts);
}

bool CSkinUIElementsHandler::EndWidgetElement()
{
  PopParents();
  PopInheritedAttributes();
  return true;
}

bool CSkinUIElementsHandler::EndInherited()
{
  PopInheritedAttributes();
  return true;
}

// ---- the skin ----------------------------------------------------------------

bool CSkinUIElementsHandler::BeginSkin(const Attributes& attributes)
{
  (void)attributes;
  // Cleared when a skin begins and not in Reset, so the previous skin's entries survive a Reset.
  m_tooltips.clear();
  m_3dViews.clear();
  return true;
}

bool CSkinUIElementsHandler::FinishLoading()
{
  // Links the objects the GUI elements queued since the MODEL section ended,
  // and builds the script model over all of them.
  m_modelFactory.SetDeferScripts(false);
  bool result = m_modelFactory.BuildModel();
  // Deferring is switched back on for the MODEL section of a later load.
  m_modelFactory.SetDeferScripts(true);
  Info("Executing Post Open Commands");
  std::vector<std::unique_ptr<Core::TIReturnCommand<bool>>> commands;
  // Swapped out first, so a command that queues another does not change the vector being walked;
  // the new one waits for the next FinishLoading.
  commands.swap(m_postOpen);
  for (const auto& command : commands)
    result = command->Execute() && result;
  // The layouts are shown and activated even when the build or a command failed. The root cell
  // takes its active flag from m_resumeRootLayout, while top-level layouts become active in any
  // case.
  if (m_state.rootLayoutCell != nullptr)
  {
    m_state.rootLayoutCell->UpdateShown(true);
    m_state.rootLayoutCell->SetActive(m_resumeRootLayout, true);
  }
  for (Layout::ILayoutCell* cell : m_topLevelLayouts)
  {
    cell->UpdateShown(true);
    cell->SetActive(true, true);
  }
  // Emptied so that another FinishLoading does not activate these cells again.
  m_topLevelLayouts.clear();
  Info("Building widgets...");
  return result;
}

void CSkinUIElementsHandler::Error(const std::string& text) const
{
  // Without a log the message is dropped, and the caller still has to return the failure itself.
  if (m_log != nullptr)
    m_log->AddMessage(Core::IMessageLog::kError, text.c_str(), 0);
}

void CSkinUIElementsHandler::Warning(const std::string& text) const
{
  if (m_log != nullptr)
    m_log->AddMessage(Core::IMessageLog::kWarning, text.c_str(), 0);
}

void CSkinUIElementsHandler::Info(const char* text) const
{
  if (m_log != nullptr)
    m_log->AddMessage(Core::IMessageLog::kInfo, text, 0);
}
} // namespace Korva::AppEngine
