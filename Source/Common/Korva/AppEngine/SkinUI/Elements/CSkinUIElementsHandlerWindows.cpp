// Windows and sub-skins: WIDGET, WINDOW, TESSL_WINDOW, TESSL_WIDGET, and the
// open lists that open what is inside a window or a sub-skin.
#include "Korva/AppEngine/Attributes/ObjectInfoAttributes.h"
#include "Korva/AppEngine/SkinModel/CSkinModel.h"
#include "Korva/AppEngine/SkinParser/CSkinParseScope.h"
#include "Korva/AppEngine/SkinParser/CSkinParser.h"
#include "Korva/AppEngine/SkinUI/Elements/CSkinUIElementsHandler.h"
#include "Korva/AppEngine/SkinUI/SubSkins/CSubSkinPersistentWrapper.h"
#include "Korva/AppEngine/SkinUI/CWindowController.h"
#include "Korva/AppEngine/SkinUI/CustomWidgets/CCustomWidgetParser.h"
#include "Korva/AppEngine/SkinUI/Hosting/CGUISubSkinLightWidget.h"
#include "Korva/AppEngine/SkinUI/ISkinUI.h"
#include "Korva/AppEngine/SkinUI/SkinExposure.h"
#include "Korva/Containers/NamedAttributesAccessors.h"
#include "Korva/Core/Text/CCharString.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/GUI/Interfaces/ILightWidget.h"
#include "Korva/GUI/LightWidget/CLightWidgetAdapter.h"
#include "Korva/GUI/LightWidgets/CGraphicsLightWidget.h"
#include "Korva/GUI/Native/CGenericWindow.h"
#include "Korva/Graphics/Drawing/C2DEmptyGraphics.h"
#include "Korva/Graphics/Drawing/CColorDrawer.h"
#include "Korva/System/Files/PathUtilities.h"
#include "Platform/NativeGUI/NativeGUITypes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Korva::AppEngine {
namespace {
namespace NG = Platform::NativeGUI;
using Containers::IsAttributeFalse;
using Containers::IsAttributeTrue;

// A missing attribute comes back as null, so one test covers both an absent attribute and one
// written as "".
bool IsEmpty(const char* text)
{
  return text == nullptr || *text == '\0';
}

// Creates a skin window once its parent is open: a window of the parent
// window, of the parent widget's window, or of the window hosting the
// parent light widget; a light widget with no host yet (a skin drawn off
// screen) gives a top-level window. Answers whether the window exists.
template <class P>
class TOpenSkinWindowCommand : public Core::TIReturnCommand<bool>
{
public:
  // The command keeps references, not copies, so the window and its parent must both still exist
  // when the open list runs it.
  TOpenSkinWindowCommand(GUI::CGenericWindow& window, P& parent) : m_window(window), m_parent(parent) {}
  bool Execute() override
  {
    // An existing native window counts as success and is left untouched, so running the command
    // again neither resizes nor recreates it.
    if (m_window.HasNativeWindow())
      return true;
    // The size is settled before Create, so the native window is made at its content's size rather
    // than resized after it appears.
    FitToContent();
    if (!Create())
      return false;
    // The content's view goes into the new window.
    if (auto* content = dynamic_cast<GUI::ICreatableWidget*>(m_window.GetContent());
        content != nullptr && !content->HasNative())
    {
      (void)content->Create(static_cast<GUI::IWindow&>(m_window));
      // Made in the window, the view takes its place as the window's
      // content, borrowed: the window keeps owning it.
      m_window.SetContent(content, 1);
    }
    return true;
  }

private:
  // The window takes its content's size, which the layout has set by now.
  void FitToContent()
  {
    // Only a window whose content is a CLightWidgetAdapter with a root is fitted, which is the
    // content StartWidget installs. With other content the window keeps the size it has.
    auto* adapter = dynamic_cast<GUI::CLightWidgetAdapter*>(m_window.GetContent());
    GUI::ILightWidget* root = adapter != nullptr ? adapter->GetRoot() : nullptr;
    if (root == nullptr)
      return;
    // GetChildren hands over a new iterator, which the unique_ptr frees. Only the first child is
    // measured; further children don't affect the window's size.
    const std::unique_ptr<Containers::I2WaysIterator<GUI::ILightWidget>> children(root->GetChildren());
    children->Start();
    if (children->IsDone())
      return;
    // The size travels from the inside out: a first child of 300 by 200 gives the root, the
    // adapter and the window 300 by 200 each. All three must agree, since each holds its own size.
    const Core::C2DSize size = children->GetCurrent()->GetSize();
    root->SetSize(size);
    adapter->SetSize(size);
    m_window.SetSize(size);
  }
  // There is no general body: each parent type has its own specialization below. Using the command
  // with another parent type needs another specialization, or the program won't link.
  bool Create();

