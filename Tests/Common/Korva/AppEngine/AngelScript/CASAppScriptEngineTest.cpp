/*
 * Runs short AngelScript snippets against a model of parameters, strings, curves, surfaces,
 * groups, collections and events, then checks both what the script saw and what the C++ objects
 * hold. A test adds its model objects first, starts the engine with a module of declarations, and
 * runs code that uses that module's globals. Where something has to happen between setting up the
 * engine and building the module, such as naming a class or making a command, Begin and Finish
 * take the place of Start. Many tests then take objects, the connection or the thread away and
 * expect an exception in the script, with the model unchanged.
 */
#include "ScriptModelFixture.h"
#include "Korva/GUI/GenericPropertyValueWrapper.h"

#include "Korva/AngelScriptEngine/CASCommand.h"
#include "Korva/AppEngine/AngelScript/CASProxyPool.h"
#include "Korva/Math/Functions/CConstantBinaryFunction.h"
#include "Korva/Math/Functions/CConstantFunction.h"
#include "Korva/Math/Formula/CFunctionFormulaBuilder.h"
#include "Korva/System/Invokers/IThreadInvoker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace Korva::AppEngineAngelScript {
namespace {
using AngelScriptEngine::EScriptCallForm;
using Testing::CScriptModel;

// GoogleTest makes a new instance for each test and call form, so identifiers, globals and the
// numbers in generated class names start afresh every time.
class AppScriptEngineTest : public ::testing::TestWithParam<EScriptCallForm>
{
protected:
  // The type of a global can only be read by index, so the name is turned into one first; a
  // negative index means there is no such global.
  std::string TypeOfGlobal(const char* name)
  {
    AngelScript::asIScriptEngine* engine = model.engine.GetScriptEngine();
    const int index = engine->GetGlobalPropertyIndexByName(name);
    if (index < 0)
      return "<none>";
    int typeId = 0;
    engine->GetGlobalPropertyByIndex(index, nullptr, nullptr, &typeId);
    // The second argument asks for the namespace as well, which is why the tests compare with
    // Kv::Param and not with Param.
    return engine->GetTypeDeclaration(typeId, true);
  }

