/*
 * Checks what the persistency policy lets through when objects and their metadata items are saved
 * or loaded. A table pairs metadata and a context with the expected answers; one parameterized
 * test builds real objects from a row and puts each question to the policy singleton. The answers
 * depend on the context's name, its incremental flag and the metadata, so a row needs no other
 * setup. Separate tests cover null arguments and the context list syntax on its own.
 */
#include "Korva/DataModel/CDataModelPersistencyPolicy.h"

#include "Support/ModelObjectsTestSupport.h"

#include "Korva/Containers/CNamedAttributes.h"
#include "Korva/DataModel/CObjectInfo.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace Korva::DataModel {
namespace {
using Testing::CTestMetadata;

// canSave equals persistent in every row, but canLoad can be false where saving is allowed: an
// object locked in its lock context is still written, yet not read back.
struct CPolicyCase
{
  // Also becomes the name of the generated test, so two rows may not share a text, nor have texts
  // that differ only in which punctuation they use.
  const char* what;
  std::map<std::string, double> params;       // metadata parameters
  std::map<std::string, std::string> strings; // metadata strings
  // Without a context the attribute stays unset and IsPersistent gets a null name. An exclusion
  // list such as "-Undo" still permits saving then, and the default lock context does not match.
  std::optional<std::string> context;         // "ApplicativeContext", absent when empty
  // Switches off the skipping of default values: with persistent_when_default at 0, the row
  // without this flag expects skip to be true and the incremental row expects false.
  bool incremental;
  // Expected answers.
  bool persistent; // IsPersistent with the context's name
  bool canSave;
  // Comes back through the pointer given to CanSaveObject and is independent of the answer: the
  // last row may not be saved and still reports true.
  bool skipWhenDefault;
  // Needs persistence and no lock in force. A "locked" of 1 counts as locked and 0.5 does not;
  // without a lock_context the lock holds in "Preset" but not in "Undo".
  bool canLoad;
  // CanSaveMetadataItem and CanLoadMetadataItem of "locked": false wherever
  // the lock context ("Preset" unless given) matches, item or not.
  bool lockedItemTravels;
};

// Every row: the decision of each question for one metadata in one context.
const CPolicyCase kCases[] = {
    {"no metadata items at all", {}, {}, "Preset", false, true, true, false, true, false},
    {"not persistent", {{"persistent", 0}}, {}, "Preset", false, false, false, false, false, false},
    {"not persistent, no context", {{"persistent", 0}}, {}, std::nullopt, false, false, false, false, false, true},
    {"not persistent in undo", {{"persistent", 0}}, {}, "Undo", false, false, false, false, false, true},
    // -1 reads as "not persistent" everywhere, as IsPersistentObject reads it.
    {"persistent -1", {{"persistent", -1}}, {}, "Preset", false, false, false, false, false, false},
    {"persistent 1", {{"persistent", 1}}, {}, "Preset", false, true, true, false, true, false},
    {"excluded from undo, in preset",
     {},
     {{"persistence_context", "-Undo"}},
     "Preset",
     false,
     true,
     true,
     false,
     true,
     false},
    {"excluded from undo, in undo",
     {},
     {{"persistence_context", "-Undo"}},
     "Undo",
     false,
     false,
     false,
     false,
     false,
     true},
    {"excluded from undo, no context",
     {},
     {{"persistence_context", "-Undo"}},
     std::nullopt,
     false,
     true,
     true,
     false,
     true,
     true},
    {"plain list, listed", {}, {{"persistence_context", "Preset;Undo"}}, "Undo", false, true, true, false, true, true},
    {"plain list, not listed",
     {},
     {{"persistence_context", "Preset;Undo"}},
     "Init",
     false,
     false,
     false,
     false,
     false,
     true},
    {"inclusion list", {}, {{"persistence_context", "+Undo"}}, "Undo", false, true, true, false, true, true},
    {"inclusion list, other",
     {},
     {{"persistence_context", "+Undo"}},
     "Preset",
     false,
     false,
     false,
     false,
     false,
     false},
    {"whole names only", {}, {{"persistence_context", "Preset"}}, "Pre", false, false, false, false, false, true},
    {"locked in preset", {{"locked", 1}}, {}, "Preset", false, true, true, false, false, false},
    {"locked in undo", {{"locked", 1}}, {}, "Undo", false, true, true, false, true, true},
    {"locked, no context", {{"locked", 1}}, {}, std::nullopt, false, true, true, false, true, true},
    {"locked half-way", {{"locked", 0.5}}, {}, "Preset", false, true, true, false, true, false},
    {"lock context undo, in undo",
     {{"locked", 1}},
     {{"lock_context", "Undo"}},
     "Undo",
     false,
     true,
     true,
     false,
     false,
     false},
    {"lock context undo, in preset",
     {{"locked", 1}},
     {{"lock_context", "Undo"}},
     "Preset",
     false,
     true,
     true,
     false,
     true,
     true},
    {"lock context all but init",
     {{"locked", 1}},
     {{"lock_context", "-Init"}},
     "Undo",
     false,
     true,
     true,
     false,
     false,
     false},
    {"skipped at default", {{"persistent_when_default", 0}}, {}, "Preset", false, true, true, true, true, false},
    {"skipped at default, incremental",
     {{"persistent_when_default", 0}},
     {},
     "Undo",
     true,
     true,
     true,
     false,
     true,
     true},
    {"written at default", {{"persistent_when_default", 1}}, {}, "Preset", false, true, true, false, true, false},
    {"not persistent still reports skip",
     {{"persistent", 0}, {"persistent_when_default", 0}},
     {},
     "Preset",
     false,
     false,
     false,
     true,
     false,
     false},
};

class PersistencyPolicyTable : public testing::TestWithParam<CPolicyCase>
{};

TEST_P(PersistencyPolicyTable, DecidesEachQuestion)
{
  const CPolicyCase& row = GetParam();
  auto* metadata = new CTestMetadata();
  for (const auto& [name, value] : row.params)
    metadata->AddParam(name.c_str(), value);
  for (const auto& [name, text] : row.strings)
    metadata->AddString(name.c_str(), text.c_str());
  CObjectInfo info("object");
  // The info takes ownership, so nothing here deletes the metadata. The raw pointer stays usable
  // for the item questions below because info lives until the end of the test.
  info.AttachMetadata(metadata, /*owned=*/true);
  Containers::CNamedAttributes context;
  if (row.context)
    context.SetValue(kApplicativeContextAttribute, row.context->c_str());
  if (row.incremental)
    context.SetValue(kIncrementalAttribute, "true");

  const auto& policy = CDataModelPersistencyPolicy::GetInstance();
  EXPECT_EQ(policy.IsPersistent(&info, row.context ? row.context->c_str() : nullptr), row.persistent);
  // Starts as true so that a policy which leaves the flag untouched fails the rows that expect
  // false.
  bool skip = true;
  EXPECT_EQ(policy.CanSaveObject(&context, &info, &skip), row.canSave);
  EXPECT_EQ(skip, row.skipWhenDefault);
  // The flag is optional: a null pointer must give the same answer as the call above.
  EXPECT_EQ(policy.CanSaveObject(&context, &info, nullptr), row.canSave);
  EXPECT_EQ(policy.CanLoadObject(&context, &info), row.canLoad);
  EXPECT_EQ(policy.CanSaveMetadataItem(&context, metadata, "locked"), row.lockedItemTravels);
  EXPECT_EQ(policy.CanLoadMetadataItem(&context, metadata, "locked"), row.lockedItemTravels);
  // The lock context holds back the "locked" item, not its neighbours, so "persistent" may be
  // saved in every row.
  EXPECT_TRUE(policy.CanSaveMetadataItem(&context, metadata, "persistent"));
}

// GoogleTest accepts only letters, digits and underscores in these names and requires them to be
// unique, hence the generator.
INSTANTIATE_TEST_SUITE_P(Cases, PersistencyPolicyTable, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<CPolicyCase>& info) {
                           std::string name;
                           // "persistent -1" becomes persistent__1 and "persistent 1" becomes
                           // persistent_1, so the two stay distinct. The cast matters because
                           // std::isalnum is undefined for negative char values.
                           for (const char* c = info.param.what; *c != '\0'; ++c)
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           return name;
                         });

