#pragma once

#include "Korva/AppEngine/SkinModel/CSkinModelFactory.h"
#include "Korva/AppEngine/SkinUI/FontWrapper.h"
#include "Korva/Containers/CNamedAttributes.h"
#include "Korva/Core/Geometry/CColor.h"
#include "Korva/Core/Events/ICommand.h"
#include "Korva/CoreUtilities/TDestroyAdapter.h"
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
class IChildCreate;
class ICursor;
class IMenu;
class IResourcesManager;
class ILightWidget;
class IWidget;
class IWidgetBase;
class IWindow;
} // namespace Korva::GUI

namespace Korva::Graphics {
class C2DGraphicsBase;
class CTextDrawer;
class I2DDrawer;
class I2DGraphics;
class I2DSize;
class IFont;
class IGraphicResourcesManager;
class ISharedImageResource;
} // namespace Korva::Graphics

namespace Korva::GUI::OpenGL {
class C3DObjectBase;
class I3DObject;
} // namespace Korva::GUI::OpenGL

namespace Korva::Layout {
class CGroupLayoutCell;
class CTableLayoutCell;
class IGroupLayoutCell;
class ILayoutCell;
} // namespace Korva::Layout

namespace Korva::DataModel::Controls {
class CActionControl;
class CCurveViewer;
class CParamControl;
class CParamTextControl;
class CParamTextViewer;
class CParamViewer;
class CParamViewerConfig;
class CStringControl;
class CSurfaceViewer;
class IParamViewerConfig;
} // namespace Korva::DataModel::Controls

namespace Korva::DataModel::GUIWidgets {
class CPushableImageWidgetGraphics;
class CPushableWidgetState;
} // namespace Korva::DataModel::GUIWidgets

namespace Korva::Core {
class CEnable;
class IUpdate;
} // namespace Korva::Core

namespace Korva::AppEngine {
class CCustomWidgetParser;
class CGUISubSkinLightWidget;
class CSkinParser;
class ICustomWidgetFactory;
class CDirectoryMenuBuilder;
class CPopupMenuWidget;
class CSkinTooltip;
class ISkinUI;
class ISkinWidgetOpenList;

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
    CSkinTooltip* tooltip = nullptr;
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

