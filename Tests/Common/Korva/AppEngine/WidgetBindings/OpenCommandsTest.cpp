// The open commands of the widget open list over the off-screen back end:
// which creation each kind of parent gets, and the stacking of native views
// in the document's order.
#include "Korva/AppEngine/WidgetBindings/TOpenWidgetCommand.h"
#include "Korva/AppEngine/WidgetBindings/TOpenWindowCommand.h"

#include "Common/Korva/GUI/OffscreenWidgets.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Korva::AppEngine {
namespace {
using GUI::Testing::CTestLightHost;
using GUI::Testing::CTestWidget;
using GUI::Testing::CTestWindow;

// A system widget that records the creation it was asked for and makes its
// view in the parent it was given; a refusing one makes the view all the
// same and answers false (as a widget whose view came up but was refused).
class CRecordingChild : public CTestWidget, public virtual GUI::ICreatableWidget
{
public:
  explicit CRecordingChild(bool agrees = true) : m_agrees(agrees) {}

  bool Create(GUI::IWidget& sibling) override
  {
    calls.push_back("beside");
    return CreateIn(*sibling.GetParentWidget());
  }
  bool Create(GUI::IWindow& window) override
  {
    calls.push_back("window");
    parent = window.GetContent();
    return parent != nullptr && CTestWidget::Create(parent->GetNativeView()) && m_agrees;
  }
  bool CreateIn(GUI::IWidget& widget) override
  {
    calls.push_back("in");
    parent = &widget;
    return CTestWidget::Create(widget.GetNativeView()) && m_agrees;
  }

  std::vector<std::string> calls;
  GUI::IWidget* parent = nullptr;

private:
  bool m_agrees;
};

// A light widget that draws nothing.
class CPlainLight : public GUI::CLightWidget
{
public:
  Graphics::I2DGraphics* GetGraphics() override { return nullptr; }
  const Graphics::I2DGraphics* GetGraphics() const override { return nullptr; }
};

std::vector<GUI::IWidget*> ChildrenOf(GUI::IWidget& parent)
{
  std::vector<GUI::IWidget*> children;
  const std::unique_ptr<Containers::IIterator<GUI::IWidget>> it(parent.GetChildren(0));
  for (it->Start(); !it->IsDone(); it->Next())
    children.push_back(it->GetCurrent());
  return children;
}

TEST(OpenCommands, EachKindOfParentGetsItsCreation)
{
  CTestWidget parentWidget;
  parentWidget.Create(nullptr);

  CRecordingChild inWidget;
  EXPECT_TRUE(TOpenWindowCommand<GUI::IWidget>(inWidget, parentWidget).Execute());
  EXPECT_EQ(inWidget.calls, std::vector<std::string>{"in"});
  EXPECT_EQ(inWidget.GetParentWidget(), &parentWidget);

  auto* content = new CTestWidget();
  CTestWindow window;
  window.SetContent(content, 1);
  window.Create();
  CRecordingChild inWindow;
  EXPECT_TRUE(TOpenWindowCommand<GUI::IWindow>(inWindow, window).Execute());
  EXPECT_EQ(inWindow.calls, std::vector<std::string>{"window"});
  EXPECT_EQ(inWindow.parent, content);

  auto* root = new CPlainLight();
  auto* light = new CPlainLight();
  root->InsertChild(light, true, nullptr);
  CTestLightHost host(root);
  host.Create(nullptr);
  CRecordingChild inLight;
  EXPECT_TRUE(TOpenWindowCommand<GUI::ILightWidget>(inLight, *light).Execute());
  EXPECT_EQ(inLight.calls, std::vector<std::string>{"in"});
  EXPECT_EQ(inLight.parent, &host) << "a light widget's child goes into its host";

  CPlainLight detached;
  CRecordingChild orphan;
  EXPECT_FALSE(TOpenWindowCommand<GUI::ILightWidget>(orphan, detached).Execute());
  EXPECT_TRUE(orphan.calls.empty()) << "no host, nothing to create in";
}

TEST(OpenCommands, WidgetsStackInDocumentOrderWhateverTheOrderTheyOpen)
{
  CTestWidget parent;
  parent.Create(nullptr);
  CRecordingChild first, second, third(false);
  // Opened out of order: each goes above its previous sibling, the first to
  // the back.
  EXPECT_TRUE(TOpenWidgetCommand<GUI::IWidget>(second, parent, &first).Execute()) << "no sibling view yet";
  EXPECT_TRUE(TOpenWidgetCommand<GUI::IWidget>(first, parent, nullptr).Execute());
  EXPECT_EQ(ChildrenOf(parent), (std::vector<GUI::IWidget*>{&first, &second}));
  EXPECT_FALSE(TOpenWidgetCommand<GUI::IWidget>(third, parent, &first).Execute()) << "refused creation is reported";
  EXPECT_EQ(ChildrenOf(parent), (std::vector<GUI::IWidget*>{&first, &third, &second}))
      << "the refused view is still stacked above its sibling";
}
} // namespace
} // namespace Korva::AppEngine
