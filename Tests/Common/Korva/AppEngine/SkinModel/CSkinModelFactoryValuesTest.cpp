/*
 * Checks that XML model text becomes working parameters, curves, surfaces, strings, animators and
 * histories, and that unusable text is reported with the expected messages. The text goes through
 * a CSkinModelFactory, mostly by way of the fixture's Build, which fills the model; a test then
 * finds objects by id, writes to their inputs and reads back values, change events and logged
 * errors. Model and log last for the whole test, so a test that builds again clears the model
 * first, and also the log where it goes on to compare messages. Counting helpers stand in for the
 * script engine and listen to change events.
 */
#include "Korva/AppEngine/ScriptEngine/IAppScriptEngine.h"
#include "Korva/AppEngine/ScriptEngine/IAppScriptEngineFactory.h"
#include "Korva/AppEngine/SkinModel/CSkinModel.h"
#include "Korva/AppEngine/SkinModel/CSkinModelFactory.h"
#include "Korva/AppEngine/SkinModel/TConnectCommand.h"
#include "Korva/AppEngine/SkinParser/CSkinParser.h"
#include "Korva/CoreUtilities/CMemMessageLog.h"
#include "Korva/DataModel/Objects/Params/CCaptureParam.h"
#include "Korva/DataModel/Objects/Params/CCaptureParamAnimation.h"

#include "Common/Korva/DataModel/ProxyTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace Korva::AppEngine {
namespace {
using DataModel::IConstCaptureCurve;
using DataModel::IConstCaptureParam;
using DataModel::IConstCaptureString;
using DataModel::IConstCaptureSurface;
using DataModel::Objects::CCaptureParam;

// Counts the runs of the commands it compiles and records where each was
// said to come from.
class CCountingScriptEngine : public IAppScriptEngine
{
public:
  // Holds a reference to the engine's counter rather than a count of its own, so a test can read
  // one total for the scripts of several objects. The engine therefore has to be alive whenever a
  // command executes.
  struct CCounter : Core::ICommand
  {
    explicit CCounter(int& runs) : runs(runs) {}
    void Execute() override { ++runs; }
    int& runs;
  };
  void Disconnect() override {}
  // The methods a test does not look at report success, so that a failed build can be put down to
  // the model text and not to this engine.
  bool AddScriptFile(const char*, Core::IMessageLog*) override { return true; }
  bool AddScriptCode(const char*, const char*, Core::IMessageLog*, int) override { return true; }
  Core::ICommand* CompileCommand(const char* text, const char* name, const char*, int line) override
  {
    // The entry is stored before the outcome is decided, so a script that fails to compile is
    // listed too. Its form is name@line:text, for example "p@1:Print(1)".
    compiled.push_back(std::string(name) + "@" + std::to_string(line) + ":" + text);
    // The text "broken" plays the script that does not compile and yields null. Other texts get a
    // new command; the engine keeps no pointer to it.
    return std::string(text) == "broken" ? nullptr : new CCounter(runs);
  }
  bool Build(Core::IMessageLog*) override { return true; }
  bool PreCompileModel(const IConstAppObjectsDictionary&, Core::IMessageLog*) override { return true; }
  bool BuildScriptModel(IConstAppObjectsDictionary&, Core::IMessageLog*) override { return true; }
  bool SetObjectClass(const char*, const char*) override { return true; }

