// The three PCA action types through the action contract: made from ACTION
// attributes by their factories, published, connected once the model
// exists, and run as model actions; the pre-processing pass exposes what
// they look up, the collections' item members included.

#include "Korva/AppEngine/CustomActions/CCustomActionType.h"
#include "Korva/AppEngine/ModelActions/PCA/CPCAnalyzeAction.h"
#include "Korva/AppEngine/ModelActions/PCA/CPCProjectAction.h"
#include "Korva/AppEngine/ModelActions/PCA/CPCSynthesizeAction.h"

#include "../../AppEngineTestSupport.h"
#include "PCAActionsTestSupport.h"
#include "Support/TestFolder.h"

#include "Korva/DataModel/Objects/Properties/CCaptureCustomProperty.h"

#include <gtest/gtest.h>

namespace Korva::AppEngine::ModelActions {
namespace {
using AppEngine::Testing::CFakeActionHost;
using Testing::Attributes;

// Registers the dynamic object under the identifier and hands back the typed object, so a test can
// create, publish and keep a reference in one expression. A refused registration is reported, but
// the test goes on.
template <class Object>
Object& Publish(CFakeActionHost& host, Object* object, Runtime::CDynamicObject* dynamic, const char* id)
{
  EXPECT_TRUE(host.objects.AddObject(id, dynamic, true));
  return *object;
}

TEST(PCAActionTypes, AnalyseThenSynthesiseThroughTheModelActions)
{
  Korva::Testing::CTestFolder folder;
  // Three files with two numbers each become a table of three rows and two columns, so item
  // indices run from 0 to 2.
  Testing::WriteDataFile(folder.Join("a.xml"), {{"A", 0.1}, {"B", 0.9}});
  Testing::WriteDataFile(folder.Join("b.xml"), {{"A", 0.8}, {"B", 0.3}});
  Testing::WriteDataFile(folder.Join("c.xml"), {{"A", 0.5}, {"B", 0.6}});

  CFakeActionHost host;
  CCustomActionType analyse("PCAnalyze", new CPCAnalyzeActionFactory(), true, &host);
  CCustomActionType synthesise("PCSynthesize", new CPCSynthesizeActionFactory(), true, &host);
  // The actions are created while none of the objects they name exists. Creation must therefore
  // succeed on the attributes alone, and the lookups wait for RunConnections.
  ASSERT_TRUE(analyse.CreateAction(Attributes({{"id", "analyse"},
                                               {"property_id", "pca"},
                                               {"param_ids", "a;b"},
                                               {"param_paths", "Params/A/value;Params/B/value"},
                                               {"root_path", folder.GetPath()}})));
  ASSERT_TRUE(synthesise.CreateAction(Attributes({{"id", "synthesise"},
                                                  {"property_id", "pca"},
                                                  {"param_ids", "a;b"},
                                                  {"x_param_id", "x"},
                                                  {"y_param_id", "y"},
                                                  {"closest_item_param_id", "closest"}})));
  const DataModel::CDynamicObjectBuilder builder;
  auto* property = new DataModel::Objects::CCaptureCustomProperty();
  Publish(host, property, builder.CreateForCustomProperty(*property, true), "pca");
  std::map<std::string, Testing::CCaptureParam*> params;
  for (const char* id : {"a", "b", "x", "y", "closest"})
  {
    auto* param = new Testing::CCaptureParam();
    param->SetClip(false);
    // "closest" receives an item index, up to 2 here, so its range has to reach past 1. The
    // maximum of 1 on the others lets the last checks compare parameter values with the stored
    // positions directly. Comparing with a std::string tests the text and not the pointers.
    param->GetWritableInfo().SetMax(id == std::string("closest") ? 10.0 : 1.0);
    params[id] = &Publish(host, param, builder.CreateForParam(*param, true), id);
  }
  // Connecting has to follow the publishing above, or the identifiers would not resolve. The empty
  // log then shows that each lookup succeeded.
  ASSERT_TRUE(host.RunConnections());
  EXPECT_TRUE(host.Messages().empty());

  // The host keeps the actions in the order of creation: 0 analyses, 1 synthesises. The analysis
  // must run first, because the synthesis works from the value it leaves in the property.
  host.actions.at(0)->Execute();
  const auto* value =
      static_cast<const CPCADataPropertyValue*>(property->GetValue().GetInterface(CPCADataPropertyValue::GetClassId()));
  ASSERT_NE(value, nullptr);
  ASSERT_EQ(value->GetModel().GetData().rows(), 3);

  // The pad point of the second item analysed gives its values back.
  const Eigen::MatrixXd pads = value->GetModel().GetNormalizedProjections();
  // The pad takes the last two columns of the projections, the last on x and the one before it on
  // y. With two variables these are columns 1 and 0.
  params["x"]->SetValue(pads(1, 1));
  params["y"]->SetValue(pads(1, 0));
  host.actions.at(1)->Execute();
  // The closest item is reported as a zero-based row index, so the second item gives 1.
  EXPECT_EQ(params["closest"]->GetValue(), 1.0);
  // The values went through the projection and back, so they match the analysed row only up to
  // rounding.
  EXPECT_NEAR(params["a"]->GetValue(), value->GetModel().GetData()(1, 0), 1e-9);
  EXPECT_NEAR(params["b"]->GetValue(), value->GetModel().GetData()(1, 1), 1e-9);
}

TEST(PCAActionTypes, ThePreProcessingPassExposesEveryObjectTheyLookUp)
{
  CFakeActionHost host(/*exposeEverything=*/false);
  CCustomActionType analyse("PCAnalyze", new CPCAnalyzeActionFactory(), true, &host);
  CCustomActionType project("PCProject", new CPCProjectActionFactory(), true, &host);
  EXPECT_TRUE(analyse.PreProcess(Attributes({{"id", "analyse"},
                                             {"property_id", "pca"},
                                             {"param_ids", "a;b"},
                                             {"accuracy_param_id", "share"},
                                             {"io_files_collection_id", "files"},
                                             {"results_collection_id", "points"}})));
  EXPECT_TRUE(project.PreProcess(Attributes(
      {{"id", "project"}, {"property_id", "pca"}, {"param_ids", "c"}, {"x_param_id", "x"}, {"y_param_id", "y"}})));
  // The set must match exactly, so a surplus identifier fails the test as well as a lacking one.
  // "pca" is named by both actions and stands here once. Members of items carry "[]." after the
  // collection's identifier: the files need only a path, the results a name, x and y.
  EXPECT_EQ(host.exposure.ids, (std::set<std::string>{"pca", "a", "b", "c", "share", "files", "files[].path", "points",
                                                      "points[].name", "points[].x", "points[].y", "x", "y"}));
  EXPECT_TRUE(host.Messages().empty());

  // Each factory's clone makes the same kind of action.
  for (ICustomActionFactory* factory : {analyse.GetFactory(), project.GetFactory()})
  {
    const std::unique_ptr<ICustomActionFactory> clone(factory->Clone());
    const std::unique_ptr<ICustomAction> made(clone->CreateAction(Containers::CNamedAttributes()));
    const std::unique_ptr<ICustomAction> original(factory->CreateAction(Containers::CNamedAttributes()));
    // typeid yields the dynamic type only when applied to the polymorphic object itself; on the
    // smart pointers it would compare two equal static types and prove nothing.
    const ICustomAction& madeAction = *made;
    const ICustomAction& originalAction = *original;
    EXPECT_EQ(typeid(madeAction), typeid(originalAction));
  }
}
} // namespace
} // namespace Korva::AppEngine::ModelActions
