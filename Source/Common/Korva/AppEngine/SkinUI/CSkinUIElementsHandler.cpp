/*
 * Keeps the running context of a skin parse. Element commands are registered here for both passes;
 * start commands push levels and end commands pop them. The Current... readers take the top of a
 * stack and fall back on m_state, the insertion context given through SetState, so an outermost
 * element is treated as if nested in that context. PopParents hands what a closed level created to
 * the level around it, and GetState condenses the outcome so that a later parse can continue from
 * there. FinishLoading belongs after the elements: it builds the model, runs the queued commands
 * and then activates the layouts.
 */
#include "Korva/AppEngine/SkinUI/CSkinUIElementsHandler.h"

#include "Korva/AppEngine/SkinModel/CSkinModel.h"
#include "Korva/AppEngine/SkinParser/CSkinParser.h"
#include "Korva/AppEngine/SkinUI/ISkinUI.h"
#include "Korva/Core/IMessageLog.h"
#include "Korva/GUI/System/GUISystemFunctions.h"
#include "Korva/Graphics/Text/CFontManager.h"
#include "Korva/Layout/CTableLayoutCell.h"
#include "Korva/Layout/IGroupLayoutCell.h"

namespace Korva::AppEngine {
namespace {
constexpr int kSystemTextColor = 0;

// pop_back on an empty deque is undefined behaviour, so an end command without a matching level
// must become a no-op here.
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
  // Weight and underline are set whatever the default font carries; its other properties are kept
  // as the starting point for elements to inherit.
  font->GetDescription().SetWeight(400);
  font->GetDescription().SetUnderline(false);
}

// The font is cloned, so two states never share one and other.font must not be null. Declaring the
// copy operations also suppresses the implicit moves: a state in a vector is copied when the
// vector grows, and the source keeps its font. A new field has to be added both here and in
// operator=, or it is silently lost on copying.
CSkinUIElementsHandler::CHandlerState::CHandlerState(const CHandlerState& other)
    : rootLayoutCell(other.rootLayoutCell), rootLayoutPosition(other.rootLayoutPosition), table(other.table),
      tablePosition(other.tablePosition), parents(other.parents), lastChildren(other.lastChildren),
      font(std::make_unique<Graphics::CSharedFont>(*other.font)), fontSizeMode(other.fontSizeMode),
      fontEscapement(other.fontEscapement), textColor(other.textColor), lightMode(other.lightMode)
{}

CSkinUIElementsHandler::CHandlerState&
CSkinUIElementsHandler::CHandlerState::operator=(const CHandlerState& other)
{
  if (this == &other)
    return *this;
  rootLayoutCell = other.rootLayoutCell;
  rootLayoutPosition = other.rootLayoutPosition;
  table = other.table;
  tablePosition = other.tablePosition;
  parents = other.parents;
  lastChildren = other.lastChildren;
  font = std::make_unique<Graphics::CSharedFont>(*other.font);
  fontSizeMode = other.fontSizeMode;
  fontEscapement = other.fontEscapement;
  textColor = other.textColor;
  lightMode = other.lightMode;
  return *this;
}

// The skin must not be null, since its model is fetched while the members are initialised. The
// parse pass handlers are registered at once; a pre-parse needs RegisterPreParseElements.
CSkinUIElementsHandler::CSkinUIElementsHandler(Core::IMessageLog* log, CSkinParser* parser, ISkinUI* skin,
                                               ISkinUI* parentSkin)
    : m_log(log), m_parser(parser), m_skin(skin), m_parentSkin(parentSkin),
      m_modelFactory(log, parser, &skin->GetModel(), nullptr)
{
  Reset();
  RegisterElements();
}

CSkinUIElementsHandler::~CSkinUIElementsHandler() { Reset(); }

void CSkinUIElementsHandler::Reset()
{
  ClearStacks();
  m_postOpen.clear();
  m_modelFactory.CleanBuildState();
}

// Leaves m_state, the post-open commands and the model factory alone. It does drop the base entry
// that SetState put on m_lastChildren, so SetState has to come after this call, not before.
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
  m_svgAttributes.Clear();
  m_svgOpen = false;
  m_elementScaling = 1.0;
}