  std::vector<std::string> compiled;
  int runs = 0;
};

class CCountingScriptEngineFactory : public IAppScriptEngineFactory
{
public:
  // A further call overwrites the pointer, so a test sees the engine made last. It stays null
  // until a build has asked for an engine.
  IAppScriptEngine* CreateEngine(const ScriptEngineOptions&) override
  {
    engine = new CCountingScriptEngine();
    return engine;
  }
  CCountingScriptEngine* engine = nullptr; // owned by the model
};

// A model with a manual timer provider and two parameters a and b (0 to 1)
// that formulas and value objects may name; each document is read in one
// pass, which exposes everything, unless a case reads it with a pre-pass.
class CSkinModelFactoryValuesTest : public ::testing::Test
{
protected:
  // Runs before each test, and is called again by hand after model.Clear() where a document needs
  // a and b once more. It registers the parameters but does not reset their values, so a value
  // written earlier in the test survives.
  void SetUp() override
  {
    // The first pair is spelled out to fix the element type; the second braces convert to it.
    for (auto& [id, param] : {std::pair{"a", &a}, {"b", &b}})
    {
      param->GetWritableInfo().SetMax(1);
      ASSERT_TRUE(model.AddParam(id, param, nullptr, 0));
    }
  }
  // Makes a new factory per call, so nothing a factory remembers carries over to the next
  // document; what was created is found in the model afterwards. The elements need no root of
  // their own, and the result is the factory's verdict on the whole text.
  bool Build(const std::string& elements, bool runPrePass = false)
  {
    CSkinModelFactory factory(&log, &parser, &model, nullptr);
    factory.SetScriptEngineFactory(engines);
    return factory.ParseModelText(("<MODEL>" + elements + "</MODEL>").c_str(), runPrePass);
  }
  // Returns the error texts in the order they were logged, leaving out other message types. They
  // are copies, so they stay usable after log.Clear().
  std::vector<std::string> Errors() const
  {
    std::vector<std::string> texts;
    for (int i = 0; i < log.GetMessageCount(); ++i)
      if (log.GetMessageType(i) == Core::IMessageLog::kError)
        texts.emplace_back(log.GetMessageText(i));
    return texts;
  }
  template <class E>
  E* Find(const char* id) const
  {
    return GetTypedObject<E>(model.GetObjects(), id, false);
  }
  double ValueOf(const char* id) const
  {
    // An object that is absent or not a parameter gives -1234, which no test expects, so the
    // comparison fails with a readable number instead of a null pointer being followed.
    const IConstCaptureParam* param = Find<IConstCaptureParam>(id);
    return param != nullptr ? param->GetValue() : -1234.0;
  }
  std::string TextOf(const char* id) const
  {
    const IConstCaptureParam* param = Find<IConstCaptureParam>(id);
    if (param == nullptr)
      return "<none>";
    // The caller owns this array, so it is copied before being released. Deleting a null pointer
    // is harmless, which is why the null case needs no branch.
    char* text = param->GetValueAsText();
    std::string copy = text != nullptr ? text : "";
    delete[] text;
    return copy;
  }

  // Declaration order matters here: members are destroyed in reverse, so the model goes first,
  // while the timers, the log and the two registered parameters it was given still exist.
  CCaptureParam a, b;
  CoreUtilities::CMemMessageLog log;
  CSkinParser parser{&log};
  DataModel::Testing::CManualTimers timers;
  CSkinModel model{&timers, nullptr, nullptr, &log};
  // Borrowed, and read by Build, so a test that wants scripts has to set it before building. Left
  // null, the factory is handed no engine factory.
  IAppScriptEngineFactory* engines = nullptr;
};

// Counts the notifications of one event.
struct CEventCounter : Core::ICommand
{
  // The listener is registered for exactly the lifetime of this object. The event has to outlive
  // it, so the model must not be cleared while a counter is still in scope.
  explicit CEventCounter(Core::IEventProvider& event) : event(event) { event.AddListener(*this); }
  ~CEventCounter() override { event.RemoveListener(this); }
  void Execute() override { ++count; }
  Core::IEventProvider& event;
  int count = 0;
};

// The rows set a and b before building and so check the first evaluation; the part after the loop
// changes a afterwards and checks the update.
TEST_F(CSkinModelFactoryValuesTest, AFormulaParamFollowsTheParamsItNamesWithOneNotificationPerChange)
{
  struct Case
  {
    const char* formula;
    double a, b;
    double expected;
  } cases[] = {
      {"a*2", 0.25, 0.0, 0.5},
      {"a+a*b", 0.5, 0.5, 0.75}, // a twice: one binding writes both occurrences
      {"max(a,b)-1", 0.2, 0.7, -0.3},
      {"3", 0.0, 0.0, 3.0},
  };
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.formula);
    // The rows reuse the id f, which would otherwise count as a duplicate, and clearing makes it
    // necessary to register a and b again.
    model.Clear();
    SetUp();
    a.SetValue(test.a);
    b.SetValue(test.b);
    ASSERT_TRUE(Build(std::string("<FORMULA_PARAM id='f' formula='") + test.formula + "'/>"));
    // Compared with a tolerance because sums such as 0.7 - 1 are not exact in binary. The results
    // -0.3 and 3 also show that a formula's value is not held to the range 0 to 1 of its inputs.
    EXPECT_NEAR(ValueOf("f"), test.expected, 1e-12);
  }
  model.Clear();
  SetUp();
  a.SetValue(0.25);
  ASSERT_TRUE(Build("<FORMULA_PARAM id='f' formula='a*2'/>"));
  // Attached after the build, so notifications sent while the object was being set up are not
  // counted. The single write moves f from 0.5 to 2.
  CEventCounter changes(Find<IConstCaptureParam>("f")->GetValueChangedEvent());
  a.SetValue(1.0);
  EXPECT_DOUBLE_EQ(ValueOf("f"), 2.0);
  EXPECT_EQ(changes.count, 1);
  // This test never clears the log, so the check covers the rows of the table as well.
  EXPECT_TRUE(Errors().empty());
}

