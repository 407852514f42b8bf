#include "Korva/AppEngine/ScriptEngine/IAppScriptEngine.h"
#include "Korva/AppEngine/ScriptEngine/IAppScriptEngineFactory.h"
#include "Korva/AppEngine/SkinModel/CSkinModel.h"
#include "Korva/AppEngine/SkinModel/CSkinModelFactory.h"
#include "Korva/AppEngine/SkinModel/TConnectCommand.h"
#include "Korva/AppEngine/SkinParser/CSkinParser.h"
#include "Korva/CoreUtilities/CMemMessageLog.h"
#include "Korva/DataModel/IObjectsGroup.h"
#include "Korva/DataModel/Objects/Params/CCaptureParam.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace Korva::AppEngine {
namespace {
using DataModel::Objects::CCaptureParam;

// Records what the build hands the script engine.
class CScriptJournal : public IAppScriptEngine
{
public:
  // The entries go into a vector owned by the engine factory, so they stay readable whatever
  // becomes of the engine.
  explicit CScriptJournal(std::vector<std::string>& journal) : m_journal(journal) {}
  void Disconnect() override {}
  bool AddScriptFile(const char* path, Core::IMessageLog*) override
  {
    m_journal.push_back(std::string("file ") + path);
    return true;
  }
  // An entry reads name@line:code, for example "#1@1:a()", so one string comparison covers all
  // three values.
  bool AddScriptCode(const char* name, const char* code, Core::IMessageLog*, int line) override
  {
    m_journal.push_back(std::string(name) + "@" + std::to_string(line) + ":" + code);
    return true;
  }
  Core::ICommand* CompileCommand(const char*, const char*, const char*, int) override { return nullptr; }
  bool Build(Core::IMessageLog*) override { return true; }
  bool PreCompileModel(const IConstAppObjectsDictionary&, Core::IMessageLog*) override { return true; }
  bool BuildScriptModel(IConstAppObjectsDictionary&, Core::IMessageLog*) override { return true; }
  // Notes the call first and then refuses the object id "taken", which gives a test a way to make
  // the engine say no.
  bool SetObjectClass(const char* id, const char* name) override
  {
    m_journal.push_back(std::string("class ") + id + "=" + name);
    return std::string(id) != "taken";
  }

private:
  std::vector<std::string>& m_journal;
};

// Hands out a new engine on each request, and all of them write to the one journal kept here.
class CScriptJournalFactory : public IAppScriptEngineFactory
{
public:
  IAppScriptEngine* CreateEngine(const ScriptEngineOptions&) override { return new CScriptJournal(journal); }
  std::vector<std::string> journal;
};

// Parameters gain_1, gain_2 and pan, in a model read in one pass.
class CSkinModelFactoryGroupsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The first entry spells out std::pair to give the list its type; the others are converted to
    // it. The parameter gain_3 is left out so that a test can add it after a build.
    for (auto& [id, param] : {std::pair{"gain_1", &gain1}, {"gain_2", &gain2}, {"pan", &pan}})
      ASSERT_TRUE(model.AddParam(id, param, nullptr, 0));
  }
  bool Build(const std::string& elements, bool withEngine = false)
  {
    CSkinModelFactory factory(&log, &parser, &model, nullptr);
    // Without an engine factory the read has nothing to give scripts to, a case that one test
    // needs.
    factory.SetScriptEngineFactory(withEngine ? &engines : nullptr);
    return factory.ParseModelText(("<MODEL>" + elements + "</MODEL>").c_str(), false);
  }
  std::vector<std::string> Errors() const
  {
    std::vector<std::string> texts;
    for (int i = 0; i < log.GetMessageCount(); ++i)
      if (log.GetMessageType(i) == Core::IMessageLog::kError)
        texts.emplace_back(log.GetMessageText(i));
    return texts;
  }
  // Asks the object for its group interface by id, and treats an unknown identifier like an object
  // of another kind: both end as null and are reported under the id.
  DataModel::IObjectsGroup& Group(const char* id) const
  {
    auto* object = model.GetObjects().GetObject(id);
    auto* group = object != nullptr ? static_cast<DataModel::IObjectsGroup*>(object->GetInterface(
                                          Runtime::TInterfaceTraits<DataModel::IObjectsGroup>::GetInterfaceId()))
                                    : nullptr;
    EXPECT_NE(group, nullptr) << id;
    return *group;
  }
  // Looks the member up inside the group, so the name that counts is the alias, if it has one, and
  // not the model's identifier.
  static bool Holds(DataModel::IObjectsGroup& group, const char* member)
  {
    return group.GetObjects().GetObject(member) != nullptr;
  }

  // Declared before the model, which holds pointers to them, so they are destroyed after it.
  CCaptureParam gain1, gain2, pan, gain3;
  CoreUtilities::CMemMessageLog log;
  CSkinParser parser{&log};
  CSkinModel model{nullptr, nullptr, nullptr, &log};
  CScriptJournalFactory engines;
};