  GUI::CGenericWindow& m_window;
  P& m_parent;
};

template <>
bool TOpenSkinWindowCommand<GUI::IWindow>::Create()
{
  return m_window.Create(m_parent);
}
template <>
bool TOpenSkinWindowCommand<GUI::IWidget>::Create()
{
  return m_window.Create(m_parent);
}
// The host is looked up when the command runs, not when the skin is parsed, because a light widget
// can be hosted in between. A host that has no native widget yet is treated like no host. The cast
// on the null pointer picks the overload that takes a native window.
template <>
bool TOpenSkinWindowCommand<GUI::ILightWidget>::Create()
{
  if (GUI::IWidget* host = m_parent.GetParentWidget(); host != nullptr && host->HasNative())
    return m_window.Create(*host);
  return m_window.Create(static_cast<NG::INativeWindow*>(nullptr));
}

// Turns the attributes into style bits, applies them and answers with the style the window then
// reports, which need not be taken as the bits computed here. The background colour is touched
// only if the attribute has text.
std::uint32_t ReadWindowStyle(GUI::CGenericWindow& window, const Containers::IConstNamedAttributes& attributes)
{
  std::uint32_t style = 0;
  // Bits that default to on are dropped only by an explicit false, the others are set only by an
  // explicit true. A value that is neither keeps the default. With no attributes at all the window
  // gets close, minimise, maximise, system menu, title bar and dialog, but not borderless,
  // floating or resize.
  const struct
  {
    const char* name;
    bool defaultOn;
    std::uint32_t bit;
  } bits[] = {{"enable_close", true, NG::kWindowCloseBox},     {"enable_minimize", true, NG::kWindowMinimiseBox},
              {"enable_maximize", true, NG::kWindowMaximiseBox}, {"borderless", false, NG::kWindowBorderless},
              {"enable_sys_menu", true, NG::kWindowSystemMenu},  {"enable_titlebar", true, NG::kWindowTitleBar},
              {"floating", false, NG::kWindowToolPanel},         {"enable_resize", false, NG::kWindowResizable},
              {"dialog_style", true, NG::kWindowDialog}};
  for (const auto& bit : bits)
    if (bit.defaultOn ? !IsAttributeFalse(attributes, bit.name) : IsAttributeTrue(attributes, bit.name))
      style |= bit.bit;
  window.SetStyle(style);
  if (const char* colour = attributes.GetValue("background_color"); !IsEmpty(colour))
    window.SetBackgroundColour(Containers::GetColorAttribute(attributes, "background_color", Core::CColor()));
  return window.GetStyle();
}

// "50%" is 0.5, "2" is 1, "-1" is 0.
double ReadOpacity(const char* text)
{
  // The text must not be null, which the caller checks first. strtod stops at the first character
  // that isn't part of the number, so "50%" reads as 50 and is then scaled. Text that has no
  // number reads as 0, a fully transparent window, and "150%" becomes 1.5 and is clamped to 1.
  const double value = std::strchr(text, '%') != nullptr ? std::strtod(text, nullptr) * 0.01 : std::strtod(text, nullptr);
  return std::clamp(value, 0.0, 1.0);
}

// Builds the attributes for the widget that fills a window from those of the window element
// itself. It works on a copy, so the caller can go on reading the original values for the window.
Containers::CNamedAttributes MakeWindowContentAttributes(const Containers::IConstNamedAttributes& attributes,
                                                         bool widgetContent)
{
  Containers::CNamedAttributes content(attributes);
  // The content needs an id of its own, because the window's objects are exposed under the plain
  // one: a window "main" has content "main.content". Without an id the content has none either.
  if (const char* id = attributes.GetValue("id"); !IsEmpty(id))
    content.SetValue("id", (std::string(id) + ".content").c_str());
  // These belong to the window and its controller. Left in, an opacity of 50% or an h_position of
  // 100 would be handed to the content a second time.
  for (const char* name : {"display", "visible", "opacity", "h_position", "v_position"})
    content.RemoveValue(name);
  // This replaces whatever the element says, unlike the two defaults below, which give way to any
  // value that is present, even an empty one.
  content.SetValue("mouse_sensitive", "true");
  if (widgetContent)
    for (const char* name : {"anti_flicker", "buffered"})
      if (attributes.GetValue(name) == nullptr)
        content.SetValue(name, "false");
  return content;
}
} // namespace

