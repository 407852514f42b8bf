/*
 * Exercises the skin model factory from the pre-pass over a document to the end of the build,
 * mostly with one-line documents and a memory log. The pre-pass collects identifiers into the
 * model's exposure and export list, the second pass creates what is exposed, and the build then
 * runs its queued commands stage by stage. Test doubles make that flow visible: an action that
 * looks up identifiers, and a script engine and commands that write their calls into a journal.
 * Declaration order matters throughout, because models and factories borrow the parameters, logs
 * and engine factories they are given.
 */
#include "Korva/AppEngine/SkinModel/CSkinModelFactory.h"

#include "Korva/AppEngine/CustomActions/CBaseCustomAction.h"
#include "Korva/AppEngine/CustomActions/CBaseCustomActionFactory.h"
#include "Korva/AppEngine/CustomActions/IAppModelConnect.h"
#include "Korva/AppEngine/CustomActions/CCustomActionType.h"
#include "Korva/AppEngine/ModelActions/CLoadURLAction.h"
#include "Korva/AppEngine/ModelActions/CScanDirectoryAction.h"
#include "Korva/AppEngine/ModelActions/CSequenceAction.h"
#include "Korva/AppEngine/ModelActions/PCA/CPCAnalyzeAction.h"
#include "Korva/AppEngine/ModelActions/PCA/CPCProjectAction.h"
#include "Korva/AppEngine/ModelActions/PCA/CPCSynthesizeAction.h"
#include "Korva/AppEngine/ModelState/CModelState.h"
#include "Korva/AppEngine/ObjectsDictionary/AppObjectIds.h"
#include "Korva/AppEngine/ScriptEngine/IAppScriptEngine.h"
#include "Korva/AppEngine/ScriptEngine/IAppScriptEngineFactory.h"
#include "Korva/AppEngine/SkinModel/CSkinModel.h"
#include "Korva/AppEngine/SkinParser/CSkinParser.h"
#include "Korva/Containers/IConstValueIterator.h"
#include "Korva/Core/Values/CCapture.h"
#include "Korva/Core/Values/IRefreshTime.h"
#include "Korva/Core/Lifetime/TOwnership.h"
#include "Korva/DataModel/DataModelIds.h"
#include "Korva/Runtime/CDynamicObject.h"
#include "Korva/CoreUtilities/CMemMessageLog.h"
#include "Korva/DataModel/Objects/Actions/CAction.h"
#include "Korva/DataModel/Objects/Params/CCaptureParam.h"
#include "Korva/DataModel/Objects/Actions/IConstAction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace Korva::AppEngine {
namespace {
using DataModel::Objects::CCaptureParam;

// An action that asks the model for every identifier of its "targets".
class CLookupAction : public CBaseCustomAction
{
public:
  explicit CLookupAction(std::string targets) : m_targets(std::move(targets)) {}
  void Execute() override {}
  // Stands in for a real action's connecting step: the model sees one GetObject call for each
  // target, and the result is false if one of them was not found.
  bool Connect(IAppModelConnect& model) override
  {
    bool found = true;
    std::string::size_type start = 0;
    // The comparison includes the size, so an empty text still asks once, for the empty
    // identifier. "t1;t2" has size 5: the first round takes 0 to 2, the second 3 to 5, and start
    // then becomes 6 and ends the loop.
    while (start <= m_targets.size())
    {
      // Past the last separator find gives npos, which min cuts down to the end of the text.
      const std::string::size_type end = std::min(m_targets.find(';', start), m_targets.size());
      // The lookup stands before "&& found", so the remaining targets are still asked for after
      // one was missing.
      found = model.GetObject(m_targets.substr(start, end - start).c_str()) != nullptr && found;
      start = end + 1;
    }
    return found;
  }
  void Disconnect() override {}
  bool HasRunInProgress() const override { return false; }

private:
  std::string m_targets;
};

// Makes lookup actions and lets a test follow the factory object itself: the tag tells instances
// apart, and the destructor raises a counter that belongs to the test.
class CLookupActionFactory : public CBaseCustomActionFactory
{
public:
  explicit CLookupActionFactory(int* deleted = nullptr, std::string tag = "") : m_deleted(deleted), tag(std::move(tag))
  {}
  ~CLookupActionFactory() override
  {
    // Null means that nobody counts. Otherwise the counter has to outlive this object.
    if (m_deleted != nullptr)
      ++*m_deleted;
  }
  // The copy keeps the tag but not the counter, so deleting a clone is not mistaken for deleting
  // the original.
  ICustomActionFactory* Clone() const override { return new CLookupActionFactory(nullptr, tag); }
  using CBaseCustomActionFactory::GetMessageLog;
  ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) override
  {
    ++created;
    const char* targets = attributes.GetValue("targets");
    // An absent "targets" becomes an empty text, since a std::string cannot be built from null.
    return new CLookupAction(targets != nullptr ? targets : "");
  }
  int* m_deleted;
  std::string tag;
  int created = 0;
};

// A script engine that journals what the build asks of it.
class CJournalScriptEngine : public IAppScriptEngine
{
public:
  // The journal is held by reference and must outlive the engine, which still writes to it when it
  // is disconnected.
  explicit CJournalScriptEngine(std::vector<std::string>& journal, bool compiles)
      : m_journal(journal), m_compiles(compiles)
  {}
  void Disconnect() override { m_journal.push_back("disconnect"); }
  bool AddScriptFile(const char*, Core::IMessageLog*) override { return true; }
  bool AddScriptCode(const char*, const char*, Core::IMessageLog*, int) override { return true; }
  Core::ICommand* CompileCommand(const char*, const char*, const char*, int) override { return nullptr; }
  // The journal entry comes first, so a failing compilation is recorded too.
  bool Build(Core::IMessageLog*) override
  {
    m_journal.push_back("build");
    return m_compiles;
  }
  // Records which of two known identifiers the given dictionary holds: "precompile shown",
  // "precompile -" for neither, and " hidden" appended if that one is visible as well.
  bool PreCompileModel(const IConstAppObjectsDictionary& objects, Core::IMessageLog*) override
  {
    m_journal.push_back(std::string("precompile ") + (objects.GetObject("shown") != nullptr ? "shown" : "-") +
                        (objects.GetObject("hidden") != nullptr ? " hidden" : ""));
    return true;
  }
  bool BuildScriptModel(IConstAppObjectsDictionary&, Core::IMessageLog*) override
  {
    m_journal.push_back("script model");
    return true;
  }
  bool SetObjectClass(const char*, const char*) override { return true; }

private:
  std::vector<std::string>& m_journal;
  bool m_compiles;
};