    // The insertion positions are the cells the next cell goes after
    // (null: first), so that what is built later from a state (a
    // collection's item made when its count grows) lands where the state
    // was taken, not after what the skin put there since.
    Layout::IGroupLayoutCell* rootLayoutCell = nullptr;
    Layout::ILayoutCell* rootLayoutPosition = nullptr;
    Layout::CTableLayoutCell* table = nullptr;
    Layout::ILayoutCell* tablePosition = nullptr;
    CParents parents;
    CLastChildren lastChildren;
    std::unique_ptr<Graphics::CSharedFont> font;
    int fontSizeMode = 1;
    double fontEscapement = 0.0;
    Core::CColor textColor;
    bool lightMode = true;
    // Where the open commands of what is built go: the innermost window's
    // or sub-skin's list, else the skin's own; null in item mode.
    ISkinWidgetOpenList* openList = nullptr;
  };

  using Attributes = Containers::IConstNamedAttributes;

  // None is owned; parentSkin may be null. modelTarget: the model the skin's
  // objects are published into (a collection item's), else none.
  CSkinUIElementsHandler(Core::IMessageLog* log, CSkinParser* parser, ISkinUI* skin, ISkinUI* parentSkin,
                         CSkinModel* modelTarget = nullptr);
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
  // "blend_mode" of a light child: how it is composited over what lies
  // below; an unknown name draws plain, with a warning.
  void ReadBlendMode(GUI::ILightWidget& widget, const Attributes& attributes);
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
  // "offscreen_type", "anti_flicker", "buffered" and "redraw_priority"
  // (else the skin's refresh priority) onto a native widget.
  void ReadDrawingAttributes(GUI::IWidget& widget, const Attributes& attributes) const;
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

  // ---- parameter-bound widgets (CSkinUIElementsHandlerParamBinding.cpp) ----
  // Each binding queues a connection to the model object named by the
  // attribute prefix + name, run once the whole skin is built, and lets go
  // of the object when the skin is cleared. An absent attribute binds
  // nothing (the control stays unbound, without a report). For the name
  // "action_id", "action" wins when both are given.
  void ConnectParamControl(const char* name, DataModel::Controls::CParamControl& control,
                           const Attributes& attributes, const char* prefix = nullptr);
  void ConnectParamTextControl(const char* name, DataModel::Controls::CParamTextControl& control,
                               const Attributes& attributes, const char* prefix = nullptr);
  void ConnectParamTextViewer(const char* name, DataModel::Controls::CParamTextViewer& viewer,
                              const Attributes& attributes, const char* prefix = nullptr);
  void ConnectParamViewer(const char* name, DataModel::Controls::CParamViewer& viewer, const Attributes& attributes,
                          const char* prefix = nullptr);
  void ConnectCurveViewer(const char* name, DataModel::Controls::CCurveViewer& viewer, const Attributes& attributes,
                          const char* prefix = nullptr);
  void ConnectSurfaceViewer(const char* name, DataModel::Controls::CSurfaceViewer& viewer,
                            const Attributes& attributes, const char* prefix = nullptr);
  void ConnectActionControl(const char* name, DataModel::Controls::CActionControl& control,
                            const Attributes& attributes, const char* prefix = nullptr);
  // Always "<prefix>param_info_id": the configuration follows that
  // parameter's range and steps.
  void ConnectParamViewerConfig(DataModel::Controls::CParamViewerConfig& config, const Attributes& attributes,
                                const char* prefix = nullptr);
  // "positions_count", "zoom", "offset", "reverse", "response_curve" ... of
  // a viewer configuration; the second also exposes "<prefix>positions_count",
  // "<prefix>zoom" and "<prefix>offset" of an element with an "id".
  [[nodiscard]] bool ReadViewerConfigAttributes(DataModel::Controls::IParamViewerConfig& config,
                                                const Attributes& attributes, const char* prefix = nullptr);
  [[nodiscard]] bool ReadAndExposeViewerConfig(DataModel::Controls::IParamViewerConfig& config,
                                               const Attributes& attributes, const char* prefix = nullptr);
  // The configuration group, "fine_ratio", and "<prefix>value" and
  // "<prefix>capturing" of a control.
  [[nodiscard]] bool ReadParamControlAttributes(DataModel::Controls::CParamControl& control,
                                                const Attributes& attributes, const char* prefix = nullptr);
  // The configuration group and the read-only "value" of a viewer.
  [[nodiscard]] bool ReadParamViewerAttributes(DataModel::Controls::CParamViewer& viewer,
                                               const Attributes& attributes);
  // An image asked for by name pieces ("image", "_selected", "_hover"): the
  // attribute of all pieces joined, else the nearest shorter name whose file
  // exists with the other pieces inserted before its extension. Null when
  // none is found or it cannot be loaded; the caller owns it.
  Graphics::ISharedImageResource* ReadImage(const Attributes& attributes, const std::vector<const char*>& pieces);
  // What of the image of the same pieces takes the mouse: the mouse mask
  // file ("<name>_mouse_mask", else beside the image with "_mouse_mask"
  // before its extension), else the image's own transparency, at the
  // image's scale; null (the whole rectangle) for "opaque_mouse_mask", an
  // opaque image or no image. The caller owns it.
  Graphics::I2DDrawer* ReadMouseMask(const Attributes& attributes, const std::vector<const char*>& pieces);
  Graphics::I2DDrawer* ReadMouseMask(const Attributes& attributes, const char* name)
  {
    return ReadMouseMask(attributes, std::vector<const char*>{name});
  }
  // An existing mask file for the image at imagePath: the file named by the
  // attribute, else the image's path with insertion before its extension
  // (for PNG and SVG images only when besideAnyImage); "" when none.
  std::string FindMaskPath(const Attributes& attributes, const std::string& imagePath, const std::string& attribute,
                           const char* insertion, bool besideAnyImage);
  // The element's pixel scale times "image_scaling".
  double ImageScale(const Attributes& attributes);
  static bool IsDrawingMaskIgnored(const Attributes& attributes);
  // "image" and its "_disabled", "_hover", "_focus", "_pushed" variants in
  // the five state slots, the graphics then sized to its largest image.
  void ReadStateImages(DataModel::GUIWidgets::CPushableImageWidgetGraphics& graphics, const Attributes& attributes);
  // "<id>.pushed": read only, "up;down".
  [[nodiscard]] bool ExposePushed(DataModel::GUIWidgets::CPushableWidgetState& state, const Attributes& attributes);
  // "<id>.Update": an action named "Invalidate" that recomputes the text.
  bool ExposeUpdateAction(Core::IUpdate& viewer, const Attributes& attributes);
  // "default_keys_enabled" on the keyboard switch, exposed with an "id".
  [[nodiscard]] bool ReadDefaultKeys(Core::CEnable& keys, const Attributes& attributes);
  // "reset_modifier_key": 3 (Control) for "ctrl", else 0 (Option).
  static int ReadResetModifier(const Attributes& attributes);
  // An integer pixel attribute times the pixel scale, rounded; -1 when
  // absent or -1.
  int ReadScaledPixels(const Attributes& attributes, const char* name, int defaultValue = -1);

  // ---- action buttons and tooltips (CSkinUIElementsHandlerButtons.cpp) ----
  // Creates a pop-up object (a tooltip, a menu) inside the current parent
  // (its light widget, else its system widget, else its window) once the
  // skin opens; with no parent it is never created.
  void QueueOpenPopupCommand(GUI::IChildCreate& popup);
  // The tooltip objects of the last load, in the order they were made;
  // valid while that skin lives.
  const std::vector<CSkinTooltip*>& GetTooltips() const { return m_tooltips; }

  // ---- graphs (CSkinUIElementsHandlerGraphs.cpp) ----
  // The x and y configurations of a curve viewer ("<prefix>x_zoom" ...),
  // "orientation" and the "<prefix>orientation" property.
  [[nodiscard]] bool ReadCurveViewerAttributes(DataModel::Controls::CCurveViewer& viewer,
                                               const Attributes& attributes, const char* prefix = nullptr);
  // The x, y and z configurations of a surface viewer.
  [[nodiscard]] bool ReadSurfaceViewerAttributes(DataModel::Controls::CSurfaceViewer& viewer,
                                                 const Attributes& attributes, const char* prefix = nullptr);

  // ---- 3-D views (CSkinUIElementsHandlerView3D.cpp) ----
  // "opacity", "visible" and "x_position", "y_position", "z_position" of a
  // scene object, with ".opacity" and ".visible" exposed.
  [[nodiscard]] bool Read3DObjectAttributes(GUI::OpenGL::C3DObjectBase& object, const Attributes& attributes);
  // "<prefix>draw_style": "points" 0, "wireframe" 1, anything else 2.
  static int ReadDrawStyle(const Attributes& attributes, const char* prefix);
  std::size_t Get3DDepth() const { return m_3dObjects.size(); }
  // The 3-D views of the last load, in document order; valid while that
  // skin lives.
  const std::vector<GUI::IWidget*>& Get3DViews() const { return m_3dViews; }

  // Records the ';'-separated "drag_source_ids" and, when "drop_target_ids"
  // is present, it, "alive" and the dropped file strings' ids.
  bool PreParseDragAndDropIds(const Attributes& attributes);

  // Whether the skin referred to the name in its pre-parse pass.
  bool IsReferenced(const std::string& name);

  // An element of that name made by the factory (owned or not), from the
  // next load on.
  void AddCustomWidgetFactory(const char* name, const ICustomWidgetFactory* factory, bool owned);
  // Lends every custom widget factory of this handler, in the order they
  // were added, to target (a sub-skin's or an item's handler): the
  // factories stay owned here and must outlive target.
  void LendCustomWidgetFactoriesTo(CSkinUIElementsHandler& target) const;
  // ---- menus, windows, sub-skins, canvases, collections, dropped files ----
  // The parser context flags a sub-skin element asks for.
  static int SubSkinImportFlags(const Attributes& attributes);
  // The folders a sub-skin may read files from.
  std::vector<std::string> SubSkinFolders() const;
  // A sub-skin widget set up from the element's attributes (messages,
  // fallback, the host's custom objects and widgets, folders, root path),
  // without source; the caller owns it.
  CGUISubSkinLightWidget* MakeSubSkinWidget(const Attributes& attributes);
  class CMenuItemConnect;
  // The open list the next open command goes into: the innermost window's
  // or sub-skin's, else the state's, else the skin's own.
  ISkinWidgetOpenList& CurrentOpenList() const;
  void AddOpenCommand(Core::TIReturnCommand<bool>* command);
  void PushOpenList(ISkinWidgetOpenList* list) { m_openLists.push_back(list); }
  void PopOpenList();
  // A collection item's handler: windows, the root layout and open lists
  // are not built.
  void SetItemMode(bool itemMode) { m_itemMode = itemMode; }
  bool IsItemMode() const { return m_itemMode; }
  // The skin UI a sub-skin or collection item hangs from: the parent's when
  // this handler builds a sub-skin, else this skin's.
  ISkinUI& GetParentOrOwnSkinUI() const { return m_parentSkin != nullptr ? *m_parentSkin : *m_skin; }
  GUI::IResourcesManager* GetResourcesManager() const { return m_resources; }
  // The pop-up menus of the last load, in document order (the skin model
  // owns them).
  const std::vector<CPopupMenuWidget*>& GetPopupMenus() const { return m_popupMenus; }
  void NotePopupMenu(CPopupMenuWidget& menu) { m_popupMenus.push_back(&menu); }

  static constexpr char kEngineVersion[] = "2.7.4";
  // The largest width or height in pixels a size attribute gives a widget:
  // a layout adds up the sizes of its cells in ints, and no screen is near.
  static constexpr int kMaxPixelSize = 1 << 16;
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
  // The ';'-separated "requires" of a script object: the model builds them.
  bool PreParseGLObject3D(const Attributes& attributes);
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
  // "<id>.font_size", ".font_style", ".font_weight", ".font_face" of an
  // owner's font, through a FontWrapper at the element's pixel scale that
  // the skin model keeps until the skin is unloaded.
  template <class X>
  bool ExposeFont(const Attributes& attributes, X& owner)
  {
    const char* id = attributes.GetValue("id");
    if (id == nullptr || *id == '\0' || TFontAccess<X>::Get(owner) == nullptr)
      return true;
    auto* wrapper = new FontWrapper<X>(&owner, PixelScale());
    KeepOwned(new CoreUtilities::TDestroyAdapter<FontWrapper<X>>(wrapper));
    return ExposeFontValues(id, attributes,
                            {[wrapper] { return wrapper->GetFontSize(); },
                             [wrapper](double size) { wrapper->SetFontSize(size); },
                             [wrapper] { return double(wrapper->GetFontStyle()); },
                             [wrapper](double style) { wrapper->SetFontStyle(static_cast<int>(style)); },
                             [wrapper] { return double(wrapper->GetFontWeight()); },
                             [wrapper](double weight) { wrapper->SetFontWeight(static_cast<int>(weight)); },
                             [wrapper] { return std::string(wrapper->GetFontFace()); },
                             [wrapper](const char* face) { wrapper->SetFontFace(face); }});
  }
  // The accessors of the four font values. Written numbers reach the
  // wrapper as ints, truncated.
  struct CFontValues
  {
    std::function<double()> getSize;
    std::function<void(double)> setSize;
    std::function<double()> getStyle;
    std::function<void(double)> setStyle;
    std::function<double()> getWeight;
    std::function<void(double)> setWeight;
    std::function<std::string()> getFace;
    std::function<void(const char*)> setFace;
  };
  bool ExposeFontValues(const char* id, const Attributes& attributes, const CFontValues& values);
  // The skin model deletes object with itself.
  void KeepOwned(Core::IDestroy* object);
  // "<prefix>.r", ".g", ".b" over a colour's getter and setter.
  bool ExposeColor(const std::string& prefix, const Attributes& attributes, std::function<Core::CColor()> getter,
                   std::function<void(const Core::CColor&)> setter);

  // Parameter widget elements (CSkinUIElementsHandlerParamWidgets.cpp).
  bool StartImage(const Attributes& attributes);
  bool StartImageParamButton(const Attributes& attributes);
  bool StartInvisibleParamButton(const Attributes& attributes);
  bool StartImageParamToggleSwitch(const Attributes& attributes);
  bool StartInvisibleParamToggleSwitch(const Attributes& attributes);
  bool StartImageParamSlider(const Attributes& attributes);
  bool StartInvisibleParamSlider(const Attributes& attributes);
  bool StartImageParamKnob(const Attributes& attributes);
  bool StartInvisibleParamKnob(const Attributes& attributes);
  // What an image knob and its invisible twin read alike: the control, its
  // keys and fine edit dialog, the drag and wheel settings.
  template <class Knob>
  bool ReadKnobControlAttributes(Knob& knob, const Attributes& attributes);
  bool StartImageParamMeter(const Attributes& attributes);
  bool StartImageParamLinearMeter(const Attributes& attributes);
  bool StartImageParamMenuButton(const Attributes& attributes);
  bool StartInvisibleParamMenuButton(const Attributes& attributes);
  void RegisterParamWidgetElements();
  // "<id>.loop" of a parameter button.
  template <class Button>
  bool ExposeLoop(Button& button, const Attributes& attributes);

  // Action buttons and tooltips (CSkinUIElementsHandlerButtons.cpp).
  bool StartImageActionButton(const Attributes& attributes);
  bool StartInvisibleActionButton(const Attributes& attributes);
  bool StartParamTooltip(const Attributes& attributes);
  bool StartTooltip(const Attributes& attributes);
  bool EndTooltipElement() { return true; }
  void RegisterButtonElements();
  template <class Button>
  bool ReadActionButton(Button& button, const Attributes& attributes);
  // Shows text (owned) in the current level's tooltip, made when the level
  // has none or "shared" is off.
  void AttachTooltipText(Core::TIConstValue<const char*>* text, bool balloon, const Attributes& attributes);

  // 3-D views (CSkinUIElementsHandlerView3D.cpp). Every start opens one
  // level of the 3-D stack, a failed one an empty level, so that its end
  // closes its own level and later siblings land in the right parent.
  bool StartView3D(const Attributes& attributes);
  bool EndView3D();
  bool StartXYCurves3D(const Attributes& attributes);
  bool StartColorSurface3D(const Attributes& attributes);
  bool StartGrid3D(const Attributes& attributes);
  bool StartGLObject3D(const Attributes& attributes);
  bool End3DObject();
  void RegisterView3DElements();
  // The current 3-D parent (null outside a view or inside a failed level).
  GUI::OpenGL::C3DObjectBase* Current3DParent() const;
  // Adds object to the current parent before the insertion point and opens
  // its level; false (with the message) outside a view.
  bool Open3DObject(std::unique_ptr<GUI::OpenGL::C3DObjectBase> object);

  // Pads and parameter texts (CSkinUIElementsHandlerPads.cpp).
  bool StartXYZParamScratchPad(const Attributes& attributes);
  bool StartXYZImageParamJoystick(const Attributes& attributes);
  bool StartXYZParamClickPad(const Attributes& attributes);
  bool StartXYParamPad(const Attributes& attributes);
  bool StartXYZoomSelectPad(const Attributes& attributes);
  bool StartParamText(const Attributes& attributes);
  bool StartParamTextEditBox(const Attributes& attributes);
  bool StartParamTextControl(const Attributes& attributes);
  void RegisterPadElements();
  // Binds each axis named by "<axis>param_id"; with enableSwitches an
  // absent axis is switched off and a bound one exposes "<axis>enabled".
  template <class Pad>
  bool BindPadAxes(Pad& pad, const Attributes& attributes, bool enableSwitches);
  template <class Pad>
  bool ReadPadControlGroups(Pad& pad, const Attributes& attributes);

  // Graph elements (CSkinUIElementsHandlerGraphs.cpp).
  bool StartRuler(const Attributes& attributes);
  bool StartColorScale(const Attributes& attributes);
  bool StartGrid(const Attributes& attributes);
  bool StartCurveGraph(const Attributes& attributes);
  bool StartXYCurvesGraph(const Attributes& attributes);
  bool StartCurveGrid(const Attributes& attributes);
  bool StartCurveXScale(const Attributes& attributes);
  bool StartCurveYScale(const Attributes& attributes);
  bool StartCurveOverTimeColorMap(const Attributes& attributes);
  bool StartSurfaceColorMap2DPlot(const Attributes& attributes);
  void RegisterGraphElements();
  // "<id>.x_extra_pixels" and "<id>.y_extra_pixels" of a graph's drawing.
  template <class Graphics>
  bool ExposeExtraPixels(Graphics& graphics, const Attributes& attributes);
  // "<id>.anti_alias" of a drawing with IsAntiAlias and SetAntiAlias.
  template <class Graphics>
  bool ExposeAntiAlias(Graphics& graphics, const Attributes& attributes);
  template <class Ruler>
  bool StartCurveScale(Ruler* ruler, const Attributes& attributes, bool vertical);
  // A line width in skin units as pixels (not rounded).
  double ReadLineWidth(const Attributes& attributes, const char* name, double defaultValue);

  // The inline picture.
  bool StartSVG(const Attributes& attributes);
  bool EndSVG();

  // Menus (CSkinUIElementsHandlerMenus.cpp).
  void RegisterMenuElements();
  bool StartPopupMenu(const Attributes& attributes);
  bool EndPopupMenu();
  bool StartMenuItem(const Attributes& attributes);
  bool EndMenuItem();
  bool StartMenuSeparator(const Attributes& attributes);
  bool StartFileSelectMenu(const Attributes& attributes);
  bool EndFileSelectMenu();
  // The item a new item goes into (made a sub-menu), or null at the top of
  // the current pop-up menu; false with the message when there is neither.
  bool TakeMenuItemParent(CMenuItemConnect*& parent);

  // Windows and sub-skins (CSkinUIElementsHandlerWindows.cpp).
  void RegisterWindowElements();
  bool StartWidget(const Attributes& attributes);
  bool StartWindow(const Attributes& attributes);
  bool StartTESSLWindow(const Attributes& attributes);
  bool EndWindow();
  bool StartTESSLWidget(const Attributes& attributes);
  bool StartWindowLevel(const Attributes& attributes, bool subSkin);

  // The script canvas (CSkinUIElementsHandlerCanvas.cpp).
  void RegisterCanvasElements();
  bool StartCanvas(const Attributes& attributes);
  // The levels a widget element's end closes, opened for one that built
  // no widget.
  void OpenEmptyWidgetLevel();

  // Native controls bound to the model (CSkinUIElementsHandlerSystemElements.cpp).
  void RegisterSystemControlElements();
  bool StartSystemParamCheckbox(const Attributes& attributes);
  bool StartSystemParamDropDownList(const Attributes& attributes);
  bool StartSystemActionButton(const Attributes& attributes);

  // Collections (CSkinUIElementsHandlerCollections.cpp).
  void RegisterCollectionElements();
  bool StartCollection(const Attributes& attributes);
  bool EndCollection();
  bool StartForEach(const Attributes& attributes);
  bool EndForEach();
  bool EndRepeated(bool forEach);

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
  std::vector<CSkinTooltip*> m_tooltips; // owned by the skin model
  // The open 3-D levels, innermost last (null: a level that failed), and the
  // object closed last at the current level: the next sibling goes before it.
  std::deque<GUI::OpenGL::C3DObjectBase*> m_3dObjects;
  GUI::OpenGL::I3DObject* m_3dInsertion = nullptr;
  std::vector<GUI::IWidget*> m_3dViews; // owned by the skin UI
  Containers::CNamedAttributes m_svgAttributes;
  bool m_svgOpen = false;
  std::vector<std::unique_ptr<CCustomWidgetParser>> m_customWidgets;
  // Menus: the POPUP_MENU being read (they do not nest) and the items being
  // read, innermost last (owned by the model factory's deferred links).
  GUI::IMenu* m_popupMenu = nullptr;
  int m_popupMenuDepth = 0; // POPUP_MENU levels open, the failed inner ones too
  std::deque<CMenuItemConnect*> m_menuItems;
  std::vector<CPopupMenuWidget*> m_popupMenus;
  // The FILE_SELECT_MENU elements being read: the builder to scan at the
  // element's end (after its extra items), or null.
  std::deque<CDirectoryMenuBuilder*> m_fileMenuScans;
  // The open lists of the windows and sub-skins being read, innermost last.
  std::deque<ISkinWidgetOpenList*> m_openLists;
  bool m_itemMode = false;
};
} // namespace Korva::AppEngine