// ---- open lists ----------------------------------------------------------------

ISkinWidgetOpenList& CSkinUIElementsHandler::CurrentOpenList() const
{
  // The innermost open window's list comes first, then the list handed in with the handler's
  // state, then the skin's own. A null entry on top of the stack isn't skipped in favour of the
  // entry beneath it; the search goes straight on to the state's list.
  if (!m_openLists.empty() && m_openLists.back() != nullptr)
    return *m_openLists.back();
  if (m_state.openList != nullptr)
    return *m_state.openList;
  return m_skin->GetOpenList();
}

// The list is chosen at the moment of the call, so whether a command is added before or after a
// PushOpenList decides if it runs with the parent or with the new window.
void CSkinUIElementsHandler::AddOpenCommand(Core::TIReturnCommand<bool>* command)
{
  CurrentOpenList().AddCheck(command);
}

// An empty stack is left alone, so an unmatched call does no harm to the stack itself.
void CSkinUIElementsHandler::PopOpenList()
{
  if (!m_openLists.empty())
    m_openLists.pop_back();
}

// Each pair must stay matched, because the end method takes off the levels that its start method
// put on. Both kinds of window share EndWindow since both go through StartWindowLevel.
void CSkinUIElementsHandler::RegisterWindowElements()
{
  using H = CSkinUIElementsHandler;
  AddStart("WIDGET", &H::StartWidget);
  AddEnd("WIDGET", &H::EndWidgetElement);
  AddStart("WINDOW", &H::StartWindow);
  AddEnd("WINDOW", &H::EndWindow);
  AddStart("TESSL_WINDOW", &H::StartTESSLWindow);
  AddEnd("TESSL_WINDOW", &H::EndWindow);
  AddStart("TESSL_WIDGET", &H::StartTESSLWidget);
  AddEnd("TESSL_WIDGET", &H::EndWidgetElement);
}

// ---- WIDGET ----------------------------------------------------------------------

