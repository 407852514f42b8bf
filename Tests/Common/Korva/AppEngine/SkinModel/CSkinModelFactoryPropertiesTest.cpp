/*
 * Builds documents with selector and PROPERTY elements and checks that a selector stands in for
 * the object at its index: its value, info, events and capture gestures. Tests write the
 * "selected_index" parameter that belongs to a selector and then compare the selector with the
 * fixture's parameters and strings, which differ in name, unit, range and value so that the
 * current target can be recognised. Events are recorded as a string of letters, so their number
 * and order are checked together. One test uses the selector class without a model, to watch it
 * disconnect and be destroyed.
 */
#include "Korva/AppEngine/SkinModel/CSkinModel.h"
#include "Korva/AppEngine/SkinModel/CSkinModelFactory.h"
#include "Korva/AppEngine/SkinModel/TConnectCommand.h"
#include "Korva/AppEngine/SkinParser/CSkinParser.h"
#include "Korva/CoreUtilities/CMemMessageLog.h"
#include "Korva/DataModel/Objects/Params/CCaptureParam.h"
#include "Korva/DataModel/Objects/Params/CCaptureString.h"
#include "Korva/DataModel/Capture/TConstCaptureObjectSelector.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Korva::AppEngine {
namespace {
using DataModel::ICaptureParam;
using DataModel::IConstCaptureParam;
using DataModel::Objects::CCaptureParam;

// Journals the value and capture events of one object as "v", "b" and "e".
class CEventJournal
{
public:
  // The three listeners append to one string, so "bv" means a gesture began before the value
  // changed.
  explicit CEventJournal(DataModel::IConstCaptureParam& object)
      : m_value(object.GetValueChangedEvent(), "v", m_entries), m_begin(object.GetBeginCaptureEvent(), "b", m_entries),
        m_end(object.GetEndCaptureEvent(), "e", m_entries)
  {}
  // Empties the journal as it reads it, so each call returns the events since the call before.
  std::string Take()
  {
    std::string entries;
    entries.swap(m_entries);
    return entries;
  }

private:
  // Listens from construction to destruction, so a journal must be destroyed before the object it
  // watches.
  struct CEntry : Core::ICommand
  {
    CEntry(Core::IEventProvider& event, const char* word, std::string& entries)
        : event(event), word(word), entries(entries)
    {
      event.AddListener(*this);
    }
    ~CEntry() override { event.RemoveListener(this); }
    void Execute() override { entries += word; }
    Core::IEventProvider& event;
    const char* word;
    std::string& entries;
  };
  // Declared ahead of the listeners, which keep a reference to it and are built after it.
  std::string m_entries;
  CEntry m_value, m_begin, m_end;
};

// Three parameters p0..p2 with their own names, units and ranges, and two
// strings; each document is read in one pass, which exposes everything.
class CSkinModelFactoryPropertiesTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // p0, p1 and p2 get the values 1, 2 and 3, the maxima 10, 20 and 30 and the units dB, Hz and
    // dB.
    for (int i = 0; i < 3; ++i)
    {
      CCaptureParam& param = params[i];
      const std::string name = "p" + std::to_string(i);
      param.GetWritableInfo().SetName(("Param " + std::to_string(i)).c_str());
      param.GetWritableInfo().SetUnit(i == 1 ? "Hz" : "dB");
      param.GetWritableInfo().SetMax(10.0 * (i + 1));
      param.SetValue(i + 1.0);
      ASSERT_TRUE(model.AddParam(name.c_str(), &param, nullptr, 0));
    }
    first.SetValue("first");
    second.SetValue("second");
    ASSERT_TRUE(model.AddString("s0", static_cast<DataModel::ICaptureString*>(&first), nullptr, 0));
    ASSERT_TRUE(model.AddString("s1", static_cast<DataModel::ICaptureString*>(&second), nullptr, 0));
  }
  bool Build(const std::string& elements)
  {
    CSkinModelFactory factory(&log, &parser, &model, nullptr);
    return factory.ParseModelText(("<MODEL>" + elements + "</MODEL>").c_str(), false);
  }
  // Without the root element's "alive" parameter, which every build after
  // the first into the same model finds taken.
  std::vector<std::string> Errors() const
  {
    std::vector<std::string> texts;
    // Searching backwards from position 0 can match at the start of the text alone, so this drops
    // messages that begin with the quoted name and keeps those that mention it later.
    for (int i = 0; i < log.GetMessageCount(); ++i)
      if (log.GetMessageType(i) == Core::IMessageLog::kError &&
          std::string(log.GetMessageText(i)).rfind("'alive'", 0) != 0)
        texts.emplace_back(log.GetMessageText(i));
    return texts;
  }
  // The interface is part of the question: the same id can be asked for as a writable or as a
  // const parameter.
  template <class E>
  E& Get(const char* id) const
  {
    E* object = GetTypedObject<E>(model.GetObjects(), id, false);
    EXPECT_NE(object, nullptr) << id;
    return *object;
  }

  // Declared before the model, which holds pointers to them, so they outlive it and the selectors
  // in it.
  CCaptureParam params[3];
  DataModel::Objects::CCaptureString first, second;
  CoreUtilities::CMemMessageLog log;
  CSkinParser parser{&log};
  CSkinModel model{nullptr, nullptr, nullptr, &log};
};

