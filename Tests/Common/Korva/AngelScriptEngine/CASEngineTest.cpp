#include "ScriptTestSupport.h"

#include "Korva/AngelScriptEngine/CASCommand.h"

#include "Korva/System/Processes/IProcessOwner.h"
#include "Support/CHangWatchdog.h"
#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <random>
#include <stdexcept>
#include <string>

namespace Korva::AngelScriptEngine {
namespace {
using namespace AngelScript;
using Testing::CScriptFixture;

// The engine's global functions run the same through native calls and the
// generic wrappers.
class CASEngineScriptTest : public ::testing::TestWithParam<EScriptCallForm>
{
protected:
  CASEngineScriptTest() : script(GetParam()) {}
  CScriptFixture script;
};

INSTANTIATE_TEST_SUITE_P(CallForms, CASEngineScriptTest, ::testing::ValuesIn(Testing::kBothCallForms),
                         Testing::CallFormName);

TEST_P(CASEngineScriptTest, PrintWritesOneInformationMessagePerCall)
{
  ASSERT_TRUE(script.Run(R"(print("hello"); print("");)"));
  ASSERT_EQ(script.log.GetMessageCount(), 2) << script.Messages();
  EXPECT_EQ(script.log.GetMessageType(0), Core::IMessageLog::kInfo);
  EXPECT_STREQ(script.log.GetMessageText(0), "hello");
  EXPECT_STREQ(script.log.GetMessageText(1), "");

  // Without a log the text goes to standard output as it is.
  script.engine.SetMessageLog(nullptr);
  ::testing::internal::CaptureStdout();
  EXPECT_TRUE(script.Run(R"(print("a"); print(""); print("b");)"));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "ab");
}

// "rand" draws the engine's MT19937: after seeding it as the standard
// generator, the script's values are std::mt19937's outputs scaled to the
// bounds, both bounds included.
TEST_P(CASEngineScriptTest, RandScalesTheMersenneTwisterOutputsToItsBounds)
{
  script.engine.GetRandomGenerator().Seed(5489);
  std::mt19937 reference(5489);
  const std::unique_ptr<IASScript> draw(
    script.engine.CompileExpression("return rand(-2, 3);", asTYPEID_DOUBLE, nullptr));
  ASSERT_NE(draw, nullptr) << script.Messages();
  for (int index = 0; index < 1000; ++index)
  {
    double value = 0;
    ASSERT_TRUE(draw->Execute(&value, asTYPEID_DOUBLE, nullptr));
    EXPECT_DOUBLE_EQ(value, -2.0 + 5.0 * reference() / 4294967295.0) << index;
  }
  EXPECT_EQ(script.Evaluate(R"(
    bool inUnit = true;
    for (int i = 0; i < 1000; i++) { double x = rand(); inUnit = inUnit && x >= 0 && x <= 1; }
    return (inUnit ? "unit " : "outside ") + rand(5, 5);)"),
            "unit 5");
}

TEST_P(CASEngineScriptTest, EvalWrapsExpressionsUnlessTheyHoldAReturnStatement)
{
  ASSERT_TRUE(script.Declare("int returnCount = 41;"));
  const struct
  {
    const char* expression;
    const char* expected;
  } cases[] = {
    {"1+2", "3"},
    {"1+2;", "3"},
    {"return any(7);", "7"},
    {"int a = 4; return any(a * 2);", "8"},
    // The letters of "return" inside a name are no return statement.
    {"returnCount+1", "42"},
    {"\"return\".length()", "6"},
    // A blank after the semicolon keeps the semicolon inside any(...).
    {"x; ", "null"},
    {"1 +", "null"},
  };
  for (const auto& c : cases)
  {
    const std::string code = std::string("any@ a = eval(\"") + Testing::EscapedForScript(c.expression) +
                             "\"); if (a is null) return \"null\"; int64 v = 0; a.retrieve(v); return \"\" + v;";
    EXPECT_EQ(script.Evaluate(code), c.expected) << c.expression;
  }
}

TEST_P(CASEngineScriptTest, ExecRunsNestedInTheSameContextAndContinues)
{
  ASSERT_TRUE(script.Declare("int counter = 0;"));
  EXPECT_EQ(script.Evaluate(R"(
    bool first = exec("counter += 10;");
    counter += 1;
    bool second = exec("counter += 100;");
    return "" + first + " " + second + " " + counter;)"),
            "true true 111");
  // A run-time exception inside exec ends only the inner code.
  script.log.Clear();
  EXPECT_EQ(script.Evaluate(R"(int zero = 0; bool ran = exec("int z = 0; counter = counter / z;");
                               return "after " + ran;)"),
            "after false");
  ASSERT_EQ(script.log.GetMessageCount(Core::IMessageLog::kError), 1) << script.Messages();
  const std::string message = script.log.GetMessageText(0);
  EXPECT_EQ(message.rfind("Exception: ", 0), 0u) << message;
  EXPECT_NE(message.find(" in _LocalScript_(1:"), std::string::npos) << message;
  // Without a log the failure is only the result.
  script.engine.SetMessageLog(nullptr);
  EXPECT_EQ(script.Evaluate(R"(return "" + exec("int z = 0; int y = 1 / z;");)"), "false");
}

TEST_P(CASEngineScriptTest, CompiledBytecodeRunsAndEvaluatesRepeatedly)
{
  ASSERT_TRUE(script.Declare("int total = 0;"));
  EXPECT_EQ(script.Evaluate(R"(
    bytecode@ add = compile("total += 5;");
    for (int i = 0; i < 3; i++) exec(add);
    bytecode@ twice = compileEval("total * 2");
    any@ doubled = eval(twice);
    int64 v = 0; doubled.retrieve(v);
    // A script without result gives no "any".
    any@ none = eval(add);
    bytecode@ broken = compile("this does not compile");
    return "" + total + " " + v + " " + (none is null) + " " + (broken is null);)"),
            "20 30 true true");
}

// Script exceptions raised by the application's functions.
TEST_P(CASEngineScriptTest, ExceptionsOfApplicationFunctionsReachTheLog)
{
  EXPECT_FALSE(script.Run("utf8::length(\"\\xC3\");", "skin.xml#3", 9));
  ASSERT_EQ(script.log.GetMessageCount(), 1) << script.Messages();
  EXPECT_STREQ(script.log.GetMessageText(0), "Exception: Invalid UTF-8 text in skin.xml#3(10:1)");
  EXPECT_EQ(script.log.GetMessageType(0), Core::IMessageLog::kError);
}

TEST(CASEngine, CompilerMessagesNameTheirSectionAndSourceLine)
{
  Korva::Testing::CTestFolder folder;
  CScriptFixture script;
  // Inline code whose first line is line 40 of its file: the caller passes
  // 39 for compiled code and as the offset of a code section.
  EXPECT_EQ(script.engine.CompileScript("int a = 1;\nb = 2;", nullptr, "skin.xml#1", 39), nullptr);
  EXPECT_EQ(script.Messages(), "0 Error: No matching symbol 'b' in skin.xml#1(41:1)\n");

  script.log.Clear();
  EXPECT_TRUE(script.engine.AddScriptCode("skin.xml#2", "void f()\n{\n  missing();\n}", nullptr, 39));
  EXPECT_FALSE(script.engine.Build(nullptr));
  EXPECT_NE(script.Messages().find("2 Compiling void f() in skin.xml#2(40:1)\n"), std::string::npos)
    << script.Messages();
  EXPECT_NE(script.Messages().find("0 Error: No matching symbol 'missing' in skin.xml#2(42:3)\n"),
            std::string::npos)
    << script.Messages();

  script.log.Clear();
  script.engine.DiscardModule();
  const std::string path = folder.Join("lines.as");
  std::ofstream(path) << "void g()\n{\n  uint u = -1;\n}\n";
  EXPECT_TRUE(script.engine.AddScriptFile(path.c_str(), nullptr));
  EXPECT_TRUE(script.engine.Build(nullptr));
  EXPECT_NE(script.Messages().find("1 Warning: Implicit conversion changed sign of value in " + path + "(3:12)\n"),
            std::string::npos)
    << script.Messages();
}

// The library (built with its assertions) would abort on a type name of
// 100 characters or more: such names are refused in code sections, files,
// included files and compiled code alike, with an error at the name.
TEST(CASEngine, NamesTheLibraryCannotTakeAreRefused)
{
  Korva::Testing::CTestFolder folder;
  CScriptFixture script;
  const std::string name(100, 'N');
  const std::string longest(99, 'L');
  const std::string error = "0 Error: Name of 100 characters; names may have at most 99 in ";

  EXPECT_FALSE(script.engine.AddScriptCode("skin.xml#1", ("int a;\n class " + name + " {}").c_str(), nullptr, 9));
  EXPECT_EQ(script.Messages(), error + "skin.xml#1(11:8)\n");

  script.log.Clear();
  EXPECT_EQ(script.engine.CompileScript(("int " + name + " = 1;").c_str(), nullptr, "skin.xml#2", 39), nullptr);
  EXPECT_EQ(script.Messages(), error + "skin.xml#2(40:5)\n");

  script.log.Clear();
  const std::string included = folder.Join("included.as");
  std::ofstream(included) << "\n\nenum " << name << " { kOne }\n";
  const std::string main = folder.Join("main.as");
  std::ofstream(main) << "#include \"included.as\"\nint kept = 1;\n";
  EXPECT_TRUE(script.engine.AddScriptFile(main.c_str(), nullptr) == false || !script.engine.Build(nullptr));
  EXPECT_NE(script.Messages().find(error + included + "(3:6)\n"), std::string::npos) << script.Messages();

  script.log.Clear();
  script.engine.DiscardModule();
  EXPECT_TRUE(script.Declare("class " + longest + " { int v = 2; }"));
  EXPECT_EQ(script.Evaluate(longest + " o; return \"\" + o.v;"), "2");
}

// A confined engine includes only files of its folders, compared resolved:
// a path climbing out, an absolute one elsewhere and a link inside that
// leads out are each refused with an error naming the file, and nothing of
// the refused file reaches the log.
TEST(CASEngine, ConfinedIncludesStayInTheirFolders)
{
  Korva::Testing::CTestFolder folder;
  std::filesystem::create_directories(folder.Join("skin"));
  std::filesystem::create_directories(folder.Join("outside"));
  std::ofstream(folder.Join("skin/lib.as")) << "int fromLib = 7;\n";
  // Read, this would be an error naming evilToken.
  std::ofstream(folder.Join("outside/evil.as")) << "evilToken evilToken;\n";
  std::filesystem::create_symlink(folder.Join("outside/evil.as"), folder.Join("skin/link.as"));
  System::CFolderConfinement confinement;
  confinement.Add(folder.Join("skin").c_str());

  const struct
  {
    const char* include;
    std::string refused;
  } cases[] = {
      {"../outside/evil.as", folder.Join("skin/../outside/evil.as")},
      {"link.as", folder.Join("skin/link.as")},
      {"/etc/passwd", "/etc/passwd"},
  };
  for (const auto& test : cases)
  {
    CScriptFixture script;
    script.engine.ConfineIncludes(confinement);
    const std::string main = folder.Join("skin/main.as");
    std::ofstream(main) << "#include \"lib.as\"\n#include \"" << test.include << "\"\nint kept = fromLib;\n";
    (void)script.engine.AddScriptFile(main.c_str(), nullptr);
    const std::string messages = script.Messages();
    EXPECT_NE(messages.find("'" + test.refused + "': not included, the file lies outside the folders scripts may read"),
              std::string::npos)
        << messages;
    EXPECT_EQ(messages.find("evilToken"), std::string::npos) << messages;
    EXPECT_EQ(messages.find(test.refused + "("), std::string::npos) << messages;
  }

  // What lies inside is included, across a Reset and a new set-up.
  CScriptFixture script;
  script.engine.ConfineIncludes(confinement);
  script.engine.Reset();
  ASSERT_TRUE(script.engine.Setup(nullptr, true, false));
  const std::string main = folder.Join("skin/good.as");
  std::ofstream(main) << "#include \"lib.as\"\nint kept = fromLib;\n";
  ASSERT_TRUE(script.engine.AddScriptFile(main.c_str(), nullptr)) << script.Messages();
  ASSERT_TRUE(script.engine.Build(nullptr)) << script.Messages();
  EXPECT_EQ(script.Evaluate(R"(return "" + kept;)"), "7");
}

TEST(CASEngine, SetupAgainStartsAFreshEngine)
{
  CScriptFixture script;
  ASSERT_TRUE(script.Declare("int kept = 3;"));
  EXPECT_EQ(script.Evaluate(R"(return "" + kept;)"), "3");
  EXPECT_TRUE(script.engine.RequireAddOn("Kv::GUI"));
  ASSERT_TRUE(script.engine.Setup(nullptr, true, false));
  EXPECT_EQ(script.engine.GetModule(), nullptr);
  script.log.Clear();
  EXPECT_EQ(script.Evaluate(R"(return "" + kept;)").rfind("<failed>", 0), 0u);
  // The add-on's flag went with the first engine: it registers again,
  // without name conflicts.
  script.log.Clear();
  EXPECT_TRUE(script.engine.RequireAddOn("Kv::GUI"));
  EXPECT_TRUE(script.engine.RequireAddOn("Kv::GUI"));
  EXPECT_EQ(script.log.GetMessageCount(), 0) << script.Messages();
  EXPECT_EQ(script.Evaluate(R"(return "" + Kv::Keyboard::IsAltKeyDown();)"), "false");
  EXPECT_FALSE(script.engine.RequireAddOn("Kv::Sound"));
  EXPECT_FALSE(script.engine.RequireAddOn(nullptr));
}

TEST(CASEngine, ModuleSectionsAndEvaluatedStrings)
{
  CScriptFixture script;
  EXPECT_TRUE(script.engine.AddScriptCode("a", "int one() { return 1; }", nullptr, 0));
  // A name already added is skipped, and counts as success.
  EXPECT_TRUE(script.engine.AddScriptCode("a", "this would not compile", nullptr, 0));
  EXPECT_TRUE(script.engine.Build(nullptr)) << script.Messages();
  char* text = reinterpret_cast<char*>(1);
  EXPECT_TRUE(script.engine.EvaluateString(R"(return "v" + one();)", &text, nullptr));
  EXPECT_STREQ(text, "v1");
  delete[] text;
  EXPECT_FALSE(script.engine.EvaluateString("\"no return\"", &text, nullptr));
  EXPECT_EQ(text, nullptr);

  CASEngine idle;
  EXPECT_FALSE(idle.EvaluateString("return \"\";", &text, nullptr));
  EXPECT_EQ(idle.CompileScript("", nullptr, nullptr, 0), nullptr);
  idle.GarbageCollectFull();
}

TEST(CASEngine, CommandsRunTheirScriptWithTheirLog)
{
  CScriptFixture script;
  ASSERT_TRUE(script.Declare("int runs = 0;"));
  CoreUtilities::CMemMessageLog commandLog;
  CASCommand command(nullptr, true, &commandLog);
  command.Execute(); // no script yet
  command.SetScript(script.engine.CompileScript("runs++; print(\"ran\");", nullptr, nullptr, 0), true);
  command.Execute();
  command.Execute();
  EXPECT_EQ(script.Evaluate(R"(return "" + runs;)"), "2");
  EXPECT_EQ(commandLog.GetMessageCount(), 2);
  EXPECT_EQ(script.log.GetMessageCount(), 0) << script.Messages();
}

// The library asserts (and Debian builds it with assertions) when a module
// goes while something still holds one of its global variables: the engine
// detaches its compiled scripts and unprepares its context first.
TEST(CASEngine, ScriptsOutlivingTheirModuleOrEngineFailToRun)
{
  auto script = std::make_unique<CScriptFixture>();
  ASSERT_TRUE(script->Declare("string text = \"x\";"));
  EXPECT_EQ(script->Evaluate("return text;"), "x");
  std::unique_ptr<IASScript> live(script->engine.CompileScript("text = \"y\";", nullptr, nullptr, 0));
  ASSERT_NE(live, nullptr);
  EXPECT_TRUE(live->Execute(nullptr));
  script->engine.DiscardModule();
  EXPECT_FALSE(live->Execute(nullptr));
  live.reset();

  ASSERT_TRUE(script->Declare("string text = \"x\";"));
  CASCommand command(script->engine.CompileScript("text = \"z\";", nullptr, nullptr, 0), true, nullptr);
  ASSERT_NE(command.GetScript(), nullptr);
  script.reset();
  command.Execute();
  EXPECT_FALSE(command.GetScript()->Execute(nullptr));
}

// Shell commands and files are for engines whose owner grants them.
TEST(CASEngine, SystemAndFilesNeedTheOwnersPermission)
{
  CScriptFixture restricted;
  for (const char* code : {R"(system("true");)", "file f;", "filesystem fs;",
                           R"(XmlNode n; XmlWriteFile(n, "/tmp/x.xml");)", R"(XmlParseFile("/tmp/x.xml");)"})
  {
    restricted.log.Clear();
    EXPECT_FALSE(restricted.Run(code)) << code;
    EXPECT_GT(restricted.log.GetMessageCount(Core::IMessageLog::kError), 0) << code;
  }

  CScriptFixture trusted(EScriptCallForm::kNative, CScriptPermissions{true, true});
  EXPECT_EQ(trusted.Evaluate(R"(string output = "<"; int status = system("printf hi", output);
                                return output + " " + status + " " + system("exit 3") + " " + system("");)"),
            "hi 0 768 -1");
  EXPECT_EQ(trusted.Evaluate(R"(filesystem fs; return "" + fs.isDir("/");)"), "true");
}

// Inside a host the shell is refused even where the owner grants it: the
// script stops with the reason in the log, and a "print" without a log goes
// nowhere rather than to the host's standard output.
TEST(CASEngine, InsideAHostSystemStopsTheScriptAndPrintReachesNoStandardOutput)
{
  CScriptFixture trusted(EScriptCallForm::kNative, CScriptPermissions{true, true});
  const System::CProcessOwnerScope guest(nullptr);
  for (const char* code : {R"(system("true");)", R"(string text; system("printf hi", text);)"})
  {
    trusted.log.Clear();
    EXPECT_FALSE(trusted.Run(code)) << code;
    ASSERT_EQ(trusted.log.GetMessageCount(Core::IMessageLog::kError), 1) << trusted.Messages();
    EXPECT_NE(std::string(trusted.log.GetMessageText(0)).find("system: a plug-in inside a host starts no programs"),
              std::string::npos)
        << trusted.Messages();
  }
  trusted.engine.SetMessageLog(nullptr);
  ::testing::internal::CaptureStdout();
  EXPECT_TRUE(trusted.Run(R"(print("a");)"));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

// An owner whose scripts run long after their build (a skin's) has no
// message log then: its error log gets the exceptions and the stops, and a
// "print" still goes to the standard output of a program of ours.
TEST(CASEngine, WithoutAMessageLogErrorsReachTheErrorLogAndPrintGoesWhereItWent)
{
  CScriptFixture script;
  CoreUtilities::CMemMessageLog errors;
  script.engine.SetMessageLog(nullptr);
  script.engine.SetErrorLog(&errors);
  script.engine.SetTimeLimit(50);
  EXPECT_FALSE(script.Run("int[] a; a[3] = 1;"));
  EXPECT_FALSE(script.Run("while (true) {}"));
  ASSERT_EQ(errors.GetMessageCount(Core::IMessageLog::kError), 2);
  EXPECT_NE(std::string(errors.GetMessageText(1)).find("time limit"), std::string::npos) << errors.GetMessageText(1);
  const int count = errors.GetMessageCount();
  ::testing::internal::CaptureStdout();
  EXPECT_TRUE(script.Run(R"(print("a");)"));
  EXPECT_EQ(::testing::internal::GetCapturedStdout().substr(0, 1), "a");
  EXPECT_EQ(errors.GetMessageCount(), count);
  script.engine.SetErrorLog(nullptr);
}

// A script that never ends is stopped at the owner's time limit, wherever
// it loops, and the message says where it was; a runaway recursion ends at
// the stack bound. Loops around nested runs count the nested runs' time too:
// each nested run is stopped, and so is the loop that starts the next.
TEST(CASEngine, TheTimeLimitStopsEveryKindOfEndlessRun)
{
  CScriptFixture script;
  script.engine.SetTimeLimit(50);
  ASSERT_TRUE(script.Declare("void recurse() { recurse(); } int counter = 0;"));
  const std::string limit = "Error: Script stopped: it ran longer than its time limit of 50 ms in ";
  const std::string stopped = "0 " + limit + "test(";
  const struct
  {
    const char* code;
    const std::string& message;
  } kRuns[] = {
      {"while (true) {}", stopped},
      {"for (;;) { counter++; }", stopped},
      {"do {} while (true);", stopped},
      {R"(exec("while (true) {}"); while (true) {})", stopped},
      {R"(while (!exec("while (true) {}")) {})", stopped},
      {R"(while (true) { eval("0"); exec("int i = 0; while (i < 100) i++;"); })", stopped},
      {R"x(exec("""while (!exec("while (true) {}")) {}"""); while (true) {})x", stopped},
  };
  for (const auto& run : kRuns)
  {
    script.log.Clear();
    const Korva::Testing::CHangWatchdog watchdog(run.code, std::chrono::seconds(30));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(script.Run(run.code)) << run.code;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << run.code;
    EXPECT_EQ(script.Messages().substr(0, run.message.size()), run.message) << run.code << "\n" << script.Messages();
  }
  // A runaway recursion ends at the call depth bound, long before its time.
  script.log.Clear();
  script.engine.SetTimeLimit(20000);
  {
    const Korva::Testing::CHangWatchdog watchdog("the recursion", std::chrono::seconds(30));
    EXPECT_FALSE(script.Run("recurse();"));
  }
  const std::string deep = "0 Error: Script stopped: its calls nest deeper than 10000 in declarations(1:";
  EXPECT_EQ(script.Messages().substr(0, deep.size()), deep) << script.Messages();
  script.engine.SetTimeLimit(50);

  // Global variables initialised by a build.
  script.log.Clear();
  EXPECT_TRUE(script.engine.AddScriptCode("globals", "int spin() { while (true) {} return 0; } int g = spin();",
                                          nullptr, 0));
  EXPECT_FALSE(script.engine.Build(nullptr));
  EXPECT_NE(script.Messages().find(limit + "globals(1:"), std::string::npos) << script.Messages();

  // Later runs get their own time, and no limit means none.
  script.engine.DiscardModule();
  EXPECT_TRUE(script.Run("int i = 0; while (i < 100000) i++;"));
  script.engine.SetTimeLimit(0);
  EXPECT_TRUE(script.Run("int i = 0; while (i < 10000000) i++;"));
}

// A C++ exception out of a native function is said for what it is, and the
// script stops there, where the library says only that it caught one; an
// exception the script catches is not an error of the log.
void ThrowBadAlloc()
{
  throw std::bad_alloc();
}
void ThrowLengthError()
{
  throw std::length_error("basic_string::_M_create");
}
void ThrowRuntimeError()
{
  throw std::runtime_error("the device went away");
}

TEST(CASEngine, ExceptionsOfNativeFunctionsAreSaidForWhatTheyAre)
{
  CScriptFixture script;
  asIScriptEngine* engine = script.engine.GetEngine();
  ASSERT_GE(engine->RegisterGlobalFunction("void throwBadAlloc()", asFUNCTION(&ThrowBadAlloc), asCALL_CDECL), 0);
  ASSERT_GE(engine->RegisterGlobalFunction("void throwLengthError()", asFUNCTION(&ThrowLengthError), asCALL_CDECL),
            0);
  ASSERT_GE(
      engine->RegisterGlobalFunction("void throwRuntimeError()", asFUNCTION(&ThrowRuntimeError), asCALL_CDECL), 0);
  const struct
  {
    const char* code;
    const char* message;
  } kCases[] = {
      {"throwBadAlloc(); print(\"after\");", "0 Exception: Out of memory in test(1:1)\n"},
      {"throwLengthError();", "0 Exception: Out of memory: a size larger than a string or container can hold in test(1:1)\n"},
      {"throwRuntimeError();", "0 Exception: the device went away in test(1:1)\n"},
      {"string caught; try { throwBadAlloc(); } catch { caught = getExceptionInfo(); } print(caught);",
       "2 Out of memory\n"},
      // A script that catches an exception handles it: the log stays quiet.
      {"try { int[] a; a[1] = 0; } catch {} print(\"handled\");", "2 handled\n"},
  };
  for (const auto& run : kCases)
  {
    script.log.Clear();
    (void)script.Run(run.code);
    EXPECT_EQ(script.Messages(), run.message) << run.code;
  }
  // The engine goes on.
  EXPECT_EQ(script.Evaluate(R"(return "ok";)"), "ok");
}

// What a script throws or prints reaches the log cut to a bounded length
// (a gigabyte string would sit in the log window and the session log file),
// with the location of an exception kept.
TEST(CASEngine, LongScriptTextsAreCutInTheLog)
{
  CScriptFixture script;
  EXPECT_FALSE(script.Run(R"(string s = "éa"; for (int i = 0; i < 20; i++) s += s; throw(s);)"));
  EXPECT_TRUE(script.Run(R"(string s = "x"; for (int i = 0; i < 20; i++) s += s; print(s);)"));
  ASSERT_EQ(script.log.GetMessageCount(), 2) << script.Messages().substr(0, 200);
  const std::string thrown = script.log.GetMessageText(0);
  EXPECT_LT(thrown.size(), 20000u);
  EXPECT_EQ(thrown.substr(0, 13), "Exception: é");
  // The cut falls inside an "é" and moves back to its start.
  const std::string end = "a... (" + std::to_string((3u << 20) - (16u << 10) + 1) + " more bytes) in test(1:";
  EXPECT_NE(thrown.find(end), std::string::npos) << thrown.substr(thrown.size() - 100);
  const std::string printed = script.log.GetMessageText(1);
  EXPECT_EQ(printed, std::string(16u << 10, 'x') + "... (" + std::to_string((1u << 20) - (16u << 10)) + " more bytes)");
}

// Scripts that fail at every frame of a canvas or every tick of a timer say
// each error once; its repeats are counted and said at each power of ten,
// also when two failures take turns, so that the log and the session log
// file stay small.
TEST(CASEngine, RepeatedErrorsAreSaidOnceAndCounted)
{
  CScriptFixture script;
  CoreUtilities::CMemMessageLog errors;
  script.engine.SetMessageLog(nullptr);
  script.engine.SetErrorLog(&errors);
  const std::unique_ptr<IASScript> outOfBounds(script.engine.CompileScript("int[] a; a[3] = 1;", nullptr, "frame", 0));
  const std::unique_ptr<IASScript> divide(script.engine.CompileScript("int a = 0; a = 1 / a;", nullptr, "tick", 0));
  ASSERT_NE(outOfBounds, nullptr);
  ASSERT_NE(divide, nullptr);
  for (int frame = 0; frame < 1234; ++frame)
  {
    EXPECT_FALSE(outOfBounds->Execute(nullptr));
    EXPECT_FALSE(divide->Execute(nullptr));
  }
  const std::string a = "Exception: Index out of bounds in frame(1:10)";
  const std::string b = "Exception: Divide by zero in tick(1:12)";
  std::string expected;
  for (const char* count : {"", " (repeated 10 times)", " (repeated 100 times)", " (repeated 1000 times)"})
    expected += a + count + "\n" + b + count + "\n";
  std::string messages;
  for (int index = 0; index < errors.GetMessageCount(); ++index)
    messages += std::string(errors.GetMessageText(index)) + "\n";
  EXPECT_EQ(messages, expected);

  // Other errors push the oldest out: it is said again when it comes back.
  errors.Clear();
  for (std::size_t other = 0; other < CASEngine::kRecentErrors; ++other)
    EXPECT_FALSE(script.Run("throw(\"" + std::to_string(other) + "\");"));
  EXPECT_FALSE(outOfBounds->Execute(nullptr));
  ASSERT_EQ(errors.GetMessageCount(), static_cast<int>(CASEngine::kRecentErrors) + 1);
  EXPECT_EQ(errors.GetMessageText(static_cast<int>(CASEngine::kRecentErrors)), a);
  script.engine.SetErrorLog(nullptr);
}

// A timer's script that runs into the time limit at every tick would hold
// the skin's thread for the whole limit each time: after a few stops in a
// row it no longer runs, and the log says so once. A script that ends now
// and then goes on running.
TEST(CASEngine, AScriptStoppedByTheTimeLimitAgainAndAgainIsDisabled)
{
  CScriptFixture script;
  script.engine.SetTimeLimit(20);
  ASSERT_TRUE(script.Declare("int counter = 0;"));
  const std::unique_ptr<IASScript> spinning(script.engine.CompileScript("while (true) {}", nullptr, "tick", 9));
  const std::unique_ptr<IASScript> sometimes(
      script.engine.CompileScript("if (counter++ % 3 != 2) while (true) {}", nullptr, "canvas", 0));
  ASSERT_NE(spinning, nullptr);
  ASSERT_NE(sometimes, nullptr);
  const Korva::Testing::CHangWatchdog watchdog("the stopped scripts", std::chrono::seconds(30));
  for (unsigned run = 0; run < CASEngine::CASScript::kMaxStopsInARow; ++run)
    EXPECT_FALSE(spinning->Execute(nullptr));
  const std::string stopped = "0 Error: Script stopped: it ran longer than its time limit of 20 ms in tick(10:";
  const std::string disabled = "0 Error: Script disabled: the time limit stopped it 3 times in a row in tick\n";
  ASSERT_EQ(script.log.GetMessageCount(), 4) << script.Messages();
  EXPECT_EQ(script.Messages().find(stopped), 0u) << script.Messages();
  EXPECT_NE(script.Messages().find("\n" + disabled), std::string::npos) << script.Messages();
  // From now on it fails at once, and says nothing more.
  const auto start = std::chrono::steady_clock::now();
  for (int run = 0; run < 100; ++run)
    EXPECT_FALSE(spinning->Execute(nullptr));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
  EXPECT_EQ(script.log.GetMessageCount(), 4) << script.Messages();

  script.log.Clear();
  int ends = 0;
  for (int run = 0; run < 9; ++run)
    ends += sometimes->Execute(nullptr) ? 1 : 0;
  EXPECT_EQ(ends, 3);
  EXPECT_EQ(script.Messages().find("disabled"), std::string::npos) << script.Messages();
  // Other scripts of the engine run on.
  EXPECT_EQ(script.Evaluate(R"(return "ok";)"), "ok");
}

} // namespace
} // namespace Korva::AngelScriptEngine