bool CSkinUIElementsHandler::StartWidget(const Attributes& attributes)
{
  // These attributes are read before the widget exists; EndWindow pops one such inherited level
  // for the window and one for its content.
  ReadCommonAttributes(attributes, false);
  bool result = true;
  Graphics::C2DGraphicsBase* drawer = nullptr;
  const char* colourText = attributes.GetValue("background_color");
  if (IsEmpty(colourText))
  {
    // A widget with no colour still gets a drawer, since the drawer is what carries the size that
    // the widget takes over below.
    drawer = new Graphics::C2DEmptyGraphics(true, false);
  }
  else
  {
    auto* colour =
        new Graphics::CColorDrawer(Containers::GetColorAttribute(attributes, "background_color", Core::CColor()), true);
    drawer = colour;
    const char* id = attributes.GetValue("id");
    const std::string prefix = IsEmpty(id) ? std::string() : std::string(id) + ".background_color";
    // The colour becomes a skin object only if something refers to it. A widget "box" is looked up
    // as "box.background_color", and one without an id is never exposed.
    if (!prefix.empty() && IsReferenced(prefix))
      result = ExposeColor(
          prefix, attributes, [colour] { return colour->GetColor(); },
          [colour](const Core::CColor& c) { colour->SetColor(c); });
  }
  auto* widget = new GUI::LightWidgets::CGraphicsLightWidget(drawer, true);
  // The order matters: the attributes size the drawer, and the widget then copies the drawer's
  // size. Swapped, the widget would take the size from before the attributes were applied.
  SetGraphicsSize(*drawer, attributes);
  widget->SetSize(drawer->GetSize());
  // Directly inside a window the widget is the window's content: a native
  // adapter over a root of its own, which the window owns.
  const CParents parents = CurrentParents();
  // This holds just after StartWindowLevel has pushed a level with nothing but the window in it.
  // Once that level is rewritten below, the light widget is set and the branch isn't taken again
  // for the same level.
  if (parents.window != nullptr && parents.systemWidget == nullptr && parents.lightWidget == nullptr)
  {
    auto* root = new GUI::LightWidgets::CGraphicsLightWidget(new Graphics::C2DEmptyGraphics(true, false), true);
    // The root starts at the widget's size; FitToContent sets it again from its first child when
    // the window opens.
    root->SetSize(widget->GetSize());
    auto* adapter = new GUI::CLightWidgetAdapter(root, true);
    parents.window->SetContent(adapter, 1);
    // The window's level now holds the adapter and its root, so the widget
    // goes in as their light child.
    if (!m_parents.empty())
      m_parents.back() = {parents.window, adapter, root, parents.tooltip};
  }
  // The call stands on the left of the && so that it runs even if exposing the colour failed. The
  // failure is still reported.
  return ReadWidgetAttributes(widget, attributes, false, false, false, false, true) && result;
}

// ---- WINDOW and TESSL_WINDOW -------------------------------------------------------

bool CSkinUIElementsHandler::StartWindow(const Attributes& attributes)
{
  return StartWindowLevel(attributes, false);
}

// Differs from a plain window in its content, which becomes a container holding a sub-skin, and in
// how text style and buffering defaults are treated.
bool CSkinUIElementsHandler::StartTESSLWindow(const Attributes& attributes)
{
  return StartWindowLevel(attributes, true);
}

namespace {
using DataModel::Objects::kBoolean;
using DataModel::Objects::kInteger;
using DataModel::Objects::kReal;

// Publishes the window under its id. Focus, opacity and title go straight to the window, while
// visibility, modality and position go through the controller. The starting values are read from
// both, so this must come after the attributes have been applied to them.
bool ExposeWindowObjects(CSkinModelFactory& factory, const std::string& id,
                         const Containers::IConstNamedAttributes& attributes, GUI::IWindow& window,
                         CWindowController& controller)
{
  // The getters and setters outlive this call, so they capture plain pointers by value. The window
  // and the controller must live as long as the exposed objects can be used.
  GUI::IWindow* w = &window;
  CWindowController* c = &controller;
  const std::string focusName = id + ".focus";
  // The chain stops at the first failure, so the objects after it aren't exposed, nor are the
  // positions below.
  const bool first =
      ExposeParam(
          factory, id, attributes,
          {"focus", focusName.c_str(), CExposedParam::kObject, kBoolean, 0, 1, 0},
          [w] { return w->HasFocus() ? 1.0 : 0.0; }, [w](double v) { w->SetFocus(v != 0); },
          &window.GetFocusChangedEvent()) &&
      ExposeParam(
          factory, id, attributes, {"opacity", nullptr, CExposedParam::kObject, kReal, 0, 1, window.GetOpacity()},
          [w] { return double(w->GetOpacity()); }, [w](double v) { w->SetOpacity(float(std::clamp(v, 0.0, 1.0))); },
          &window.GetOpacityChangedEvent()) &&
      ExposeParam(
          factory, id, attributes,
          {"visible", nullptr, CExposedParam::kObject, kBoolean, 0, 1, window.IsVisible() ? 1.0 : 0.0},
          [c] { return c->IsVisible() ? 1.0 : 0.0; }, [c](double v) { c->SetVisible(v != 0); },
          &controller.GetVisibilityChangedEvent()) &&
      ExposeParam(
          factory, id, attributes,
          {"modal", nullptr, CExposedParam::kObject, kBoolean, 0, 1, controller.IsModal() ? 1.0 : 0.0},
          [c] { return c->IsModal() ? 1.0 : 0.0; }, [c](double v) { c->SetModal(v != 0); }) &&
      ExposeString(
          factory, id + ".title", [w] { return std::string(w->GetTitle() != nullptr ? w->GetTitle() : ""); },
          [w](const char* title) { w->SetTitle(title); });
  if (!first)
    return false;
  // Screen positions may be negative (a screen left of or above the primary
  // one), and "not set" is 2^53: the range holds both, nothing is clamped.
  constexpr double kLimit = CWindowController::kNotSet;
  // Both positions are tried before the results are combined, so a failure of the horizontal one
  // doesn't keep the vertical one from being exposed.
  const bool h = ExposeParam(
      factory, id, attributes,
      {"h_position", "H Position", CExposedParam::kParameter, kInteger, -kLimit, kLimit, controller.GetHPosition(),
       nullptr, "%.0f"},
      [c] { return c->GetHPosition(); }, [c](double v) { c->SetHPosition(v); },
      &controller.GetHPositionChangedEvent());
  const bool v = ExposeParam(
      factory, id, attributes,
      {"v_position", "V Position", CExposedParam::kParameter, kInteger, -kLimit, kLimit, controller.GetVPosition(),
       nullptr, "%.0f"},
      [c] { return c->GetVPosition(); }, [c](double value) { c->SetVPosition(value); },
      &controller.GetVPositionChangedEvent());
  return h && v;
}
} // namespace

