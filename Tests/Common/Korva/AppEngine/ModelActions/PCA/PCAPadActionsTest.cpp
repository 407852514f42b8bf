// "PCProject" and "PCSynthesize" on a pad of two parameters over a PCA
// value held by a custom property: synthesis at an item gives the item,
// projection after synthesis gives the point, snapping, locked and surplus
// parameters, and one capture of the parameters for a drag of x and y.

#include "Korva/AppEngine/ModelActions/PCA/CPCADataPropertyValue.h"
#include "Korva/AppEngine/ModelActions/PCA/CPCProjectAction.h"
#include "Korva/AppEngine/ModelActions/PCA/CPCSynthesizeAction.h"

#include "PCAActionsTestSupport.h"

#include "Korva/Core/Events/TCommand.h"

#include <gtest/gtest.h>

namespace Korva::AppEngine::ModelActions {
namespace {
using Testing::Attributes;
using Testing::CCaptureParam;

// Counts the begin and end captures of a parameter.
class CCaptureCounter
{
public:
  explicit CCaptureCounter(CCaptureParam& param) : m_param(param)
  {
    param.GetBeginCaptureEvent().AddListener(m_begin);
    param.GetEndCaptureEvent().AddListener(m_end);
  }
  ~CCaptureCounter()
  {
    m_param.GetBeginCaptureEvent().RemoveListener(&m_begin);
    m_param.GetEndCaptureEvent().RemoveListener(&m_end);
  }
  void Begin() { ++begins; }
  void End() { ++ends; }
  int begins = 0;
  int ends = 0;

private:
  CCaptureParam& m_param;
  Core::TCommand<CCaptureCounter> m_begin{this, &CCaptureCounter::Begin};
  Core::TCommand<CCaptureCounter> m_end{this, &CCaptureCounter::End};
};

class PCAPad : public testing::Test
{
protected:
  PCAPad()
      : gain(model.Param("gain", -24.0, 24.0, 0.0)), pan(model.Param("pan", -1.0, 1.0, 0.0)),
        mix(model.Param("mix", 0.0, 100.0, 50.0)), x(model.Param("x")), y(model.Param("y")),
        closest(model.Param("closest", 0.0, 100.0, 42.0)), property(model.Property("pca"))
  {}

  void Analyse(const Eigen::MatrixXd& positions)
  {
    CPCADataPropertyValue value;
    value.GetModel().SetData(positions);
    value.Update();
    property.SetValue(value);
    pads = value.GetModel().GetNormalizedProjections();
  }
  // The pad point of an item, as the analysis results give it.
  void MoveTo(int item)
  {
    x.SetValue(pads(item, pads.cols() - 1));
    y.SetValue(pads(item, pads.cols() - 2));
  }
  // The fixture owns the actions, and disconnects them before the model goes.
  template <class Action>
  Action* Make(std::initializer_list<std::pair<const char*, std::string>> extra)
  {
    Containers::CNamedAttributes attributes =
        Attributes({{"property_id", "pca"}, {"param_ids", "gain;pan;mix"}, {"x_param_id", "x"}, {"y_param_id", "y"}});
    for (const auto& [name, text] : extra)
      attributes.SetValue(name, text.c_str());
    auto action = std::make_unique<Action>(attributes);
    action->SetMessageLog(&model.log);
    connected = action->Connect(model);
    action->SetMessageLog(nullptr);
    Action* made = action.get();
    actions.emplace_back(std::move(action));
    return made;
  }
  ~PCAPad() override
  {
    for (auto& action : actions)
      action->Disconnect();
  }
  double Position(const CCaptureParam& param) const
  {
    return param.GetInfo().GetPositionMapper()->ValueToPosition(param.GetValue());
  }

