#pragma once

#include "Korva/Core/Text/CCharString.h"
#include "Korva/GUI/DragDropInterfaces.h"

#include <map>

namespace Korva::GUI {
class ILightWidget;

// The one drag source a light-widget host offers the native drag and drop:
// it finds the light widget's source under the point and delegates to it
// (points in the host's coordinates). Exists while the tree has a source.
class CLightWidgetDragSourceAdapter : public virtual IDragDropSource
{
public:
  explicit CLightWidgetDragSourceAdapter(ILightWidget& root) : m_root(root) {}

  CFormatsIterator* CreateFormatsIterator() override;
  bool WriteData(System::IClipboard& clipboard, const char* format) override;
  bool IsActiveAt(const Core::C2DPoint& point) override;
  Graphics::I2DGraphics* GetDragImage() override;
  Core::C2DPoint GetDragImagePosition() override;
  bool HasFormat(const char* format) override;
  int BeginDrag(const Core::C2DPoint& position, const IMouseEvent& event) override;
  void SetDragOperation(int operation) override;
  void EndDrag(int operation) override;

  // The widget leaves the tree: a drag it carries goes on without it.
  void Forget(const ILightWidget* widget);

private:
  IDragDropSource* m_source = nullptr;
  ILightWidget* m_widget = nullptr;
  ILightWidget& m_root;
};

// The one drop target a light-widget host offers: the union of its light
// targets' types (each counted), and the light target under the point.
class CLightWidgetDropTargetAdapter : public virtual IDragDropTarget
{
public:
  explicit CLightWidgetDropTargetAdapter(ILightWidget& root) : m_root(root) {}

  bool IsActiveAt(const Core::C2DPoint& point) override;
  CFormatsIterator* BuildSupportedTypesIterator() const override;
  int DragEnter(System::IClipboard& clipboard, const IMouseEvent& event, int offered) override;
  int DragOver(System::IClipboard& clipboard, const IMouseEvent& event, int offered) override;
  void DragLeave(System::IClipboard& clipboard, const IMouseEvent& event, int offered) override;
  int PrepareForDrop(System::IClipboard& clipboard, const IMouseEvent& event, int offered) override;
  int Drop(System::IClipboard& clipboard, const IMouseEvent& event, int offered) override;

  void AddType(const char* type);
  // False when the type was not there.
  bool RemoveType(const char* type);
  void Forget(const ILightWidget* widget);

private:
  struct SPair
  {
    IDragDropTarget* target = nullptr;
    ILightWidget* widget = nullptr;
    bool operator==(const SPair&) const = default;
  };
  // The pair under the point; repeated questions at one point during a drag
  // reuse the last search.
  SPair LookUp(const Core::C2DPoint& point);
  // Leave and enter when the pair changed; the answer of the enter, or of
  // the move over the same pair.
  int MoveTo(System::IClipboard& clipboard, const IMouseEvent& event, int offered);
  void ClearAll();

  std::map<Core::CCharString, int32_t> m_types;
  ILightWidget& m_root;
  SPair m_current;
  bool m_dragging = false;
  SPair m_looked;
  Core::C2DPoint m_lookedAt;
  bool m_hasLooked = false;
};

} // namespace Korva::GUI