TEST_F(CSkinModelFactoryPropertiesTest, ASelectorReadsAndWritesTheObjectAtItsIndex)
{
  ASSERT_TRUE(Build("<PARAM_SELECTOR id='sel' param_ids='p0;p1;p2'/>"));
  auto& selector = Get<ICaptureParam>("sel");
  auto& index = Get<ICaptureParam>("sel.selected_index");
  // -1 stands for no target and 2 is the index of the last of the three parameters.
  EXPECT_DOUBLE_EQ(index.GetInfo().GetMin(), -1.0);
  EXPECT_DOUBLE_EQ(index.GetInfo().GetMax(), 2.0);
  EXPECT_DOUBLE_EQ(index.GetValue(), -1.0) << "no target until the index is written";

  CEventJournal events(selector);
  // Choosing a target fires one value event, after which the selector shows the value 2, name,
  // unit and maximum of p1.
  index.SetValue(1.0);
  EXPECT_EQ(events.Take(), "v");
  EXPECT_DOUBLE_EQ(selector.GetValue(), 2.0);
  EXPECT_STREQ(selector.GetInfo().GetName(), "Param 1");
  EXPECT_STREQ(selector.GetInfo().GetUnit(), "Hz");
  EXPECT_DOUBLE_EQ(selector.GetInfo().GetMax(), 20.0);
  index.SetValue(1.0);
  EXPECT_EQ(events.Take(), "") << "the same index fires nothing";

  // The write goes through to p1. The single event shows that the selector passes on its target's
  // event and does not add one of its own.
  selector.SetValue(7.0);
  EXPECT_DOUBLE_EQ(params[1].GetValue(), 7.0);
  EXPECT_EQ(events.Take(), "v") << "the target's own event reaches the selector";

  // An index beyond the list is stored as 3, one past the last object, and a low one as -1;
  // neither has a target, so the selector reads 0. A fraction is cut off, not rounded: 2.9 becomes
  // 2, where p2 has the value 3.
  struct Case
  {
    double requested;
    double stored;
    bool valid;
  } clamps[] = {{7.0, 3.0, false}, {-5.0, -1.0, false}, {2.0, 2.0, true}, {2.9, 2.0, true}};
  for (const Case& test : clamps)
  {
    SCOPED_TRACE(test.requested);
    index.SetValue(test.requested);
    EXPECT_DOUBLE_EQ(index.GetValue(), test.stored);
    EXPECT_DOUBLE_EQ(selector.GetValue(), test.valid ? 3.0 : 0.0);
  }
}