TEST_F(CSkinModelFactoryValuesTest, FormulaCurvesAndSurfacesFollowTheModelCurvesTheyCall)
{
  ASSERT_TRUE(Build("<CURVE id='shape' y_default='0.5'/>"
                    "<FORMULA_CURVE id='doubled' variable='t' formula='shape(t)*2+a'/>"
                    "<FORMULA_SURFACE id='plane' x_variable='u' y_variable='v' formula='u*v+shape(u)'/>"));
  const IConstCaptureCurve* doubled = Find<IConstCaptureCurve>("doubled");
  const IConstCaptureSurface* plane = Find<IConstCaptureSurface>("plane");
  ASSERT_NE(doubled, nullptr);
  ASSERT_NE(plane, nullptr);
  // The curve shape is 0.5 everywhere and a is still 0, so doubled is 0.5*2+0 = 1 and plane at (2,
  // 3) is 2*3+0.5 = 6.5.
  EXPECT_DOUBLE_EQ(doubled->GetValue().Evaluate(0.3), 1.0);
  EXPECT_DOUBLE_EQ(plane->GetValue().Evaluate(2.0, 3.0), 6.5);

  auto* shape = Find<DataModel::ICaptureCurve>("shape");
  ASSERT_NE(shape, nullptr);
  // The cast only drops the const added by the local pointer; Find returned a non-const one, and
  // the event is reached through that.
  CEventCounter changes(const_cast<IConstCaptureCurve*>(doubled)->GetValueChangedEvent());
  shape->SetValue(Math::CConstantFunction(0.1));
  a.SetValue(1.0);
  // With shape at 0.1 and a at 1 the results are 0.1*2+1 = 1.2 and 2*3+0.1 = 6.1. The formulas
  // call the model's curve afresh and keep no copy of its earlier function.
  EXPECT_DOUBLE_EQ(doubled->GetValue().Evaluate(0.3), 1.2);
  EXPECT_DOUBLE_EQ(plane->GetValue().Evaluate(2.0, 3.0), 6.1);
  // One notification for the new shape and one for the new a.
  EXPECT_EQ(changes.count, 2);
  EXPECT_TRUE(Errors().empty());
}

// Clipping is the default, and of the spellings tried only "false" turns it off: "0" still clips.
// The rows name neither a nor b, so clearing the model is enough between them.
TEST_F(CSkinModelFactoryValuesTest, AParamStartsAtItsDefaultAndClipsUnlessClipValueIsFalse)
{
  struct Case
  {
    const char* clip;
    double expected; // after a write of 7 into a 0..2 parameter
  } cases[] = {{"", 2.0}, {"clip_value='0'", 2.0}, {"clip_value='true'", 2.0}, {"clip_value='false'", 7.0}};
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.clip);
    model.Clear();
    ASSERT_TRUE(Build(std::string("<PARAM id='p' max='2' default='1.5' ") + test.clip + "/>"));
    EXPECT_DOUBLE_EQ(ValueOf("p"), 1.5);
    Find<DataModel::ICaptureParam>("p")->SetValue(7.0);
    EXPECT_DOUBLE_EQ(ValueOf("p"), test.expected);
  }
}

