/*
 * Reads small skin documents into a model and checks the objects that COLLECTION and FOREACH
 * elements leave there. A factory lives for one test or one read, while the model keeps the
 * result, so a test builds first and then drives a collection by writing its "count" parameter and
 * looking up ids such as "c[1].gain". Failures are judged by the error texts in the shared log, in
 * the order they were logged. The last test skips the document and calls the factory's start
 * handler directly, with an item factory that counts its living instances, to see who owns it.
 */
#include "Korva/AppEngine/ModelState/CModelState.h"
#include "Korva/AppEngine/SkinModel/CSkinCollection.h"
#include "Korva/AppEngine/SkinModel/CSkinModel.h"
#include "Korva/AppEngine/SkinModel/CSkinModelFactory.h"
#include "Korva/AppEngine/SkinModel/TConnectCommand.h"
#include "Korva/AppEngine/SkinParser/CSkinParser.h"
#include "Korva/Containers/CNamedAttributes.h"
#include "Korva/CoreUtilities/CMemMessageLog.h"
#include "Korva/DataModel/ICollection.h"
#include "Korva/DataModel/MetadataItems.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace Korva::AppEngine {
namespace {
// A model read in one pass; the collections' items are models of their own
// whose objects appear in it.
class CSkinModelFactoryCollectionsTest : public ::testing::Test
{
protected:
  // The factory is gone when this returns, so what the tests look at or write afterwards works
  // from the model alone, including collections that grow later.
  bool Build(const std::string& elements)
  {
    CSkinModelFactory factory(&log, &parser, &model, nullptr);
    return factory.ParseModelText(("<MODEL>" + elements + "</MODEL>").c_str(), false);
  }
  // Keeps the order of the log and leaves out messages of other types, so a test can compare the
  // first errors by position. The log is not emptied between builds.
  std::vector<std::string> Errors() const
  {
    std::vector<std::string> texts;
    for (int i = 0; i < log.GetMessageCount(); ++i)
      if (log.GetMessageType(i) == Core::IMessageLog::kError)
        texts.emplace_back(log.GetMessageText(i));
    return texts;
  }
  bool Has(const char* id) const { return model.GetObjects().GetObject(id) != nullptr; }
  DataModel::ICaptureParam& Param(const char* id) const
  {
    auto* param = GetTypedObject<DataModel::ICaptureParam>(model.GetObjects(), id, false);
    EXPECT_NE(param, nullptr) << id;
    return *param;
  }

