/*
 * Checks an object that hands out parts by text id. A part enters inside an ownership holder,
 * AddInterface takes the holder over whether or not it accepts the part, and GetInterface returns
 * the bare part for an exact match of the id. The parts report their destruction to variables
 * outside the object, so the object lives in an inner block and the final checks follow once it is
 * gone.
 */
#include "Korva/Runtime/CDynamicObject.h"

#include "Korva/Core/Lifetime/TOwnership.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace Korva::Runtime {
namespace {
struct CPart
{
  explicit CPart(int* alive) : alive(alive) { ++*alive; }
  ~CPart() { --*alive; }
  int* alive;
};
// The letters in the id make a lower-case spelling a different text, which the look-up must not
// match.
constexpr const char* kPartId = "{0A000000-0000-4000-8000-00000000000A}";
} // namespace

TEST(CDynamicObjectTest, FirstInterfaceUnderAnIdStaysAndDuplicatesAreDestroyed)
{
  int alive = 0;
  {
    CDynamicObject object;
    auto* first = new CPart(&alive);
    EXPECT_TRUE(object.AddInterface(new Core::TOwnership<CPart>(first, Core::TOwnership<CPart>::Owned), kPartId));
    // The new part raises the count to 2, and it is back at 1 after the call: the refused part is
    // destroyed and the first stays.
    EXPECT_FALSE(
        object.AddInterface(new Core::TOwnership<CPart>(new CPart(&alive), Core::TOwnership<CPart>::Owned), kPartId));
    EXPECT_EQ(alive, 1);
    // A holder made without a flag owns its part, as the unchanged count after both refusals
    // shows.
    EXPECT_FALSE(object.AddInterface(new Core::TOwnership<CPart>(new CPart(&alive)), ""));
    EXPECT_FALSE(object.AddInterface(new Core::TOwnership<CPart>(new CPart(&alive)), nullptr));
    EXPECT_EQ(alive, 1);

    EXPECT_EQ(object.GetInterface(kPartId), first);
    const CDynamicObject& constObject = object;
    EXPECT_EQ(constObject.GetInterface(kPartId), first);
    EXPECT_EQ(object.GetInterface("{0a000000-0000-4000-8000-00000000000a}"), nullptr);
    EXPECT_EQ(object.GetInterface(nullptr), nullptr);
  }
  EXPECT_EQ(alive, 0);
}

// Ids that share their first bytes, are prefixes of one another, are shorter
// than a word or longer than an inline part holds, and more parts than the
// object keeps inline: each id answers its own part and nothing else, and
// parts go in the reverse of their addition.
TEST(CDynamicObjectTest, EveryIdFindsItsOwnPartWhereverThePartIsKept)
{
  // The long pair differs in its last character alone, so a comparison cut short would confuse the
  // two.
  const std::vector<std::string> ids = {
      "{AAAA0000-0000-4000-8000-000000000001}",
      "{AAAA0000-0000-4000-8000-000000000002}",
      "{AAA",
      "{AA",
      "x",
      "{AAAA",
      "LLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLL1",
      "LLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLL2",
      "{BB00-7}",
      "{BB00-8}",
      "{BB00-9}",
      "{BB00-10}",
      "{BB00-11}",
  };
  std::vector<std::string> destroyed;
  // The log is held by reference and written in the destructor, so it is declared before the
  // object and outlives it.
  struct CLoggedPart
  {
    CLoggedPart(std::vector<std::string>& log, std::string id) : log(log), id(std::move(id)) {}
    ~CLoggedPart() { log.push_back(id); }
    std::vector<std::string>& log;
    std::string id;
  };
  std::vector<const CLoggedPart*> parts;
  {
    CDynamicObject object;
    for (const std::string& id : ids)
    {
      auto* part = new CLoggedPart(destroyed, id);
      parts.push_back(part);
      ASSERT_TRUE(object.AddInterface(new Core::TOwnership<CLoggedPart>(part, Core::TOwnership<CLoggedPart>::Owned),
                                      id.c_str()))
          << id;
    }
    const CDynamicObject& constObject = object;
    for (std::size_t i = 0; i < ids.size(); ++i)
    {
      EXPECT_EQ(object.GetInterface(ids[i].c_str()), parts[i]) << ids[i];
      EXPECT_EQ(constObject.GetInterface(ids[i].c_str()), parts[i]) << ids[i];
    }
    // A prefix of a stored id, or a stored id with one character more, must not match: {BB00-1
    // begins both {BB00-10} and {BB00-11}.
    for (const char* absent :
         {"{A", "{AAAA0000-0000-4000-8000-00000000000", "{AAAA0000-0000-4000-8000-0000000000012", "", "y", "{BB00-1"})
      EXPECT_EQ(object.GetInterface(absent), nullptr) << absent;
    EXPECT_EQ(object.GetInterface("LLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLL3"), nullptr);
  }
  EXPECT_EQ(destroyed, std::vector<std::string>(ids.rbegin(), ids.rend()));
}

TEST(CDynamicObjectTest, BorrowedPartsOutliveTheObject)
{
  int alive = 0;
  CPart part(&alive);
  {
    CDynamicObject object;
    // The part lives on the stack, so a holder that owned it would delete memory that did not come
    // from new.
    object.AddInterface(new Core::TOwnership<CPart>(&part, Core::TOwnership<CPart>::Borrowed), kPartId);
  }
  EXPECT_EQ(alive, 1);
}
} // namespace Korva::Runtime
