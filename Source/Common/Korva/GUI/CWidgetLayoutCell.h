#pragma once

#include "Korva/Core/Events/TCommand.h"
#include "Korva/GUI/WidgetInterfaces.h"
#include "Korva/Layout/CGroupLayoutCell.h"

namespace Korva::GUI {

// What the cells of system and light widgets share: a group whose own
// rectangle is where its widget goes and whose children are laid out in the
// widget's coordinates. The cell follows the widget's own size while it is
// active: a widget resized from outside resizes the cell, or with resizing
// enabled fixes the cell to that size. Widget sizes are in scaled units.
class CWidgetCellBase : public Layout::CGroupLayoutCell
{
public:
  ~CWidgetCellBase() override;

  void UpdateShown(bool parentShown) override;
  void Arrange(const Core::C2DDoublePoint& origin, const Core::C2DPoint& position) override;
  void SetActive(bool active, bool layoutNow) override;
  void SetExplicitSize(const Core::C2DSize& size) override;
  void SetExplicitWidth(int width) override;
  void SetExplicitHeight(int height) override;
  virtual void SetVisible(bool visible);
  virtual bool IsVisible() const { return m_visible; }

  void SetResizeEnabled(bool enabled) { m_resizeEnabled = enabled; }

protected:
  CWidgetCellBase(IObject& widget, const Core::C2DSize& explicitSize, int hMargin, int vMargin, int spacing,
                  Layout::ELayoutType type);

  // The size the widget shows: the system widget's own, a light widget's graphics'.
  virtual Core::C2DSize GetWidgetContentSize() const = 0;
  virtual bool ControlsVisibility() const { return true; }
  virtual bool MovesWidget() const { return true; }
  // The light widget's cell hides its widget whenever its branch is hidden.
  virtual bool HidesWithBranch() const = 0;
  virtual void OnResizingWidgetSize(const Core::C2DSize& widgetSize, const Core::C2DSize& merged) = 0;
  virtual void AfterExplicitSizeFollowed() {}

  void UpdateExplicitFromWidget();
  Core::C2DSize ScaledCellSize() const;
  void SetWidgetSizeQuietly(const Core::C2DSize& size);
  IObject& Widget() const { return m_widget; }

private:
  void OnWidgetSizeChanged();

  bool m_resizeEnabled = false;
  Core::TCommand<CWidgetCellBase>* m_sizeListener = nullptr;
  IObject& m_widget;
  bool m_explicitWidthSet = false;
  bool m_explicitHeightSet = false;
  bool m_visible;
  bool m_resizingWidget = false;
};

// The cell of a system widget.
class CWidgetLayoutCell : public CWidgetCellBase
{
public:
  CWidgetLayoutCell(IWidget* widget, int hMargin, int vMargin, int spacing, Layout::ELayoutType type);

  void UpdateSize() override;
  void SetCreationContext(void* context) { m_creationContext = context; }
  void* GetCreationContext() const { return m_creationContext; }
  void SetMovesWidget(bool moves) { m_movesWidget = moves; }
  void SetControlsVisibility(bool controls) { m_controlsVisibility = controls; }

protected:
  Core::C2DSize GetWidgetContentSize() const override { return m_systemWidget.GetSize(); }
  bool ControlsVisibility() const override { return m_controlsVisibility; }
  bool MovesWidget() const override { return m_movesWidget; }
  bool HidesWithBranch() const override { return false; }
  void OnResizingWidgetSize(const Core::C2DSize& widgetSize, const Core::C2DSize& merged) override;

private:
  IWidget& m_systemWidget;
  bool m_movesWidget = true;
  bool m_controlsVisibility = true;
  void* m_creationContext = nullptr;
};

// The cell of a light widget: it always moves its widget and controls its visibility.
class CLightWidgetLayoutCell : public CWidgetCellBase
{
public:
  CLightWidgetLayoutCell(ILightWidget* widget, int hMargin, int vMargin, int spacing, Layout::ELayoutType type);

  void UpdateSize() override;

protected:
  Core::C2DSize GetWidgetContentSize() const override;
  bool HidesWithBranch() const override { return true; }
  void OnResizingWidgetSize(const Core::C2DSize& widgetSize, const Core::C2DSize& merged) override;
  void AfterExplicitSizeFollowed() override;

private:
  ILightWidget& m_lightWidget;
};

} // namespace Korva::GUI
