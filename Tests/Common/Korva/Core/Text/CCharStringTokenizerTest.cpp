/*
 * Walks the fields of a separated text forwards and backwards and checks that both directions
 * agree. First or Last starts a walk, Next and Previous move it, and IsDone ends it; the current
 * field may be read in between. The source strings are named locals that outlive their tokenizers.
 */
#include "Korva/Core/Text/CCharStringTokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Korva::Core {
namespace {

// Collects copies of the fields, since GetCurrent may answer differently after the next move.
std::vector<std::string> Forwards(CCharStringTokenizer& fields)
{
  std::vector<std::string> result;
  for (fields.First(); !fields.IsDone(); fields.Next())
    result.emplace_back(fields.GetCurrent().GetString());
  return result;
}

std::vector<std::string> Backwards(CCharStringTokenizer& fields)
{
  std::vector<std::string> result;
  for (fields.Last(); !fields.IsDone(); fields.Previous())
    result.emplace_back(fields.GetCurrent().GetString());
  return result;
}

TEST(CharStringTokenizerTest, FieldsInBothDirections)
{
  using CFields = std::vector<std::string>;
  // Each separator parts two fields, so "a," gives two and "," gives two empty ones; only the
  // empty text gives none.
  struct SCase
  {
    const char* source;
    CFields forwards;
  } const cases[] = {
      {"a,,b", {"a", "", "b"}},
      {",a", {"", "a"}},
      {"a,", {"a", ""}},
      {",", {"", ""}},
      {"single", {"single"}},
      {"", {}},
      {"one,two,three", {"one", "two", "three"}},
  };
  for (const auto& test : cases)
  {
    const CCharString source(test.source);
    CCharStringTokenizer fields(source, ',');
    EXPECT_EQ(Forwards(fields), test.forwards) << "'" << test.source << "'";
    const CFields backwards(test.forwards.rbegin(), test.forwards.rend());
    EXPECT_EQ(Backwards(fields), backwards) << "'" << test.source << "'";
    // Walking again gives the same fields: the tokenizer resets itself.
    EXPECT_EQ(Forwards(fields), test.forwards) << "'" << test.source << "'";
  }
}

TEST(CharStringTokenizerTest, ChangingDirectionMovesToTheNeighbour)
{
  // The fields are "a", "", "b" and "c"; the empty one must not be skipped when turning round.
  const CCharString source("a,,b,c");
  CCharStringTokenizer fields(source, ',');
  fields.First();
  fields.Next();
  fields.Next();
  ASSERT_STREQ(fields.GetCurrent().GetString(), "b");
  fields.Previous();
  EXPECT_STREQ(fields.GetCurrent().GetString(), "");
  fields.Previous();
  EXPECT_STREQ(fields.GetCurrent().GetString(), "a");
  fields.Next();
  EXPECT_STREQ(fields.GetCurrent().GetString(), "");
  fields.Next();
  EXPECT_STREQ(fields.GetCurrent().GetString(), "b");

  fields.Last();
  EXPECT_STREQ(fields.GetCurrent().GetString(), "c");
  fields.Previous();
  fields.Next();
  EXPECT_STREQ(fields.GetCurrent().GetString(), "c");
  // Stepping past the last field ends the walk and leaves an empty current field instead of "c".
  fields.Next();
  EXPECT_TRUE(fields.IsDone());
  EXPECT_TRUE(fields.GetCurrent().IsEmpty());

  fields.First();
  fields.SetDone();
  EXPECT_TRUE(fields.IsDone());
  // Next does not revive a walk ended by SetDone, although more fields follow.
  fields.Next();
  EXPECT_TRUE(fields.IsDone());
}

} // namespace
} // namespace Korva::Core
