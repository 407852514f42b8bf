// A widget seen as the graphics of its drag picture.
#include "Korva/AppEngine/WidgetBindings/CRecursiveWidgetGraphics.h"

#include "Korva/GUI/LightWidgets/CGraphicsLightWidget.h"
#include "Korva/Graphics/Drawing/C2DGraphicsBase.h"
#include "WidgetInputTestSupport.h"

#include <gtest/gtest.h>

namespace Korva::AppEngine {
namespace {

// Records the opacity it is given.
class COpacityGraphics : public Graphics::C2DGraphicsBase
{
public:
  COpacityGraphics() { SetSize(Core::C2DSize(20, 10)); }
  void Draw(Graphics::IDrawSurface&) override {}
  bool IsOpaqueAt(const Core::C2DPoint&) override { return true; }
  bool SetOpacity(double value) override
  {
    opacity = value;
    return true;
  }
  Graphics::CRedrawEventProvider& GetRedrawEvent() override { return m_redraw; }
  bool IsTransparent() override { return false; }
  void DrawAt(Graphics::IDrawSurface&, const Core::C2DPoint&, const Core::C2DRectangle&) override {}
  void Refresh(double) override {}
  // No opacity expected below is negative, so a -1 left in place shows that SetOpacity was never
  // called.
  double opacity = -1;

private:
  Core::TArgEventProvider<const Core::C2DRectangle&> m_redraw;
};

TEST(CRecursiveWidgetGraphics, LeavesCombineOpacitiesAndContainersStayOpaque)
{
  // The raw pointer stays in the test only to read back the recorded opacity; nothing here deletes
  // it.
  auto* leafGraphics = new COpacityGraphics();
  GUI::LightWidgets::CGraphicsLightWidget leaf(leafGraphics, true);
  leaf.SetOpacity(0.5f);
  CRecursiveWidgetGraphics leafPicture(leaf);
  leafPicture.SetOpacity(0.5);
  // The picture multiplies the widget's opacity by its own, so 0.5 * 0.5 = 0.25 reaches the
  // graphics.
  EXPECT_DOUBLE_EQ(leafGraphics->opacity, 0.25);
  EXPECT_FLOAT_EQ(leaf.GetOpacity(), 0.5f) << "the widget keeps its own opacity";

  auto* containerGraphics = new COpacityGraphics();
  GUI::LightWidgets::CGraphicsLightWidget container(containerGraphics, true);
  container.SetOpacity(0.5f);
  // The child is what makes this widget a container. Without it the leaf rule would apply and the
  // graphics would get 0.5 * 0.3 = 0.15.
  container.InsertChild(new GUI::LightWidgets::CGraphicsLightWidget(new COpacityGraphics(), true), true, nullptr);
  CRecursiveWidgetGraphics containerPicture(container);
  containerPicture.SetOpacity(0.3);
  // Neither the widget's 0.5 nor the picture's 0.3 reaches a container's own graphics.
  EXPECT_DOUBLE_EQ(containerGraphics->opacity, 1.0);
}

TEST(CRecursiveWidgetGraphics, SizeIsTheWidgets)
{
  GUI::LightWidgets::CGraphicsLightWidget widget(new COpacityGraphics(), true);
  CRecursiveWidgetGraphics picture(widget);
  Testing::CCountCommand resized;
  picture.GetSizeChangedEvent().AddListener(resized);
  widget.SetSize(Core::C2DSize(40, 30));
  // The picture follows the widget's size: one change of the widget raises the picture's event
  // once, and the picture then answers 40 x 30.
  EXPECT_EQ(resized.count, 1);
  EXPECT_EQ(picture.GetSize(), Core::C2DSize(40, 30));
  // The other direction: sizing the picture resizes the widget itself.
  picture.SetSize(Core::C2DSize(8, 9));
  EXPECT_EQ(widget.GetSize(), Core::C2DSize(8, 9));
  EXPECT_EQ(picture.IsTransparent(), widget.IsTransparent());
}
} // namespace
} // namespace Korva::AppEngine