class CJournalScriptEngineFactory : public IAppScriptEngineFactory
{
public:
  // The options are kept for the test to inspect. The compiles flag is read here, so a test has to
  // set it before the engine is made.
  IAppScriptEngine* CreateEngine(const ScriptEngineOptions& given) override
  {
    options = given;
    return new CJournalScriptEngine(journal, compiles);
  }
  // Lives in the factory rather than in the engine, so it can still be read after the engine is
  // gone. Engines refer to it, so this object has to outlive them.
  std::vector<std::string> journal;
  ScriptEngineOptions options;
  bool compiles = true;
};

// A queued command with a fixed result that journals its run.
class CJournalCommand : public Core::TIReturnCommand<bool>
{
public:
  CJournalCommand(std::vector<std::string>& journal, std::string name, bool result)
      : m_journal(journal), m_name(std::move(name)), m_result(result)
  {}
  // The run is noted before the result is returned, which lets a failing command show up in the
  // journal.
  bool Execute() override
  {
    m_journal.push_back(m_name);
    return m_result;
  }

private:
  std::vector<std::string>& m_journal;
  std::string m_name;
  bool m_result;
};

int NamesIn(const IConstAppObjectsDictionary& objects)
{
  int count = 0;
  const std::unique_ptr<Containers::IConstValueIterator<const char*>> names(objects.CreateNamesIterator());
  for (names->Start(); !names->IsDone(); names->Next())
    ++count;
  return count;
}

// The log, parser and model outlive the factory.
class CSkinModelFactoryTest : public ::testing::Test
{
protected:
  // Keeps the order of the log, so a test can compare whole sequences of one message type.
  std::vector<std::string> Messages(int type) const
  {
    std::vector<std::string> texts;
    for (int i = 0; i < log.GetMessageCount(); ++i)
      if (log.GetMessageType(i) == type)
        texts.emplace_back(log.GetMessageText(i));
    return texts;
  }
  std::vector<std::string> Errors() const { return Messages(Core::IMessageLog::kError); }
  Runtime::IDynamicObject* Find(const char* id) const { return model.GetObjects().GetObject(id); }

  // Declared ahead of the model, which is given the addresses of these parameters, so that they
  // are destroyed after it.
  CCaptureParam gain;
  CCaptureParam level;
  // The GUI's capture state, which the "gui." objects listen to.
  Core::CCapture capture;
  CoreUtilities::CMemMessageLog log;
  CSkinParser parser{&log};
  CSkinModel model{nullptr, nullptr, nullptr, &log};
};

TEST_F(CSkinModelFactoryTest, PredefinedVariablesReachTheDocumentAndReplaceTheParsersOwn)
{
  // Both variables are set before the factory exists. The factory overwrites the first with its
  // own value and leaves the second alone.
  parser.SetVariable("_TESSL_VERSION_", "1.0");
  parser.SetVariable("skin_colour", "red");
  CSkinModelFactory factory(&log, &parser, &model, nullptr);
  EXPECT_STREQ(factory.GetVariables().GetValue("_PARAM_MAX_INT_"), "9007199254740992");
  EXPECT_STREQ(factory.GetVariables().GetValue("skin_colour"), "red");
  const std::string largest = factory.GetVariables().GetValue("_PARAM_MAX_");
  // Checked in parts: 309 digits, then a point and six decimals, make 309 + 7 = 316 characters.
  EXPECT_EQ(largest.size(), 316U);
  EXPECT_EQ(largest.substr(0, 6), "179769");
  EXPECT_EQ(largest.substr(309), ".000000");

  // The variable between the dollar signs is replaced while the text is parsed, so the id becomes
  // "v" followed by the factory's version and not by the parser's 1.0.
  ASSERT_TRUE(factory.ParseModelText("<MODEL id='v$_TESSL_VERSION_$'/>", true)) << Errors().size();
  EXPECT_STREQ(model.GetName(), "v2.7.4");
}

TEST_F(CSkinModelFactoryTest, ActionTypesKeepTheirFirstRegistrationAndCustomOnesHideBuiltIns)
{
  // Declared before the factory, because the built-in type it comes to own raises this counter
  // when it is destroyed.
  int deleted = 0;
  CSkinModelFactory factory(&log, &parser, &model, nullptr);
  auto* builtIn = new CLookupActionFactory(&deleted, "built-in");
  ASSERT_TRUE(factory.AddBuiltInAction("Lookup", builtIn, true));
  // Registration also gives the action factory the log to report to.
  EXPECT_EQ(builtIn->GetMessageLog(), &log);

  // Lives on the stack, so it is registered with false and the table must not delete it.
  CLookupActionFactory application(nullptr, "application");
  ASSERT_TRUE(factory.AddCustomAction("Lookup", &application, false));
  // The application's type is found ahead of the built-in one of the same name, which stays
  // registered underneath.
  EXPECT_EQ(dynamic_cast<CLookupActionFactory*>(factory.FindActionType("Lookup")->GetFactory())->tag, "application");

  // Refused because the application already has that name; an empty or null name is refused below.
  // Passing true hands over the factory even when the call fails, so the caller must not delete it
  // again.
  EXPECT_FALSE(factory.AddCustomAction("Lookup", new CLookupActionFactory(&deleted), true));
  EXPECT_EQ(deleted, 1) << "a refused owned factory is deleted";
  EXPECT_FALSE(factory.AddCustomAction("", new CLookupActionFactory(&deleted), true));
  EXPECT_FALSE(factory.AddCustomAction(nullptr, new CLookupActionFactory(&deleted), true));
  EXPECT_EQ(deleted, 3);

  // Removing the application's type uncovers the built-in one. The second call finds nothing left
  // to remove, as built-ins are not touched by it.
  EXPECT_TRUE(factory.RemoveCustomAction("Lookup"));
  EXPECT_FALSE(factory.RemoveCustomAction("Lookup"));
  EXPECT_EQ(dynamic_cast<CLookupActionFactory*>(factory.FindActionType("Lookup")->GetFactory())->tag, "built-in");
  EXPECT_EQ(factory.FindActionType("Missing"), nullptr);
}