// Creates the window hidden, queues its opening with the parent, sets up its controller, exposes
// its objects and then starts its content. Most failures are gathered in result instead of
// returning early, so the levels pushed near the end are there for EndWindow to pop.
bool CSkinUIElementsHandler::StartWindowLevel(const Attributes& attributes, bool subSkin)
{
  // The second argument is true for any sub-skin window, whatever its attributes say, and for a
  // plain window unless inherit_text_style is true.
  ReadCommonAttributes(attributes, subSkin || !IsAttributeTrue(attributes, "inherit_text_style"));
  auto* window = new GUI::CGenericWindow();
  window->SetHideOnClose(true);
  // Hidden until the skin shows it.
  window->Show(false);
  ReadWindowStyle(*window, attributes);
  m_skin->AddWindow(window);

  // The window is made in its parent when the parent opens, before its
  // controller places and shows it (both in the parent's open list).
  const CParents parents = CurrentParents();
  // The first parent found wins: window, then native widget, then light widget. A window nested in
  // another window's content therefore belongs to that window, not to the widget around it. With
  // no parent at all, no creation command is queued here.
  if (parents.window != nullptr)
    AddOpenCommand(new TOpenSkinWindowCommand<GUI::IWindow>(*window, *parents.window));
  else if (parents.systemWidget != nullptr)
    AddOpenCommand(new TOpenSkinWindowCommand<GUI::IWidget>(*window, *parents.systemWidget));
  else if (parents.lightWidget != nullptr)
    AddOpenCommand(new TOpenSkinWindowCommand<GUI::ILightWidget>(*window, *parents.lightWidget));

  auto* controller = new CWindowController(window);
  m_modelFactory.GetModel().AddDisconnectHandler(controller, 1);
  bool result = true;
  // Without the attribute the controller keeps its own default. Any value other than an explicit
  // false means visible.
  if (attributes.GetValue("visible") != nullptr)
    controller->SetVisible(!IsAttributeFalse(attributes, "visible"));
  if (attributes.GetValue("modal") != nullptr)
  {
    const bool modal = IsAttributeTrue(attributes, "modal");
    if (modal)
    {
      // A modal window waits to be shown by the skin.
      if (window->HasNativeWindow())
        window->SetModalFromAnyThread(false);
      // This comes after the visible attribute has been read, so the window itself is hidden even
      // if the element asked for it to be visible.
      window->Show(false);
    }
    controller->SetModal(modal);
  }
  result = m_modelFactory.ExposeEnableParam(*window, attributes, "") && result;
  // An empty opacity is skipped, as it would otherwise read as 0 and make the window transparent.
  // An empty title, in contrast, is applied.
  if (const char* opacity = attributes.GetValue("opacity"); !IsEmpty(opacity))
    window->SetOpacity(float(ReadOpacity(opacity)));
  if (const char* title = attributes.GetValue("title"))
    window->SetTitle(title);
  // Queued after the creation command and before this window's own list is pushed, so it runs from
  // the parent's list once the window has had its chance to be created.
  AddOpenCommand(new Core::TReturnCommand<CWindowController, bool>(controller, &CWindowController::OnParentOpened));
  // Both start as "not set", which is what the controller receives if reading leaves them
  // unchanged.
  double x = CWindowController::kNotSet;
  double y = CWindowController::kNotSet;
  result = m_parser->ReadDoubleOrFormula(attributes, "h_position", x) && result;
  result = m_parser->ReadDoubleOrFormula(attributes, "v_position", y) && result;
  controller->SetHPosition(x);
  controller->SetVPosition(y);
  controller->SetResetPositionOnClose(IsAttributeTrue(attributes, "reset_position_on_close"));
  // From here on commands go to the controller's list, so the content and any nested windows open
  // with this window instead of with its parent. EndWindow tests the same flag.
  if (!m_itemMode)
    PushOpenList(&controller->GetOpenList());
  if (const char* id = attributes.GetValue("id"); !IsEmpty(id))
    result = ExposeWindowObjects(m_modelFactory, id, attributes, *window, *controller) && result;

  // The window's content is laid out on its own, not in the skin's cells.
  result = AddLayoutCell(nullptr, attributes) && result;
  // Only the window is set in this level, and that is what makes StartWidget install its widget as
  // the window's content.
  PushParents({window, nullptr, nullptr, nullptr}, CLastChildren());
  const Containers::CNamedAttributes content = MakeWindowContentAttributes(attributes, !subSkin);
  // The content is started by a direct call, not by an element of its own, so no end method runs
  // for it; EndWindow closes it along with the window.
  const bool contentMade = subSkin ? StartTESSLWidget(content) : StartWidget(content);
  return contentMade && result;
}

