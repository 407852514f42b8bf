#pragma once

#include "Korva/AppEngine/SkinModel/CSkinModelFactory.h"
#include "Korva/Containers/CNamedAttributes.h"
#include "Korva/Core/CColor.h"
#include "Korva/Core/ICommand.h"
#include "Korva/Graphics/Text/CSharedFont.h"
#include "Korva/Layout/ILayoutOptions.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Korva::GUI::Widgets {
class CTextEditBoxBase;
} // namespace Korva::GUI::Widgets

namespace Korva::GUI {
class ICursor;
class IResourcesManager;
class ILightWidget;
class IWidget;
class IWidgetBase;
class IWindow;
} // namespace Korva::GUI

namespace Korva::Graphics {
class C2DGraphicsBase;
class CTextDrawer;
class I2DGraphics;
class I2DSize;
class IFont;
class IGraphicResourcesManager;
class ISharedImageResource;
} // namespace Korva::Graphics

namespace Korva::Layout {
class CGroupLayoutCell;
class CTableLayoutCell;
class IGroupLayoutCell;
class ILayoutCell;
} // namespace Korva::Layout

namespace Korva::DataModel::Controls {
class CParamControl;
class CStringControl;
} // namespace Korva::DataModel::Controls

namespace Korva::AppEngine {
class CCustomWidgetParser;
class CSkinParser;
class ICustomWidgetFactory;
class ISkinUI;

// Turns the GUI elements of a skin into widgets and layout cells: one start
// command (and most often one end command) per element name, registered with
// the parser for each of the two passes. The pre-parse pass only records the
// identifiers elements refer to; the parse pass builds the objects, binds
// them by identifier through the model factory's deferred connections, and
// publishes their properties as model objects named "<id>.<property>" when
// the skin refers to them.
//
// Stacks of "current" containers follow the element nesting, so what a
// nested element builds lands inside what its enclosing ones built, and
// fonts, text colours and scalings pass from an element to those inside it.
// Every pop is guarded: an end command never fails on an empty stack, and a
// start that fails still opens its levels so that its end stays paired.
//
// Ownership: the handler owns none of what it builds. Light widgets belong
// to their parent light widget (or to the skin UI when they have none),
// cells to their parent cell (or to the skin UI at the top), model objects
// to the skin model.
//
// Threads: one load at a time, on the thread that calls the loader (the GUI
// thread); no lock.
class CSkinUIElementsHandler
{
public:
  // The native and light widgets that enclose an element, and the tooltip
  // window of its level.
  struct CParents
  {
    GUI::IWindow* window = nullptr;
    GUI::IWidget* systemWidget = nullptr;
    GUI::ILightWidget* lightWidget = nullptr;
    GUI::IWidget* tooltip = nullptr;
  };
  // What was created last at a level: the next sibling goes after it. The
  // fourth slot passes from level to level unchanged.
  struct CLastChildren
  {
    GUI::IWindow* window = nullptr;
    GUI::IWidget* systemWidget = nullptr;
    GUI::ILightWidget* lightWidget = nullptr;
    void* carried = nullptr;
  };
  // The insertion context: where the next element goes and what it inherits.
  struct CHandlerState
  {
    CHandlerState();
    CHandlerState(const CHandlerState& other);
    CHandlerState& operator=(const CHandlerState& other);

    Layout::IGroupLayoutCell* rootLayoutCell = nullptr;
    int rootLayoutPosition = 0;
    Layout::CTableLayoutCell* table = nullptr;
    int tablePosition = 0;
    CParents parents;
    CLastChildren lastChildren;
    std::unique_ptr<Graphics::CSharedFont> font;
    int fontSizeMode = 1;
    double fontEscapement = 0.0;
    Core::CColor textColor;
    bool lightMode = true;
  };

  using Attributes = Containers::IConstNamedAttributes;

  // None is owned; parentSkin may be null.
  CSkinUIElementsHandler(Core::IMessageLog* log, CSkinParser* parser, ISkinUI* skin, ISkinUI* parentSkin);
  CSkinUIElementsHandler(const CSkinUIElementsHandler&) = delete;
  CSkinUIElementsHandler& operator=(const CSkinUIElementsHandler&) = delete;
  ~CSkinUIElementsHandler();

