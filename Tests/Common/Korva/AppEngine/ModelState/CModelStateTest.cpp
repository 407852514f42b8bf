// The model state's saved form: its lists, versions, incremental reads,
// factory, copies and the bounds a read puts on outside data.

#include "Korva/AppEngine/ModelState/CModelState.h"

#include "Support/ModelStreams.h"
#include "Support/ModelValueTestSupport.h"

#include "Korva/Containers/CNamedAttributes.h"
#include "Korva/Math/Functions/CConstantBinaryFunction.h"
#include "Korva/Math/Functions/CConstantFunction.h"
#include "Korva/Serialization/Xml/CXmlDataObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace Korva::AppEngine {
namespace {
using DataModel::Testing::CLoggingInitFactory;
using DataModel::Testing::CNumberValue;
using Korva::Testing::CSavedStream;
using Korva::Testing::EStreamForm;
using Korva::Testing::XmlLintErrors;
using Korva::Testing::XmlLintXPath;

// Appends an entry at the end of the list and gives it back for its value to be set in the same
// statement. Nothing is sorted here, so a list keeps the order of the calls until SortLists or a
// read orders it. Use the reference before the list is sorted or grows again, since either may
// move the entries.
template <class Entry>
Entry& Add(CModelState::TList<Entry>& list, const char* name)
{
  Entry& entry = list.emplace_back();
  entry.SetName(name);
  return entry;
}

// A state with an entry in every list, nested states included.
CModelState MakeFullState()
{
  // "gain" goes in before "alpha" so that the sort at the end has something to reorder.
  CModelState state;
  Add(state.GetParams(), "gain").SetValue(0.25);
  Add(state.GetParams(), "alpha").SetValue(-3.0);
  // The entry takes over the new object; no test deletes one itself.
  Add(state.GetCurves(), "shape").SetObject(new Math::CConstantFunction(0.5));
  Add(state.GetSurfaces(), "field").SetObject(new Math::CConstantBinaryFunction(0.75));
  Add(state.GetStrings(), "title").SetValue("A \"quoted\" <title> & more");
  Add(state.GetProperties(), "slot").SetObject(new CNumberValue(4));
  Add(state.GetCollectionCounts(), "rows.count").SetValue(3);
  // The nested states are filled through references into their lists, so this has to happen before
  // SortLists.
  CModelState& group = Add(state.GetGroups(), "voice").GetValue();
  Add(group.GetParams(), "level").SetValue(0.5);
  CModelState& meta = Add(state.GetMeta(), "gain.meta").GetValue();
  Add(meta.GetParams(), "locked").SetValue(1.0);
  // Tests compare the XML of this state with the XML of one that was read back. A read sorts its
  // lists, so the texts match only if this state is sorted too.
  state.SortLists();
  return state;
}

// Writes the state to an XML stream and returns the text. A failed write is recorded as a test
// failure but does not stop the caller, which then goes on with whatever text there is.
std::string SaveXml(const CModelState& state)
{
  const CSavedStream saved(EStreamForm::kXml, [&](auto& stream) { return state.SerializeTo(stream); });
  EXPECT_TRUE(saved.WasWritten());
  return saved.GetXml();
}

// Parses the text and reads the state from it. The text itself must parse, even in the tests of
// refused documents; the returned value is only the state's own verdict, so a caller can expect
// either outcome.
bool LoadXml(CModelState& state, const std::string& xml, bool incremental = false)
{
  Serialization::CXmlDataObject document;
  EXPECT_TRUE(document.LoadFromString(xml.c_str(), xml.size()));
  if (!incremental)
    return state.DeSerializeFrom(document);
  // The view presents the same document as an incremental stream. The state then keeps the lists
  // the document lacks and reports IsIncremental.
  return state.DeSerializeFrom(Korva::Testing::CIncrementalStreamView(document));
}

TEST(CModelStateTest, AnEmptyStateWritesOnlyItsVersion)
{
  const std::string xml = SaveXml(CModelState());
  EXPECT_EQ(XmlLintErrors(xml), "");
  EXPECT_EQ(XmlLintXPath(xml, "string(/Preset/@version)"), "5");
  // One attribute plus no child elements gives 1: an empty list leaves no element behind, not even
  // one with a count of zero.
  EXPECT_EQ(XmlLintXPath(xml, "count(/Preset/@*) + count(/Preset/*)"), "1");
}

TEST(CModelStateTest, EachListIsAnObjectOfNumberedEntries)
{
  CModelState state;
  Add(state.GetStrings(), "title").SetValue("t");
  Add(state.GetSurfaces(), "field").SetObject(new Math::CConstantBinaryFunction(0.5));
  const std::string xml = SaveXml(state);
  EXPECT_EQ(XmlLintErrors(xml), "");
  // The list's one-letter prefix names both its count and its entries: "s" gives sCount for the
  // count and s0 for the first entry.
  EXPECT_EQ(XmlLintXPath(xml, "string(/Preset/strings/@sCount)"), "1");
  EXPECT_EQ(XmlLintXPath(xml, "string(/Preset/strings/s0/@name)"), "title");
  EXPECT_EQ(XmlLintXPath(xml, "string(/Preset/strings/s0/@value)"), "t");
  // The same prefix in its own list object.
  EXPECT_EQ(XmlLintXPath(xml, "string(/Preset/surfaces/s0/@name)"), "field");
  EXPECT_EQ(XmlLintXPath(xml, "count(/Preset/params)"), "0");
}

TEST(CModelStateTest, EveryListRoundTripsThroughXmlAndBinaryStreams)
{
  const CModelState full = MakeFullState();
  // XML text is the yardstick for both forms: a state read from the binary stream is written as
  // XML again and must give this same text. The checks on single values below also catch a loss
  // that writing and reading would share.
  const std::string xml = SaveXml(full);
  EXPECT_EQ(XmlLintErrors(xml), "");
  for (EStreamForm form : {EStreamForm::kXml, EStreamForm::kBinary})
  {
    SCOPED_TRACE(Korva::Testing::FormName(form));
    const CSavedStream saved(form, [&](auto& stream) { return full.SerializeTo(stream); });
    CModelState read;
    // A failed read has to end the test here, because the lines below index into the lists without
    // looking at their sizes.
    ASSERT_TRUE(saved.Read([&](const auto& stream) { return read.DeSerializeFrom(stream); }));
    // Read back, the state writes what it was written from, sorted.
    EXPECT_EQ(SaveXml(read), xml);
    ASSERT_EQ(read.GetParams().size(), 2u);
    // "alpha" was added second and comes first through the sort.
    EXPECT_STREQ(read.GetParams()[0].GetName().GetString(), "alpha");
    EXPECT_DOUBLE_EQ(read.GetCurves()[0].GetObject()->Evaluate(0.0), 0.5);
    EXPECT_TRUE(read.GetProperties()[0].GetObject()->IsEqual(CNumberValue(4)));
    EXPECT_EQ(read.GetCollectionCounts()[0].GetValue(), 3);
    EXPECT_EQ(read.GetGroups()[0].GetValue().GetParams()[0].GetValue(), 0.5);
    EXPECT_EQ(read.GetMeta()[0].GetValue().GetParams()[0].GetValue(), 1.0);
    EXPECT_FALSE(read.IsIncremental());
  }
}

TEST(CModelStateTest, EntriesAreSortedByNameAfterARead)
{
  CModelState state;
  Add(state.GetParams(), "b").SetValue(2.0);
  Add(state.GetParams(), "a").SetValue(1.0);
  Add(state.GetParams(), "").SetValue(0.0);
  const std::string xml = SaveXml(state);
  // Writing keeps the order of insertion, so "b" is still p0 in the document. The order found
  // after the read is therefore the work of the read alone.
  EXPECT_EQ(XmlLintXPath(xml, "string(/Preset/params/p0/@name)"), "b");
  CModelState read;
  ASSERT_TRUE(LoadXml(read, xml));
  ASSERT_EQ(read.GetParams().size(), 3u);
  // An empty name is legal and sorts before all others, as it does under strcmp.
  EXPECT_STREQ(read.GetParams()[0].GetName().GetString(), "");
  EXPECT_STREQ(read.GetParams()[1].GetName().GetString(), "a");
  EXPECT_STREQ(read.GetParams()[2].GetName().GetString(), "b");
}

// Names that share long heads, differ only past sixteen bytes, are prefixes
// of each other, carry bytes above 127 or come twice: a read sorts them as a
// stable sort by strcmp does, duplicates in their stored order.
TEST(CModelStateTest, SortingFollowsStrcmpAndKeepsTheOrderOfEqualNames)
{
  // The first two names differ only in their 17th character. The byte 0x7f puts "abcdefg\x7f"
  // behind "abcdefgh" and everything that starts with it, and the name starting with 0xc3 comes
  // last, since strcmp compares bytes as unsigned. That literal is split because a hex escape
  // would otherwise swallow the "c" that follows it.
  const std::vector<std::string> names = {
      "voice12.param1234",
      "voice12.param1233",
      "voice12.param123",
      "voice1",
      "voice12.param1234",
      "\xc3\xa9"
      "cho",
      "echo",
      "",
      "abcdefghijklmnopqrstuvwx2",
      "abcdefghijklmnopqrstuvwx1",
      "abcdefghijklmnop",
      "abcdefghijklmno",
      "abcdefgh",
      "abcdefg\x7f",
      "voice12.param1234",
  };
  CModelState state;
  // The value records the position in names, which is what tells equal names apart: the three
  // "voice12.param1234" carry 0, 4 and 14 and must come back in that order.
  for (std::size_t i = 0; i < names.size(); ++i)
    Add(state.GetParams(), names[i].c_str()).SetValue(static_cast<double>(i));
  std::vector<std::pair<std::string, double>> expected;
  for (std::size_t i = 0; i < names.size(); ++i)
    expected.emplace_back(names[i], static_cast<double>(i));
  std::stable_sort(expected.begin(), expected.end(),
                   [](const auto& a, const auto& b) { return std::strcmp(a.first.c_str(), b.first.c_str()) < 0; });

  const CSavedStream saved(EStreamForm::kBinary, [&](auto& stream) { return state.SerializeTo(stream); });
  CModelState read;
  ASSERT_TRUE(saved.Read([&](const auto& stream) { return read.DeSerializeFrom(stream); }));
  std::vector<std::pair<std::string, double>> actual;
  for (const CModelState::CParamEntry& entry : read.GetParams())
    actual.emplace_back(entry.GetName().GetString(), entry.GetValue());
  EXPECT_EQ(actual, expected);
}

// A complete document of an older form holds only the lists that form knew:
// the others are emptied, so nothing of an earlier read reaches the next
// restore. An incremental one reads every list whatever its version says.
TEST(CModelStateTest, ReadsOfOlderFormsAndIncrementalReads)
{
  const std::string full = SaveXml(MakeFullState());
  struct SCase
  {
    const char* what;
    std::string version; // replaces version="5"
    bool incremental;
    std::size_t counts, properties, groups, meta;
  };
  // Collection counts are taken from version 2 on, properties from 3, groups from 4 and metadata
  // from 5. A version above the current one, such as 9, is read like the current one, and a
  // missing version counts as older than 2 unless the read is incremental.
  const SCase cases[] = {
      {"no version", "", false, 0, 0, 0, 0},
      {"version 1", "version=\"1\"", false, 0, 0, 0, 0},
      {"version 2", "version=\"2\"", false, 1, 0, 0, 0},
      {"version 3", "version=\"3\"", false, 1, 1, 0, 0},
      {"version 4", "version=\"4\"", false, 1, 1, 1, 0},
      {"version 9", "version=\"9\"", false, 1, 1, 1, 1},
      {"no version, incremental", "", true, 1, 1, 1, 1},
  };
  for (const SCase& testCase : cases)
  {
    SCOPED_TRACE(testCase.what);
    std::string xml = full;
    // 11 is the length of version="5" with its quotes. find stops at the first match, which is the
    // root's attribute; later ones stay as they are.
    xml.replace(xml.find("version=\"5\""), 11, testCase.version);
    // The state read into was full of stale entries of every kind.
    CModelState state = MakeFullState();
    EXPECT_TRUE(LoadXml(state, xml, testCase.incremental));
    // Parameters and curves belong to every form, so these two sizes are the same in all cases.
    EXPECT_EQ(state.GetParams().size(), 2u);
    EXPECT_EQ(state.GetCurves().size(), 1u);
    EXPECT_EQ(state.GetCollectionCounts().size(), testCase.counts);
    EXPECT_EQ(state.GetProperties().size(), testCase.properties);
    EXPECT_EQ(state.GetGroups().size(), testCase.groups);
    EXPECT_EQ(state.GetMeta().size(), testCase.meta);
  }
}

TEST(CModelStateTest, AMissingListIsEmptiedByACompleteReadAndKeptByAnIncrementalOne)
{
  // The document carries the current version, so its lists are missing only because they are not
  // there, not because an older form did not know them.
  const std::string withoutParams = "<Preset version=\"5\"/>";
  for (bool incremental : {false, true})
  {
    SCOPED_TRACE(incremental ? "incremental" : "complete");
    CModelState state = MakeFullState();
    EXPECT_TRUE(LoadXml(state, withoutParams, incremental));
    EXPECT_EQ(state.GetParams().size(), incremental ? 2u : 0u);
    EXPECT_EQ(state.GetMeta().size(), incremental ? 1u : 0u);
    EXPECT_EQ(state.IsIncremental(), incremental);
  }
}

TEST(CModelStateTest, TheStreamsContextIsKeptForTheRestore)
{
  Containers::CNamedAttributes context;
  context.SetValue("ApplicativeContext", "Preset");
  const CSavedStream saved(
      EStreamForm::kXml, [&](auto& stream) { return MakeFullState().SerializeTo(stream); }, &context);
  CModelState state;
  ASSERT_TRUE(saved.Read([&](const auto& stream) { return state.DeSerializeFrom(stream); }));
  EXPECT_STREQ(state.GetContext().GetValue("ApplicativeContext"), "Preset");
  // Nested states read the same context.
  EXPECT_STREQ(state.GetGroups()[0].GetValue().GetContext().GetValue("ApplicativeContext"), "Preset");
  // A stream without context clears it.
  ASSERT_TRUE(LoadXml(state, "<Preset version=\"5\"/>"));
  // The document LoadXml parses has no context set, so the "Preset" of the read before must be
  // gone.
  EXPECT_EQ(state.GetContext().GetCount(), 0);
}

TEST(CModelStateTest, TheFactoryGivesEveryPropertyEntryItsOwnInitializer)
{
  // Declared before the states, so it is destroyed after them; they keep its address.
  CLoggingInitFactory factory;
  CModelState state = MakeFullState();
  Add(state.GetGroups()[0].GetValue().GetProperties(), "inner").SetObject(new CNumberValue(1));
  EXPECT_EQ(state.SetCustomPropertyInitFactory(&factory), nullptr);
  EXPECT_TRUE(state.IsFactoryApplied());
  // Two property entries exist, "slot" at the top and "inner" in the group, so the factory has to
  // reach into nested states to create two initializers.
  EXPECT_EQ(factory.log.created, 2);
  EXPECT_NE(state.GetProperties()[0].GetOnCreated(), nullptr);
  EXPECT_NE(state.GetProperties()[0].GetOnCreated(), state.GetGroups()[0].GetValue().GetProperties()[0].GetOnCreated());
  // Setting the same factory changes nothing, not even the flag.
  state.Clear();
  state = MakeFullState();
  state.SetCustomPropertyInitFactory(&factory);
  // The log only grows, so the check below compares with this count. The copy brings the factory's
  // address along: setting it again returns that same address and creates nothing.
  const int created = factory.log.created;
  CModelState copy = state;
  EXPECT_EQ(copy.SetCustomPropertyInitFactory(&factory), &factory);
  EXPECT_EQ(factory.log.created, created);
  // Null takes every initializer away.
  EXPECT_EQ(state.SetCustomPropertyInitFactory(nullptr), &factory);
  EXPECT_FALSE(state.IsFactoryApplied());
  EXPECT_EQ(state.GetProperties()[0].GetOnCreated(), nullptr);
}

TEST(CModelStateTest, ReadsMakeNewPropertyValuesThroughTheFactorysInitializers)
{
  CLoggingInitFactory factory;
  const std::string xml = SaveXml(MakeFullState());
  CModelState state(&factory);
  ASSERT_TRUE(LoadXml(state, xml));
  // One for the property entry, one handed to each nested state's factory
  // (the group's and the metadata's have no property).
  EXPECT_EQ(factory.log.created, 1);
  // With braces this is a vector holding the single element 0, not an empty one: one
  // initialization was logged.
  EXPECT_EQ(factory.log.initialized, std::vector<int>{0});
  EXPECT_EQ(state.GetGroups()[0].GetValue().GetCustomPropertyInitFactory(), &factory);
  // Reading does not change the flag.
  EXPECT_FALSE(state.IsFactoryApplied());
}

TEST(CModelStateTest, ACopySharesItsFunctionAndPropertyValues)
{
  // On the heap so that it can be deleted while the copy lives on. Evaluating the copy's curve
  // afterwards shows that the shared function does not depend on the state it came from.
  auto* source = new CModelState(MakeFullState());
  const Math::IFunction* curve = source->GetCurves()[0].GetObject();
  const CModelState copy(*source);
  EXPECT_EQ(copy.GetCurves()[0].GetObject(), curve);
  EXPECT_EQ(copy.GetProperties()[0].GetObject(), source->GetProperties()[0].GetObject());
  // Nested states are copied, not shared.
  EXPECT_NE(&copy.GetGroups()[0].GetValue(), &source->GetGroups()[0].GetValue());
  delete source;
  EXPECT_DOUBLE_EQ(copy.GetCurves()[0].GetObject()->Evaluate(0.0), 0.5);
  CModelState assigned;
  assigned = copy;
  // Assigning through this reference is a self-assignment, which must leave the state whole; the
  // XML comparison below would show a lost list or value.
  const CModelState& same = assigned;
  assigned = same;
  EXPECT_EQ(SaveXml(assigned), SaveXml(copy));
}

// What a read takes from a document made by someone else.
TEST(CModelStateTest, CorruptOrHostileDocumentsAreRefused)
{
  std::string nested = "<Preset version=\"5\"><params pCount=\"1\"><p0 name=\"x\" value=\"1\"/></params></Preset>";
  // Each round wraps the last document in one more group. The substr call cuts the 7 characters of
  // "<Preset" and the 9 of "</Preset>", so the rest, from the version attribute on, continues the
  // "<value" tag. Two rounds more than kMaxNesting take it past the bound.
  for (int level = 0; level < CModelState::kMaxNesting + 2; ++level)
    nested = "<Preset version=\"5\"><groups gCount=\"1\"><g0 name=\"g\"><value" +
             nested.substr(7, nested.size() - 7 - 9) + "</value></g0></groups></Preset>";
  struct SCase
  {
    const char* what;
    std::string xml;
    std::size_t params; // entries afterwards, stale ones were 2
    std::size_t counts;
  };
  // A refused read is not rolled back, so the sizes show what is left. A bad count leaves the 2
  // stale parameters, while the stale collection count is still emptied because its list is
  // absent. In the collection count case the first entry is within the bound and stays, the second
  // is refused, which leaves 1.
  const SCase cases[] = {
      {"a list count past the bound", "<Preset version=\"5\"><params pCount=\"2000000000\"/></Preset>", 2, 0},
      {"a negative list count", "<Preset version=\"5\"><params pCount=\"-4\"/></Preset>", 2, 0},
      // Read in place into the first stale entry; the second stays.
      {"an entry that does not read",
       "<Preset version=\"5\"><params pCount=\"2\"><p0 name=\"a\" value=\"1\"/></params></Preset>", 2, 0},
      {"a collection count past the bound",
       "<Preset version=\"5\"><collectionCounts cCount=\"2\"><c0 name=\"a.count\" value=\"3\"/>"
       "<c1 name=\"b.count\" value=\"1000000000\"/></collectionCounts></Preset>",
       0, 1},
      {"a curve of a class nobody registered",
       "<Preset version=\"5\"><curves cCount=\"1\"><c0 name=\"c\"><value isNull=\"false\" "
       "type=\"{00000000-0000-0000-0000-0000000000AB}\"/></c0></curves></Preset>",
       0, 0},
      {"groups nested past the bound", nested, 0, 0},
  };
  for (const SCase& testCase : cases)
  {
    SCOPED_TRACE(testCase.what);
    // Every case starts from a fresh full state, since a failed read leaves the state partly
    // changed.
    CModelState state = MakeFullState();
    EXPECT_FALSE(LoadXml(state, testCase.xml));
    EXPECT_EQ(state.GetParams().size(), testCase.params);
    EXPECT_EQ(state.GetCollectionCounts().size(), testCase.counts);
  }
}
} // namespace
} // namespace Korva::AppEngine