  Testing::CTestModel model;
  CCaptureParam& gain;
  CCaptureParam& pan;
  CCaptureParam& mix;
  CCaptureParam& x;
  CCaptureParam& y;
  CCaptureParam& closest;
  DataModel::Objects::CCaptureCustomProperty& property;
  Eigen::MatrixXd pads;
  std::vector<std::unique_ptr<ICustomAction>> actions;
  bool connected = false;
};

const Eigen::MatrixXd& ThreePresets()
{
  static const Eigen::MatrixXd positions = [] {
    Eigen::MatrixXd table(4, 3);
    table << 0.2, 0.7, 0.1, 0.9, 0.4, 0.35, 0.45, 0.15, 0.8, 0.6, 0.95, 0.55;
    return table;
  }();
  return positions;
}

TEST_F(PCAPad, SynthesisAtAnItemGivesItsPositionsAndProjectionGivesThePointBack)
{
  Analyse(ThreePresets());
  auto synthesize = Make<CPCSynthesizeAction>({{"closest_item_param_id", "closest"}});
  ASSERT_TRUE(connected);
  auto project = Make<CPCProjectAction>({});
  ASSERT_TRUE(connected);
  for (int item = 0; item < ThreePresets().rows(); ++item)
  {
    SCOPED_TRACE(item);
    MoveTo(item);
    synthesize->Execute();
    EXPECT_NEAR(Position(gain), ThreePresets()(item, 0), 1e-9);
    EXPECT_NEAR(Position(pan), ThreePresets()(item, 1), 1e-9);
    EXPECT_NEAR(Position(mix), ThreePresets()(item, 2), 1e-9);
    EXPECT_EQ(closest.GetValue(), item);
  }
  // A point strictly inside: the synthesised values project back onto it.
  for (const auto& [px, py] : {std::pair{0.3, 0.6}, std::pair{0.55, 0.25}, std::pair{0.8, 0.8}})
  {
    x.SetValue(px);
    y.SetValue(py);
    synthesize->Execute();
    x.SetValue(0.0);
    y.SetValue(0.0);
    project->Execute();
    EXPECT_NEAR(x.GetValue(), px, 1e-9);
    EXPECT_NEAR(y.GetValue(), py, 1e-9);
  }
  // Off the pad: nothing is set, the closest item included.
  closest.SetValue(42.0);
  const double before = gain.GetValue();
  x.SetValue(1.5);
  synthesize->Execute();
  EXPECT_EQ(gain.GetValue(), before);
  EXPECT_EQ(closest.GetValue(), 42.0);
}

TEST_F(PCAPad, SynthesisedPositionsSnapToTheEndsAndTheDefault)
{
  // Variable 0 (a 0..1 parameter whose default sits at position 0.5) takes
  // these positions at the three items.
  auto& level = model.Param("level", 0.0, 1.0, 0.5);
  Eigen::MatrixXd positions(3, 2);
  positions << 5e-11, 0.3, 0.99999999995, 0.7, 0.5 + 5e-11, 0.1;
  Analyse(positions);
  auto synthesize = Make<CPCSynthesizeAction>({{"param_ids", "level;pan"}});
  const double expected[] = {0.0, 1.0, 0.5};
  for (int item = 0; item < 3; ++item)
  {
    MoveTo(item);
    synthesize->Execute();
    EXPECT_EQ(level.GetValue(), expected[item]) << item;
  }
}

TEST_F(PCAPad, ParametersPastTheVariablesGoToTheirDefaultsUnlessLocked)
{
  Analyse(ThreePresets());
  auto& extra = model.Param("extra", 0.0, 10.0, 3.0);
  auto& lockedExtra = model.Param("locked", 0.0, 10.0, 4.0, /*locked=*/true);
  extra.SetValue(9.0);
  lockedExtra.SetValue(9.0);
  const std::string five = "gain;pan;mix;extra;locked";
  auto plain = Make<CPCSynthesizeAction>({{"param_ids", five}, {"ignore_locked_params", "True"}});
  MoveTo(1);
  plain->Execute();
  EXPECT_EQ(extra.GetValue(), 3.0);
  EXPECT_EQ(lockedExtra.GetValue(), 4.0); // "True" is not "true": no lock test
  extra.SetValue(9.0);
  lockedExtra.SetValue(9.0);
  auto respecting = Make<CPCSynthesizeAction>({{"param_ids", five}, {"ignore_locked_params", "true"}});
  respecting->Execute();
  EXPECT_EQ(extra.GetValue(), 3.0);
  EXPECT_EQ(lockedExtra.GetValue(), 9.0);

  // Five parameters for three variables: the projection does nothing.
  auto project = Make<CPCProjectAction>({{"param_ids", five}});
  x.SetValue(0.25);
  project->Execute();
  EXPECT_EQ(x.GetValue(), 0.25);
}

TEST_F(PCAPad, ALockedVariableIsLeftAloneWhenAsked)
{
  auto& fixed = model.Param("fixed", 0.0, 1.0, 0.0, /*locked=*/true);
  Analyse(ThreePresets());
  fixed.SetValue(0.123);
  auto synthesize = Make<CPCSynthesizeAction>({{"param_ids", "gain;fixed;mix"}, {"ignore_locked_params", "true"}});
  MoveTo(0);
  synthesize->Execute();
  EXPECT_EQ(fixed.GetValue(), 0.123);
  EXPECT_NEAR(Position(gain), ThreePresets()(0, 0), 1e-9);
}

TEST_F(PCAPad, ADragOfXAndYIsOneCaptureOfTheParameters)
{
  Analyse(ThreePresets());
  auto synthesize = Make<CPCSynthesizeAction>({});
  CCaptureCounter gainCaptures(gain);
  CCaptureCounter mixCaptures(mix);
  x.BeginCapture();
  y.BeginCapture();
  EXPECT_EQ(gainCaptures.begins, 1);
  MoveTo(2);
  synthesize->Execute();
  EXPECT_EQ(gainCaptures.ends, 0);
  x.EndCapture();
  EXPECT_EQ(gainCaptures.ends, 0);
  y.EndCapture();
  EXPECT_EQ(gainCaptures.begins, 1);
  EXPECT_EQ(gainCaptures.ends, 1);
  EXPECT_EQ(mixCaptures.ends, 1);
  // A synthesis outside a drag is a capture of its own.
  synthesize->Execute();
  EXPECT_EQ(gainCaptures.begins, 2);
  EXPECT_EQ(gainCaptures.ends, 2);
  // Disconnected, the action no longer follows the pad.
  synthesize->Disconnect();
  x.BeginCapture();
  x.EndCapture();
  EXPECT_EQ(gainCaptures.begins, 2);
}

TEST_F(PCAPad, AProjectionWithoutAPadAxisIsTheOrigin)
{
  auto project = Make<CPCProjectAction>({});
  // No file analysed: an empty value.
  Analyse(Eigen::MatrixXd(0, 3));
  x.SetValue(0.5);
  y.SetValue(0.5);
  project->Execute();
  EXPECT_EQ(x.GetValue(), 0.0);
  EXPECT_EQ(y.GetValue(), 0.0);
  // Every item alike: both components constant.
  Analyse(Eigen::MatrixXd::Constant(3, 3, 0.4));
  x.SetValue(0.5);
  project->Execute();
  EXPECT_EQ(x.GetValue(), 0.0);
}

TEST_F(PCAPad, UnresolvedIdsAreReportedAndSkipped)
{
  Analyse(ThreePresets());
  const double mixBefore = mix.GetValue();
  auto synthesize = Make<CPCSynthesizeAction>({{"param_ids", "gain;missing;pan"}, {"closest_item_param_id", "nope"}});
  EXPECT_TRUE(connected);
  auto project = Make<CPCProjectAction>({{"param_ids", "gain;missing;pan"}, {"y_param_id", "pca"}});
  EXPECT_FALSE(connected);
  // The closest item is looked up before the parameter list.
  EXPECT_EQ(model.Messages(), (std::vector<std::string>{
                                  "nope: Unknown identifier (object does not exist).",
                                  "missing: Unknown identifier (object does not exist).",
                                  "pca: Unknown param identifier (wrong object type).",
                                  "missing: Unknown identifier (object does not exist).",
                              }));
  MoveTo(0);
  synthesize->Execute();
  EXPECT_NEAR(Position(gain), ThreePresets()(0, 0), 1e-9);
  EXPECT_EQ(mix.GetValue(), mixBefore);
  project->Execute();

  // The projection stands an unresolved variable at the items' mean.
  auto meanProject = Make<CPCProjectAction>({{"param_ids", "gain;missing;mix"}});
  MoveTo(3);
  synthesize->Execute();
  meanProject->Execute();
  EXPECT_GE(x.GetValue(), 0.0);
  EXPECT_LE(x.GetValue(), 1.0);
}

TEST_F(PCAPad, APropertyWithoutAPCAValueDoesNothing)
{
  auto synthesize = Make<CPCSynthesizeAction>({{"closest_item_param_id", "closest"}});
  auto project = Make<CPCProjectAction>({});
  x.SetValue(0.5);
  synthesize->Execute();
  project->Execute();
  EXPECT_EQ(x.GetValue(), 0.5);
  EXPECT_EQ(closest.GetValue(), 42.0);
}
} // namespace
} // namespace Korva::AppEngine::ModelActions