TEST_F(CSkinModelFactoryPropertiesTest, RetargetingFiresTheCaptureEventsThatKeepGesturesPaired)
{
  ASSERT_TRUE(Build("<CONST_PARAM_SELECTOR id='sel' param_ids='p0;p1;p2'/>"));
  auto& selector = Get<IConstCaptureParam>("sel");
  auto& index = Get<ICaptureParam>("sel.selected_index");
  // A listener must see each begin matched by one end. Leaving a captured target ends the gesture
  // after the value event, and reaching a captured one begins it before. Between two captured
  // targets the gesture goes on, so just the value event is fired.
  struct Case
  {
    bool fromCapturing;
    bool toCapturing;
    const char* events;
  } cases[] = {{true, false, "ve"}, {false, true, "bv"}, {true, true, "v"}, {false, false, "v"}};
  for (const Case& test : cases)
  {
    SCOPED_TRACE(std::string(test.events));
    index.SetValue(0.0);
    // Ends the gestures left over from the previous case before this one sets up its own.
    for (CCaptureParam& param : params)
      param.EndCapture();
    if (test.fromCapturing)
      params[0].BeginCapture();
    if (test.toCapturing)
      params[2].BeginCapture();
    // Created after the gestures have begun, so it records what the change of index causes and not
    // the preparation.
    CEventJournal events(selector);
    index.SetValue(2.0);
    EXPECT_EQ(events.Take(), test.events);
    // Drops the target, so the next case does not begin on p2.
    index.SetValue(-1.0);
  }
}

TEST_F(CSkinModelFactoryPropertiesTest, TheInfoFollowsOnlyTheCurrentTarget)
{
  ASSERT_TRUE(Build("<PARAM_SELECTOR id='sel' param_ids='p0;p1'/>"));
  auto& selector = Get<ICaptureParam>("sel");
  Get<ICaptureParam>("sel.selected_index").SetValue(0.0);
  int changes = 0;
  struct CCount : Core::ICommand
  {
    explicit CCount(int& count) : count(count) {}
    void Execute() override { ++count; }
    int& count;
  } count(changes);
  selector.GetInfo().GetChangeEvent().AddListener(count);
  // The change is made on the parameter itself and must reach the selector's info with one event,
  // not several.
  params[0].GetWritableInfo().SetUnit("ms");
  EXPECT_STREQ(selector.GetInfo().GetUnit(), "ms");
  EXPECT_EQ(changes, 1);
  Get<ICaptureParam>("sel.selected_index").SetValue(1.0);
  // The change of target may fire the info's event too, so the count starts again before the check
  // on the former target.
  changes = 0;
  params[0].GetWritableInfo().SetUnit("s");
  EXPECT_EQ(changes, 0) << "a former target no longer reaches the selector";
  EXPECT_STREQ(selector.GetInfo().GetUnit(), "Hz");
  // The listener is a local variable while the selector lives on in the model, so it has to be
  // removed before the test returns.
  selector.GetInfo().GetChangeEvent().RemoveListener(&count);
}