// A default given without "max" is kept: the range then ends at 1, or at the
// default past 1. A "max" given, or no default, leaves the range as written.
TEST_F(CSkinModelFactoryValuesTest, ADefaultWithoutAMaximumIsKeptInsideTheRange)
{
  // A given maximum wins over the default: 0.4 with max 0.2 starts at 0.2, and with max 0 it
  // starts at 0. A default of 7 without a maximum moves the maximum to 7. A negative default does
  // not raise it: -0.5 with min -1 keeps the maximum of 0 that a parameter without a default has.
  const struct
  {
    const char* attributes;
    double value;
    double max;
  } cases[] = {
      {"default='0.4'", 0.4, 1.0},
      {"default='7'", 7.0, 7.0},
      {"min='-1' default='0.5'", 0.5, 1.0},
      {"type='integer' default='3'", 3.0, 3.0},
      {"default='0.4' max='0.2'", 0.2, 0.2},
      {"default='0.4' max='0'", 0.0, 0.0},
      {"", 0.0, 0.0},
      {"default='-0.5' min='-1'", -0.5, 0.0},
  };
  for (const auto& test : cases)
  {
    SCOPED_TRACE(test.attributes);
    model.Clear();
    ASSERT_TRUE(Build(std::string("<PARAM id='p' ") + test.attributes + "/>"));
    EXPECT_DOUBLE_EQ(ValueOf("p"), test.value);
    EXPECT_DOUBLE_EQ(Find<IConstCaptureParam>("p")->GetInfo().GetMax(), test.max);
  }
}

// The messages are compared word for word, so rewording one in the factory means changing its row
// here. An empty id counts as a missing one.
TEST_F(CSkinModelFactoryValuesTest, AMissingIdentifierOrFormulaIsReportedWithItsElementsMessage)
{
  struct Case
  {
    const char* element;
    const char* message;
  } cases[] = {
      {"<PARAM/>", "Cannot create parameter, id field is empty."},
      {"<PARAM id=''/>", "Cannot create parameter, id field is empty."},
      {"<FORMULA_PARAM formula='1'/>", "Cannot create param, id field is empty."},
      {"<FORMULA_PARAM id='f'/>", "Cannot create param, invalid formula."},
      {"<FORMULA_PARAM id='f' formula='1+'/>", "Cannot create param, invalid formula."},
      {"<PARAM_ANIMATOR id='m'/>", "Cannot create parameter animator, id or param_id field is empty."},
      {"<PARAM_ANIMATOR param_id='a'/>", "Cannot create parameter animator, id or param_id field is empty."},
      {"<CURVE/>", "Cannot create curve, id field is empty."},
      {"<FORMULA_CURVE formula='x'/>", "Cannot create curve, id field is empty."},
      {"<FORMULA_CURVE id='c' formula='x*('/>", "Cannot create curve, invalid formula."},
      {"<CURVE_FROM_PARAM_OVER_TIME param_id='a'/>", "Cannot create curve, id field is empty."},
      {"<CURVE_VALUE_PARAM curve_id='c'/>", "Cannot create curve, id field is empty."},
      {"<SURFACE/>", "Cannot create surface, id field is empty."},
      {"<FORMULA_SURFACE id='s' formula=')'/>", "Cannot create surface, invalid formula."},
      {"<SURFACE_FROM_CURVE_OVER_TIME/>", "Cannot create surface, id field is empty."},
      {"<SURFACE_VALUE_PARAM/>", "Cannot create surface, id field is empty."},
      {"<STRING/>", "Cannot create string, id field is empty."},
  };
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.element);
    // Needed for each row, because the first logged error is the one compared and must not come
    // from an earlier row.
    log.Clear();
    model.Clear();
    EXPECT_FALSE(Build(test.element));
    const std::vector<std::string> errors = Errors();
    // Stops the test before front() is called on an empty list.
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.front(), test.message);
  }
}

TEST_F(CSkinModelFactoryValuesTest, AnUnusedIdentifierCreatesNothingButAnInvalidFormulaIsStillReported)
{
  // With the pre-pass only what the document refers to is exposed: a
  // declaration nobody names is skipped.
  const std::string unused = "<PARAM id='p' persistent='false'/><CURVE id='c'/><STRING id='s'/>"
                             "<FORMULA_PARAM id='f' formula='a'/>";
  // The formula of f is valid and a exists, so f is left out only because nothing refers to it.
  // Skipping is not a failure: the parse still returns true.
  EXPECT_TRUE(Build("<EXPOSED_OBJECTS object_ids='other'/>" + unused, true));
  for (const char* id : {"p", "c", "s", "f"})
    EXPECT_EQ(model.GetObjects().GetObject(id), nullptr) << id;
  // The second pass of a document whose pre-pass exposed other things only.
  model.Clear();
  log.Clear();
  // The two passes are run by hand on one factory, since what the first pass exposed has to be
  // remembered for the second. Build makes a new factory per call and could not split them.
  CSkinModelFactory factory(&log, &parser, &model, nullptr);
  ASSERT_TRUE(factory.PreParseModelText("<MODEL><EXPOSED_OBJECTS object_ids='other'/></MODEL>"));
  // Nothing exposes g, so it would not be created anyway, yet its formula is checked and fails the
  // parse.
  EXPECT_FALSE(factory.ParseModelText("<MODEL><FORMULA_PARAM id='g' formula='*'/></MODEL>", true));
  EXPECT_EQ(Errors().front(), "Cannot create param, invalid formula.");
}