// Undoes StartWindowLevel from the inside out: the first pair of pops is for the content, the
// second for the window. Dropping one would leave the following elements under the wrong parent.
bool CSkinUIElementsHandler::EndWindow()
{
  // In item mode no list was pushed, and popping one here would take away the list of an enclosing
  // window.
  if (!m_itemMode)
    PopOpenList();
  PopParents();
  PopInheritedAttributes();
  PopParents();
  PopInheritedAttributes();
  return true;
}

// ---- TESSL_WIDGET ------------------------------------------------------------------

namespace {
// The post-open command of a sub-skin: its first load, once the enclosing
// skin is built (kept for later when loading is disabled).
class CSubSkinLoad : public Core::TIReturnCommand<bool>
{
public:
  explicit CSubSkinLoad(CGUISubSkinLightWidget& subSkin) : m_subSkin(subSkin) {}
  bool Execute() override { return m_subSkin.EnsureLoaded(); }

private:
  CGUISubSkinLightWidget& m_subSkin;
};

// Writing src or innerTESSL replaces the sub-skin's source, each with its own source kind. The
// chain stops at the first failure. The loaded state has no setter: it can be watched but not
// written.
bool ExposeSubSkinObjects(CSkinModelFactory& factory, const std::string& id,
                          const Containers::IConstNamedAttributes& attributes, CGUISubSkinLightWidget& subSkin)
{
  using W = CGUISubSkinLightWidget;
  W* s = &subSkin;
  return ExposeString(
             factory, id + ".src", [s] { return std::string(s->GetFileSource() != nullptr ? s->GetFileSource() : ""); },
             [s](const char* path) { s->SetSource(path, W::kFileSource, nullptr); }, &subSkin.GetSourceChangedEvent()) &&
         ExposeString(
             factory, id + ".innerTESSL",
             [s] { return std::string(s->GetTextSource() != nullptr ? s->GetTextSource() : ""); },
             [s](const char* text) { s->SetSource(text, W::kTextSource, nullptr); }, &subSkin.GetTextChangedEvent()) &&
         ExposeParam(
             factory, id, attributes,
             {"load_enabled", "Load Enabled", CExposedParam::kObject, kBoolean, 0, 1, 0, "Disabled;Enabled"},
             [s] { return s->IsLoadEnabled() ? 1.0 : 0.0; }, [s](double v) { s->SetLoadEnabled(v != 0); }) &&
         ExposeParam(
             factory, id, attributes,
             {"loaded", "Loaded", CExposedParam::kObject, kBoolean, 0, 1, 0, "Not loaded;Loaded", nullptr, true},
             [s] { return s->IsSubSkinLoaded() ? 1.0 : 0.0; }, nullptr, &subSkin.GetLoadedChangedEvent());
}
} // namespace