TEST_F(CSkinModelFactoryGroupsTest, AGroupNamesItsMembersByAliasWhileAliasesLast)
{
  // Identifiers and aliases are paired by position: pan is called balance, and gain_1, for which
  // no alias is left, keeps its own identifier. An alias replaces the identifier, so pan is no
  // longer found.
  ASSERT_TRUE(Build("<GROUP id='g' object_ids='pan;gain_1' object_aliases='balance' name='Mix'/>"));
  DataModel::IObjectsGroup& group = Group("g");
  EXPECT_TRUE(Holds(group, "balance"));
  EXPECT_TRUE(Holds(group, "gain_1"));
  EXPECT_FALSE(Holds(group, "pan"));
  EXPECT_STREQ(group.GetInfo().GetName(), "Mix");
}

TEST_F(CSkinModelFactoryGroupsTest, APatternFollowsObjectsAddedLaterUnderItsAliasPattern)
{
  // The text matched by the star in object_ids takes the place of the star in the alias: gain_1
  // gives "level 1".
  ASSERT_TRUE(Build("<GROUP id='g' object_ids='gain_*' object_aliases='level *'/>"));
  DataModel::IObjectsGroup& group = Group("g");
  EXPECT_TRUE(Holds(group, "level 1"));
  EXPECT_TRUE(Holds(group, "level 2"));
  EXPECT_FALSE(Holds(group, "pan"));
  // The build is over and its factory gone, so it is the group that notices the new object and
  // names it "level 3".
  ASSERT_TRUE(model.AddParam("gain_3", &gain3, nullptr, 0));
  EXPECT_TRUE(Holds(group, "level 3"));
}

TEST_F(CSkinModelFactoryGroupsTest, AnEmptyAliasIsReportedAndTheMemberKeepsItsName)
{
  // The aliases split into an empty one for pan and "second" for gain_1. The empty one fails the
  // build, yet both members are added. The second element has no id and supplies the second
  // message.
  EXPECT_FALSE(Build("<GROUP id='g' object_ids='pan;gain_1' object_aliases=';second'/><GROUP/>"));
  EXPECT_TRUE(Holds(Group("g"), "pan"));
  EXPECT_TRUE(Holds(Group("g"), "second"));
  const std::vector<std::string> errors = Errors();
  ASSERT_GE(errors.size(), 2u);
  EXPECT_EQ(errors[0], "Cannot create group with empty alias.");
  EXPECT_EQ(errors[1], "Cannot create group, id field is empty.");
}

TEST_F(CSkinModelFactoryGroupsTest, AGroupWhoseIdentifierIsTakenStaysEmpty)
{
  // The refused group lists a plain identifier and a pattern, so both kinds of entry are tried on
  // a group that does not get into the model. The first group keeps its content.
  EXPECT_FALSE(Build("<GROUP id='g' object_ids='pan'/><GROUP id='g' object_ids='gain_1;gain_*'/>"));
  EXPECT_TRUE(Holds(Group("g"), "pan"));
  EXPECT_FALSE(Holds(Group("g"), "gain_1"));
  // The refused group is deleted after the entries: it must hold none of them.
  model.Clear();
}

