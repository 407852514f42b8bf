// The folder scan over temporary trees: what is listed and how items are
// filled as tables, the content search, publishing in chunks of 10 per
// tick, cancelling and restarting a threaded walk (run under TSan too).
#include "Korva/AppEngine/ModelActions/CScanDirectoryAction.h"

#include "../ActionTestModel.h"
#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/DataModel/ICollection.h"
#include "Korva/System/Invokers/ITimerProvider.h"
#include "Support/CQueueInvoker.h"
#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace Korva::AppEngine::ModelActions {
namespace {
namespace fs = std::filesystem;
using Testing::Attributes;
using Testing::CActionTestModel;

// The position in this array is also the index into the strings and objects of an item, so the
// three must stay in step.
constexpr const char* kMembers[] = {"name", "relative_path", "path", "absolute_path", "folder_path"};

// A collection whose items hold the five string members of scan results.
class CResultCollection : public virtual DataModel::ICollection
{
public:
  class CItem : public virtual DataModel::ICollectionItem
  {
  public:
    // Makes one empty string per member and a dynamic object over it. The scan writes through the
    // objects, found by name with GetObject; the tests read the strings directly with Get.
    CItem()
    {
      for (size_t i = 0; i < std::size(kMembers); ++i)
        objects.emplace_back(DataModel::CDynamicObjectBuilder().CreateForString(strings.emplace_back(), false));
    }
    Runtime::IDynamicObject* GetObject(const char* name) override
    {
      for (size_t i = 0; i < std::size(kMembers); ++i)
        if (std::string(kMembers[i]) == name)
          return objects[i].get();
      return nullptr;
    }
    void Disconnect() override {}
    std::string Get(const char* name) const
    {
      for (size_t i = 0; i < std::size(kMembers); ++i)
        if (std::string(kMembers[i]) == name)
          return strings[i].GetValue();
      return {};
    }
    // A deque does not move its elements when it grows at the end, so a string already handed to
    // the builder stays where it is while the next ones are added. The objects are declared after
    // the strings and therefore destroyed before them.
    std::deque<DataModel::Objects::CCaptureString> strings;
    std::vector<std::unique_ptr<Runtime::IDynamicObject>> objects;
  };

  int GetCount() const override { return static_cast<int>(items.size()); }
  // Logs each requested count before acting on it, so a test can tell a collection that was never
  // touched from one set to the size it had. Growing appends new items, and the resize then only
  // has to cut: from 3 items to 1 it destroys the last two.
  void SetCount(int count) override
  {
    counts.push_back(count);
    while (static_cast<int>(items.size()) < count)
      items.push_back(std::make_unique<CItem>());
    items.resize(static_cast<size_t>(count));
  }
  Core::TArgEventProvider<int>& GetCountChangingEvent() override { return m_changing; }
  Core::CEventProvider& GetItemsChangedEvent() override { return m_changed; }
  DataModel::ICollectionItem* GetItem(int index) override
  {
    // An index outside the list, negative ones included, gives null.
    return index >= 0 && index < GetCount() ? items[static_cast<size_t>(index)].get() : nullptr;
  }
  bool Precompile() override { return true; }
  void Disconnect() override {}
  const DataModel::IConstObjectInfo* GetCountInfo() const override { return nullptr; }

  std::vector<std::string> Values(const char* member) const
  {
    std::vector<std::string> values;
    for (const auto& item : items)
      values.push_back(item->Get(member));
    return values;
  }