  // The parser and the model take the log's address, so the log is declared first: it is built
  // before them and destroyed after them.
  CoreUtilities::CMemMessageLog log;
  CSkinParser parser{&log};
  CSkinModel model{nullptr, nullptr, nullptr, &log};
};

TEST_F(CSkinModelFactoryCollectionsTest, ACollectionBuildsItsItemsAndRebuildsByDifference)
{
  // $item_id$ becomes the collection's id with the index in brackets, so a count of 3 gives
  // c[0].gain, c[1].gain and c[2].gain.
  ASSERT_TRUE(Build("<COLLECTION id='c' count='3' max_count='5'><PARAM id='$item_id$.gain' max='1'/></COLLECTION>"))
      << ::testing::PrintToString(Errors());
  for (const char* id : {"c[0].gain", "c[1].gain", "c[2].gain"})
    EXPECT_TRUE(Has(id)) << id;
  EXPECT_FALSE(Has("c[].gain")) << "the generic item is gone after the build";
  // The count is a parameter of the model in its own right, and max_count becomes the maximum of
  // its range.
  DataModel::ICaptureParam& count = Param("c.count");
  EXPECT_DOUBLE_EQ(count.GetValue(), 3.0);
  EXPECT_DOUBLE_EQ(count.GetInfo().GetMax(), 5.0);

  // Marks item 0 with a value of its own: if lowering the count made the items anew instead of
  // removing the surplus, this value would be lost.
  Param("c[0].gain").SetValue(0.5);
  count.SetValue(1.0);
  EXPECT_FALSE(Has("c[1].gain"));
  EXPECT_DOUBLE_EQ(Param("c[0].gain").GetValue(), 0.5) << "items that stay are untouched";
  // Above the range: 9 is held to the max_count of 5, so the last item is c[4].
  count.SetValue(9.0);
  EXPECT_DOUBLE_EQ(count.GetValue(), 5.0);
  EXPECT_TRUE(Has("c[4].gain"));
  // Below the range: -2 is held to 0, which empties the collection, item 0 included.
  count.SetValue(-2.0);
  EXPECT_DOUBLE_EQ(count.GetValue(), 0.0);
  EXPECT_FALSE(Has("c[0].gain"));
}

// A state's count is read before the item values it makes room for: its
// metadata asks for the first pass, and a state with more items than the
// model has restores every item's value.
TEST_F(CSkinModelFactoryCollectionsTest, ACountIsReadFirstSoTheItemsItMakesGetTheirSavedValues)
{
  const std::string text = "<COLLECTION id='c' count='1' max_count='8' persistent='true' exposed='true'>"
                           "<PARAM id='$item_id$.gain' max='1' persistent='true'/></COLLECTION>";
  ASSERT_TRUE(Build(text)) << ::testing::PrintToString(Errors());
  double priority = 0.0;
  ASSERT_TRUE(DataModel::ReadMetadataParam(Param("c.count").GetInfo().GetMetadata(), "persistence_priority", priority));
  EXPECT_DOUBLE_EQ(priority, 1.0);
  // Raises the count from the document's 1 to 4, so the saved state has a value for c[3], an item
  // the document alone does not build.
  Param("c.count").SetValue(4.0);
  Param("c[3].gain").SetValue(0.75);
  CModelState state;
  model.SaveState(state, nullptr);

  // The second model is built from the same text and starts with c[0] alone. Loading must raise
  // the count to 4 before it reaches c[3].gain, or the saved 0.75 would find no object to go to.
  CSkinModel fresh{nullptr, nullptr, nullptr, &log};
  CSkinModelFactory factory(&log, &parser, &fresh, nullptr);
  ASSERT_TRUE(factory.ParseModelText(("<MODEL>" + text + "</MODEL>").c_str(), false));
  fresh.LoadState(state);
  auto* gain = GetTypedObject<DataModel::ICaptureParam>(fresh.GetObjects(), "c[3].gain", false);
  ASSERT_NE(gain, nullptr);
  EXPECT_DOUBLE_EQ(gain->GetValue(), 0.75);
}

TEST_F(CSkinModelFactoryCollectionsTest, AnUnboundedCountIsCapped)
{
  // Without max_count the range still has an end, the constant shared by the collections, so a
  // written count cannot ask for an unlimited number of items.
  ASSERT_TRUE(Build("<COLLECTION id='c'><PARAM id='$item_id$.gain'/></COLLECTION>"));
  EXPECT_DOUBLE_EQ(Param("c.count").GetInfo().GetMax(), CSkinCollectionBase::kMaxCount);
}

TEST_F(CSkinModelFactoryCollectionsTest, AForEachFollowsItsSourcesWithTheirItemIdentifiers)
{
  // The FOREACH is as long as its shortest source: with 4 items in a and 2 in b it has e[0] and
  // e[1]. $a_item_id$ stands for the item of source a at the same index, so the link inside e[1]
  // reads a[1].gain.
  ASSERT_TRUE(Build("<COLLECTION id='a' count='4'><PARAM id='$item_id$.gain' max='1'/></COLLECTION>"
                    "<COLLECTION id='b' count='2'><PARAM id='$item_id$.pan' max='1'/></COLLECTION>"
                    "<FOREACH id='e' collection_id='a;b'>"
                    "<PARAM id='$item_id$.copy' max='1'/>"
                    "<PARAM_LINK from='$a_item_id$.gain' to='$item_id$.copy'/>"
                    "</FOREACH>"))
      << ::testing::PrintToString(Errors());
  EXPECT_TRUE(Has("e[1].copy"));
  EXPECT_FALSE(Has("e[2].copy"));
  Param("a[1].gain").SetValue(0.75);
  EXPECT_DOUBLE_EQ(Param("e[1].copy").GetValue(), 0.75) << "item 1 follows a[1]";
  // Now a is the shorter source: the smaller of 4 and 6 is 4, so e[3] appears without a new build.
  Param("b.count").SetValue(6.0);
  EXPECT_TRUE(Has("e[3].copy"));
  // The smaller of 1 and 6 is 1, so e[1] goes and e[0] is the one item left.
  Param("a.count").SetValue(1.0);
  EXPECT_FALSE(Has("e[1].copy"));
  // This count follows from the sources, and the test reads it through the const interface instead
  // of writing it.
  auto* count = GetTypedObject<DataModel::IConstCaptureParam>(model.GetObjects(), "e.count", false);
  ASSERT_NE(count, nullptr);
  EXPECT_DOUBLE_EQ(count->GetValue(), 1.0);
}

TEST_F(CSkinModelFactoryCollectionsTest, AnItemThatFailsIsRemovedAndTheCountStopsBeforeIt)
{
  // Item 1 collides with an object of the model.
  ASSERT_TRUE(model.GetObjects().GetObject("c[1].gain") == nullptr);
  // The counts are set after the build's own checks: the document loads.
  EXPECT_TRUE(Build("<PARAM id='c[1].gain'/>"
                     "<COLLECTION id='c' count='3'><PARAM id='$item_id$.gain'/></COLLECTION>"));
  // Item 0 was built, item 1 met the taken identifier, so the count falls from the requested 3 to
  // 1 and there is no item 2 behind a gap.
  EXPECT_DOUBLE_EQ(Param("c.count").GetValue(), 1.0);
  const std::vector<std::string> errors = Errors();
  // Searched for anywhere in the log, so the check does not depend on what else the collision
  // reports.
  EXPECT_NE(std::find(errors.begin(), errors.end(), "c[1]: the collection item could not be built."), errors.end());
}

TEST_F(CSkinModelFactoryCollectionsTest, ThePrePassExposesWhatItemsNameInItsGenericForm)
{
  // Build() reads in one pass, so this test calls the factory itself and passes true to get the
  // pre-pass. With it, parameters that nothing needs are not created.
  CSkinModelFactory factory(&log, &parser, &model, nullptr);
  ASSERT_TRUE(factory.ParseModelText("<MODEL>"
                                     "<COLLECTION id='c' count='3'>"
                                     "<PARAM id='$item_id$.gain' max='1' persistent='true'/>"
                                     "<PARAM id='$item_id$.unused' max='1'/>"
                                     "</COLLECTION>"
                                     "<COLLECTION id='d' count='2' max_count='2' preprocess_all='true'>"
                                     "<PARAM id='d$item_index$' max='1'/>"
                                     "</COLLECTION>"
                                     "<PARAM id='out' max='1'/>"
                                     "<PARAM_LINK from='d1' to='out'/>"
                                     "</MODEL>",
                                     true))
      << ::testing::PrintToString(Errors());
  // One generic name with empty brackets stands for the items of c, whatever their index: the
  // persistent gain is exposed once as c[].gain and then exists for c[0] and c[2].
  EXPECT_TRUE(model.GetExposure().IsExposed("c[].gain"));
  for (const char* id : {"c[0].gain", "c[2].gain", "d1"})
    EXPECT_TRUE(Has(id)) << id;
  // The items of d are told apart by index, d0 and d1. The link names d1, so d1 is made and d0 is
  // not.
  EXPECT_FALSE(Has("c[0].unused")) << "named by nobody";
  EXPECT_FALSE(Has("d0"));
}

TEST_F(CSkinModelFactoryCollectionsTest, MissingIdentifiersAreReported)
{
  // The first element lacks its id and the second its collection_id, so one read yields both
  // messages in document order.
  EXPECT_FALSE(Build("<COLLECTION><PARAM id='x'/></COLLECTION><FOREACH id='e'><PARAM id='y'/></FOREACH>"));
  const std::vector<std::string> expected = {"Cannot create collection, id field is empty.",
                                             "Cannot create \"foreach\" collection, collection_id field is empty."};
  const std::vector<std::string> errors = Errors();
  // Guards the range below, which takes two entries from the front. Later errors, such as a
  // closing one for the failed read, are not compared.
  ASSERT_GE(errors.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(errors.begin(), errors.begin() + 2), expected);
  EXPECT_FALSE(Has("x")) << "the content of a collection that was not made is dropped";
}
} // namespace
} // namespace Korva::AppEngine