TEST_F(CSkinModelFactoryPropertiesTest, AWeakListSkipsMissingObjectsSilentlyAndAStrictOneReportsThem)
{
  // The unknown piece is left out and the list closes up: index 0 is p0 and index 1 is p2.
  ASSERT_TRUE(Build("<CONST_PARAM_SELECTOR id='weak' param_ids='p0;nothing;p2' weak_link='true'/>"));
  EXPECT_TRUE(Errors().empty());
  auto& index = Get<ICaptureParam>("weak.selected_index");
  EXPECT_DOUBLE_EQ(index.GetInfo().GetMax(), 2.0) << "the maximum counts every piece";
  index.SetValue(1.0);
  EXPECT_DOUBLE_EQ(Get<IConstCaptureParam>("weak").GetValue(), 3.0) << "p2 moved up";
  // Within the index range, which counts three pieces, but past the two objects found, so there is
  // no target.
  index.SetValue(2.0);
  EXPECT_DOUBLE_EQ(Get<IConstCaptureParam>("weak.is_target_valid").GetValue(), 0.0);

  // The strict list reports the unknown name. A computed parameter cannot be written, so a
  // PARAM_SELECTOR refuses it as the wrong type although the object exists.
  EXPECT_FALSE(Build("<CONST_PARAM_SELECTOR id='strict' param_ids='p0;nothing;p2'/>"
                     "<FORMULA_PARAM id='computed' formula='1'/>"
                     "<PARAM_SELECTOR id='writable' param_ids='computed;p1'/>"));
  const std::vector<std::string> expected = {
      "nothing: Unknown identifier (object does not exist).",
      "computed: Unknown parameter identifier (wrong object type).",
  };
  const std::vector<std::string> errors = Errors();
  // Makes sure there are two entries to compare; errors logged after them are ignored.
  ASSERT_GE(errors.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(errors.begin(), errors.begin() + 2), expected);
}

TEST_F(CSkinModelFactoryPropertiesTest, IsTargetValidIsReReadWhenTheIndexIsWritten)
{
  ASSERT_TRUE(Build("<CONST_PARAM_SELECTOR id='sel' param_ids='p0;p1'/><PARAM_SELECTOR id='w' param_ids='p0'/>"));
  auto& valid = Get<IConstCaptureParam>("sel.is_target_valid");
  EXPECT_EQ(model.GetObjects().GetObject("w.is_target_valid"), nullptr) << "only the read-only parameter selector";
  // Watches the validity parameter and not the selector, so "v" shows that it announces its own
  // change when a target is chosen.
  CEventJournal events(valid);
  Get<ICaptureParam>("sel.selected_index").SetValue(1.0);
  EXPECT_DOUBLE_EQ(valid.GetValue(), 1.0);
  EXPECT_EQ(events.Take(), "v");
}

TEST_F(CSkinModelFactoryPropertiesTest, WithoutATargetWritesChangeNothingAndStringsReadEmpty)
{
  ASSERT_TRUE(Build("<PARAM_SELECTOR id='sel' param_ids='p0'/><STRING_SELECTOR id='text' string_ids='s0;s1'/>"));
  // No index has been written, so the selector has no target. Writes as a number, as text and as a
  // gesture must all vanish without an event and without touching p0.
  auto& selector = Get<ICaptureParam>("sel");
  CEventJournal events(selector);
  selector.SetValue(5.0);
  selector.SetValueFromText("6");
  selector.BeginCapture();
  EXPECT_EQ(events.Take(), "");
  EXPECT_DOUBLE_EQ(params[0].GetValue(), 1.0);
  EXPECT_FALSE(params[0].IsCapturing());

  auto& text = Get<DataModel::ICaptureString>("text");
  // Index 1 is s1. Reading and writing then go to that string, as with parameters.
  Get<ICaptureParam>("text.selected_index").SetValue(1.0);
  EXPECT_STREQ(text.GetValue(), "second");
  text.SetValue("changed");
  EXPECT_STREQ(second.GetValue(), "changed");
  // Past the end of the two strings: the text reads as empty, and the former target is left alone.
  Get<ICaptureParam>("text.selected_index").SetValue(7.0);
  EXPECT_STREQ(text.GetValue(), "");
}