  std::vector<std::unique_ptr<CItem>> items;
  std::vector<int> counts;

private:
  // Both events are there for listeners to attach to; SetCount above raises neither.
  Core::TArgEventProvider<int> m_changing;
  Core::CEventProvider m_changed;
};

// Timers that fire only when a test calls Tick. The period is stored so it can be checked, but
// nothing waits for it.
class CManualTimers : public System::ITimerProvider
{
public:
  void AddTimer(int periodMs, Core::ICommand* command) override { timers.push_back({periodMs, command}); }
  void RemoveTimer(Core::ICommand* command, bool) override
  {
    std::erase_if(timers, [&](const auto& timer) { return timer.second == command; });
  }
  void Tick()
  {
    // Walks a copy, because a command may remove its own timer while it executes, as the scan does
    // with its last chunk. Erasing from the list being iterated would invalidate the iterators.
    for (auto& timer : std::vector(timers))
      timer.second->Execute();
  }
  std::vector<std::pair<int, Core::ICommand*>> timers;
};

struct CCounter : Core::ICommand
{
  int count = 0;
  void Execute() override { ++count; }
};

// Makes the missing parent folders first, so "sub/deep/x.wav" needs no preparation. The stream is
// a temporary and closes at the end of its statement, so the text is in the file when Touch
// returns.
void Touch(const fs::path& path, const std::string& text = "x")
{
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

class ScanDirectory : public testing::Test
{
protected:
  ScanDirectory()
  {
    // Commands queue up and timers wait until the test pumps them, which makes every step between
    // the walk's thread and the model's thread happen at a chosen moment.
    model.invoker = &invoker;
    model.timers = &timers;
    EXPECT_TRUE(model.objects.AddObject("files", DataModel::CDynamicObjectBuilder().CreateForCollection(files, false),
                                        true));
    EXPECT_TRUE(model.objects.AddObject("dirs", DataModel::CDynamicObjectBuilder().CreateForCollection(dirs, false),
                                        true));
    EXPECT_TRUE(model.objects.AddObject("cancel", DataModel::CDynamicObjectBuilder().CreateForEvent(cancel, false),
                                        true));
    // The scans name this string in directory_string_id, so by default they start at the top of
    // the temporary tree.
    model.AddString("folder", tree.GetPath().c_str());
  }
  ~ScanDirectory() override
  {
    // Disconnects in the destructor's body, while the model, the collections and the cancel event
    // still exist. Tests that connect a local scan disconnect it themselves.
    if (action)
      action->Disconnect();
  }
  // A scan of the tree with these attributes besides the collection and folder.
  ICustomAction& Make(std::initializer_list<std::pair<const char*, const char*>> extra, bool withFolders = false)
  {
    Containers::CNamedAttributes attributes = Attributes(extra);
    attributes.SetValue("files_collection_id", "files");
    attributes.SetValue("directory_string_id", "folder");
    if (withFolders)
      attributes.SetValue("dirs_collection_id", "dirs");
    action.reset(CScanDirectoryActionFactory().CreateAction(attributes));
    EXPECT_TRUE(model.Connect(*action));
    // Not every action has a finished event, hence the null check; where there is none, the
    // counter stays at 0.
    if (action->GetFinishedEvent() != nullptr)
      action->GetFinishedEvent()->AddListener(finished);
    return *action;
  }
  // Runs the model's thread until the threaded walk has posted its end.
  void WaitForWalk()
  {
    // A failed ASSERT returns from this helper only. The calling test goes on and then fails at
    // its own expectations.
    ASSERT_TRUE(invoker.WaitForCommand());
    invoker.RunAll();
  }
  std::string Path(const std::string& name) const { return tree.Join(name); }

  Korva::Testing::CTestFolder tree;
  Korva::Testing::CQueueInvoker invoker;
  CManualTimers timers;
  CResultCollection files, dirs;
  Core::CEventProvider cancel;
  CCounter finished;
  CActionTestModel model;
  std::unique_ptr<ICustomAction> action;
};

// File types are compared with case, so "*.wav" does not take a.WAV, while wildcards ignore case.
// Names lose their extension unless file_extensions is set. With match "all", "*k*;*.wav" leaves
// only Kick 2: kick.aif fails the second pattern and b.wav the first. The order is by name and
// depth first, so the files of sub follow noext, and sub/deep comes before sub/snare.txt.
TEST_F(ScanDirectory, FiltersAsTables)
{
  Touch(Path("b.wav"));
  Touch(Path("a.WAV"));
  Touch(Path("kick.aif"));
  Touch(Path("sub/deep/Kick 2.wav"));
  Touch(Path("sub/snare.txt"));
  Touch(Path("noext"));
  const struct
  {
    std::vector<std::pair<const char*, const char*>> attributes;
    std::vector<std::string> names;
  } cases[] = {
      {{}, {"a", "b", "kick", "noext"}},
      {{{"recursive", "true"}}, {"a", "b", "kick", "noext", "Kick 2", "snare"}},
      {{{"file_types", "*.wav"}, {"recursive", "1"}}, {"b", "Kick 2"}},
      {{{"file_types", "*.*"}}, {"a", "b", "kick", "noext"}},
      {{{"file_types", "*.*;*.wav"}}, {"b"}},
      {{{"file_types", "*"}}, {"noext"}},
      {{{"wildcards", "*KICK*"}, {"recursive", "1"}}, {"kick", "Kick 2"}},
      // '*' runs over '/' too.
      {{{"wildcards", "sub/*;a*"}, {"recursive", "1"}}, {"a", "Kick 2", "snare"}},
      {{{"wildcards", "*k*;*.wav"}, {"match", "all"}, {"recursive", "1"}}, {"Kick 2"}},
      {{{"file_extensions", "true"}, {"file_types", "*.wav"}}, {"b.wav"}},
  };
  for (const auto& c : cases)
  {
    // Empties the list directly, not through SetCount, so each case starts from nothing and reads
    // only its own results.
    files.items.clear();
    Containers::CNamedAttributes attributes;
    for (const auto& [name, value] : c.attributes)
      attributes.SetValue(name, value);
    attributes.SetValue("files_collection_id", "files");
    attributes.SetValue("directory_string_id", "folder");
    std::unique_ptr<ICustomAction> scan(CScanDirectoryActionFactory().CreateAction(attributes));
    ASSERT_TRUE(model.Connect(*scan));
    scan->Execute();
    EXPECT_EQ(files.Values("name"), c.names) << (c.attributes.empty() ? "" : c.attributes[0].second);
    scan->Disconnect();
  }
}

TEST_F(ScanDirectory, ItemsCarryTheirPathsRelativeToTheirRoot)
{
  Touch(Path("top.wav"));
  Touch(Path("sub/inner.wav"));
  // The first root lies inside the second, so sub/inner.wav is found twice, once from each.
  const std::string rootPath = tree.GetPath() + "/sub;" + tree.GetPath();
  model.objects.RemoveObject("folder");
  model.AddString("folder", "");
  Make({{"recursive", "1"}, {"root_path", rootPath.c_str()}}, true).Execute();
  // Both roots walked in order, sub first, then the whole tree, depth first;
  // paths are made relative to the first root they lie under.
  EXPECT_EQ(files.Values("name"), (std::vector<std::string>{"inner", "inner", "top"}));
  EXPECT_EQ(files.Values("relative_path"), (std::vector<std::string>{"inner.wav", "sub/inner.wav", "top.wav"}));
  EXPECT_EQ(files.Values("absolute_path"),
            (std::vector<std::string>{Path("sub/inner.wav"), Path("sub/inner.wav"), Path("top.wav")}));
  // The second find of sub/inner.wav came from the walk of the whole tree, so its relative_path is
  // sub/inner.wav. Its path is still inner.wav, because sub stands first in root_path and contains
  // the file.
  EXPECT_EQ(files.Values("path"), (std::vector<std::string>{"inner.wav", "inner.wav", "top.wav"}));
  EXPECT_EQ(files.Values("folder_path"), (std::vector<std::string>{"", "", ""}));
  // Folders met on the way are listed, the roots themselves are not: sub appears once, from the
  // walk of the whole tree.
  EXPECT_EQ(dirs.Values("name"), std::vector<std::string>{"sub"});
  EXPECT_EQ(dirs.Values("relative_path"), std::vector<std::string>{"sub"});
}

TEST_F(ScanDirectory, OneCollectionForBothGetsFoldersAndFilesInDiscoveryOrder)
{
  Touch(Path("a/x.txt"));
  Touch(Path("b.txt"));
  // Built without Make, which would send the folders to a collection of their own.
  action.reset(CScanDirectoryActionFactory().CreateAction(Attributes(
      {{"files_collection_id", "files"}, {"dirs_collection_id", "files"}, {"directory_string_id", "folder"},
       {"recursive", "1"}, {"file_extensions", "1"}})));
  ASSERT_TRUE(model.Connect(*action));
  action->Execute();
  // A folder comes right before its contents, so a precedes a/x.txt, and b.txt follows once the
  // walk is back up.
  EXPECT_EQ(files.Values("relative_path"), (std::vector<std::string>{"a", "a/x.txt", "b.txt"}));
}

TEST_F(ScanDirectory, ALinkBackUpTheTreeIsListedNotWalked)
{
  Touch(Path("sub/a.txt"));
  // The link points at the top of the tree. Following it would lead to sub/up/sub/up and so on
  // without end, so it ends up among the files as a plain entry and not among the folders.
  fs::create_directory_symlink(tree.GetPath(), Path("sub/up"));
  Make({{"recursive", "1"}}, true).Execute();
  EXPECT_EQ(files.Values("relative_path"), (std::vector<std::string>{"sub/a.txt", "sub/up"}));
  EXPECT_EQ(dirs.Values("relative_path"), std::vector<std::string>{"sub"});
}

TEST_F(ScanDirectory, TheContentSearchIgnoresCaseOnBothSides)
{
  // With "*o*;*b*" and match "all" this file qualifies through two lines: the o is in "nothing" on
  // the first and the B in "BIG" on the second. The patterns need not meet on one line.
  Touch(Path("one.txt"), "nothing here\nA BIG KICK DRUM\n");
  Touch(Path("two.txt"), "only a b\n");
  Touch(Path("three.txt"), "snare\n");
  // A line far longer than the search buffer, with the word at its end.
  Touch(Path("long.txt"), std::string(3 * CScanFilter::kMaxLineBuffer + 17, 'x') + "Kick");
  const struct
  {
    const char* wildcards;
    const char* match;
    std::vector<std::string> names;
  } cases[] = {
      {"*kick*", "", {"long", "one"}},
      {"*Kick*", "", {"long", "one"}},
      {"*o*;*b*", "all", {"one", "two"}},
      {"*e*;*zzz*", "all", {}},
  };
  for (const auto& c : cases)
  {
    files.items.clear();
    std::unique_ptr<ICustomAction> scan(CScanDirectoryActionFactory().CreateAction(
        Attributes({{"files_collection_id", "files"}, {"directory_string_id", "folder"}, {"wildcards", c.wildcards},
                    {"search_in_files", "true"}, {"match", c.match}})));
    ASSERT_TRUE(model.Connect(*scan));
    scan->Execute();
    EXPECT_EQ(files.Values("name"), c.names) << c.wildcards;
    scan->Disconnect();
  }
}

TEST_F(ScanDirectory, ChunksOfTenArePublishedPerTickThenTheEndIsAnnounced)
{
  // Starting at 100 gives every name three digits, so the order by name is the order of creation
  // and f124 comes last.
  for (int i = 0; i < 25; ++i)
    Touch(Path("f" + std::to_string(100 + i) + ".txt"));
  ICustomAction& scan = Make({{"threaded", "true"}, {"chunk_size", "10"}});
  scan.Execute();
  EXPECT_TRUE(scan.HasRunInProgress());
  WaitForWalk();
  // The first chunk is published as soon as the walk's end reaches the model, without a tick. The
  // rest follows by timer: 10, then 20, then 25.
  EXPECT_EQ(files.GetCount(), 10);
  ASSERT_EQ(timers.timers.size(), 1u);
  // This 10 is the timer's period in milliseconds, not the chunk size.
  EXPECT_EQ(timers.timers[0].first, 10);
  EXPECT_EQ(finished.count, 0);
  timers.Tick();
  EXPECT_EQ(files.GetCount(), 20);
  timers.Tick();
  EXPECT_EQ(files.GetCount(), 25);
  // The tick that publishes the last 5 files also announces the end and removes the timer, so no
  // empty tick follows.
  EXPECT_EQ(finished.count, 1);
  EXPECT_TRUE(timers.timers.empty());
  EXPECT_EQ(files.Values("name").back(), "f124");
  EXPECT_FALSE(scan.HasRunInProgress());
}

TEST_F(ScanDirectory, CancellingAThreadedWalkAnnouncesTheEndOnceAndPublishesNothing)
{
  // Spreads 200 files with text over the folders d0 to d9, so the walk has reading to do when the
  // cancel comes. The expectations hold wherever the walk happens to be at that moment.
  for (int i = 0; i < 200; ++i)
    Touch(Path("d" + std::to_string(i % 10) + "/f" + std::to_string(i) + ".txt"), "some text\n");
  // Three items stand for an earlier result that a cancelled scan must leave alone. The log of
  // counts is cleared next, because this very call wrote to it.
  files.SetCount(3);
  files.counts.clear();
  ICustomAction& scan = Make({{"threaded", "1"}, {"recursive", "1"}, {"cancel_event_id", "cancel"},
                              {"wildcards", "*nomatch*"}, {"search_in_files", "1"}});
  scan.Execute();
  cancel.Notify();
  // The end is announced inside Notify, before the queue has run at all.
  EXPECT_EQ(finished.count, 1);
  EXPECT_FALSE(scan.HasRunInProgress());
  // Delivers whatever the walk may have posted before it stopped; none of it may change the
  // collection.
  invoker.RunAll();
  EXPECT_EQ(files.GetCount(), 3);
  EXPECT_TRUE(files.counts.empty());
  cancel.Notify();
  EXPECT_EQ(finished.count, 1) << "a second cancel finds nothing running";
}

TEST_F(ScanDirectory, ExecutingAgainStopsTheRunningWalkFirst)
{
  for (int i = 0; i < 50; ++i)
    Touch(Path("f" + std::to_string(i) + ".txt"));
  ICustomAction& scan = Make({{"threaded", "1"}});
  scan.Execute();
  scan.Execute();
  EXPECT_EQ(finished.count, 1) << "the first run ends with its event";
  // Only the second run's end reaches the model.
  for (int i = 0; i < 200 && finished.count < 2; ++i)
  {
    // The result is ignored on purpose: a round may bring no command or one that does not end the
    // run. The loop's limit of 200 rounds turns a lost end into a failure instead of a hang.
    invoker.WaitForCommand();
    invoker.RunAll();
  }
  EXPECT_EQ(finished.count, 2);
  // 50 and not 100: the stopped run adds nothing to the results of the second.
  EXPECT_EQ(files.GetCount(), 50);
  // One more pass over the queue shows that no late end from the first run is waiting in it.
  invoker.RunAll();
  EXPECT_EQ(finished.count, 2);
}
} // namespace
} // namespace Korva::AppEngine::ModelActions