// The lowest bit is always set, and each import stays on unless it is explicitly false. No
// attributes give 1 + 2 + 4 + 8 = 15; import_templates="false" alone gives 11.
int CSkinUIElementsHandler::SubSkinImportFlags(const Attributes& attributes)
{
  int flags = 1;
  if (!IsAttributeFalse(attributes, "import_variables"))
    flags |= 2;
  if (!IsAttributeFalse(attributes, "import_templates"))
    flags |= 4;
  if (!IsAttributeFalse(attributes, "import_defines"))
    flags |= 8;
  return flags;
}

std::vector<std::string> CSkinUIElementsHandler::SubSkinFolders() const
{
  // Sub-skins read files only from where this skin may: its own folder and
  // the product's data folders.
  std::vector<std::string> folders;
  // An empty or relative base folder adds nothing, so the list may hold just the parser's allowed
  // folders, or be empty.
  if (const char* base = m_parser->GetBaseFolder(); !IsEmpty(base))
  {
    Core::CCharString folder(base);
    // The path is normalized before it is tested and stored. The closing slash marks where the
    // folder name ends: "skins/a/" is not the beginning of "skins/ab/file".
    System::NormalizePath(folder);
    if (System::IsAbsolutePath(folder))
    {
      System::AddTrailingSlash(folder);
      folders.emplace_back(folder.GetString());
    }
  }
  for (const std::string& folder : m_parser->GetAllowedFolders())
    folders.push_back(folder);
  return folders;
}

// Makes a sub-skin widget and gives it all its settings, but neither a parent nor a source;
// StartTESSLWidget adds those. The handler state and the scope are taken as they stand at this
// element.
CGUISubSkinLightWidget* CSkinUIElementsHandler::MakeSubSkinWidget(const Attributes& attributes)
{
  CHandlerState state;
  GetState(state);
  auto* subSkin = new CGUISubSkinLightWidget(&GetParentOrOwnSkinUI(), m_resources, state,
                                             m_parser->CreateScopeSnapshot(SubSkinImportFlags(attributes)));
  // Information is shown only on request, while warnings and messages are shown unless switched
  // off.
  subSkin->SetShowInfo(IsAttributeTrue(attributes, "show_info"));
  subSkin->SetShowWarnings(!IsAttributeFalse(attributes, "show_warnings"));
  subSkin->SetShowMessages(!IsAttributeFalse(attributes, "show_messages"));
  // A relative report file lies beside the skin that names it.
  const std::unique_ptr<char[]> logFile(m_parser->GetFileAttribute(attributes, "log_file_path"));
  // If no file path can be worked out, the attribute's raw text is passed on, which is null when
  // the attribute is absent. The root path below is handled the same way.
  subSkin->SetLogFilePath(logFile != nullptr ? logFile.get() : attributes.GetValue("log_file_path"));
  subSkin->SetFallbackToDefault(IsAttributeTrue(attributes, "fallback_to_default"));
  // What the host gave this skin, its sub-skins get too.
  subSkin->AddCustomActions(m_modelFactory.GetCustomActions());
  for (const auto& custom : m_customWidgets)
    subSkin->LendCustomWidgetFactory(custom->GetName().c_str(), custom->GetFactory());
  subSkin->SetAllowedFolders(SubSkinFolders());
  // A relative root lies beside the skin that names it.
  const std::unique_ptr<char[]> root(m_parser->GetFileAttribute(attributes, "root_path"));
  subSkin->SetRootPath(root != nullptr ? root.get() : attributes.GetValue("root_path"));
  return subSkin;
}