TEST_F(CSkinModelFactoryValuesTest, CurvesAndSurfacesStartAsConstantsOfTheirLastAxisDefault)
{
  ASSERT_TRUE(Build("<CURVE id='c' x_max='10' y_min='-1' y_default='0.5' name='Shape'/>"
                    "<SURFACE id='s' z_default='0.25'/>"
                    "<STRING id='t' default='hello'/>"));
  const IConstCaptureCurve* curve = Find<IConstCaptureCurve>("c");
  ASSERT_NE(curve, nullptr);
  // A constant gives the same value at any point, so the arguments here and for the surface below
  // are arbitrary. The curve takes its constant from y_default, the surface from z_default.
  EXPECT_DOUBLE_EQ(curve->GetValue().Evaluate(3.0), 0.5);
  EXPECT_DOUBLE_EQ(curve->GetInfo().GetXInfo().GetMax(), 10.0);
  EXPECT_DOUBLE_EQ(curve->GetInfo().GetYInfo().GetMin(), -1.0);
  EXPECT_STREQ(curve->GetInfo().GetName(), "Shape");
  EXPECT_DOUBLE_EQ(Find<IConstCaptureSurface>("s")->GetValue().Evaluate(1.0, 2.0), 0.25);
  EXPECT_STREQ(Find<IConstCaptureString>("t")->GetValue(), "hello");
}

TEST_F(CSkinModelFactoryValuesTest, ValueParamsReadTheirCurveOrSurfaceAndAMissingEndKeepsWhatWasQueued)
{
  a.SetValue(0.5);
  b.SetValue(0.25);
  ASSERT_TRUE(Build("<FORMULA_CURVE id='square' formula='x*x'/>"
                    "<FORMULA_SURFACE id='sum' formula='x+y'/>"
                    "<CURVE_VALUE_PARAM id='cv' curve_id='square' x_param_id='a'/>"
                    "<SURFACE_VALUE_PARAM id='sv' surface_id='sum' x_param_id='a' y_param_id='b'/>"));
  // With a = 0.5 and b = 0.25, square gives 0.25 and sum gives 0.75. Raising a to 1 gives 1 and
  // 1.25 without another build.
  EXPECT_DOUBLE_EQ(ValueOf("cv"), 0.25);
  EXPECT_DOUBLE_EQ(ValueOf("sv"), 0.75);
  a.SetValue(1.0);
  EXPECT_DOUBLE_EQ(ValueOf("cv"), 1.0);
  EXPECT_DOUBLE_EQ(ValueOf("sv"), 1.25);

  log.Clear();
  model.Clear();
  SetUp();
  // Both value objects lack x_param_id. The curve one also names a curve that does not exist,
  // which adds a third error, while sum does exist and adds none.
  EXPECT_FALSE(Build("<FORMULA_SURFACE id='sum' formula='x+y'/>"
                     "<CURVE_VALUE_PARAM id='half' curve_id='nothing'/>"
                     "<SURFACE_VALUE_PARAM id='halfs' surface_id='sum' y_param_id='b'/>"));
  EXPECT_NE(Find<IConstCaptureParam>("half"), nullptr) << "the object stays in the model";
  const std::vector<std::string> expected = {
      "Cannot create curve, an id field is missing.",
      "Cannot create surface, an id field is missing.",
      "nothing: Unknown identifier (object does not exist).",
  };
  // Order is part of the check: the two missing-field errors come up while elements are read, the
  // unknown identifier only when connections are made. Only the leading entries are compared, so
  // later errors do not fail the test.
  const std::vector<std::string> errors = Errors();
  ASSERT_GE(errors.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(errors.begin(), errors.begin() + expected.size()), expected)
      << "the queued curve connection still runs at the link stage";
}