// The command keeps a pointer to this handler, so the handler must outlive any parsing that can
// still reach it.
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
  AddStart("LOAD_FONT", &H::StartLoadFont);
  // These four open no parents level, so their end drops the inherited attributes only. Widget
  // elements end with EndWidgetElement, which closes the parents level too.
  const std::pair<const char*, bool (H::*)(const Attributes&)> groups[] = {
      {"COLUMN", &H::StartColumn}, {"ROW", &H::StartRow}, {"CELL", &H::StartCell}, {"LAYER_STACK", &H::StartLayerStack}};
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
}

void CSkinUIElementsHandler::RegisterPreParseElements()
{
  m_modelFactory.RegisterPrePassHandlers();
  // Only some element names get a handler in this pass, so valid elements such as COLUMN would
  // otherwise be reported as unknown.
  m_parser->SetReportUnknownElements(false);
  using H = CSkinUIElementsHandler;
  for (const char* name : {"IMAGE_GROUP_BOX", "svg"})
    AddStart(name, &H::PreParseDragAndDropIds);
  for (const char* name : {"TEXT", "TEXT_FIELD", "TEXT_EDIT_BOX"})
    AddStart(name, &H::PreParseStringId);
}

bool CSkinUIElementsHandler::PreParseDragAndDropIds(const Attributes& attributes)
{
  m_modelFactory.AddIdList(attributes.GetValue("drag_source_ids"));
  // The test is for presence, not content. The remaining identifiers matter only to a drop target,
  // so they are not recorded without this attribute.
  if (const char* drop = attributes.GetValue("drop_target_ids"))
  {
    m_modelFactory.AddIdList(drop);
    m_modelFactory.AddIdAttribute(attributes, "alive");
    m_modelFactory.AddIdList(attributes.GetValue("dropped_file_name_string_ids"));
    m_modelFactory.AddIdList(attributes.GetValue("dropped_file_path_string_ids"));
  }
  return true;
}

bool CSkinUIElementsHandler::PreParseStringId(const Attributes& attributes)
{
  m_modelFactory.AddIdAttribute(attributes, "string_id");
  return PreParseDragAndDropIds(attributes);
}

bool CSkinUIElementsHandler::PreParseParamId(const Attributes& attributes)
{
  m_modelFactory.AddIdAttribute(attributes, "param_id");
  return PreParseDragAndDropIds(attributes);
}

void CSkinUIElementsHandler::SetState(const CHandlerState& state)
{
  m_state = state;
  // The entry at the bottom of the stack gives PopParents somewhere to write when an outermost
  // element closes. Without it m_lastChildren would be empty after the pop, and the next sibling
  // and GetState would not see what was just created. It also keeps m_lastChildren one entry
  // deeper than m_parents.
  m_lastChildren.push_back(state.lastChildren);
}

void CSkinUIElementsHandler::GetState(CHandlerState& state) const
{
  state.rootLayoutCell = CurrentContainer();
  state.table = CurrentTable();
  state.parents = CurrentParents();
  // The tooltip belongs to the level being left, so a parse that continues from this state starts
  // without one.
  state.parents.tooltip = nullptr;
  state.lastChildren = CurrentLastChildren();
  // A copy, because the current font may be owned by a stack entry that goes away with its
  // element.
  state.font = std::make_unique<Graphics::CSharedFont>(CurrentFont());
  state.fontSizeMode = CurrentFontSizeMode();
  state.fontEscapement = CurrentEscapement();
  state.textColor = CurrentTextColor();
  state.lightMode = m_state.lightMode;
}

// ---- the current values ----------------------------------------------------

Layout::IGroupLayoutCell* CSkinUIElementsHandler::CurrentContainer() const
{
  return m_layouts.empty() ? m_state.rootLayoutCell : m_layouts.back();
}