TEST_F(CSkinModelFactoryTest, TheModelActionTypesAreBuiltInAndTheirActionsAskForTheirObjects)
{
  CSkinModelFactory factory(&log, &parser, &model, nullptr);
  // Gives null for an unknown type, so the casts below fail cleanly instead of reading through a
  // null record.
  const auto factoryOf = [&](const char* type) {
    const CCustomActionType* record = factory.FindActionType(type);
    return record != nullptr ? record->GetFactory() : nullptr;
  };
  EXPECT_NE(dynamic_cast<ModelActions::CPCAnalyzeActionFactory*>(factoryOf("PCAnalyze")), nullptr);
  EXPECT_NE(dynamic_cast<ModelActions::CPCSynthesizeActionFactory*>(factoryOf("PCSynthesize")), nullptr);
  EXPECT_NE(dynamic_cast<ModelActions::CPCProjectActionFactory*>(factoryOf("PCProject")), nullptr);
  EXPECT_NE(dynamic_cast<ModelActions::CScanDirectoryActionFactory*>(factoryOf("ScanDirectory")), nullptr);
  EXPECT_NE(dynamic_cast<ModelActions::CSequenceActionFactory*>(factoryOf("Sequence")), nullptr);
  EXPECT_NE(dynamic_cast<ModelActions::CLoadURLActionFactory*>(factoryOf("LoadURL")), nullptr);
  EXPECT_NE(dynamic_cast<ModelActions::CLoadURLActionFactory*>(factoryOf("LoadUrl")), nullptr);
  EXPECT_NE(factoryOf("LoadURL"), factoryOf("LoadUrl")) << "each name owns a factory of its own";
  EXPECT_EQ(factoryOf("pcproject"), nullptr) << "type names are exact";
  EXPECT_EQ(factory.GetCustomActions().size(), 0U) << "built-ins stay out of the application's table";
  int deleted = 0;
  // A built-in name cannot be taken twice either, and the refused factory is deleted as it is for
  // custom types.
  EXPECT_FALSE(factory.AddBuiltInAction("PCProject", new CLookupActionFactory(&deleted), true));
  EXPECT_EQ(deleted, 1);

  // None of the three objects exists yet. The action's lookups during the pre-pass are what put
  // pca, px and py into the exposure, and finding nothing is no error at this stage.
  ASSERT_TRUE(factory.PreParseModelText(
      "<MODEL><ACTION type='PCProject' property_id='pca' x_param_id='px' y_param_id='py'/></MODEL>"));
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  for (const char* id : {"pca", "px", "py"})
    EXPECT_TRUE(model.GetExposure().IsExposed(id)) << id;
}

TEST_F(CSkinModelFactoryTest, ClonedActionTypesAreOwnedCopiesThatOtherFactoriesBorrow)
{
  CLookupActionFactory original(nullptr, "original");
  CSkinModelFactory source(&log, &parser, &model, nullptr);
  ASSERT_TRUE(source.AddCustomAction("Lookup", &original, false));
  // Owns the cloned factories and is declared before the item's factory, which borrows them and is
  // therefore destroyed first.
  CSkinModelFactory::CActionTable copies;
  CSkinModelFactory::CloneCustomActions(copies, source.GetCustomActions());
  ASSERT_EQ(copies.size(), 1U);
  ICustomActionFactory* copy = copies.at("Lookup")->GetFactory();
  EXPECT_NE(copy, &original);
  // A clone belongs to no factory until it is copied into one, which then becomes its host.
  EXPECT_EQ(copies.at("Lookup")->GetHost(), nullptr);

  CSkinModel itemModel(nullptr, nullptr, nullptr, &log);
  CSkinModelFactory item(&log, &parser, &itemModel, &model);
  CSkinModelFactory::CopyCustomActionsTo(copies, item);
  // The same factory object as in the table: copying shares it, whereas cloning made a new one.
  EXPECT_EQ(item.FindActionType("Lookup")->GetFactory(), copy);
  EXPECT_EQ(item.FindActionType("Lookup")->GetHost(), &item);
}