TEST_F(CSkinModelFactoryValuesTest, AParamAnimatorGlidesItsTargetOverItsDuration)
{
  struct Case
  {
    const char* duration;
    // A missing or negative duration falls back to 250 ms.
    double expectedDurationMs;
  } cases[] = {{"", 250.0}, {"duration_ms='-1'", 250.0}, {"duration_ms='1000'", 1000.0}};
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.duration);
    model.Clear();
    SetUp();
    // The row before left a at 1 and SetUp does not reset it, so the glide needs its start value
    // written again.
    a.SetValue(0.0);
    ASSERT_TRUE(Build(std::string("<PARAM_ANIMATOR id='m' param_id='a' type='boolean' ") + test.duration + "/>"));
    auto* animator = dynamic_cast<DataModel::Objects::CCaptureParamAnimation*>(Find<DataModel::ICaptureParam>("m"));
    ASSERT_NE(animator, nullptr);
    EXPECT_DOUBLE_EQ(animator->GetLink().GetDuration(), test.expectedDurationMs);
    EXPECT_EQ(animator->GetInfo().GetType(), DataModel::Objects::kBoolean);

    // Half the duration later the target is half way there.
    uint64_t now = 1000ull * 1000000ull;
    // The clock counts nanoseconds and is replaced before the glide starts, so start and progress
    // are measured on the same clock. The lambda refers to the local variable now, so ticks have
    // to stay inside this loop body.
    animator->GetLink().SetClock([&now] { return now; });
    animator->SetValue(1.0);
    // For the 1000 ms row this adds 500 ms, which puts a at 0.5. The next step adds a full
    // duration, going 500 ms past the end, and a must stop at exactly 1.
    now += static_cast<uint64_t>(test.expectedDurationMs / 2) * 1000000ull;
    timers.Tick();
    EXPECT_NEAR(a.GetValue(), 0.5, 1e-6);
    now += static_cast<uint64_t>(test.expectedDurationMs) * 1000000ull;
    timers.Tick();
    EXPECT_DOUBLE_EQ(a.GetValue(), 1.0);
  }
}

TEST_F(CSkinModelFactoryValuesTest, AHistoryKeepsFiveSecondsByDefaultAndItsPausedSettingReadsAsText)
{
  // Read with a pre-pass, so what is created depends on the list. The curve h is not listed
  // itself, but hs names it as its source and h.paused belongs to it, so it has to exist.
  ASSERT_TRUE(Build("<CURVE_FROM_PARAM_OVER_TIME id='h' param_id='a' name='History' comment='of a'/>"
                    "<SURFACE_FROM_CURVE_OVER_TIME id='hs' curve_id='h' duration_ms='2000' paused='true'/>"
                    "<EXPOSED_OBJECTS object_ids='hs;h.paused;hs.paused'/>",
                    true));
  const IConstCaptureCurve* history = Find<IConstCaptureCurve>("h");
  ASSERT_NE(history, nullptr);
  // The axis is in seconds and runs back into the past: no duration gives -5, and duration_ms 2000
  // gives -2 for the surface below.
  EXPECT_DOUBLE_EQ(history->GetInfo().GetXInfo().GetMin(), -5.0);
  EXPECT_STREQ(history->GetInfo().GetName(), "History");
  EXPECT_STREQ(history->GetInfo().GetDescription(), "of a");
  ASSERT_NE(Find<IConstCaptureSurface>("hs"), nullptr);
  EXPECT_DOUBLE_EQ(Find<IConstCaptureSurface>("hs")->GetInfo().GetXInfo().GetMin(), -2.0);
  EXPECT_EQ(TextOf("h.paused"), "running");
  EXPECT_EQ(TextOf("hs.paused"), "paused");
  // Writing 1 to the setting pauses the history, and the text follows the value.
  Find<DataModel::ICaptureParam>("h.paused")->SetValue(1.0);
  EXPECT_EQ(TextOf("h.paused"), "paused");
  EXPECT_TRUE(Errors().empty());

  model.Clear();
  SetUp();
  ASSERT_TRUE(Build("<CURVE_FROM_PARAM_OVER_TIME id='h' param_id='a'/><EXPOSED_OBJECTS object_ids='h'/>", true));
  ASSERT_NE(Find<IConstCaptureCurve>("h"), nullptr);
  EXPECT_EQ(Find<IConstCaptureParam>("h.paused"), nullptr) << "only when the exposure holds it";
}