Layout::CTableLayoutCell* CSkinUIElementsHandler::CurrentTable() const
{
  return m_tables.empty() ? m_state.table : m_tables.back();
}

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
  // A state with a root cell counts as a container, so the skin's horizontal scale applies only
  // when there is neither an open cell nor a root one.
  if (Layout::IGroupLayoutCell* container = CurrentContainer())
    return container->GetAbsoluteScaling();
  return m_skin->GetScaleX();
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

// Both stacks grow together because PopParents takes one entry from each; pushing to only one of
// them would pair a level with another level's last children.
void CSkinUIElementsHandler::PushParents(const CParents& parents, const CLastChildren& lastChildren)
{
  m_parents.push_back(parents);
  m_lastChildren.push_back(lastChildren);
}

void CSkinUIElementsHandler::PopParents()
{
  if (m_parents.empty())
    return;
  // Copied before the pop, which destroys the entry. The same goes for the last children below.
  const CParents closed = m_parents.back();
  m_parents.pop_back();
  if (m_lastChildren.empty())
    return;
  const CLastChildren last = m_lastChildren.back();
  m_lastChildren.pop_back();
  if (m_lastChildren.empty())
    return;
  // What the closed level created becomes the last children of the level
  // that encloses it, so the next sibling goes after it.
  const CParents& enclosing = CurrentParents();
  CLastChildren& target = m_lastChildren.back();
  if (closed.systemWidget != nullptr)
  {
    // A different native widget means the element created it, so it is the new last child. The
    // same one means the level only passed its parent through, and a native child made inside
    // moves up instead. For example, light widget L in native P holds native C: closed is P and L,
    // enclosing is P and no light widget, last is C. The target gets C as its native and L as its
    // light last child.
    if (closed.systemWidget != enclosing.systemWidget)
      target.systemWidget = closed.systemWidget;
    else if (last.systemWidget != nullptr)
      target.systemWidget = last.systemWidget;
    if (closed.lightWidget != nullptr && closed.lightWidget != enclosing.lightWidget)
      target.lightWidget = closed.lightWidget;
    // The tooltip moves up only between levels of the same native widget, and only into a stacked
    // level; m_state is never changed by a pop.
    if (!m_parents.empty() && closed.tooltip != nullptr && closed.systemWidget == enclosing.systemWidget)
      m_parents.back().tooltip = closed.tooltip;
  }
  else if (closed.lightWidget != nullptr && closed.lightWidget != enclosing.lightWidget)
  {
    // A light level inside a light parent: its widget is the new last child.
    target.lightWidget = closed.lightWidget;
  }
  // Windows follow the rule of native widgets: a new window is the last child, otherwise the last
  // one created inside the level is passed up.
  if (closed.window != nullptr)
  {
    if (closed.window != enclosing.window)
      target.window = closed.window;
    else if (last.window != nullptr)
      target.window = last.window;
  }
}

// Takes one entry from each of the four stacks, so a start command must have pushed one onto each,
// even if the value is unchanged or the element failed. The guard covers empty stacks only: with a
// push left out, the pop would remove the enclosing element's font, escapement, colour or
// container.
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
  return true;
}

bool CSkinUIElementsHandler::FinishLoading()
{
  // Links the objects the GUI elements queued since the MODEL section ended.
  bool result = m_modelFactory.BuildModel();
  Info("Executing Post Open Commands");
  std::vector<std::unique_ptr<Core::TIReturnCommand<bool>>> commands;
  // Swapped out first, so a command that queues another one does not alter the vector being
  // walked; the new one stays in m_postOpen and is not run by this loop.
  commands.swap(m_postOpen);
  for (const auto& command : commands)
    result = command->Execute() && result;
  // Layouts are switched on even when result is already false. The root cell follows
  // m_resumeRootLayout, so a caller can keep it inactive, while the top-level ones are activated
  // unconditionally.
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
  m_topLevelLayouts.clear();
  Info("Building widgets...");
  return result;
}

// The log is optional, and without one the text is dropped, so a failure must also reach the
// caller through a return value.
void CSkinUIElementsHandler::Error(const std::string& text) const
{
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