namespace Korva::AppEngine {
namespace {
// What the GUI side of a skin does with the same start handler: its own
// item factory for the collection that was just read.
class CCountingItemFactory : public ISkinCollectionItemFactory
{
public:
  // Counts itself in the caller's variable from construction to destruction, which makes a
  // transfer of ownership visible. The variable is held by reference and must outlive the object.
  explicit CCountingItemFactory(int& alive) : m_alive(alive) { ++m_alive; }
  ~CCountingItemFactory() override { --m_alive; }
  int GetCount() const override { return 0; }
  void BeginUpdate() override {}
  void Grow(int) override {}
  // The item methods are stubs that hold nothing, since the test is about the lifetime of this
  // object and not about items.
  bool CreateItem(int, const char*, const Containers::IConstNamedAttributes&) override { return true; }
  bool CreateGenericItem(int, const char*, const Containers::IConstNamedAttributes&) override { return true; }
  DataModel::ICollectionItem* TakeItem(int) override { return nullptr; }
  DataModel::ICollectionItem* GetItem(int) override { return nullptr; }
  void Shrink(int) override {}
  void EndUpdate(bool) override {}
  ISkinModel* GetModel() override { return nullptr; }

private:
  int& m_alive;
};

TEST_F(CSkinModelFactoryCollectionsTest, APendingItemFactoryGoesToTheCollectionJustStartedOrIsDestroyed)
{
  CSkinModelFactory factory(&log, &parser, &model, nullptr);
  Containers::CNamedAttributes attributes;
  attributes.SetValue("id", "c");
  attributes.SetValue("import_templates", "true");
  attributes.SetValue("import_variables", "0");
  // Makes "c" the collection being read, which is the one a pending item factory is handed to.
  ASSERT_TRUE(factory.StartCollection(attributes));
  // Templates are asked for and variables declined with "0". The expected flags are 5: bits 1 and
  // 4 are set and bit 2 is clear.
  EXPECT_EQ(factory.GetCollectionImportFlags(), 1 | 4);
  int alive = 0;
  // The call takes over the raw pointer, so the test never deletes it.
  EXPECT_TRUE(factory.SetPendingCollectionItemFactory(new CCountingItemFactory(alive)));
  auto* collection = GetTypedObject<DataModel::IConstCollection>(model.GetObjects(), "c", false);
  ASSERT_NE(collection, nullptr);
  EXPECT_EQ(alive, 1) << "taken by the collection";
  // The call also returns true when it destroys what it was given, so the count has to tell the
  // two outcomes apart: it rises to 2 and is back at 1 on return.
  EXPECT_TRUE(factory.SetPendingForEachItemFactory(new CCountingItemFactory(alive)));
  EXPECT_EQ(alive, 1) << "no FOREACH is current: destroyed";
  // Has to happen inside the test: the model belongs to the fixture and would otherwise destroy
  // the item factory after the local counter it refers to is gone.
  model.Clear();
  EXPECT_EQ(alive, 0);
}
} // namespace
} // namespace Korva::AppEngine