TEST_F(CSkinModelFactoryValuesTest, AnOverTimeObjectWithoutATimerIsReportedInsteadOfCreated)
{
  // A separate model, because the fixture's own one has a timer provider. It shares the log, so
  // Errors() still sees its messages.
  CSkinModel untimed{nullptr, nullptr, nullptr, &log};
  CSkinModelFactory factory(&log, &parser, &untimed, nullptr);
  // The model has no parameter x either, but the missing timer has to be the first error reported.
  EXPECT_FALSE(factory.ParseModelText("<MODEL><CURVE_FROM_PARAM_OVER_TIME id='h' param_id='x'/></MODEL>", false));
  EXPECT_EQ(Errors().front(), "h: cannot sample over time, the model has no timer.");
  EXPECT_EQ(untimed.GetObjects().GetObject("h"), nullptr);
}

TEST_F(CSkinModelFactoryValuesTest, DuplicatesFailExceptAStringWhoseDescriptionWasRead)
{
  // a and b are the fixture's.
  EXPECT_FALSE(Build("<PARAM id='a'/><FORMULA_PARAM id='b' formula='1'/><CURVE id='c'/><CURVE id='c'/>"));
  const std::vector<std::string> errors = Errors();
  for (const char* id : {"a", "b", "c"})
  {
    const std::string duplicate = std::string("'") + id + "' : this object identifier already exists, use another identifier.";
    EXPECT_NE(std::find(errors.begin(), errors.end(), duplicate), errors.end()) << id;
  }
  log.Clear();
  model.Clear();
  // A repeated STRING logs an error but does not fail the parse, so the return value alone does
  // not reveal it.
  EXPECT_TRUE(Build("<STRING id='s'/><STRING id='s' persistent='true'/>"));
  ASSERT_EQ(Errors().size(), 1u) << "the dictionary's duplicate report";
}

TEST_F(CSkinModelFactoryValuesTest, AValueChangedScriptRunsOnEveryChangeUntilTheModelDisconnects)
{
  CCountingScriptEngineFactory factory;
  engines = &factory;
  // The maximum of 10 lets 3, 4 and 5 through unclipped; values clipped to the same limit would
  // not count as changes.
  ASSERT_TRUE(Build("<PARAM id='p' max='10'\n"
                    "  on_value_changed_script='Print(1)'/>\n"
                    "<PARAM id='q' on_value_changed_script='broken'/>"));
  ASSERT_NE(factory.engine, nullptr);
  // The parser stands on the element's last line; the script starts one before.
  EXPECT_EQ(factory.engine->compiled, (std::vector<std::string>{"p@1:Print(1)", "q@2:broken"}));
  auto* p = Find<DataModel::ICaptureParam>("p");
  // Of the three writes the second repeats the value 3, which leaves two changes and so two runs.
  p->SetValue(3.0);
  p->SetValue(3.0);
  p->SetValue(4.0);
  EXPECT_EQ(factory.engine->runs, 2) << "changes only";
  Find<DataModel::ICaptureParam>("q")->SetValue(1.0);
  EXPECT_EQ(factory.engine->runs, 2) << "a script that does not compile runs nothing";
  // Disconnecting stops the scripts but destroys neither p nor the engine, both of which are still
  // used below.
  model.DisconnectAll();
  p->SetValue(5.0);
  EXPECT_EQ(factory.engine->runs, 2);
}

TEST_F(CSkinModelFactoryValuesTest, ExposedValuesJoinTheExportListAndPersistentOnesThePersistenceSet)
{
  ASSERT_TRUE(Build("<PARAM id='p' exposed='true' persistent='true'/><STRING id='s' exposed='true'/>"));
  EXPECT_TRUE(model.GetExportList().IsExposed("p"));
  EXPECT_TRUE(model.GetExportList().IsExposed("s"));
  EXPECT_NE(model.GetPersistentObjects().GetObject("p"), nullptr);
  // The string is exposed but not marked persistent, so being exposed alone does not put a value
  // in the persistence set.
  EXPECT_EQ(model.GetPersistentObjects().GetObject("s"), nullptr);
}
} // namespace
} // namespace Korva::AppEngine