bool CSkinUIElementsHandler::StartTESSLWidget(const Attributes& attributes)
{
  // StartWidget makes the container and leaves it as the current light parent, which is why the
  // parent is read only after this call. Both early returns come before the sub-skin is made, so
  // there is nothing to release.
  if (!StartWidget(attributes))
    return false;
  GUI::ILightWidget* container = CurrentParents().lightWidget;
  if (container == nullptr)
    return false;
  CGUISubSkinLightWidget* subSkin = MakeSubSkinWidget(attributes);
  // The container owns the sub-skin widget; the model disconnects it first.
  subSkin->SetParent(container, true, nullptr);
  subSkin->SetRefusalLog(m_log);
  m_modelFactory.GetModel().AddDisconnectHandler(subSkin, 0);

  const char* src = attributes.GetValue("src");
  const char* inner = attributes.GetValue("innerTESSL");
  std::string elementFile;
  // A file source wins over inline text if both are given. Only a file also becomes the default
  // source path.
  if (!IsEmpty(src))
  {
    const std::unique_ptr<char[]> resolved(m_parser->GetFileAttribute(attributes, "src"));
    // When the path can't be resolved, the text from the attribute is used as it is, so the
    // sub-skin still has a source to try.
    elementFile = resolved != nullptr ? resolved.get() : src;
    subSkin->SetInitialSource(elementFile.c_str(), CGUISubSkinLightWidget::kFileSource);
    // A source written or restored later that fails falls back to the
    // element's own file.
    subSkin->SetDefaultSourcePath(elementFile.c_str());
  }
  else if (!IsEmpty(inner))
    subSkin->SetInitialSource(inner, CGUISubSkinLightWidget::kTextSource);
  // Set before the load command can run, because that command leaves the loading for later if it
  // is disabled.
  subSkin->SetLoadEnabled(!IsAttributeFalse(attributes, "load_enabled"));
  // With neither source nothing is queued, and the widget stays an empty place until a source is
  // written to it.
  if (!IsEmpty(src) || !IsEmpty(inner))
    AddPostOpenCommand(new CSubSkinLoad(*subSkin));
  bool result = true;
  const char* id = attributes.GetValue("id");
  if (!IsEmpty(id))
    result = ExposeSubSkinObjects(m_modelFactory, id, attributes, *subSkin);
  // Persistence needs an id, since the property's name is built from it: "panel" is kept as
  // "panel.persistent_data". The wrapper gets src as written in the element, not the resolved
  // path.
  if (!IsEmpty(id) && IsAttributeTrue(attributes, "persistent"))
  {
    auto* wrapper = new CSubSkinPersistentWrapper(*subSkin, src != nullptr ? src : "");
    const std::string name = std::string(id) + ".persistent_data";
    // The name is set before the element's info attributes are read into the same object.
    wrapper->GetWritableInfo().SetName(name.c_str());
    result = ReadObjectInfoAttributes(wrapper->GetWritableInfo(), attributes, "", m_log) && result;
    CSkinModel& model = m_modelFactory.GetModel();
    // The model owns the wrapper; it is disconnected with the model.
    const bool added =
        model.AddCustomProperty(name.c_str(), static_cast<DataModel::ICaptureCustomProperty*>(wrapper), nullptr, 1);
    // Only a property the model accepted is registered for disconnecting and saved as a persistent
    // id; a refusal makes the element report failure.
    if (added)
    {
      model.AddDisconnectHandler(wrapper, 0);
      m_modelFactory.AddPersistentId(name.c_str());
    }
    result = added && result;
  }
  // Reached even if exposing or persistence failed, so the skin knows of each sub-skin that was
  // attached to a container.
  m_skin->AddSubSkin(subSkin);
  return result;
}
} // namespace Korva::AppEngine
