/*
 * Checks what a skin model enters beside each object added to it: sub-objects under dotted
 * identifiers such as "gain.min", through which a parameter's description, capture state, text and
 * reset can be reached. The fixture holds one object of each kind and a model that borrows them. A
 * test adds an object, finds the sub-objects by identifier and interface, then changes one side
 * and reads the other. Names and defaults that a test expects in the sub-objects' own descriptions
 * have to be set before the add, because those descriptions are copied at that moment.
 */
#include "Korva/AppEngine/SkinModel/CSkinModel.h"

#include "../AppEngineTestSupport.h"

#include "Korva/DataModel/CObjectsGroup.h"
#include "Korva/DataModel/Objects/Actions/CAction.h"
#include "Korva/DataModel/Objects/Curves/CCaptureCurve.h"
#include "Korva/DataModel/Objects/Params/CCaptureParam.h"
#include "Korva/DataModel/Objects/Params/CCaptureString.h"
#include "Korva/DataModel/Objects/Params/CMTSharedMetadata.h"
#include "Korva/DataModel/Objects/Params/CParamInfo.h"
#include "Korva/Math/Functions/CConstantFunction.h"
#include "Korva/DataModel/Objects/Params/CStringInfo.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace Korva::AppEngine {
namespace {
using DataModel::Objects::CCaptureParam;
using DataModel::Objects::CCaptureString;
using DataModel::Objects::IConstParamInfo;
using Entry = Runtime::IConstDynamicObjectsDictionary::Entry;
using Testing::CFakeExposure;

// The identifiers a dictionary receives, in the order it receives them.
struct CAddedNames : Core::TIArgCommand<Entry&>
{
  // The name is copied into a string of its own, so the list can still be compared after the entry
  // reference is gone.
  void Execute(Entry& entry) override { names.emplace_back(entry.name); }
  std::vector<std::string> names;
};

// Objects first: the model borrows them and must go before them.
class CSkinModelSubObjectsTest : public ::testing::Test
{
protected:
  // The description is filled in before any test adds the parameter, since texts such as "Gain
  // Min" are built from the name it has at the add. The minimum is left alone, and the tests
  // expect it to be 0.
  void SetUp() override
  {
    param.GetWritableInfo().SetName("Gain");
    param.GetWritableInfo().SetUnit("dB");
    param.GetWritableInfo().SetMax(10);
    param.GetWritableInfo().SetDefault(5);
    model.GetObjects().GetAddedEvent().AddListener(added);
  }
  void TearDown() override { model.GetObjects().GetAddedEvent().RemoveListener(&added); }

  template <class I>
  I* Face(const char* id, const char* interfaceId)
  {
    Runtime::IDynamicObject* object = model.GetObjects().GetObject(id);
    return object != nullptr ? static_cast<I*>(object->GetInterface(interfaceId)) : nullptr;
  }
  const DataModel::IConstCaptureParam& Param(const char* id)
  {
    auto* face = Face<DataModel::IConstCaptureParam>(id, DataModel::Ids::kIConstCaptureParam);
    EXPECT_NE(face, nullptr) << id;
    return *face;
  }
  const DataModel::IConstCaptureString& String(const char* id)
  {
    auto* face = Face<DataModel::IConstCaptureString>(id, DataModel::Ids::kIConstCaptureString);
    EXPECT_NE(face, nullptr) << id;
    return *face;
  }
  DataModel::Objects::IConstAction& Action(const char* id)
  {
    auto* face = Face<DataModel::Objects::IConstAction>(id, DataModel::Ids::kIConstAction);
    EXPECT_NE(face, nullptr) << id;
    return *face;
  }