TEST_F(CSkinModelFactoryPropertiesTest, DisconnectingDropsTheTargetSilentlyAndDestroyingEndsItsGesture)
{
  using CSelector = DataModel::TConstCaptureObjectSelector<IConstCaptureParam, DataModel::Objects::CParamInfo,
                                                            IConstCaptureParam>;
  {
    // Used without a factory or a model, so connecting and disconnecting can be watched directly.
    // The journal is declared after the selector and is therefore destroyed first.
    CSelector selector;
    selector.AddObject(&params[0]);
    selector.SetSelectedIndex(0);
    CEventJournal events(selector);
    // Unlike a write to the index, this fires no event, yet it leaves the selector with index -1
    // and no valid target.
    selector.Disconnect();
    EXPECT_EQ(events.Take(), "");
    EXPECT_EQ(selector.GetSelectedIndex(), -1);
    EXPECT_FALSE(selector.IsTargetValid());
  }
  // Held by pointer so that the test chooses the moment of destruction while listeners are still
  // attached.
  auto selector = std::make_unique<CSelector>();
  selector->AddObject(&params[0]);
  selector->SetSelectedIndex(0);
  params[0].BeginCapture();
  std::string seen;
  // A listener that does not remove itself. CEventJournal would not do here: its destructor goes
  // back to the events of a selector that is already destroyed.
  struct CWord : Core::ICommand
  {
    CWord(std::string& seen, const char* word) : seen(seen), word(word) {}
    void Execute() override { seen += word; }
    std::string& seen;
    const char* word;
  } value(seen, "v"), end(seen, "e");
  selector->GetValueChangedEvent().AddListener(value);
  selector->GetEndCaptureEvent().AddListener(end);
  // The target is still captured, so destruction fires the value event and then the end of the
  // gesture, in the order used when a captured target is left. Listeners are not left with an open
  // gesture.
  selector.reset();
  EXPECT_EQ(seen, "ve");
  // The parameter outlives the selector. Ending its gesture now must not reach the destroyed
  // object.
  params[0].EndCapture();
}

TEST_F(CSkinModelFactoryPropertiesTest, SelectorsAndPropertiesReportWhatTheyLack)
{
  // Each element lacks one thing, either the id or the list, and the message names the field. An
  // empty list attribute counts as a missing one.
  struct Case
  {
    const char* element;
    const char* message;
  } cases[] = {
      {"<PROPERTY/>", "Cannot create property, id field is empty."},
      {"<CONST_PROPERTY_SELECTOR object_ids='x'/>", "Cannot create property selector, id field is empty."},
      {"<PROPERTY_SELECTOR id='ps'/>", "Cannot create property selector, object_ids field is empty."},
      {"<CONST_STRING_SELECTOR string_ids='s0'/>", "Cannot create string selector, id field is empty."},
      {"<STRING_SELECTOR id='ss' string_ids=''/>", "Cannot create string selector, string_ids field is empty."},
      {"<CONST_PARAM_SELECTOR param_ids='p0'/>", "Cannot create param selector, id field is empty."},
      {"<PARAM_SELECTOR id='pp'/>", "Cannot create param selector, param_ids field is empty."},
  };
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.element);
    // The log collects over builds, so it is emptied for the first error to belong to this case.
    log.Clear();
    EXPECT_FALSE(Build(test.element));
    ASSERT_FALSE(Errors().empty());
    EXPECT_EQ(Errors().front(), test.message);
  }
  EXPECT_NE(model.GetObjects().GetObject("ps"), nullptr) << "a selector with an empty list stays, empty";
}

TEST_F(CSkinModelFactoryPropertiesTest, APersistentPropertyIsRecordedEvenWhenItsIdentifierIsTaken)
{
  // The identifier p0 already belongs to a parameter, so the property cannot take it. That is
  // logged as an error but does not fail the read, and the next property is still made.
  EXPECT_TRUE(Build("<PROPERTY id='p0' persistent='true'/><PROPERTY id='prop' name='Shape'/>"));
  EXPECT_EQ(Errors(), std::vector<std::string>{"'p0' : this object identifier already exists, use another identifier."});
  EXPECT_STREQ(Get<DataModel::IConstCaptureCustomProperty>("prop").GetInfo().GetName(), "Shape");
  // The persistent entry is made under the identifier even though the property itself was refused,
  // so p0 is found among the persistent objects.
  EXPECT_NE(model.GetPersistentObjects().GetObject("p0"), nullptr);
}
} // namespace
} // namespace Korva::AppEngine