// What the pre-pass of one element adds to the exposure and export list.
TEST_F(CSkinModelFactoryTest, ThePrePassRecordsTheIdentifiersEachElementRefersTo)
{
  // One element with the identifiers that must be exposed, those that must be exported as well,
  // and those that must stay out of the exposure.
  struct Case
  {
    const char* element;
    std::vector<std::string> exposed;
    std::vector<std::string> exported;
    std::vector<std::string> absent;
  };
  // In general an element exposes what it refers to, and its own id only when "exposed" or, for
  // PARAM, "persistent" asks for it; a persistent CURVE stays out. Lists are split at semicolons
  // and empty entries dropped, so "m1;;m2;" gives m1 and m2. A quoted argument is a literal and
  // not an identifier. In formulas the function arguments are left out: x for a curve, x and y for
  // a surface. A formula parameter without an id contributes nothing.
  const std::vector<Case> cases = {
      {"<PARAM_LINK from='a' to='b'/>", {"a", "b"}, {}, {}},
      {"<STRING_MULTI_LINK from='a;b' to='c'/>", {"a", "b", "c"}, {}, {"a;b"}},
      {"<PARAM_CONNECTION id1='a' id2='b'/>", {"a", "b"}, {}, {}},
      {"<PARAM id='p' persistent='true'/>", {"p"}, {}, {}},
      {"<PARAM id='p' exposed='1'/>", {"p"}, {"p"}, {}},
      {"<CURVE id='c' persistent='yes'/>", {}, {}, {"c"}},
      {"<FUNCTION_INVOKE_ACTION function='OpenUrl' arg_url='site.url'/>", {"site.url"}, {}, {}},
      {"<FUNCTION_INVOKE_ACTION function='OpenUrl' arg_url=\"'http://x'\"/>", {}, {}, {"'http://x'"}},
      {"<FUNCTION_INVOKE_ACTION function='Open' arg_url='site.url'/>", {}, {}, {"site.url"}},
      {"<ACTION id='go' script='run()' requires='r1;r2'/>", {"r1", "r2"}, {"r1", "r2"}, {"go"}},
      {"<ACTION id='go' type='Lookup' targets='t1;t2' exposed='true'/>", {"t1", "t2", "go"}, {"go"}, {}},
      {"<ACTION_TRIGGER action_id='go' event_id='e1' event_ids='e2;e3' requires='r'/>",
       {"go", "e1", "e2", "e3", "r"},
       {"r"},
       {}},
      {"<PARAM_ANIMATOR id='an' param_id='src'/>", {"src"}, {}, {"an"}},
      {"<CURVE_VALUE_PARAM id='v' curve_id='c' x_param_id='x'/>", {"c", "x"}, {}, {"v"}},
      {"<SURFACE_VALUE_PARAM surface_id='s' x_param_id='x' y_param_id='y'/>", {"s", "x", "y"}, {}, {}},
      {"<PARAM_SELECTOR object_ids='o1;o2' param_ids='p1'/>", {"o1", "o2", "p1"}, {}, {}},
      {"<STRING_SELECTOR string_ids='s1' param_ids='p1'/>", {"s1", "p1"}, {}, {}},
      {"<REQUIRED_OBJECTS object_ids='need'/>", {"need"}, {}, {}},
      {"<EXPOSED_OBJECTS object_ids='e1;e2'/>", {"e1", "e2"}, {"e1", "e2"}, {}},
      {"<GROUP id='g' object_ids='m1;;m2;' exposed='true'/>", {"m1", "m2", "g"}, {"g"}, {""}},
      {"<SCRIPT requires='api'/>", {"api"}, {"api"}, {}},
      {"<TIMER id='t' exposed='true'/>", {}, {}, {"t"}},
      {"<FORMULA_PARAM id='f' formula='gain*2+pan'/>", {"gain", "pan"}, {}, {"f", "pi"}},
      {"<FORMULA_CURVE id='c' formula='shape(x)*level' exposed='1'/>", {"shape", "level", "c"}, {"c"}, {"x"}},
      {"<FORMULA_SURFACE id='s' formula='x*y+depth+bend(x, y)'/>", {"depth", "bend"}, {}, {"x", "y"}},
      {"<FORMULA_PARAM formula='unnamed'/>", {}, {}, {"unnamed"}},
      {"<ACTION_TRIGGER action_id='go' condition_formula='armed &gt; 0'/>", {"go", "armed"}, {}, {}},
  };
  for (const Case& c : cases)
  {
    // A new model for each row, since identifiers gathered by one document would stay exposed for
    // the next.
    CSkinModel fresh(nullptr, nullptr, nullptr, &log);
    CSkinModelFactory factory(&log, &parser, &fresh, nullptr);
    CLookupActionFactory lookup;
    // Needed by the row with type='Lookup', whose t1 and t2 get exposed through the action's own
    // lookups.
    factory.AddCustomAction("Lookup", &lookup, false);
    const std::string document = std::string("<MODEL>") + c.element + "</MODEL>";
    EXPECT_TRUE(factory.PreParseModelText(document.c_str())) << c.element;
    EXPECT_TRUE(factory.IsPrePassDone()) << c.element;
    for (const std::string& id : c.exposed)
      EXPECT_TRUE(fresh.GetExposure().IsExposed(id.c_str())) << c.element << ": " << id;
    for (const std::string& id : c.exported)
      EXPECT_TRUE(fresh.GetExportList().IsExposed(id.c_str())) << c.element << ": " << id;
    for (const std::string& id : c.absent)
      EXPECT_FALSE(fresh.GetExposure().IsExposed(id.c_str())) << c.element << ": " << id;
    // Guards against an exposure that simply accepts everything, which would satisfy the positive
    // checks above.
    EXPECT_FALSE(fresh.GetExposure().IsExposed("unrelated")) << c.element;
    EXPECT_EQ(NamesIn(fresh.GetObjects()), 0) << c.element << ": the pre-pass builds nothing";
  }
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(CSkinModelFactoryTest, APrePassErrorFailsTheParseWithItsMessageAndTheFatalOne)
{
  struct Case
  {
    const char* document;
    std::string error;
  };
  // The first two rows show that an action with neither a script nor a known type is an error, an
  // absent type being reported with an empty name. A condition formula has no id to report, so the
  // element's name stands in its place. The unclosed element has no expected text, so for it just
  // the failure and the final message are checked.
  const std::vector<Case> cases = {
      {"<MODEL><ACTION id='a' type='Nothing'/></MODEL>", "Nothing: unkown action type"},
      {"<MODEL><ACTION id='a'/></MODEL>", ": unkown action type"},
      {"<SKIN/>", "Invalid file: root element must be 'MODEL'"},
      {"<MODEL><FORMULA_PARAM id='f' formula='1+'/></MODEL>", "f: cannot create object (invalid formula)"},
      {"<MODEL><ACTION_TRIGGER condition_formula='('/></MODEL>",
       "ACTION_TRIGGER: cannot create object (invalid formula)"},
      {"<MODEL><unclosed></MODEL>", ""},
  };
  for (const Case& c : cases)
  {
    log.Clear();
    CSkinModel fresh(nullptr, nullptr, nullptr, &log);
    CSkinModelFactory factory(&log, &parser, &fresh, nullptr);
    // Asking for a pre-pass makes this one call do both passes, and the first one already fails
    // here.
    EXPECT_FALSE(factory.ParseModelText(c.document, true)) << c.document;
    EXPECT_FALSE(factory.IsPrePassDone()) << c.document;
    const std::vector<std::string> errors = Errors();
    ASSERT_FALSE(errors.empty()) << c.document;
    EXPECT_EQ(errors.back(), "Fatal error: model parsing failed") << c.document;
    if (!c.error.empty())
    {
      // Looked for as a part of a message, so other text around it does not matter.
      EXPECT_NE(std::find_if(errors.begin(), errors.end(),
                             [&](const std::string& e) { return e.find(c.error) != std::string::npos; }),
                errors.end())
          << c.document << " lacks " << c.error;
    }
    // The info messages end with the announcement of the pre-pass, which shows that the parse
    // stopped there.
    EXPECT_EQ(Messages(Core::IMessageLog::kInfo), std::vector<std::string>{"Pre-Parsing the model..."})
        << c.document << ": no second pass after a failed pre-pass";
  }
}

TEST_F(CSkinModelFactoryTest, ALinkWithAMissingEndIsReportedOnceAndTheSecondPassGoesOn)
{
  struct Case
  {
    const char* element;
    std::string error;
  };
  // With both ends missing the "to" attribute is the one reported, as the PARAM_LINK row without
  // attributes shows.
  const std::vector<Case> cases = {
      {"<PARAM_LINK to='b'/>", "PARAM_LINK: invalid link, missing from attribute."},
      {"<CURVE_LINK from='a'/>", "CURVE_LINK: invalid link, missing to attribute."},
      {"<PARAM_LINK/>", "PARAM_LINK: invalid link, missing to attribute."},
      {"<PARAM_MULTI_LINK from='a'/>", "PARAM_MULTI_LINK: invalid link, missing to attribute."},
      {"<PARAM_CONNECTION id2='b'/>", "PARAM_CONNECTION: invalid connection, missing id1 attribute."},
  };
  for (const Case& c : cases)
  {
    log.Clear();
    CSkinModel fresh(nullptr, nullptr, nullptr, &log);
    CSkinModelFactory factory(&log, &parser, &fresh, nullptr);
    // The document holds a good parameter, the faulty link and then a link to an unknown object.
    // An error for that last one can come only from a second pass that went on past the faulty
    // link.
    const std::string document =
        std::string("<MODEL><PARAM id='a'/>") + c.element + "<PARAM_LINK from='a' to='nothing'/></MODEL>";
    EXPECT_FALSE(factory.ParseModelText(document.c_str(), true)) << c.element;
    // Three errors in this order: both passes meet the faulty link, yet it is reported a single
    // time, and the parse as a whole still fails.
    EXPECT_EQ(Errors(), (std::vector<std::string>{c.error, "nothing: Unknown identifier (object does not exist).",
                                                  "Fatal error: model parsing failed"}))
        << c.element << ": the link's error once, then the second pass's own";
    const std::vector<std::string> infos = Messages(Core::IMessageLog::kInfo);
    EXPECT_NE(std::find(infos.begin(), infos.end(), "Parsing the model..."), infos.end()) << c.element;
  }
}

TEST_F(CSkinModelFactoryTest, TheSecondPassWithoutPrePassExposesEverythingAndReportsUnknownElements)
{
  CSkinModelFactory factory(&log, &parser, &model, nullptr);
  // With false the pre-pass is skipped. No identifiers have been gathered then, so the exposure
  // has to let everything through. An unknown element is passed over and does not fail the parse.
  EXPECT_TRUE(factory.ParseModelText("<MODEL><NO_SUCH_ELEMENT/></MODEL>", false));
  EXPECT_TRUE(model.GetExposure().IsExposed("anything.at.all"));
  const std::vector<std::string> warnings = Messages(Core::IMessageLog::kWarning);
  const std::vector<std::string> all = [&] {
    std::vector<std::string> texts;
    for (int i = 0; i < log.GetMessageCount(); ++i)
      texts.emplace_back(log.GetMessageText(i));
    return texts;
  }();
  EXPECT_NE(std::find_if(all.begin(), all.end(),
                         [](const std::string& text) {
                           return text.find("Skipping 'NO_SUCH_ELEMENT': unknown tag") != std::string::npos;
                         }),
            all.end());
}

TEST_F(CSkinModelFactoryTest, AModelFileLoadsInTwoPassesWithItsStageMessagesInOrder)
{
  // The root carries the name and the refresh time. The second element has both kinds of list, and
  // the object called "missing" is added nowhere, which must not cause an error.
  const char* document = "<MODEL id='synth' refresh_time_ms='40'>"
                         "  <PERSISTENT_PARAMS param_ids='gain'/>"
                         "  <PERSISTENT_OBJECTS object_ids='level' param_ids='missing'/>"
                         "  <EXPOSED_OBJECTS object_ids='level'/>"
                         "</MODEL>";
  CSkinModelFactory factory(&log, &parser, &model, nullptr);
  // Run on its own so that parameters can be added before the second pass. The full parse below
  // sees that it is done and does not repeat it, hence the single "Pre-Parsing" message.
  ASSERT_TRUE(factory.PreParseModelText(document));
  // Between the passes the caller exposes what the document uses.
  EXPECT_TRUE(model.GetExposure().IsExposed("gain"));
  EXPECT_TRUE(model.GetExposure().IsExposed("level"));
  EXPECT_TRUE(model.GetExportList().IsExposed("level"));
  // Must come after the pre-pass, because the model checks the identifier against the exposure
  // that it filled.
  ASSERT_TRUE(model.AddParam("gain", &gain, &model.GetExposure(), 0));
  ASSERT_TRUE(model.AddParam("level", &level, &model.GetExposure(), 0));
  ASSERT_TRUE(factory.ParseModelText(document, true));

  EXPECT_STREQ(model.GetName(), "synth");
  EXPECT_TRUE(model.IsEnabled());
  EXPECT_NE(model.GetPersistentObjects().GetObject("gain"), nullptr);
  EXPECT_EQ(model.GetPersistentObjects().GetObject("level"), nullptr) << "param_ids wins over object_ids";
  EXPECT_NE(model.GetExportedObjects().GetObject("level"), nullptr);
  EXPECT_EQ(model.GetExportedObjects().GetObject("gain"), nullptr);
  // With the flag reset, a later parse that asks for a pre-pass starts a new one.
  EXPECT_FALSE(factory.IsPrePassDone()) << "the build cleans its state";
  EXPECT_TRUE(Errors().empty());
  const std::vector<std::string> expected = {
      "Pre-Parsing the model...",
      "Parsing the model...",
      "Pre-Linking objects (managing dynamic collections)...",
      "Pre-Compiling Collections...",
      "Storing objects information...",
      "Setting up collections count...",
      "Linking objects...",
      "Executing Post Build Commands",
      "Cleaning...",
  };
  EXPECT_EQ(Messages(Core::IMessageLog::kInfo), expected);
}

TEST_F(CSkinModelFactoryTest, ExposedObjectsOnlyFillTheExportListWithoutAPrePass)
{
  CSkinModelFactory factory(&log, &parser, &model, nullptr);
  // The second element has no object_ids and is accepted without effect.
  ASSERT_TRUE(factory.ParseModelText("<MODEL><EXPOSED_OBJECTS object_ids='a;b'/><EXPOSED_OBJECTS/></MODEL>", false));
  EXPECT_TRUE(model.GetExportList().IsExposed("a"));
  EXPECT_TRUE(model.GetExportList().IsExposed("b"));

  CSkinModel other(nullptr, nullptr, nullptr, &log);
  CSkinModelFactory afterPrePass(&log, &parser, &other, nullptr);
  // Sets the state in which AddExposedObjects must leave the export list alone, although the calls
  // below still return true.
  ASSERT_TRUE(afterPrePass.PreParseModelText("<MODEL/>"));
  ASSERT_TRUE(afterPrePass.AddExposedObjects(Containers::CNamedAttributes()));
  Containers::CNamedAttributes attributes;
  attributes.SetValue("object_ids", "late");
  ASSERT_TRUE(afterPrePass.AddExposedObjects(attributes));
  EXPECT_FALSE(other.GetExportList().IsExposed("late")) << "after a pre-pass the pre-pass's list stands";
}

TEST_F(CSkinModelFactoryTest, AScriptEngineAddsItsStagesAndItsFailureSkipsTheInitialCounts)
{
  for (const bool compiles : {true, false})
  {
    log.Clear();
    // Declared before the model and its factory, so the journal is still there when they let go of
    // the engine.
    CJournalScriptEngineFactory engines;
    engines.compiles = compiles;
    CSkinModel scripted(nullptr, nullptr, nullptr, &log);
    CSkinModelFactory factory(&log, &parser, &scripted, nullptr);
    // Has to come before the parse, since the root element's script options are passed on when the
    // engine is created.
    factory.SetScriptEngineFactory(&engines);
    ASSERT_TRUE(factory.ParseModelText("<MODEL script_jit_enabled='0' script_gc_enabled='no'/>", false));
    // "0" switches the first option off while "no" leaves the second one on, the same rule that
    // the enabled attribute follows.
    EXPECT_FALSE(scripted.GetScriptEngineOptions().useJIT);
    EXPECT_TRUE(scripted.GetScriptEngineOptions().autoGarbageCollect);
    ASSERT_NE(factory.GetScriptEngine(), nullptr);
    EXPECT_FALSE(engines.options.useJIT);

    ASSERT_TRUE(scripted.AddParam("shown", &gain, nullptr, 0));
    ASSERT_TRUE(scripted.AddParam("hidden", &level, nullptr, 0));
    // Just one of the two parameters is exported, and that is the one the precompile stage gets to
    // see.
    scripted.GetExportList().Add("shown");
    std::vector<std::string> journal;
    factory.AddInitialCountCommand(new CJournalCommand(journal, "count", true));
    factory.AddLinkCommand(new CJournalCommand(journal, "link", true));
    // The build reports the failed compilation but carries on. The initial counts are skipped,
    // while the link command still runs.
    EXPECT_EQ(factory.BuildModel(), compiles);
    EXPECT_EQ(engines.journal, (std::vector<std::string>{"precompile shown", "script model", "build"}));
    const std::vector<std::string> ran =
        compiles ? std::vector<std::string>{"count", "link"} : std::vector<std::string>{"link"};
    EXPECT_EQ(journal, ran);
    // The same list is expected for both runs: the stage that sets the counts is announced even
    // when its commands are skipped.
    const std::vector<std::string> expected = {
        "Pre-Linking objects (managing dynamic collections)...",
        "Pre-Compiling Collections...",
        "Pre-Compiling Script Model...",
        "Storing objects information...",
        "Building Script Model...",
        "Compiling Scripts...",
        "Setting up collections count...",
        "Linking objects...",
        "Executing Post Build Commands",
        "Cleaning...",
    };
    std::vector<std::string> infos = Messages(Core::IMessageLog::kInfo);
    // The parse has logged messages of its own, so the beginning is cut off and just the last ten,
    // those of the build, are compared.
    infos.erase(infos.begin(), infos.end() - static_cast<std::ptrdiff_t>(expected.size()));
    EXPECT_EQ(infos, expected);
  }
}

TEST_F(CSkinModelFactoryTest, AFailedCommandStopsNeitherTheLaterOnesNorTheEnabling)
{
  CSkinModelFactory factory(&log, &parser, &model, nullptr);
  std::vector<std::string> journal;
  factory.AddPreLinkCommand(new CJournalCommand(journal, "pre-link", true));
  factory.AddLinkCommand(new CJournalCommand(journal, "link 1", false));
  factory.AddLinkCommand(new CJournalCommand(journal, "link 2", true));
  factory.AddPostBuildCommand(new CJournalCommand(journal, "post-build", true));
  // Queued last but run before the link commands: the order comes from the stage and not from the
  // order of the calls. Within one stage commands run as they were added.
  factory.AddInitialCountCommand(new CJournalCommand(journal, "count", true));
  // The failure of "link 1" decides the result, yet "link 2" and the post-build command run after
  // it.
  EXPECT_FALSE(factory.BuildModel());
  EXPECT_EQ(journal, (std::vector<std::string>{"pre-link", "count", "link 1", "link 2", "post-build"}));
  EXPECT_TRUE(model.IsEnabled());

  // Every queue ran and emptied: nothing runs twice.
  journal.clear();
  // The second result is true again, so an earlier failure is not carried over into a new build.
  EXPECT_TRUE(factory.BuildModel());
  EXPECT_TRUE(journal.empty());
}

TEST_F(CSkinModelFactoryTest, ASkipStoringBuildStoresNothingAndLeavesTheModelDisabled)
{
  CJournalScriptEngineFactory engines;
  // The engine journals into the factory of engines: the model goes first.
  CSkinModel model(nullptr, nullptr, nullptr, &log);
  CSkinModelFactory factory(&log, &parser, &model, nullptr);
  factory.SetScriptEngineFactory(&engines);
  ASSERT_NE(factory.GetScriptEngine(), nullptr);
  ASSERT_TRUE(model.AddParam("gain", &gain, nullptr, 0));
  CModelState state;
  factory.SetPendingState(&state);
  Containers::CNamedAttributes none;
  // The true asks for a build that skips storing, even though no attribute is given.
  ASSERT_TRUE(factory.ReadModelAttributes(none, true));
  // Would make the parameter persistent in a full build, so its absence below comes from the
  // skipped storing.
  factory.AddPersistentId("gain");
  std::vector<std::string> journal;
  factory.AddLinkCommand(new CJournalCommand(journal, "link", true));
  factory.AddPostBuildCommand(new CJournalCommand(journal, "post-build", true));
  factory.AddInitialCountCommand(new CJournalCommand(journal, "count", true));
  EXPECT_TRUE(factory.BuildModel());
  EXPECT_EQ(journal, (std::vector<std::string>{"link", "post-build"}));
  EXPECT_EQ(model.GetPersistentObjects().GetObject("gain"), nullptr);
  // The engine is asked to precompile but neither to make the script model nor to build. Nothing
  // is on the export list, so it sees neither of the two names it looks for.
  EXPECT_EQ(engines.journal, std::vector<std::string>{"precompile -"});
  EXPECT_FALSE(model.IsEnabled());
}

TEST_F(CSkinModelFactoryTest, APendingStateIsLoadedAtTheEndOfEveryFullBuild)
{
  ASSERT_TRUE(model.AddParam("gain", &gain, nullptr, 0));
  ASSERT_TRUE(model.MakePersistent("gain", nullptr));
  // Gives the parameter a range that holds both 0.25 and 0.75.
  gain.GetWritableInfo().SetMax(1.0);
  gain.SetValue(0.25);
  CModelState state;
  model.SaveState(state, nullptr);
  // Moves the value away from the saved one, so that loading the state becomes visible.
  gain.SetValue(0.75);
  CSkinModelFactory factory(&log, &parser, &model, nullptr);
  // Passed by address, so the state has to stay alive for as long as builds may load it.
  factory.SetPendingState(&state);
  EXPECT_TRUE(factory.BuildModel());
  EXPECT_DOUBLE_EQ(gain.GetValue(), 0.25);
  // Changed once more to show that the first build did not use up the pending state.
  gain.SetValue(0.75);
  EXPECT_TRUE(factory.BuildModel());
  EXPECT_DOUBLE_EQ(gain.GetValue(), 0.25);
}

TEST_F(CSkinModelFactoryTest, ASecondBuildPublishesOnlyWhatWasAddedSinceTheFirst)
{
  CCaptureParam clash;
  // The target borrows the item's entries: it goes first.
  CSkinModel item(nullptr, nullptr, nullptr, &log);
  CSkinModel target(nullptr, nullptr, nullptr, &log);
  // Objects are made in the item and published in the target. The entries are shared, as the equal
  // pointers below show, which is why the target must not outlive the item.
  CSkinModelFactory factory(&log, &parser, &item, &target);
  ASSERT_TRUE(item.AddParam("c[0].gain", &gain, nullptr, 0));
  EXPECT_TRUE(factory.BuildModel());
  ASSERT_NE(target.GetObjects().GetObject("c[0].gain"), nullptr);
  EXPECT_EQ(target.GetObjects().GetObject("c[0].gain"), item.GetObjects().GetObject("c[0].gain"));

  EXPECT_TRUE(factory.BuildModel()) << "nothing new: no duplicate";
  ASSERT_TRUE(item.AddParam("c[0].level", &level, nullptr, 0));
  EXPECT_TRUE(factory.BuildModel());
  EXPECT_NE(target.GetObjects().GetObject("c[0].level"), nullptr);
  // Taken out of the target, an entry is published again by the next build.
  target.GetObjects().RemoveObject("c[0].level");
  EXPECT_TRUE(factory.BuildModel());
  EXPECT_EQ(target.GetObjects().GetObject("c[0].level"), item.GetObjects().GetObject("c[0].level"));
  EXPECT_TRUE(Errors().empty()) << Errors().front();

  // An identifier the target already holds from elsewhere is still refused.
  ASSERT_TRUE(target.AddParam("c[0].other", &clash, nullptr, 0));
  ASSERT_TRUE(item.AddParam("c[0].other", &clash, nullptr, 0));
  EXPECT_FALSE(factory.BuildModel());
  ASSERT_FALSE(Errors().empty());
  // rfind with position 0 tests for a beginning without searching further. The errors may concern
  // the clashing identifier alone; entries published earlier must not be reported as duplicates.
  for (const std::string& error : Errors())
    EXPECT_EQ(error.rfind("'c[0].other", 0), 0U) << error;
}

TEST_F(CSkinModelFactoryTest, ATargetOverrideTakesTheStoringAndLookupsAndSkipsTheCollectionStage)
{
  // The target borrows the item's entries: it goes first.
  CSkinModel item(nullptr, nullptr, nullptr, &log);
  CSkinModel target(nullptr, nullptr, nullptr, &log);
  CSkinModelFactory factory(&log, &parser, &item, &target);
  // With a target set, the factory's lookups go to the target's exposure and dictionary and not to
  // those of the item.
  EXPECT_EQ(&factory.GetExposure(), &target.GetExposure());
  EXPECT_EQ(&factory.GetObjects(), &target.GetObjects());
  ASSERT_TRUE(item.AddParam("c[1].gain", &gain, nullptr, 0));
  // Both index patterns have to match "c[1].gain": "c[*]" in the export list and "c[]" among the
  // persistent identifiers.
  target.GetExportList().Add("c[*].gain");
  factory.AddPersistentId("c[].gain");
  EXPECT_TRUE(factory.BuildModel());
  // Persistent and exported entries end up in the target, and the item's own persistent list stays
  // empty.
  EXPECT_NE(target.GetPersistentObjects().GetObject("c[1].gain"), nullptr);
  EXPECT_NE(target.GetExportedObjects().GetObject("c[1].gain"), nullptr);
  EXPECT_EQ(item.GetPersistentObjects().GetObject("c[1].gain"), nullptr);
  EXPECT_NE(factory.GetObject("c[1].gain"), nullptr);
  const std::vector<std::string> infos = Messages(Core::IMessageLog::kInfo);
  EXPECT_EQ(std::count(infos.begin(), infos.end(), "Pre-Compiling Collections..."), 0);

  // Null removes the target, after which the item's own exposure is used again.
  factory.SetTargetOverride(nullptr);
  EXPECT_EQ(&factory.GetExposure(), &item.GetExposure());
}

TEST_F(CSkinModelFactoryTest, TheRootElementSetsRefreshTimesFromItsOwnAndTheObjectsAttributes)
{
  // A refresh time seen through a dynamic object's interface.
  struct CRefreshed : Core::IRefreshTime
  {
    void SetRefreshTime(int ms) override { time = ms; }
    int GetRefreshTime() override { return time; }
    int time = 5;
  };
  struct Case
  {
    const char* document;
    int fast;
    int slow;
  };
  // refresh_time_ms goes to both objects, and an attribute made of an object's id and
  // "_refresh_time" then overrides it for that object, giving 10 and 40 in the third row. The
  // number is read from the start of the text, so " 10ms" counts as 10, while "none" holds no
  // number and leaves the initial 5.
  const std::vector<Case> cases = {
      {"<MODEL/>", 5, 5},
      {"<MODEL refresh_time_ms='40'/>", 40, 40},
      {"<MODEL refresh_time_ms='40' fast_refresh_time='10'/>", 10, 40},
      {"<MODEL fast_refresh_time=' 10ms'/>", 10, 5},
      {"<MODEL refresh_time_ms='none'/>", 5, 5},
  };
  for (const Case& c : cases)
  {
    // These two outlive the model, whose objects refer to them through borrowed holders.
    CRefreshed fast;
    CRefreshed slow;
    CSkinModel fresh(nullptr, nullptr, nullptr, &log);
    auto* fastObject = new Runtime::CDynamicObject();
    using CHolder = Core::TOwnership<Core::IRefreshTime>;
    // The holder is created with new, but what it points to is a local variable, so it must be
    // marked as borrowed to keep it from being deleted.
    fastObject->AddInterface(new CHolder(&fast, CHolder::Borrowed), Ids::kIRefreshTime);
    auto* slowObject = new Runtime::CDynamicObject();
    slowObject->AddInterface(new CHolder(&slow, CHolder::Borrowed), Ids::kIRefreshTime);
    ASSERT_TRUE(fresh.GetObjects().AddObject("fast", fastObject, true));
    ASSERT_TRUE(fresh.GetObjects().AddObject("slow", slowObject, true));
    CSkinModelFactory factory(&log, &parser, &fresh, nullptr);
    ASSERT_TRUE(factory.ParseModelText(c.document, false)) << c.document;
    EXPECT_EQ(fast.time, c.fast) << c.document;
    EXPECT_EQ(slow.time, c.slow) << c.document;
  }
}

TEST_F(CSkinModelFactoryTest, AliveAndTheGuiCaptureObjectsExistOnlyWhenExposedAndWithoutTarget)
{
  {
    CSkinModelFactory factory(&log, &parser, &model, nullptr);
    factory.SetGUICaptureObject(&capture);
    // Three identifiers are asked for and gui.BeginCapture is left out, so the capture objects can
    // be seen to depend on the exposure one by one.
    ASSERT_TRUE(factory.PreParseModelText("<MODEL><REQUIRED_OBJECTS object_ids='alive;gui.capturing;gui.EndCapture'/>"
                                          "</MODEL>"));
    // Another document may follow: what the pre-pass exposed belongs to the model and still holds.
    // The factory goes away after this, and the checks below use the objects that remain in the
    // model.
    ASSERT_TRUE(factory.ParseModelText("<MODEL/>", true));
  }
  EXPECT_EQ(Find("gui.BeginCapture"), nullptr);
  ASSERT_NE(Find("alive"), nullptr);
  ASSERT_NE(Find("gui.capturing"), nullptr);
  ASSERT_NE(Find("gui.EndCapture"), nullptr);

  auto* alive = static_cast<DataModel::ICaptureParam*>(Find("alive")->GetInterface(DataModel::Ids::kICaptureParam));
  ASSERT_NE(alive, nullptr);
  EXPECT_STREQ(alive->GetInfo().GetName(), "alive");
  EXPECT_DOUBLE_EQ(alive->GetValue(), 1.0);
  char* text = alive->GetValueAsText();
  EXPECT_STREQ(text, "alive");
  delete[] text;
  // The parameter stands for the model's own switch, so writing 0 disables the model.
  alive->SetValue(0.0);
  EXPECT_FALSE(model.IsEnabled());

  auto* capturing = static_cast<DataModel::IConstCaptureParam*>(
      Find("gui.capturing")->GetInterface(DataModel::Ids::kIConstCaptureParam));
  ASSERT_NE(capturing, nullptr);
  EXPECT_STREQ(capturing->GetInfo().GetName(), "User Capture");
  struct CCount : Core::ICommand
  {
    void Execute() override { ++count; }
    int count = 0;
  } listener;
  capturing->GetValueChangedEvent().AddListener(listener);
  // The capture is changed directly and the parameter follows, telling its listeners about it.
  capture.BeginCapture();
  EXPECT_DOUBLE_EQ(capturing->GetValue(), 1.0);
  auto* end = static_cast<DataModel::Objects::IConstAction*>(
      Find("gui.EndCapture")->GetInterface(DataModel::Ids::kIConstAction));
  ASSERT_NE(end, nullptr);
  // Ends the capture that was begun above. Beginning and ending notify once each, which makes the
  // listener's count 2.
  end->Execute();
  EXPECT_DOUBLE_EQ(capturing->GetValue(), 0.0);
  EXPECT_EQ(listener.count, 2);
  // The listener is a local variable, while the capture parameter lives on in the fixture's model,
  // so it has to be taken off before the test returns.
  capturing->GetValueChangedEvent().RemoveListener(&listener);

  // A second root element: the gui objects stay, "alive" is a duplicate.
  CSkinModelFactory again(&log, &parser, &model, nullptr);
  again.SetGUICaptureObject(&capture);
  // The parse succeeds in spite of the one error. The new factory still finds "alive" exposed
  // because the exposure is kept in the model.
  ASSERT_TRUE(again.ParseModelText("<MODEL/>", true));
  EXPECT_EQ(Errors().size(), 1U);

  // The target borrows the item's entries: it goes first.
  CSkinModel item(nullptr, nullptr, nullptr, &log);
  CSkinModel target(nullptr, nullptr, nullptr, &log);
  // Exposes everything, so a missing exposure cannot be the reason that the item stays empty: the
  // presence of a target is.
  target.GetExposure().Add("*");
  CSkinModelFactory itemFactory(&log, &parser, &item, &target);
  itemFactory.SetGUICaptureObject(&capture);
  ASSERT_TRUE(itemFactory.ParseModelText("<MODEL/>", true));
  EXPECT_EQ(NamesIn(item.GetObjects()), 0);
}
} // namespace
} // namespace Korva::AppEngine