  CScriptModel model;
};

// Nothing named b is added to the model. The global b and its generated class come from the dotted
// identifiers b.x and b.y alone.
TEST_P(AppScriptEngineTest, TopLevelObjectsAreGlobalsAndChildrenHandleProperties)
{
  auto& a = model.AddParam("a", 1);
  auto& x = model.AddParam("b.x", 2);
  auto& y = model.AddParam("b.y", 3);
  ASSERT_TRUE(model.Start(GetParam(), "int g_unused;")) << model.Messages();
  EXPECT_EQ(TypeOfGlobal("a"), "Kv::Param");
  EXPECT_EQ(TypeOfGlobal("b"), "Kv::_ObjectClass1");
  // From a = 1, b.x = 2 and b.y = 3 the script makes a = 5, b.x = 2 + 1 = 3 and b.y = 3 * 2 = 6,
  // so b.y shows that the script reads back a value it has just written.
  ASSERT_TRUE(model.Run("a = 5; b.x += 1; b.y = b.x * 2;")) << model.Messages();
  EXPECT_EQ(a.GetValue(), 5);
  EXPECT_EQ(x.GetValue(), 3);
  EXPECT_EQ(y.GetValue(), 6);
  // The children are read-only: a script cannot replace one.
  EXPECT_FALSE(model.Run("@b.x = null;"));

  // The assignment p = 9 has no @, so it writes through the handle into b.x and does not redirect
  // p. The last comparison checks that the lookup by identifier and the member access lead to the
  // same proxy.
  EXPECT_EQ(model.Evaluate(R"(
    Kv::Param@ p = cast<Kv::Param>(getObjectById("b.x"));
    p = 9;
    return (getObjectById("b") is null ? "null" : "b") + " " + (getObjectById("b.nothing") is null)
      + " " + (getObjectById("") is null) + " " + (getObjectById("zz") is null)
      + " " + (cast<Kv::Object>(getObjectById("b.x")) is cast<Kv::Object>(b.x));)"),
            "b true true true true");
  EXPECT_EQ(x.GetValue(), 9);
}

TEST_P(AppScriptEngineTest, ObjectIdsAnswerNullBeforeTheScriptsHaveAModule)
{
  model.AddParam("a", 1);
  // The steps are spelled out because Start would also build a module. Here the parameter is
  // registered and connected, yet the lookup still has to answer null.
  model.engine.GetEngine().SetCallForm(GetParam());
  ASSERT_TRUE(model.engine.Initialize(nullptr));
  model.engine.RegisterObjectTypes(model.objects, nullptr);
  model.engine.Connect(model.objects, nullptr);
  EXPECT_EQ(model.engine.GetObjectById("a").GetRef(), nullptr);
}

TEST_P(AppScriptEngineTest, EqualStructuresShareOneGeneratedClassAndDefaultIsRenamedApart)
{
  for (const char* group : {"g1", "g2", "g3"})
  {
    model.AddGroup(group);
    model.AddParam(std::string(group) + ".p", 0);
    model.AddParam(std::string(group) + ".q", 0);
  }
  model.AddParam("g3.r", 0);
  auto& renamed = model.AddParam("h.default", 1);
  auto& real = model.AddParam("h.defaultValue", 2);
  ASSERT_TRUE(model.Start(GetParam(), "int g_unused;")) << model.Messages();
  // g1 and g2 both hold p and q and share a class; g3 also holds r and needs a second one. The
  // number counts groups and plain objects together, so h gets 3 although it is the first plain
  // object.
  EXPECT_EQ(TypeOfGlobal("g1"), "Kv::_GroupClass1");
  EXPECT_EQ(TypeOfGlobal("g2"), "Kv::_GroupClass1");
  EXPECT_EQ(TypeOfGlobal("g3"), "Kv::_GroupClass2");
  EXPECT_EQ(TypeOfGlobal("h"), "Kv::_ObjectClass3");
  // The word default is reserved in AngelScript, so the member h.default needs another name. The
  // natural choice, defaultValue, is taken by a real member, so a 1 is appended, and the two
  // assignments must reach different parameters.
  ASSERT_TRUE(model.Run("h.defaultValue1 = 10; h.defaultValue = 20; g3.r = g1.p + 1;")) << model.Messages();
  EXPECT_EQ(renamed.GetValue(), 10);
  EXPECT_EQ(real.GetValue(), 20);
  // getObjectById takes the model's names and finds the renamed member.
  EXPECT_EQ(model.Evaluate(R"(
    return "" + (cast<Kv::Object>(getObjectById("h.default")) is cast<Kv::Object>(h.defaultValue1))
      + " " + (cast<Kv::Object>(getObjectById("h.defaultValue")) is cast<Kv::Object>(h.defaultValue))
      + " " + (getObjectById("h.defaultValue1") is null);)"),
            "true true true");
}

TEST_P(AppScriptEngineTest, ValueOperatorsReadAndWriteTheModel)
{
  auto& p = model.AddParam("p", 0.5);
  model.AddParam("ro", 4, false);
  auto& s = model.AddString("s", "ab");
  model.AddString("t", "cd");
  auto& c = model.AddCurve("c", ::CreateFunctionFromFormula("x*2", "x"));
  auto& d = model.AddCurve("d", new Math::CConstantFunction(7));
  ASSERT_TRUE(model.Start(GetParam(), "int g_unused;")) << model.Messages();

  // The rows run in order on one model, so a row sees what earlier ones left unless it sets its
  // values first. In the string rows s starts as "ab", grows to "abx" and then "abxcd", and is
  // overwritten with "cd", which is the value checked after the loop. For p the steps 3 - 1 = 2, 2
  // * 4 = 8, 8 / 2 = 4 and 4 - 1 = 3 give "3". The postfix p++ yields the value after the
  // increment, 1.5, and dividing p by zero gives a huge value instead of a script exception.
  const struct
  {
    const char* code;
    const char* expected;
  } cases[] = {
      {"double v = p++; return \"\" + v + \" \" + p;", "1.5 1.5"},
      {"p = true; double t = p; p = false; return \"\" + t + \" \" + p;", "1 0"},
      {"p = 3; return \"\" + (2 - p) + \" \" + (p - 2) + \" \" + (p * 2) + \" \" + (p / 2);", "-1 1 6 1.5"},
      {"p = 3; p -= 1; p *= 4; p /= 2; p--; return \"\" + p;", "3"},
      {"p = 1; p /= 0; return \"\" + (p > 1e300);", "true"},
      {"double r = ro; return \"\" + r + \" \" + (ro + 1);", "4 5"},
      {"s += \"x\"; s += t; string u = s + \"!\"; return u + \" \" + (s + t);", "abxcd! abxcdcd"},
      {"s = t; return \"\" + s;", "cd"},
      {"return \"\" + c(0.5) + \" \" + d(100);", "1 7"},
  };
  for (const auto& test : cases)
  {
    EXPECT_EQ(model.Evaluate(test.code), test.expected) << test.code;
  }
  EXPECT_FALSE(model.Run("ro = 1;")); // read-only: no assignment
  EXPECT_EQ(s.GetValue(), std::string("cd"));

  // A curve assigned from another holds a copy of its function.
  ASSERT_TRUE(model.Run("d = c;")) << model.Messages();
  EXPECT_EQ(d.GetValue().Evaluate(3), 6);
  c.SetValue(Math::CConstantFunction(1));
  // c now gives 1 everywhere, so d would read 1 here if the two still shared a function; its own
  // copy of x*2 gives 3 * 2 = 6.
  EXPECT_EQ(d.GetValue().Evaluate(3), 6);
  (void)p;
}

// Custom properties holding a real value, a curve: an assignment hands the
// target the source's value (sharing its function), a read-only source can
// be assigned from, a read-only target takes no assignment, and a curve
// assigned to a property leaves it a copy of the curve's function.
TEST_P(AppScriptEngineTest, PropertiesAssignTheirRealValues)
{
  using CCurveValue = DataModel::Objects::GenericPropertyValueWrapper<Math::IFunction>;
  auto& target = model.AddProperty("target");
  auto& source = model.AddProperty("source");
  auto& fixed = model.AddProperty("fixed", false);
  auto& curve = model.AddCurve("curve", new Math::CConstantFunction(5));
  CCurveValue empty, three, seven;
  three.SetFunction(new Math::CConstantFunction(3));
  seven.SetFunction(new Math::CConstantFunction(7));
  // The target starts without a function, so the 3 found after the first assignment can only have
  // come from the source.
  target.SetValue(empty);
  source.SetValue(three);
  fixed.SetValue(seven);
  ASSERT_TRUE(model.Start(GetParam(), "int g_unused;")) << model.Messages();
  // Asks the value for its function through the interface identifier. A value without one gives
  // -1, which none of the constant functions in this test returns, so a lost function cannot pass
  // for a right answer.
  const auto evaluate = [](const DataModel::Objects::IDynamicPropertyValue& value) {
    const auto* function = static_cast<const Math::IFunction*>(value.GetInterface(Math::IFunction::GetInterfaceId()));
    return function != nullptr ? function->Evaluate(0) : -1.0;
  };

  ASSERT_TRUE(model.Run("target = source;")) << model.Messages();
  EXPECT_TRUE(target.GetValue().IsEqual(source.GetValue()));
  EXPECT_EQ(evaluate(target.GetValue()), 3);
  ASSERT_TRUE(model.Run("target = fixed;")) << model.Messages();
  EXPECT_EQ(evaluate(target.GetValue()), 7);
  EXPECT_FALSE(model.Run("fixed = source;"));
  EXPECT_EQ(evaluate(fixed.GetValue()), 7);

  ASSERT_TRUE(model.Run("target = curve;")) << model.Messages();
  EXPECT_EQ(evaluate(target.GetValue()), 5);
  curve.SetValue(Math::CConstantFunction(6));
  EXPECT_EQ(evaluate(target.GetValue()), 5) << "the property holds a copy";
}

TEST_P(AppScriptEngineTest, SurfacesEvaluateAndCopyAndValuesWithoutSerializerAreNotSaved)
{
  model.AddSurface("s", new Math::CConstantBinaryFunction(2));
  auto& t = model.AddSurface("t", new Math::CConstantBinaryFunction(5));
  model.AddGroup("grp");
  ASSERT_TRUE(model.Start(GetParam(), "int g_unused;")) << model.Messages();
  // t gives 5 before the assignment and 2 after it, whatever the arguments, since both surfaces
  // are constant. SaveTo and LoadFrom report the missing serializers by returning false, not by
  // raising, so the script reaches its return statement.
  EXPECT_EQ(model.Evaluate(R"(string before = "" + t(1, 2); t = s;
    dictionary d;
    return before + " " + t(3, 4) + " " + grp.SaveTo(d) + " " + grp.LoadFrom(d);)"),
            "5 2 false false");
  EXPECT_EQ(t.GetValue().Evaluate(0, 0), 2);
  // Groups without value serializers cannot be copied.
  EXPECT_FALSE(model.Run("grp = grp;"));
  // The same SaveTo call that returned false while connected now raises, because the proxy is
  // checked for a live object before anything else can be reported.
  model.engine.Disconnect();
  EXPECT_FALSE(model.Run("dictionary d; grp.SaveTo(d);"));
  EXPECT_TRUE(model.LogHolds("Dead object access")) << model.Messages();
}

TEST_P(AppScriptEngineTest, ADisconnectedModelRaisesTheDeadObjectException)
{
  model.AddParam("p", 2);
  model.AddString("s", "x");
  ASSERT_TRUE(model.Start(GetParam(), "Kv::Param@ g_kept;")) << model.Messages();
  // With @ the global keeps a handle to the proxy of p, not a copy of its value, so the later read
  // has to go through the proxy.
  ASSERT_TRUE(model.Run("@g_kept = p;"));
  model.engine.Disconnect();
  EXPECT_FALSE(model.Run("double v = g_kept;"));
  EXPECT_TRUE(model.LogHolds("Dead object access")) << model.Messages();
  // Reading p raises before the assignment to v takes place, so v still holds 5 in the catch
  // block.
  EXPECT_EQ(model.Evaluate("double v = 5; try { v = p; } catch { return \"caught \" + v; } return \"not\";"), "caught 5");
  EXPECT_EQ(model.Evaluate("try { s = \"y\"; } catch { return getExceptionInfo(); } return \"not\";"),
            "Dead object access");
}

TEST_P(AppScriptEngineTest, GroupsLookUpListAddAndRemoveMembers)
{
  auto& group = model.AddGroup("grp");
  auto& gain = model.AddParam("gain", 3);
  model.AddParam("pan", 0);
  model.AddGroup("empty");
  // The group lists the existing gain parameter under the key volume, so the model has one object
  // with two names, and writing through the group changes gain.
  ASSERT_TRUE(group.AddObject("volume", model.objects.GetObject("gain")));
  ASSERT_TRUE(model.Start(GetParam(), "int g_unused;")) << model.Messages();
  // add takes the model's identifier and then the key. With an empty key, pan is listed under its
  // own identifier, while missing is not in the model and is refused, which leaves two keys.
  // Removing volume leaves pan as the first and only key; the gain parameter itself stays in the
  // model with the value 4.
  EXPECT_EQ(model.Evaluate(R"(
    Kv::Param@ v = cast<Kv::Param>(grp["volume"]);
    v = 4;
    array<string>@ keys = grp.getKeys();
    string text = keys.length() + " " + keys[0] + " " + (grp["nothing"] is null) + " " + (grp[""] is null);
    text += " " + grp.add("pan", "") + " " + grp.add("missing", "m") + " " + grp.getKeys().length();
    grp.remove("volume");
    return text + " " + grp.getKeys().length() + " " + grp.getKeys()[0] + " " + empty.getKeys().length();)"),
            "1 volume true true true false 2 1 pan 0");
  EXPECT_EQ(gain.GetValue(), 4);
}

TEST_P(AppScriptEngineTest, GroupsCopySaveAndLoadTheirMembersValues)
{
  auto& first = model.AddGroup("first", true);
  auto& second = model.AddGroup("second", true);
  model.AddParam("a", 3);
  auto& b = model.AddParam("b", 7);
  auto& c = model.AddParam("c", 0);
  first.AddObject("gain", model.objects.GetObject("a"));
  second.AddObject("gain", model.objects.GetObject("b"));
  ASSERT_TRUE(model.Start(GetParam(), "int g_unused;")) << model.Messages();
  // Members are matched by key, not by identifier: both groups have a gain, one standing for a and
  // the other for b, so b takes the 3 from a.
  ASSERT_TRUE(model.Run("second = first;")) << model.Messages();
  EXPECT_EQ(b.GetValue(), 3);
  // The dictionary stores a's 5 under the key gain. Before loading, that key in second is moved
  // from b to c, so the 5 must arrive in c while b keeps the 3 from the earlier copy. The throw
  // calls turn a false result into a failed Run.
  ASSERT_TRUE(model.Run(R"(a = 5; dictionary d; if (!first.SaveTo(d)) throw("save");
    second.remove("gain"); second.add("c", "gain"); if (!second.LoadFrom(d)) throw("load");)"))
      << model.Messages();
  EXPECT_EQ(c.GetValue(), 5);
  EXPECT_EQ(b.GetValue(), 3);
}

// An object removed from the dictionary while the engine is connected goes
// dead as a disconnected one does: its global and every handle kept to it
// raise the exception instead of reaching the freed object.
TEST_P(AppScriptEngineTest, AnObjectRemovedFromTheDictionaryLeavesDeadHandles)
{
  model.AddParam("keptA", 2);
  auto& other = model.AddParam("keptB", 3);
  ASSERT_TRUE(model.Start(GetParam(), "Kv::Param@ g_kept;")) << model.Messages();
  ASSERT_TRUE(model.Run("@g_kept = keptA;")) << model.Messages();
  model.objects.RemoveObject("keptA");
  // Tried first through the global itself and then through the handle a script kept, since both
  // must find the proxy dead.
  EXPECT_FALSE(model.Run("keptA += 1;"));
  EXPECT_TRUE(model.LogHolds("Dead object access")) << model.Messages();
  EXPECT_EQ(model.Evaluate("try { g_kept += 1; } catch { return getExceptionInfo(); } return \"not\";"),
            "Dead object access");
  // The others stay alive.
  ASSERT_TRUE(model.Run("keptB += 1;")) << model.Messages();
  EXPECT_EQ(other.GetValue(), 4);
}

// Handles to proxies are not counted, so every place a script can keep one
// (a global, an array, a dictionary, a class member) must still reach a
// live object after the model object went: an object removed from the
// dictionary, a collection element removed, the engine set up again with
// another script. A class whose destructor uses its handle runs it while
// the engine shuts down, after the proxies went dead and before they are
// freed.
TEST_P(AppScriptEngineTest, KeptHandlesOutliveTheirObjectsAndTheEngineSafely)
{
  auto& top = model.AddParam("top", 1);
  auto& voices = model.AddCollection("voices", 2);
  ASSERT_TRUE(model.Begin(GetParam()));
  // The destructor uses a separate try block for each handle, so a dead top does not keep gain
  // from being tried. Try reports the exception text instead of letting it out, which lets one
  // probe test several handles in a row.
  ASSERT_TRUE(model.Finish(R"(
    class Holder
    {
      Kv::Param@ top; Kv::Param@ gain;
      ~Holder() { try { top += 100; } catch {} try { gain += 100; } catch {} }
    }
    Holder g_holder; Holder@ g_shared = Holder();
    array<Kv::Param@> g_list; dictionary g_dict; Kv::Param@ g_top;
    string Try(Kv::Param@ p) { try { p += 1; } catch { return getExceptionInfo(); } return "alive"; }
  )")) << model.Messages();
  ASSERT_TRUE(model.Run(R"(
    @g_top = top; g_list.insertLast(top); g_list.insertLast(voices[1].gain);
    @g_dict["top"] = top; @g_dict["gain"] = voices[1].gain;
    @g_holder.top = top; @g_holder.gain = voices[1].gain; @g_shared.top = top; @g_shared.gain = voices[1].gain;)"))
      << model.Messages();
  const char* probe = R"(
    return Try(g_top) + " " + Try(g_list[0]) + " " + Try(g_list[1]) + " "
      + Try(cast<Kv::Param>(g_dict["top"])) + " " + Try(cast<Kv::Param>(g_dict["gain"])) + " "
      + Try(g_holder.top) + " " + Try(g_holder.gain) + " " + Try(g_shared.gain);)";
  // Four of the eight probes reach top: the global, the list, the dictionary and g_holder. Each
  // adds 1, so top goes from 1 to 5. The other four reach voices[1].gain.
  EXPECT_EQ(model.Evaluate(probe), "alive alive alive alive alive alive alive alive");
  EXPECT_EQ(top.GetValue(), 5);

  // Shrinking to one element removes voices[1], so exactly the four probes on its gain, the third,
  // fifth, seventh and eighth, turn dead, while those on top stay alive.
  voices.Resize(1);
  EXPECT_EQ(model.Evaluate(probe), "alive alive Dead object access alive Dead object access alive Dead object access "
                                   "Dead object access");
  // A collection that grows and shrinks again retires each round's proxies.
  for (int round = 0; round < 3; ++round)
  {
    // Each round creates voices[2] anew, keeps a handle to its gain and removes the element again.
    // A handle from an earlier round must not come alive when a new element appears at the same
    // index.
    voices.Resize(3);
    ASSERT_TRUE(model.Run("g_list.insertLast(voices[2].gain);")) << model.Messages();
    voices.Resize(1);
  }
  // The list held two handles before the rounds, so the three added by them start at index 2.
  EXPECT_EQ(model.Evaluate("string text; for (uint i = 2; i < g_list.length(); i++) text += Try(g_list[i]) + \";\";"
                           " return text;"),
            "Dead object access;Dead object access;Dead object access;");

  model.objects.RemoveObject("top");
  EXPECT_EQ(model.Evaluate(probe), "Dead object access Dead object access Dead object access Dead object access "
                                   "Dead object access Dead object access Dead object access Dead object access");

  // Setting the engine up again (a skin's script reloaded) discards the
  // module with its globals and runs the holders' destructors on dead
  // proxies; the new connection works.
  auto& fresh = model.AddParam("fresh", 1);
  ASSERT_TRUE(model.Begin(GetParam()));
  ASSERT_TRUE(model.Finish("Kv::Param@ g_kept;")) << model.Messages();
  // voices[0] lived through all the resizing. Its gain goes from 0 to 1 here, so it was touched
  // neither by the probes nor by the destructors that tried to add 100.
  ASSERT_TRUE(model.Run("@g_kept = fresh; g_kept += 1; voices[0].gain += 1;")) << model.Messages();
  EXPECT_EQ(fresh.GetValue(), 2);
  EXPECT_EQ(model.Evaluate(R"(return "" + voices[0].gain;)"), "1");
}

// A module that failed to build leaves the engine usable: later scripts
// compile and run on the same connection.
TEST_P(AppScriptEngineTest, AFailedBuildKeepsTheEngineUsable)
{
  auto& p = model.AddParam("p", 1);
  model.AddCollection("voices", 1);
  ASSERT_TRUE(model.Begin(GetParam()));
  model.engine.SetObjectClassName("voices[]", "Voice");
  // The parameter list is cut short, so the text cannot be parsed and the build must fail. The
  // class name given just before adds a registered type whose setup has to survive that failure.
  EXPECT_FALSE(model.Finish("void Broken( {")) << model.Messages();
  ASSERT_TRUE(model.Run("p += 1;")) << model.Messages();
  EXPECT_EQ(p.GetValue(), 2);
  // AngelScript reports this text when registering the application's interface went wrong, and
  // then refuses to build any module, so its absence shows that the failed build left the
  // registration intact.
  EXPECT_FALSE(model.LogHolds("Invalid configuration")) << model.Messages();
}

TEST_P(AppScriptEngineTest, CollectionsFollowTheirElementsAndLeaveDeadHandles)
{
  auto& voices = model.AddCollection("voices", 2);
  ASSERT_TRUE(model.Begin(GetParam()));
  // The name has to be given before Finish, because the declarations built there already use Voice
  // as a type.
  model.engine.SetObjectClassName("voices[]", "Voice");
  ASSERT_TRUE(model.Finish("Voice@ g_first; Voice@ g_last; Kv::Param@ g_gain;")) << model.Messages();
  ASSERT_TRUE(model.Run("@g_first = voices[0]; @g_last = voices[1]; @g_gain = voices[1].gain; voices[0].gain = 5;"))
      << model.Messages();
  // The dictionary finds members of elements under the indexed form of the identifier, the same
  // form getObjectById is given further down.
  EXPECT_EQ(model.objects.GetObject("voices[0].gain") != nullptr, true);

  voices.Resize(3);
  // Growing must leave the first two proxies in place: the handles kept before still match, and
  // voices[0].gain keeps its 5. The new element starts with a gain of 2.
  EXPECT_EQ(model.Evaluate(R"(return "" + (g_first is voices[0]) + " " + (g_last is voices[1]) + " " + voices[0].gain
                           + " " + voices[2].gain;)"),
            "true true 5 2");

  // Two different errors follow: a handle kept to the removed element finds a dead object, whereas
  // indexing with 1 in a collection of one element is out of bounds and never gives a handle.
  voices.Resize(1);
  EXPECT_FALSE(model.Run("double v = g_gain;"));
  EXPECT_TRUE(model.LogHolds("Dead object access")) << model.Messages();
  EXPECT_FALSE(model.Run("Voice@ v = voices[1];"));
  EXPECT_TRUE(model.LogHolds("Index out of bounds")) << model.Messages();
  EXPECT_EQ(model.Evaluate(R"(return "" + voices[0].gain;)"), "5");
  // Growing back gives fresh proxies, not the dead ones.
  voices.Resize(2);
  // The element at index 1 is a new one with its starting gain of 1, so the old handle, though it
  // was taken at the same index, must not compare equal to it.
  EXPECT_EQ(model.Evaluate(R"(return "" + (g_last is voices[1]) + " " + voices[1].gain;)"), "false 1");

  // getObjectById indexes collections as scripts do; an index out of range,
  // not a number or on something that is no collection gives null.
  const struct
  {
    const char* id;
    const char* expected;
  } lookups[] = {
      {"voices[1].gain", "same"},      {"voices[1]", "element"}, {"voices[2].gain", "null"},
      {"voices[x].gain", "null"},      {"voices[].gain", "null"}, {"voices[1]].gain", "null"},
      {"voices[99999999999]", "null"}, {"voices.gain[0]", "null"},
  };
  // The script tells the results apart by handle identity, so "same" and "element" mean the very
  // proxies that indexing gives, not equal values. An object of another type casts to a null Voice
  // and is reported as "other".
  for (const auto& lookup : lookups)
    EXPECT_EQ(model.Evaluate(std::string(R"(ref@ r = getObjectById(")") + lookup.id + R"(");
      if (r is null) return "null";
      if (cast<Kv::Object>(r) is cast<Kv::Object>(voices[1].gain)) return "same";
      return cast<Voice>(r) is voices[1] ? "element" : "other";)"),
              lookup.expected)
        << lookup.id;
}

TEST_P(AppScriptEngineTest, ADeclaredClassWithAnotherStructureKeepsItsFirstAndWarns)
{
  model.AddCollection("voices", 1);
  // Declared classes are met in name order: "voices" before "zother".
  model.AddCollection("zother", 1);
  // The additional member gives the elements of zother the structure extra and gain, while those
  // of voices have gain alone, so one class cannot describe both.
  model.AddParam("zother[0].extra", 0);
  ASSERT_TRUE(model.Begin(GetParam()));
  EXPECT_TRUE(model.engine.SetObjectClassName("voices[]", "Voice"));
  // An identifier that already has a class name cannot be given another, and an empty identifier
  // is refused. Using Voice for a second collection is accepted at this point; the clash is
  // noticed only when the structures are compared.
  EXPECT_FALSE(model.engine.SetObjectClassName("voices[]", "Again"));
  EXPECT_FALSE(model.engine.SetObjectClassName("", "Again"));
  EXPECT_TRUE(model.engine.SetObjectClassName("zother[]", "Voice"));
  ASSERT_TRUE(model.Finish("Voice@ g_voice;")) << model.Messages();
  EXPECT_TRUE(model.LogHolds("zother[] is incompatible with previous definition of Voice:\n"
                             "Object{Kv::Param extra;Kv::Param gain;}\nvs\nObject{Kv::Param gain;}"))
      << model.Messages();
  // The first definition of Voice has no member extra, so this compiles only if the elements of
  // zother got a class of their own after the warning.
  EXPECT_TRUE(model.Run("@g_voice = voices[0]; zother[0].extra = 1;")) << model.Messages();
}

// Runs posted commands when asked, on the thread that asks.
class CQueueInvoker : public System::IThreadInvoker
{
public:
  bool InvokeAndWait(Core::ICommand& command, bool deleteAfter) override
  {
    command.Execute();
    if (deleteAfter)
      delete &command;
    return true;
  }
  bool InvokeAsync(Core::ICommand* command, bool deleteAfter) override
  {
    // Keeps the raw pointer with its ownership flag. Owned commands are deleted by RunQueued and
    // nowhere else, so a test has to empty the queue before the invoker goes away.
    queued.emplace_back(command, deleteAfter);
    return true;
  }
  // The answer is the same on every thread, so when the test on threads sees a delivery queued,
  // the engine has told the threads apart without asking here.
  bool IsCurrentThread() override { return true; }
  // A command run from here must not queue another one, since growing the vector would invalidate
  // the loop that walks it.
  void RunQueued()
  {
    for (auto& [command, owned] : queued)
    {
      command->Execute();
      if (owned)
        delete command;
    }
    queued.clear();
  }
  std::vector<std::pair<Core::ICommand*, bool>> queued;
};

TEST_P(AppScriptEngineTest, EventCallbacksAttachDetachAndSurviveChangesDuringTheWalk)
{
  auto& clicked = model.AddEvent("clicked");
  ASSERT_TRUE(model.Start(GetParam(), R"(
    int g_count = 0;
    string g_trace;
    class Counter { int hits = 0; void Hit() { hits++; g_trace += "c"; } }
    Counter g_a; Counter g_b;
    void Count() { g_count++; g_trace += "f"; }
    void Leave() { g_trace += "l"; clicked -= Leave; clicked -= Count; }
    void Attach() { clicked += Count; clicked += Count; clicked += Kv::CallbackFunc(g_a.Hit);
                    clicked += Kv::CallbackFunc(g_b.Hit); }
  )")) << model.Messages();
  // Count is attached twice and one -= takes away a single entry, so it still runs once.
  // Kv::CallbackFunc(g_a.Hit) is made anew for the removal and must match by object and method:
  // g_a stays at 0 while g_b gets its hit.
  ASSERT_TRUE(model.Run("Attach(); clicked -= Count; clicked -= Kv::CallbackFunc(g_a.Hit);")) << model.Messages();
  clicked.Notify();
  EXPECT_EQ(model.Evaluate(R"(return "" + g_count + " " + g_a.hits + " " + g_b.hits;)"), "1 0 1");

  // A callback that detaches itself and the next one: the walk goes on with
  // what is left, and nothing runs twice.
  ASSERT_TRUE(model.Run(R"(g_trace = ""; clicked += Leave; clicked += Count;)")) << model.Messages();
  clicked.Notify();
  EXPECT_EQ(model.Evaluate("return g_trace;"), "fcl");
  clicked.Notify();
  EXPECT_EQ(model.Evaluate("return g_trace;"), "fclfc");
}

TEST_P(AppScriptEngineTest, ACallbackThatNeverEndsIsStoppedByTheTimeLimit)
{
  auto& clicked = model.AddEvent("clicked");
  ASSERT_TRUE(model.Start(GetParam(), "int g_after = 0; void Spin() { while (true) {} } void After() { g_after++; }"))
      << model.Messages();
  model.engine.GetEngine().SetTimeLimit(50);
  ASSERT_TRUE(model.Run("clicked += Spin; clicked += After;"));
  // Notify returns even though Spin never would. After was attached behind it and still has to
  // run, which shows that the stop ends one callback and not the walk.
  clicked.Notify();
  EXPECT_TRUE(model.LogHolds("time limit")) << model.Messages();
  EXPECT_EQ(model.Evaluate(R"(return "" + g_after;)"), "1");
}

// A callback of a timer's event that runs into the limit at every tick would
// hold the skin's thread for the whole limit each time: after a few stops in
// a row it runs no more, said once, and the other callbacks go on.
TEST_P(AppScriptEngineTest, ACallbackStoppedAgainAndAgainIsDisabled)
{
  auto& tick = model.AddEvent("tick");
  ASSERT_TRUE(model.Start(GetParam(), "int g_after = 0; void Spin() { while (true) {} } void After() { g_after++; }"))
      << model.Messages();
  model.engine.GetEngine().SetTimeLimit(20);
  ASSERT_TRUE(model.Run("tick += Spin; tick += After;"));
  // Uses up the stops allowed in a row, which is 3 according to the message checked below, so Spin
  // is disabled when the timed part begins.
  for (unsigned run = 0; run < AngelScriptEngine::CASEngine::CASScript::kMaxStopsInARow; ++run)
    tick.Notify();
  const auto start = std::chrono::steady_clock::now();
  for (int run = 0; run < 50; ++run)
    tick.Notify();
  // Taking the limit of 20 as milliseconds, 50 more stopped runs would need about 1000 ms, twice
  // what is allowed here, so the bound holds only if Spin is skipped.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
  EXPECT_TRUE(model.LogHolds("0 Error: Script disabled: the time limit stopped the callback 'void Spin()' 3 times in a row\n"))
      << model.Messages();
  // After ran at each of the 3 ticks that stopped Spin and at each of the 50 later ones, 53 in
  // all.
  EXPECT_EQ(model.Evaluate(R"(return "" + g_after;)"), "53");
}

// The same callback run nested, by a script whose change of a value fires
// the event: the limit stops the callback there while the script ends
// normally, so the callback's stops count as its own.
TEST_P(AppScriptEngineTest, ACallbackStoppedAgainAndAgainUnderAnotherScriptIsDisabled)
{
  auto& gain = model.AddParam("gain", 0);
  auto& changed = model.AddEvent("changed");
  // Links the two events: when a script assigns to gain, the parameter's change event runs this
  // command, which notifies changed and so starts Spin while the assigning script is still
  // running.
  struct CNotify : Core::ICommand
  {
    explicit CNotify(Core::CEventProvider& event) : event(event) {}
    void Execute() override { event.Notify(); }
    Core::CEventProvider& event;
  } notify(changed);
  gain.GetValueChangedEvent().AddListener(notify);
  ASSERT_TRUE(model.Start(GetParam(), "void Spin() { while (true) {} }")) << model.Messages();
  model.engine.GetEngine().SetTimeLimit(20);
  ASSERT_TRUE(model.Run("changed += Spin;"));
  // gain starts at 0 and takes the values 1 to 20, so every assignment is a real change. Each
  // outer script has to end normally even when the callback nested in it was stopped.
  for (int change = 1; change <= 20; ++change)
    EXPECT_TRUE(model.Run("gain = " + std::to_string(change) + ";")) << model.Messages();
  EXPECT_EQ(gain.GetValue(), 20);
  const std::string messages = model.Messages();
  const std::size_t disabled =
      messages.find("0 Error: Script disabled: the time limit stopped the callback 'void Spin()' 3 times in a row\n");
  // The positions in the log prove the order: a stop is logged before the message that disables
  // the callback, and no stop is logged after it, although the assignments go on.
  ASSERT_NE(disabled, std::string::npos) << messages;
  EXPECT_LT(messages.find("0 Error: Script stopped"), disabled) << "said after the stop that disabled it";
  EXPECT_EQ(messages.find("Script stopped", disabled), std::string::npos) << "no more runs after it: " << messages;
  // The command is local and goes before the model does, so it has to be taken off the parameter's
  // event first.
  gain.GetValueChangedEvent().RemoveListener(&notify);
}

TEST_P(AppScriptEngineTest, EventsNotifiedOnAnotherThreadRunOnTheEnginesThread)
{
  auto& changed = model.AddEvent("changed");
  CQueueInvoker invoker;
  model.engine.SetThreadInvoker(&invoker);
  ASSERT_TRUE(model.Start(GetParam(), "int g_count = 0; void Count() { g_count++; }")) << model.Messages();
  ASSERT_TRUE(model.Run("changed += Count;"));
  // The join makes sure the notification is over before the count is read. A count of 0 with one
  // queued command then means the callback was handed over, not that it is late.
  std::thread([&] { changed.Notify(); }).join();
  EXPECT_EQ(model.Evaluate(R"(return "" + g_count;)"), "0");
  ASSERT_EQ(invoker.queued.size(), 1u);
  invoker.RunQueued();
  EXPECT_EQ(model.Evaluate(R"(return "" + g_count;)"), "1");
  // A delivery that arrives after the engine left the model does nothing.
  std::thread([&] { changed.Notify(); }).join();
  // The second notification is already queued when the model is disconnected, so running the queue
  // afterwards executes a command whose target is gone; it also empties the queue before the
  // invoker is destroyed.
  model.engine.Disconnect();
  invoker.RunQueued();
}

// A script thread runs in the model's engine, but the model's objects belong
// to the engine's thread: every operation on them there raises, and the
// model is left as it was.
TEST_P(AppScriptEngineTest, AScriptThreadCannotReachTheModel)
{
  auto& param = model.AddParam("p", 2);
  model.AddString("s", "x");
  model.AddEvent("clicked");
  // Each line in Touch tries one kind of operation. Success would add a word such as "wrote", and
  // an exception with another text would be added as it is, so a wrong outcome can be read from
  // g_seen. The raw string is interrupted to insert the expected message from its C++ constant.
  ASSERT_TRUE(model.Start(GetParam(), R"(
    string g_seen;
    void Count() {}
    void See(const string &in what) { g_seen += (getExceptionInfo() == what ? "refused" : getExceptionInfo()) + ";"; }
    void Touch()
    {
      const string refused = ")" + std::string(kModelOnScriptThread) + R"(";
      try { p = 5; g_seen += "wrote;"; } catch { See(refused); }
      try { p += 1; g_seen += "added;"; } catch { See(refused); }
      try { double v = p; g_seen += "read;"; } catch { See(refused); }
      try { s = "y"; g_seen += "wrote text;"; } catch { See(refused); }
      try { ref@ found = getObjectById("p"); g_seen += "looked up;"; } catch { See(refused); }
      try { clicked += Count; g_seen += "attached;"; } catch { See(refused); }
    })"))
      << model.Messages();
  // The wait inside the script keeps Run from returning before Touch has ended, so g_seen is
  // complete and no longer being written when it is read.
  ASSERT_TRUE(model.Run("Thread@ thread = Thread::CreateThread(Touch); thread.run(); thread.wait();"))
      << model.Messages();
  EXPECT_EQ(model.Evaluate("return g_seen;"), "refused;refused;refused;refused;refused;refused;");
  EXPECT_EQ(param.GetValue(), 2.0);
  // The engine's own thread still reaches them.
  EXPECT_EQ(model.Evaluate(R"(p = 3; s = "z"; clicked += Count; return "" + p + s;)"), "3z");
}

// A refusal the thread does not catch ends it, and the skin's log says why
// and where once the engine's thread runs again.
TEST_P(AppScriptEngineTest, AScriptThreadsUncaughtRefusalIsLogged)
{
  model.AddParam("p", 2);
  ASSERT_TRUE(model.Start(GetParam(), "void Touch()\n{\n  p = 5;\n}\n")) << model.Messages();
  ASSERT_TRUE(model.Run("Thread@ thread = Thread::CreateThread(Touch); thread.run(); thread.wait();"))
      << model.Messages();
  (void)model.Evaluate("return \"\";");
  EXPECT_TRUE(model.LogHolds(std::string("0 Error: Exception in a script thread: ") + kModelOnScriptThread +
                             " in declarations(3:3)\n"))
      << model.Messages();
}

TEST_P(AppScriptEngineTest, CommandsRewriteThisAndCompileAtTheNextBuild)
{
  auto& value = model.AddParam("w.value", 0);
  model.AddParam("w.thisValue", 0);
  model.engine.GetEngine().SetCallForm(GetParam());
  ASSERT_TRUE(model.engine.Initialize(nullptr));
  model.engine.RegisterObjectTypes(model.objects, &model.log);
  model.engine.Connect(model.objects, &model.log);
  ASSERT_TRUE(model.engine.AddScriptCode("decl", "string g_text;", &model.log, 0));
  const std::unique_ptr<Core::ICommand> first(
      model.engine.CompileCommand(R"(this.value = 3; this.thisValue = 1; g_text = "this.value \"this\"";)", "w", "s", 1));
  // Only the first this is a word of its own outside a string. The one that begins thisValue and
  // those inside single and triple quotes have to stay.
  EXPECT_EQ(CASAppScriptEngine::ReplaceThis("this+thisValue-'this'+\"\"\"this\"\"\"", "w"),
            "w+thisValue-'this'+\"\"\"this\"\"\"");
  first->Execute(); // not built yet: nothing runs
  EXPECT_EQ(value.GetValue(), 0);
  ASSERT_TRUE(model.engine.Build(&model.log)) << model.Messages();
  first->Execute();
  EXPECT_EQ(value.GetValue(), 3);
  EXPECT_EQ(model.Evaluate("return g_text;"), "this.value \"this\"");

  // A command made after the build is compiled by the next one, which does
  // not build the module again (the declarations stay).
  const std::unique_ptr<Core::ICommand> second(model.engine.CompileCommand("this.value += 1;", "w", "s", 2));
  const std::unique_ptr<Core::ICommand> broken(model.engine.CompileCommand("this.nothing = 1;", "w", "s", 3));
  // Build reports failure because w has no member named nothing, but it must still compile the
  // valid command waiting beside it.
  EXPECT_FALSE(model.engine.Build(&model.log));
  second->Execute();
  broken->Execute();
  // The second command adds 1 to the 3 left by the first, and the broken one has no script to run,
  // so the value is 4.
  EXPECT_EQ(value.GetValue(), 4);
  EXPECT_EQ(model.Evaluate("return g_text;"), "this.value \"this\"");
}

TEST_P(AppScriptEngineTest, DisconnectingBeforeTheBuildLeavesCommandsWithoutScript)
{
  auto& value = model.AddParam("v", 0);
  model.engine.GetEngine().SetCallForm(GetParam());
  ASSERT_TRUE(model.engine.Initialize(nullptr));
  model.engine.RegisterObjectTypes(model.objects, nullptr);
  model.engine.Connect(model.objects, nullptr);
  const std::unique_ptr<Core::ICommand> command(model.engine.CompileCommand("v = 1;", "", "s", 0));
  // The command is still waiting to be compiled when the model goes. Disconnecting drops that
  // work, so the Build that follows finds nothing to compile and succeeds, and executing the
  // command changes nothing.
  model.engine.Disconnect();
  EXPECT_TRUE(model.engine.Build(nullptr));
  command->Execute();
  EXPECT_EQ(value.GetValue(), 0);
}

// The globals of the first connection stay registered, and scripts compiled
// against them still run: they must reach dead proxies, never freed memory.
TEST_P(AppScriptEngineTest, ConnectingAgainLeavesTheFirstConnectionsGlobalsDead)
{
  auto& value = model.AddParam("v", 1);
  ASSERT_TRUE(model.Begin(GetParam()));
  const std::unique_ptr<Core::ICommand> command(model.engine.CompileCommand("v = 2;", "", "s", 0));
  ASSERT_TRUE(model.Finish("int g_unused;")) << model.Messages();
  // The engine is not initialized anew, so the global v from the first connection still occupies
  // its name and a second one cannot be registered; the log says so.
  model.engine.RegisterObjectTypes(model.objects, &model.log);
  model.engine.Connect(model.objects, &model.log);
  EXPECT_TRUE(model.LogHolds("cannot create script object")) << model.Messages();
  command->Execute();
  EXPECT_TRUE(model.LogHolds("Dead object access")) << model.Messages();
  EXPECT_EQ(value.GetValue(), 1);
}

TEST_P(AppScriptEngineTest, ACommandDeletedBeforeTheBuildIsForgotten)
{
  auto& value = model.AddParam("v", 0);
  ASSERT_TRUE(model.Begin(GetParam()));
  // Deletes one waiting command ahead of the kept one and another behind it, so the build has to
  // skip both without losing the one between. Only v += 2 then runs and gives 0 + 2 = 2.
  delete model.engine.CompileCommand("v = 1;", "", "s", 0);
  const std::unique_ptr<Core::ICommand> kept(model.engine.CompileCommand("v += 2;", "", "s", 1));
  delete model.engine.CompileCommand("v = 5;", "", "s", 2);
  ASSERT_TRUE(model.Finish("int g_unused;")) << model.Messages();
  kept->Execute();
  EXPECT_EQ(value.GetValue(), 2);
  // This one is deleted while it waits for a build that never comes, so Disconnect must not come
  // across it.
  delete model.engine.CompileCommand("v = 1;", "", "s", 3);
  model.engine.Disconnect();
}

TEST(AppScriptEngineFactory, MakesAnEngineWithTheInputAPI)
{
  CASAppScriptEngineFactory factory;
  const std::unique_ptr<AppEngine::IAppScriptEngine> engine(factory.CreateEngine({}));
  ASSERT_NE(engine, nullptr);
  // A cast to a reference throws when the type is wrong, so the test fails at this line without a
  // check for null.
  auto& concrete = dynamic_cast<CASAppScriptEngine&>(*engine);
  // The engine comes straight from the factory, with no model connected, so the type has to be
  // registered while the engine is being made.
  EXPECT_NE(concrete.GetScriptEngine()->GetTypeInfoByDecl("Kv::Param"), nullptr);
  EXPECT_GE(concrete.GetScriptEngine()->GetGlobalFunctionCount(), 1u);
}

INSTANTIATE_TEST_SUITE_P(BothCallForms, AppScriptEngineTest,
                         ::testing::Values(EScriptCallForm::kNative, EScriptCallForm::kGeneric),
                         [](const ::testing::TestParamInfo<EScriptCallForm>& info) {
                           // Puts the call form into the test's name, where GoogleTest would
                           // otherwise put a bare index.
                           return info.param == EScriptCallForm::kGeneric ? "Generic" : "Native";
                         });

} // namespace
} // namespace Korva::AppEngineAngelScript