  // Empties every stack and the pending post-open commands, cleans the
  // model factory's build state.
  void Reset();
  // Empties the stacks alone: what the pre-parse pass recorded stays.
  void ClearStacks();
  void RegisterElements();
  void RegisterPreParseElements();

  void SetState(const CHandlerState& state);
  void GetState(CHandlerState& state) const;
  const CHandlerState& GetCurrentState() const { return m_state; }
  void SetResumeRootLayout(bool resume) { m_resumeRootLayout = resume; }
  // Loads the skin's images and cursors; without one, image attributes and
  // cursor files load nothing.
  void SetResourcesManager(GUI::IResourcesManager* resources) { m_resources = resources; }
  // The "cursor" attribute: a system cursor ("system::hand") or a file
  // relative to the skin; null (with a warning) when it names none.
  GUI::ICursor* ReadCursorAttribute(const Attributes& attributes);
  // The image of the attribute name (a path relative to the skin file) at
  // the element's pixel scale times "image_scaling"; null when there is
  // none or it cannot be loaded. The caller owns it.
  Graphics::ISharedImageResource* ReadImage(const Attributes& attributes, const char* name);

  // The model side of "SKIN"; true when the model factory accepted it.
  bool BeginSkin(const Attributes& attributes);
  // Links the model, runs the post-open commands, switches the layouts on.
  bool FinishLoading();
  void AddPostOpenCommand(Core::TIReturnCommand<bool>* command) { m_postOpen.emplace_back(command); }

  // Readers every widget element calls.
  void ReadCommonAttributes(const Attributes& attributes, bool topLevel);
  void SetGraphicsSize(Graphics::I2DGraphics& graphics, const Attributes& attributes);
  [[nodiscard]] bool ReadWidgetAttributes(GUI::ILightWidget* widget, const Attributes& attributes,
                                          bool mouseSensitiveDefault, bool autoSize, bool fitWidth, bool fitHeight,
                                          bool owned);
  [[nodiscard]] bool ReadInputAttributes(GUI::IWidgetBase& widget, const Attributes& attributes,
                                         bool mouseSensitiveDefault);
  // "drag_source_ids": a drag source of the listed model objects on the
  // widget, connected once the model is built; with an "id", its
  // ".drag_enabled", ".dragging" and ".drag_operation".
  [[nodiscard]] bool ReadDragSource(GUI::IWidgetBase& widget, const Attributes& attributes);
  // "drop_target_ids" (present, even empty): a drop target taking dropped
  // data into the listed model objects; with an "id", its ".drop_enabled",
  // ".dropping", ".drop_operation" and ".dropped".
  [[nodiscard]] bool ReadDropTarget(GUI::IWidgetBase& widget, const Attributes& attributes);
  // "<id>.mouse_position.x", ".y", ".mouse_down", ".mouse_wheel_up",
  // ".mouse_wheel_down", ".mouse_double_clicked" and ".focus" of a light
  // widget, each when the skin refers to it; the first failure stops the rest.
  [[nodiscard]] bool ExposeMouseObjects(GUI::ILightWidget& widget, const Attributes& attributes);
  // The light widget's cell, pushed onto the layout stack; null when an
  // attribute or an exposure failed (the cell is laid out all the same).
  Layout::ILayoutCell* CreateLightWidgetLayoutCell(GUI::ILightWidget& widget, const Attributes& attributes,
                                                   bool autoSize, bool fitWidth, bool fitHeight);
  // Native widgets: the input attributes, the widget's cell (pushed onto the
  // layout stack), its opening with the skin when it has no view yet, and
  // the parents level its children go into.
  [[nodiscard]] bool ReadSystemWidgetAttributes(GUI::IWidget& widget, const Attributes& attributes,
                                                bool mouseSensitiveDefault);
  [[nodiscard]] bool PlaceSystemWidget(GUI::IWidget& widget, GUI::ILightWidget* light, const Attributes& attributes,
                                       bool autoSize, bool fitWidth, bool fitHeight, bool open, bool move);
  [[nodiscard]] bool RegisterSystemWidget(GUI::IWidget& widget, const Attributes& attributes, bool autoSize,
                                          bool fitWidth, bool fitHeight, bool open, bool move);
  Layout::ILayoutCell* CreateWidgetLayoutCell(GUI::IWidget& widget, const Attributes& attributes, bool autoSize,
                                              bool fitWidth, bool fitHeight);
  void QueueOpenWidgetCommand(GUI::IWidget& widget);
  // The size attributes of a native widget: an absent coordinate keeps the
  // widget's size, both are then scaled.
  void SetObjectSize(Graphics::I2DSize& object, const Attributes& attributes);
  // "<id>.<prefix>value" (a real 0..1) and "<id>.<prefix>capturing".
  [[nodiscard]] bool ExposeControlState(DataModel::Controls::CParamControl& control, const Attributes& attributes,
                                        const char* prefix);