TEST_F(CSkinModelFactoryGroupsTest, InlineScriptsAreNumberedPerFileAndPlacedAtTheirLines)
{
  ASSERT_TRUE(Build("\n<SCRIPT script='a()'/>\n\n<SCRIPT src='ignored.as' script='b()'/>"
                    "<SCRIPT_OBJECT_CLASS object_id='pan' class_name='Knob'/>",
                    true));
  // The parser's current file of a text is empty.
  const std::vector<std::string> expected = {"#1@1:a()", "#2@3:b()", "class pan=Knob"};
  // Compared before the next build, which adds its own entry to the same journal.
  EXPECT_EQ(engines.journal, expected);
  // The engine refuses this id, and its refusal fails the whole read.
  EXPECT_FALSE(Build("<SCRIPT_OBJECT_CLASS object_id='taken' class_name='Knob'/>", true));
}

TEST_F(CSkinModelFactoryGroupsTest, APreprocessedScriptIsExpandedAndAnEmptyFileIsAnEmptyText)
{
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "korva-script-test";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "code.as") << "print(\"$NAME$\");";
  // Opening the stream is enough to create the file; nothing is written to it.
  std::ofstream(folder / "empty.as").flush();
  // Ends in a separator, so the src attributes and the expected names are formed by appending the
  // file name.
  const std::string base = folder.string() + "/";
  // The scripts lie in the model's folder, where a model may read them.
  parser.SetBaseFolder(base.c_str());
  // With preprocess the file is read, its $NAME$ replaced by the variable and the result passed on
  // as code; without it the engine gets the path. The unreadable last file is logged but does not
  // fail the build.
  ASSERT_TRUE(Build("<VARIABLE id='NAME' value='pan'/>"
                    "<SCRIPT src='" + base + "code.as' preprocess='true'/>"
                    "<SCRIPT src='" + base + "code.as' preprocess='true'/>"
                    "<SCRIPT src='" + base + "empty.as' preprocess='true'/>"
                    "<SCRIPT src='" + base + "code.as'/>"
                    "<SCRIPT src='" + base + "missing.as' preprocess='true'/>",
                    true));
  // The number after # counts uses of the same file, so code.as reaches 2 while empty.as starts at
  // 1. The line is 0 because the text begins at the top of its own file.
  const std::vector<std::string> expected = {
      base + "code.as#1@0:print(\"pan\");",
      base + "code.as#2@0:print(\"pan\");",
      base + "empty.as#1@0:",
      "file " + base + "code.as",
  };
  EXPECT_EQ(engines.journal, expected);
  EXPECT_EQ(Errors(), std::vector<std::string>{"Failed to open file '" + base + "missing.as'"});
  std::filesystem::remove_all(folder);
}

TEST_F(CSkinModelFactoryGroupsTest, LoadFileTextTellsAnEmptyFileFromAnUnreadableOne)
{
  const std::filesystem::path empty = std::filesystem::temp_directory_path() / "korva-empty-text";
  std::ofstream(empty).flush();
  std::unique_ptr<char[]> text;
  // An empty file succeeds with a buffer that holds just the terminator, so null is left to mean
  // failure.
  ASSERT_TRUE(CSkinModelFactory::LoadFileText(empty.c_str(), text, &log));
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text.get(), "");
  std::filesystem::remove(empty);
  // A folder opens but cannot be read: a failure, not an empty text.
  EXPECT_FALSE(CSkinModelFactory::LoadFileText(std::filesystem::temp_directory_path().c_str(), text, &log));
  // The buffer still held the empty text of the first call, so this also shows that a failed read
  // clears it.
  EXPECT_EQ(text, nullptr);
  EXPECT_FALSE(Errors().empty());
}

TEST_F(CSkinModelFactoryGroupsTest, AScriptNeedsAnEngineAndASource)
{
  // The first read has a source but no engine, the second an engine but no source; each fails by
  // itself.
  EXPECT_FALSE(Build("<SCRIPT script='x()'/>"));
  EXPECT_FALSE(Build("<SCRIPT/>", true));
  const std::vector<std::string> errors = Errors();
  EXPECT_NE(std::find(errors.begin(), errors.end(), "SCRIPT: missing mandatory src attribute."), errors.end());
}
} // namespace
} // namespace Korva::AppEngine