// Missing information never forbids anything here: a null info, a null context and an info without
// metadata all get a yes, and the skip flag is written as false rather than left alone.
TEST(PersistencyPolicy, NullInfoAndNullContextTakePart)
{
  const auto& policy = CDataModelPersistencyPolicy::GetInstance();
  bool skip = true;
  EXPECT_TRUE(policy.IsPersistent(nullptr, "Preset"));
  EXPECT_TRUE(policy.CanSaveObject(nullptr, nullptr, &skip));
  EXPECT_FALSE(skip);
  EXPECT_TRUE(policy.CanLoadObject(nullptr, nullptr));
  CObjectInfo bare("bare");
  EXPECT_TRUE(policy.CanLoadObject(nullptr, &bare));
  EXPECT_TRUE(policy.CanSaveMetadataItem(nullptr, nullptr, "locked"));
}

// Names match whole and case-sensitively, so "Pre" and "preset" both miss "Preset". The empty
// entry in "Preset;;Undo" does not stop the search, an empty list matches nothing for "Preset",
// and a lone "-" excludes nothing, so "Init" matches it.
TEST(PersistencyPolicy, ContextLists)
{
  struct
  {
    const char* name;
    const char* contexts;
    bool matches;
  } const cases[] = {
      {"Preset", "Preset;Undo", true}, {"Undo", "Preset;Undo", true}, {"Init", "Preset;Undo", false},
      {"Preset", "-Preset", false},    {"Undo", "-Preset", true},     {"Undo", "+Undo", true},
      {"Preset", "+Undo", false},      {"Pre", "Preset", false},      {"preset", "Preset", false},
      {"", "-Preset", true},           {nullptr, "Preset", false},    {"Preset", "", false},
      {"Undo", "Preset;;Undo", true},  {"Init", "-", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MatchesContextList(c.name, c.contexts), c.matches) << (c.name ? c.name : "<null>") << " in " << c.contexts;
}
} // namespace
} // namespace Korva::DataModel