  void PushParents(const CParents& parents, const CLastChildren& lastChildren);
  void PopParents();
  void PopInheritedAttributes();
  bool EndWidgetElement();

  // Layout readers, shared with every widget cell.
  [[nodiscard]] bool ReadGroupCellAttributes(Layout::CGroupLayoutCell& cell, const Attributes& attributes);
  [[nodiscard]] bool ReadLayoutCellAttributes(Layout::IGroupLayoutCell& cell, const Attributes& attributes);
  [[nodiscard]] bool AddLayoutCell(Layout::IGroupLayoutCell* cell, const Attributes& attributes);
  [[nodiscard]] bool ReadLayoutOptions(Layout::ILayoutOptions* options, const Attributes& attributes);
  // "<id>.BeginLayoutChange" and "<id>.EndLayoutChange" as actions.
  [[nodiscard]] bool ExposeLayoutChangeActions(Layout::ILayoutCell& cell, const char* id);

  // Text readers.
  void ReadFontAttributes(Graphics::CSharedFont& font, int& sizeMode, int inheritedMode, const Attributes& attributes);
  [[nodiscard]] bool ReadTextAttributes(Graphics::CTextDrawer& drawer, const Attributes& attributes);
  void ReadTextSizeAttributes(Graphics::CTextDrawer& drawer, const Attributes& attributes, bool& widthGiven,
                              bool& heightGiven);
  [[nodiscard]] bool ReadTextEditBoxAttributes(GUI::Widgets::CTextEditBoxBase& field, const Attributes& attributes);

  // The current values: tops of the stacks, else the state's.
  Layout::IGroupLayoutCell* CurrentContainer() const;
  Layout::CTableLayoutCell* CurrentTable() const;
  const CParents& CurrentParents() const;
  const CLastChildren& CurrentLastChildren() const;
  const Graphics::CSharedFont& CurrentFont() const;
  int CurrentFontSizeMode() const;
  Core::CColor CurrentTextColor() const;
  double CurrentEscapement() const;
  // The accumulated zoom of the current container, else the skin's scale.
  double CurrentScaleFactor() const;
  double GetElementScaling() const { return m_elementScaling; }
  double PixelScale() const { return m_elementScaling * CurrentScaleFactor(); }
  // The device scale of what the current element will draw on: the
  // enclosing window's, else the enclosing native widget's (once they have
  // native views), else the skin's vertical scale.
  double GetBackingScaleFactor() const;

  CSkinModelFactory& GetModelFactory() { return m_modelFactory; }
  ISkinUI& GetSkinUI() const { return *m_skin; }
  CSkinParser& GetParser() const { return *m_parser; }
  Core::IMessageLog* GetMessageLog() const { return m_log; }
  std::size_t GetLayoutDepth() const { return m_layouts.size(); }
  std::size_t GetParentsDepth() const { return m_parents.size(); }
  std::size_t GetFontDepth() const { return m_fonts.size(); }

  // Records the ';'-separated "drag_source_ids" and, when "drop_target_ids"
  // is present, it, "alive" and the dropped file strings' ids.
  bool PreParseDragAndDropIds(const Attributes& attributes);

  // Whether the skin referred to the name in its pre-parse pass.
  bool IsReferenced(const std::string& name);

  // An element of that name made by the factory (owned or not), from the
  // next load on.
  void AddCustomWidgetFactory(const char* name, const ICustomWidgetFactory* factory, bool owned);