  CCaptureParam param;
  CCaptureString string;
  DataModel::Objects::CCaptureCurve curve;
  DataModel::Objects::CAction action;
  DataModel::CObjectsGroup group;
  CAddedNames added;
  CSkinModel model{nullptr, nullptr, nullptr, nullptr};
};

// Compares whole lists, so a missing, additional or reordered identifier fails the case. Listeners
// of the added event see a parent before its sub-objects.
TEST_F(CSkinModelSubObjectsTest, EachAddEntersItsSubObjectsInTheCatalogueOrder)
{
  // The object comes first and its own value_changed last. In between, each value sub-object is
  // followed directly by its value_changed, while x.info has none. The text value is a string with
  // sub-objects of its own, but its value_changed comes before its length, default and capturing,
  // unlike that of a string added directly.
  const std::vector<std::string> constParam = {"x",
                                               "x.info",
                                               "x.default",
                                               "x.default.value_changed",
                                               "x.min",
                                               "x.min.value_changed",
                                               "x.max",
                                               "x.max.value_changed",
                                               "x.unit",
                                               "x.unit.value_changed",
                                               "x.name",
                                               "x.name.value_changed",
                                               "x.text_value",
                                               "x.text_value.value_changed",
                                               "x.text_value.length",
                                               "x.text_value.length.value_changed",
                                               "x.text_value.default",
                                               "x.text_value.default.value_changed",
                                               "x.text_value.capturing",
                                               "x.text_value.capturing.value_changed",
                                               "x.capturing",
                                               "x.capturing.value_changed",
                                               "x.value_changed"};
  // A writable object has the same entries plus three actions, placed just before the closing
  // value_changed. So the last name is dropped and put back after them: 23 names become 22 + 4 =
  // 26.
  std::vector<std::string> writableParam(constParam.begin(), constParam.end() - 1);
  writableParam.insert(writableParam.end(), {"x.BeginCapture", "x.EndCapture", "x.ResetValue", "x.value_changed"});
  const std::vector<std::string> constString = {"x",
                                                "x.length",
                                                "x.length.value_changed",
                                                "x.default",
                                                "x.default.value_changed",
                                                "x.capturing",
                                                "x.capturing.value_changed",
                                                "x.value_changed"};
  // Same step as for the parameter: 8 names become 7 + 4 = 11.
  std::vector<std::string> writableString(constString.begin(), constString.end() - 1);
  writableString.insert(writableString.end(), {"x.BeginCapture", "x.EndCapture", "x.ResetValue", "x.value_changed"});
  struct Case
  {
    const char* kind;
    // Takes the model as an argument so that each case can run against a new one; the result is
    // that of the add itself.
    std::function<bool(CSkinModel&)> add;
    std::vector<std::string> names;
  };
  // The cast in the "param" case selects the overload for the interface, while "stored param"
  // passes the concrete class. Both have to enter the same names. The const variants differ from
  // the writable ones only in lacking the three actions.
  const std::vector<Case> cases = {
      {"const param", [&](CSkinModel& m) { return m.AddConstParam("x", &param, nullptr, 0); }, constParam},
      {"stored param", [&](CSkinModel& m) { return m.AddParam("x", &param, nullptr, 0); }, writableParam},
      {"param",
       [&](CSkinModel& m) { return m.AddParam("x", static_cast<DataModel::ICaptureParam*>(&param), nullptr, 0); },
       writableParam},
      {"const string", [&](CSkinModel& m) { return m.AddConstString("x", &string, nullptr, 0); }, constString},
      {"string", [&](CSkinModel& m) { return m.AddString("x", &string, nullptr, 0); }, writableString},
      {"const curve",
       [&](CSkinModel& m) { return m.AddConstCurve("x", &curve, nullptr, 0); },
       {"x", "x.x_info", "x.y_info", "x.capturing", "x.capturing.value_changed", "x.value_changed"}},
      {"curve",
       [&](CSkinModel& m) { return m.AddCurve("x", &curve, nullptr, 0); },
       {"x", "x.x_info", "x.y_info", "x.capturing", "x.capturing.value_changed", "x.BeginCapture", "x.EndCapture",
        "x.ResetValue", "x.value_changed"}},
      {"action",
       [&](CSkinModel& m) { return m.AddAction("x", &action, nullptr, 0); },
       {"x", "x.running", "x.running.value_changed", "x.name", "x.name.value_changed"}},
      {"group",
       [&](CSkinModel& m) { return m.AddObjectsGroup("x", &group, nullptr, 0); },
       {"x", "x.capturing", "x.capturing.value_changed", "x.BeginCapture", "x.EndCapture", "x.ResetValue",
        "x.value_changed"}},
      {"const group",
       [&](CSkinModel& m) { return m.AddConstObjectsGroup("x", &group, nullptr, 0); },
       {"x", "x.capturing", "x.capturing.value_changed", "x.value_changed"}},
  };
  for (const Case& c : cases)
  {
    // Each case uses the identifier "x", and a taken identifier makes an add fail, so the cases
    // cannot share one model.
    CSkinModel fresh(nullptr, nullptr, nullptr, nullptr);
    CAddedNames names;
    fresh.GetObjects().GetAddedEvent().AddListener(names);
    EXPECT_TRUE(c.add(fresh)) << c.kind;
    EXPECT_EQ(names.names, c.names) << c.kind;
    // The listener is declared after the model and is destroyed before it, so it has to leave the
    // event while both exist.
    fresh.GetObjects().GetAddedEvent().RemoveListener(&names);
  }
}

TEST_F(CSkinModelSubObjectsTest, DescriptionObjectsReadTheParameterLiveWithTheirOwnCopiedDescriptions)
{
  ASSERT_TRUE(model.AddConstParam("gain", &param, nullptr, 0));
  struct Case
  {
    const char* id;
    double value;
    const char* name;
    double min, max, byDefault;
  };
  // With a default of 5 in the range 0 to 10, the default's sub-object keeps the parameter's
  // range. On a const add the two limits get a description closed to a single value: 0, 0, 0 for
  // the minimum and 10, 10, 10 for the maximum.
  const std::vector<Case> cases = {
      {"gain.default", 5, "Gain Default", 0, 10, 5},
      {"gain.min", 0, "Gain Min", 0, 0, 0},
      {"gain.max", 10, "Gain Max", 10, 10, 10},
  };
  for (const Case& c : cases)
  {
    const DataModel::IConstCaptureParam& sub = Param(c.id);
    EXPECT_EQ(sub.GetValue(), c.value) << c.id;
    EXPECT_STREQ(sub.GetInfo().GetName(), c.name) << c.id;
    EXPECT_EQ(sub.GetInfo().GetMin(), c.min) << c.id;
    EXPECT_EQ(sub.GetInfo().GetMax(), c.max) << c.id;
    EXPECT_EQ(sub.GetInfo().GetDefault(), c.byDefault) << c.id;
  }
  EXPECT_STREQ(String("gain.name").GetValue(), "Gain");
  // The copied description takes the text current at the add as its default.
  EXPECT_STREQ(String("gain.name").GetInfo().GetDefault(), "Gain");
  EXPECT_STREQ(String("gain.name").GetInfo().GetName(), "Gain Name");
  EXPECT_STREQ(String("gain.unit").GetValue(), "dB");
  EXPECT_STREQ(String("gain.unit").GetInfo().GetName(), "Gain Unit");

  // Later description changes show in the values, not in the copies.
  param.GetWritableInfo().SetDefault(7);
  param.GetWritableInfo().SetName("Level");
  EXPECT_EQ(Param("gain.default").GetValue(), 7);
  EXPECT_STREQ(String("gain.name").GetValue(), "Level");
  // A description that followed the parameter would now read "Level Default".
  EXPECT_STREQ(Param("gain.default").GetInfo().GetName(), "Gain Default");
}

// Unlike a const add, adding the concrete parameter gives sub-objects with the writable
// interfaces, and setting one of them changes the parameter's own description.
TEST_F(CSkinModelSubObjectsTest, AStoredParametersDescriptionIsWrittenThroughItsSubObjects)
{
  ASSERT_TRUE(model.AddParam("gain", &param, nullptr, 0));
  auto* min = Face<DataModel::ICaptureParam>("gain.min", DataModel::Ids::kICaptureParam);
  ASSERT_NE(min, nullptr);
  EXPECT_EQ(min->GetInfo().GetDefault(), 0);
  // The limit's range is open in both directions here, where a const add closes it to the current
  // value; otherwise the limit could not be moved through its sub-object.
  EXPECT_EQ(min->GetInfo().GetMin(), -std::numeric_limits<double>::max());
  EXPECT_EQ(min->GetInfo().GetMax(), std::numeric_limits<double>::max());
  EXPECT_STREQ(min->GetInfo().GetName(), "Gain Min");
  int changes = 0;
  // Counts into the test's variable by reference, so the result is read from changes and not from
  // the listener.
  struct CCount : Core::ICommand
  {
    explicit CCount(int& c) : count(c) {}
    void Execute() override { ++count; }
    int& count;
  } count(changes);
  min->GetValueChangedEvent().AddListener(count);
  min->SetValue(2);
  EXPECT_EQ(param.GetInfo().GetMin(), 2);
  // At least one notification is required; the exact number for a single write is left open.
  EXPECT_GE(changes, 1);
  // The listener is local to the test while the model belongs to the fixture and lives longer, so
  // it must be detached here.
  min->GetValueChangedEvent().RemoveListener(&count);

  auto* max = Face<DataModel::ICaptureParam>("gain.max", DataModel::Ids::kICaptureParam);
  ASSERT_NE(max, nullptr);
  max->SetValue(20);
  EXPECT_EQ(param.GetInfo().GetMax(), 20);
  EXPECT_EQ(max->GetInfo().GetDefault(), 10); // the maximum when it was built
  auto* unit = Face<DataModel::ICaptureString>("gain.unit", DataModel::Ids::kICaptureString);
  auto* name = Face<DataModel::ICaptureString>("gain.name", DataModel::Ids::kICaptureString);
  ASSERT_NE(unit, nullptr);
  ASSERT_NE(name, nullptr);
  unit->SetValue("Hz");
  name->SetValue("Level");
  EXPECT_STREQ(param.GetInfo().GetUnit(), "Hz");
  EXPECT_STREQ(param.GetInfo().GetName(), "Level");
  EXPECT_STREQ(name->GetInfo().GetName(), "Gain Name");
}

// The capture actions are run through the model, and their effect is read back from the capturing
// sub-object, which shows the state as 0 or 1.
TEST_F(CSkinModelSubObjectsTest, CapturingFollowsTheCaptureActionsAndResetTakesTheDefault)
{
  ASSERT_TRUE(model.AddParam("gain", &param, nullptr, 0));
  const DataModel::IConstCaptureParam& capturing = Param("gain.capturing");
  EXPECT_STREQ(capturing.GetInfo().GetName(), "gain Capturing"); // the identifier, not the name
  int changes = 0;
  struct CCount : Core::ICommand
  {
    explicit CCount(int& c) : count(c) {}
    void Execute() override { ++count; }
    int& count;
  } count(changes);
  // The event is fetched by its own identifier, which shows that the separately entered
  // value_changed object really reports changes of the capturing value.
  Face<Core::IEventProvider>("gain.capturing.value_changed",
                             Runtime::TInterfaceTraits<Core::IEventProvider>::GetInterfaceId())
      ->AddListener(count);
  Action("gain.BeginCapture").Execute();
  EXPECT_EQ(capturing.GetValue(), 1);
  Action("gain.EndCapture").Execute();
  EXPECT_EQ(capturing.GetValue(), 0);
  // One change from 0 to 1 and one from 1 to 0.
  EXPECT_EQ(changes, 2);
  Face<Core::IEventProvider>("gain.capturing.value_changed",
                             Runtime::TInterfaceTraits<Core::IEventProvider>::GetInterfaceId())
      ->RemoveListener(&count);

  // Moves the value away from the default of 5 set in SetUp, so that the reset has a visible
  // effect.
  param.SetValue(2);
  EXPECT_STREQ(Action("gain.ResetValue").GetInfo().GetName(), "Reset");
  EXPECT_STREQ(Action("gain.ResetValue").GetInfo().GetDescription(), "Reset To Default Value");
  Action("gain.ResetValue").Execute();
  EXPECT_EQ(param.GetValue(), 5);
}

// The text is compared in three phases: before the model is enabled, while it is enabled and after
// it is disabled. Only the write made in the middle phase has to reach it.
TEST_F(CSkinModelSubObjectsTest, TheTextValueFollowsTheParameterOnlyWhileTheModelIsActive)
{
  ASSERT_TRUE(model.AddConstParam("gain", &param, nullptr, 0));
  const DataModel::IConstCaptureString& text = String("gain.text_value");
  EXPECT_STREQ(text.GetInfo().GetName(), "Gain Value");
  param.SetValue(3);
  // The text may still be null before the first update, and a std::string must not be built from a
  // null pointer.
  const std::string before = text.GetValue() != nullptr ? text.GetValue() : "";
  EXPECT_EQ(before.find('3'), std::string::npos) << before;
  model.SetEnabled(true);
  param.SetValue(4);
  // Kept as a copy because it is compared with the text again after a later write. Only the digit
  // is searched for, so the test does not depend on the rest of the formatting.
  const std::string active = text.GetValue() != nullptr ? text.GetValue() : "";
  EXPECT_NE(active.find('4'), std::string::npos) << active;
  // The length sub-object counts the characters of the text as it stands now, not those of the
  // parameter's value at the add.
  EXPECT_EQ(Param("gain.text_value.length").GetValue(), static_cast<double>(active.size()));
  model.SetEnabled(false);
  param.SetValue(6);
  // The write of 6 leaves the last active text in place: disabling stops the updates but does not
  // clear the text.
  EXPECT_STREQ(text.GetValue(), active.c_str());
}

TEST_F(CSkinModelSubObjectsTest, ACurvesResetTakesTheDefaultFunctionOfItsDescription)
{
  ASSERT_TRUE(model.AddCurve("shape", &curve, nullptr, 0));
  // The default is set after the add and still takes effect, so the reset reads the description
  // when it runs and not when the model builds the action. A constant function has the same value
  // everywhere, so evaluating at 0 is enough: 2 before the reset, 0.5 after it.
  curve.GetWritableInfo().SetDefaultFunction(Math::CConstantFunction(0.5));
  curve.SetValue(Math::CConstantFunction(2));
  ASSERT_EQ(curve.GetValue().Evaluate(0), 2);
  Action("shape.ResetValue").Execute();
  EXPECT_EQ(curve.GetValue().Evaluate(0), 0.5);
}

TEST_F(CSkinModelSubObjectsTest, StringAndActionSubObjects)
{
  string.GetWritableInfo().SetName("Title");
  string.GetWritableInfo().SetDefault("none");
  ASSERT_TRUE(model.AddString("title", &string, nullptr, 0));
  EXPECT_EQ(Param("title.length").GetValue(), 0); // a null text
  EXPECT_EQ(Param("title.length").GetInfo().GetMax(), 1e16);
  // The length follows the string without the model being enabled, unlike a parameter's text
  // value.
  string.SetValue("four");
  EXPECT_EQ(Param("title.length").GetValue(), 4);
  EXPECT_STREQ(String("title.default").GetValue(), "none");
  EXPECT_STREQ(String("title.default").GetInfo().GetName(), "Title Default");
  Action("title.ResetValue").Execute();
  EXPECT_STREQ(string.GetValue(), "none");

  // Named before the add, because "Go Running" is put together from this name.
  action.GetWritableInfo().SetName("Go");
  ASSERT_TRUE(model.AddAction("go", &action, nullptr, 0));
  const DataModel::IConstCaptureParam& running = Param("go.running");
  EXPECT_STREQ(running.GetInfo().GetName(), "Go Running");
  // The caller owns the returned array, so it is held in a pointer that releases it with delete[].
  std::unique_ptr<char[]> text(running.GetValueAsText());
  EXPECT_STREQ(text.get(), "stopped");
  EXPECT_STREQ(String("go.name").GetValue(), "Go");
}

// Items of the metadata attached to a parameter's description appear under "gain.meta.", each with
// the interfaces of its kind, and the exposure passed to the add decides which of them are
// entered.
TEST_F(CSkinModelSubObjectsTest, MetadataItemsAreEnteredByTheirKindUnlessHidden)
{
  DataModel::Objects::CMTSharedMetadata metadata;
  metadata.AddParam("depth", DataModel::Objects::CParamInfo());
  metadata.AddConstString("label", DataModel::Objects::CStringInfo());
  metadata.AddEventProvider("ping");
  CCaptureParam described;
  described.GetWritableInfo().AttachMetadata(&metadata, false);
  {
    // The inner scope ends the model's life before the metadata is detached from the parameter
    // below.
    CSkinModel fresh(nullptr, nullptr, nullptr, nullptr);
    CFakeExposure everything(true);
    ASSERT_TRUE(fresh.AddParam("gain", &described, &everything, 0));
    EXPECT_NE(fresh.GetObjects().GetObject("gain.meta.depth"), nullptr);
    EXPECT_NE(fresh.GetObjects().GetObject("gain.meta.depth.default"), nullptr); // a parameter's own sub-objects
    EXPECT_NE(fresh.GetObjects().GetObject("gain.meta.label"), nullptr);
    EXPECT_NE(fresh.GetObjects().GetObject("gain.meta.ping"), nullptr);
    EXPECT_NE(fresh.GetObjects().GetObject("gain.meta.depth")->GetInterface(DataModel::Ids::kICaptureParam), nullptr);
    // The label was added as a const string, so it is present but has no writable interface, while
    // depth, added as a plain parameter, has one.
    EXPECT_EQ(fresh.GetObjects().GetObject("gain.meta.label")->GetInterface(DataModel::Ids::kICaptureString), nullptr);
  }
  {
    CSkinModel fresh(nullptr, nullptr, nullptr, nullptr);
    CFakeExposure filter;
    // Listing the full identifier is enough: "gain.meta.ping" is entered although "gain.meta" is
    // not listed. The depth item is missing from the list and stays out.
    filter.ids = {"gain", "gain.meta.ping"};
    ASSERT_TRUE(fresh.AddParam("gain", &described, &filter, 0));
    EXPECT_EQ(fresh.GetObjects().GetObject("gain.meta.depth"), nullptr);
    EXPECT_NE(fresh.GetObjects().GetObject("gain.meta.ping"), nullptr);
  }
  described.GetWritableInfo().AttachMetadata(nullptr, false);
}

TEST_F(CSkinModelSubObjectsTest, AnOwnedObjectOutlivesTheSubObjectsThatListenToIt)
{
  // The sanitizers see a capture sub-object that detaches from a deleted
  // parameter.
  ASSERT_TRUE(model.AddParam("owned", new CCaptureParam(), nullptr, 1));
  ASSERT_TRUE(model.AddString("text", new CCaptureString(), nullptr, 1));
  // The final argument of 1 made the model the owner of both objects, where the other tests pass 0
  // and lend theirs. Clearing therefore has to remove the listening sub-objects before it deletes
  // the objects they listen to.
  model.Clear();
  EXPECT_EQ(model.GetObjects().GetObject("owned"), nullptr);
}

// A clash does not undo or cut short the add: the result is false, yet the sub-objects that come
// after the clash are still entered.
TEST_F(CSkinModelSubObjectsTest, ATakenSubObjectIdentifierFailsTheAddAfterTheOthersWereTried)
{
  CoreUtilities::CMemMessageLog log;
  model.GetObjects().SetMessageLog(&log);
  Core::CEventProvider squatter;
  ASSERT_TRUE(model.AddEventProvider("gain.min", &squatter, nullptr, 0));
  EXPECT_FALSE(model.AddConstParam("gain", &param, nullptr, 0));
  // Both of these come after "gain.min" in the order of entry, with value_changed the very last,
  // so finding them proves that the add went on to the end.
  EXPECT_NE(model.GetObjects().GetObject("gain.max"), nullptr);
  EXPECT_NE(model.GetObjects().GetObject("gain.value_changed"), nullptr);
  // Only the taken identifier is logged; the sub-objects that did get in add no message.
  EXPECT_EQ(log.GetMessageCount(0), 1);
  // A taken value-changed entry of a sub-object is logged but does not count.
  ASSERT_TRUE(model.AddEventProvider("other.max.value_changed", &squatter, nullptr, 0));
  EXPECT_TRUE(model.AddConstParam("other", &param, nullptr, 0));
  // The count carries on from the first clash: one message for "gain.min" and one for
  // "other.max.value_changed".
  EXPECT_EQ(log.GetMessageCount(0), 2);
  // The log is local to the test and is destroyed before the fixture's model, which must not keep
  // a pointer to it.
  model.GetObjects().SetMessageLog(nullptr);
}
} // namespace
} // namespace Korva::AppEngine