  static constexpr char kEngineVersion[] = "2.7.4";
  // Sub-skins nest at most this deep in a pre-parse: a skin naming itself
  // as its own sub-skin stops there, with an error, instead of recursing
  // until the stack runs out. Real skins nest two or three deep.
  static constexpr int kMaxSubSkinDepth = 16;

private:
  using CStart = Core::TArgReturnCommand<CSkinUIElementsHandler, bool, const Attributes&>;
  using CEnd = Core::TReturnCommand<CSkinUIElementsHandler, bool>;
  struct CFontEntry
  {
    std::unique_ptr<Graphics::CSharedFont> font;
    int sizeMode;
  };

  void AddStart(const char* name, bool (CSkinUIElementsHandler::*start)(const Attributes&));
  void AddEnd(const char* name, bool (CSkinUIElementsHandler::*end)());
  void Error(const std::string& text) const;
  void Warning(const std::string& text) const;
  void Info(const char* text) const;

  bool PreParseView3D(const Attributes& attributes);
  // A TESSL_WIDGET's own skin ("src", else "innerTESSL") pre-parsed by a
  // loader of its own, its identifiers merged into this skin's.
  bool PreParseSubSkin(const Attributes& attributes);
  // The same for a TESSL_WINDOW's content attributes.
  bool PreParseSubSkinWindow(const Attributes& attributes);

  // Layout elements.
  bool StartColumn(const Attributes& attributes);
  bool StartRow(const Attributes& attributes);
  bool StartCell(const Attributes& attributes);
  bool StartLayerStack(const Attributes& attributes);
  bool StartGroupCell(const Attributes& attributes, int layoutType);
  bool StartTable(const Attributes& attributes);
  bool EndTable();
  bool StartTableRow(const Attributes& attributes);
  bool EndTableRow();
  bool StartImageGroupBox(const Attributes& attributes);
  bool EndInherited();

  // Text elements.
  bool StartLoadFont(const Attributes& attributes);
  bool StartText(const Attributes& attributes);
  bool StartTextField(const Attributes& attributes);
  bool StartTextEditBox(const Attributes& attributes);
  // Binds a control to the writable string named id once the model is
  // built; the skin's clear lets go of it.
  void ConnectStringControl(DataModel::Controls::CStringControl& control, const char* id);
  // "<id>.font_size", ".font_style", ".font_weight", ".font_face" of a
  // host's font, read through getter and changed through setter.
  using CFontGetter = std::function<const Graphics::IFont*()>;
  using CFontSetter = std::function<void(const Graphics::IFont&)>;
  bool ExposeFont(const Attributes& attributes, Graphics::CTextDrawer& drawer);
  bool ExposeFont(const Attributes& attributes, CFontGetter getter, CFontSetter setter);
  // "<prefix>.r", ".g", ".b" over a colour's getter and setter.
  bool ExposeColor(const std::string& prefix, const Attributes& attributes, std::function<Core::CColor()> getter,
                   std::function<void(const Core::CColor&)> setter);

  // The inline picture.
  bool StartSVG(const Attributes& attributes);
  bool EndSVG();

  void PushFont(std::unique_ptr<Graphics::CSharedFont> font, int sizeMode);

  Core::IMessageLog* m_log;
  CSkinParser* m_parser;
  ISkinUI* m_skin;
  ISkinUI* m_parentSkin; // the enclosing skin of a sub-skin, else null
  CSkinModelFactory m_modelFactory;
  double m_elementScaling = 1.0;
  bool m_resumeRootLayout = true;
  CHandlerState m_state;
  std::deque<Layout::IGroupLayoutCell*> m_layouts;
  std::deque<Layout::CTableLayoutCell*> m_tables;
  std::deque<CParents> m_parents;
  std::deque<CLastChildren> m_lastChildren;
  std::deque<CFontEntry> m_fonts;
  std::deque<double> m_escapements;
  std::deque<Core::CColor> m_textColors;
  std::vector<std::unique_ptr<Core::TIReturnCommand<bool>>> m_postOpen;
  std::vector<Layout::ILayoutCell*> m_topLevelLayouts;
  GUI::IResourcesManager* m_resources = nullptr;
  Containers::CNamedAttributes m_svgAttributes;
  bool m_svgOpen = false;
  std::vector<std::unique_ptr<CCustomWidgetParser>> m_customWidgets;
};
} // namespace Korva::AppEngine
