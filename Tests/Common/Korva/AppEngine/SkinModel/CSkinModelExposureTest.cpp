/*
 * Checks how CSkinModelExposure stores identifiers and wildcard patterns and how it answers
 * whether an identifier is exposed. Most tests walk a table: a fresh exposure is filled through
 * Add, then read back through ForEach or queried with IsExposed. The helpers NormaliseIndices and
 * WildcardMatch are also tested by themselves, the latter against the C library's fnmatch on
 * random texts.
 */
#include "Korva/AppEngine/SkinModel/CSkinModelExposure.h"

#include "Korva/CoreUtilities/TextFunctions.h"

#include <gtest/gtest.h>

#include <fnmatch.h>

#include <random>
#include <set>
#include <string>
#include <vector>

namespace Korva::AppEngine {
namespace {
// Gathers what ForEach passes on. A multiset ignores the order of the visits but keeps duplicates,
// so an entry stored twice would fail a comparison.
struct CCollect : Core::TIArgCommand<const char*>
{
  void Execute(const char* text) override { texts.insert(text); }
  std::multiset<std::string> texts;
};

std::multiset<std::string> Stored(const CSkinModelExposure& exposure, const char* from = nullptr,
                                  const char* to = nullptr)
{
  CCollect collect;
  exposure.ForEach(collect, from, to);
  return collect.texts;
}

// A prefix ends before each dot or opening bracket: "a..b" gives "a", "a." and "a..b". The index
// [*] is stored as [], while the digits in "x[1][2]" stay as they were added.
TEST(CSkinModelExposureTest, AddStoresTheIdentifierWithItsPrefixesOnlyWhenExpansionIsOn)
{
  struct Case
  {
    bool addPrefixes;
    const char* added;
    std::multiset<std::string> stored;
  };
  const std::vector<Case> cases = {
      {true, "fx.band[*].gain", {"fx", "fx.band", "fx.band[]", "fx.band[].gain"}},
      {true, "fx.*", {"fx", "fx.*"}},
      {true, "a.b.c", {"a", "a.b", "a.b.c"}},
      {true, "a..b", {"a", "a.", "a..b"}},
      {true, "x[1][2]", {"x", "x[1]", "x[1][2]"}},
      {true, "", {}},
      {false, "a.b", {"a.b"}},
      {false, "a[*].b", {"a[].b"}},
      {false, "", {}},
  };
  for (const Case& c : cases)
  {
    CSkinModelExposure exposure(c.addPrefixes);
    exposure.Add(c.added);
    exposure.Add(c.added); // a second add stores nothing more
    EXPECT_EQ(Stored(exposure), c.stored) << c.added << " prefixes " << c.addPrefixes;
  }
}

// The indices of the identifier asked for are emptied before the lookup: "fx.band[12]" becomes
// "fx.band[]", which was stored as a prefix of "fx.band[*].gain". A "?" stands for exactly one
// character, so "g?in" does not match "gin".
TEST(CSkinModelExposureTest, IsExposedNormalisesIndicesAndMatchesPatternsCaseSensitively)
{
  struct Case
  {
    bool addPrefixes;
    const char* added;
    const char* asked;
    bool exposed;
  };
  const std::vector<Case> cases = {
      {true, "fx.band[*].gain", "fx.band[3].gain", true},
      {true, "fx.band[*].gain", "fx.band[12]", true},
      {true, "fx.band[*].gain", "fx.band", true},
      {true, "fx.band[*].gain", "fx", true},
      {true, "fx.band[*].gain", "fx.band[3].freq", false},
      {true, "fx.*", "fx.gain", true},
      {true, "fx.*", "fx.gain.default", true},
      {true, "fx.*", "fxgain", false},
      {false, "a.b", "a.b", true},
      {false, "a.b", "a", false},
      {true, "gain*", "Gain", false},
      {true, "gain*", "gain.default", true},
      {true, "g?in", "gain", true},
      {true, "g?in", "gin", false},
      // An opening bracket without its closing one is looked up as it is.
      {true, "a[3", "a[3", true},
      {true, "a[]", "a[3", false},
      {true, "a[].b[].c", "a[3].b[12].c", true},
      {true, "a[*].b", "a[x].b", true},
      {true, "a[].*", "a[2].anything", true},
      {true, "a", "", false},
  };
  for (const Case& c : cases)
  {
    CSkinModelExposure exposure(c.addPrefixes);
    exposure.Add(c.added);
    EXPECT_EQ(exposure.IsExposed(c.asked), c.exposed) << c.added << " asked " << c.asked;
  }
  // A null identifier is answered with false.
  EXPECT_FALSE(CSkinModelExposure(true).IsExposed(nullptr));
}

// Text is dropped only between a closed pair: "a[1].b[2" becomes "a[].b[2". A closing bracket with
// no opening one before it is copied, as in "a]b[c]".
TEST(CSkinModelExposureTest, NormalisedIndicesKeepTheBracketsAndWhatFollowsAnUnclosedOne)
{
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"plain", "plain"},  {"a[3].b[12].c", "a[].b[].c"}, {"a[3", "a[3"}, {"a[1][2]", "a[][]"},
      {"a[1]x[", "a[]x["}, {"a[1].b[2", "a[].b[2"},       {"[]", "[]"},   {"a]b[c]", "a]b[]"},
  };
  for (const auto& [id, normalised] : cases)
    EXPECT_EQ(NormaliseIndices(id), normalised) << id;
}

TEST(CSkinModelExposureTest, ForEachRenamesOnlyTheGivenPrefix)
{
  CSkinModelExposure exposure(false);
  exposure.Add("inner.x");
  exposure.Add("other.y");
  exposure.Add("inner.p*");
  exposure.Add("innerz");
  // The prefix has to end at a dot, so "innerz" keeps its name.
  EXPECT_EQ(Stored(exposure, "inner", "outer"),
            (std::multiset<std::string>{"outer.x", "other.y", "outer.p*", "innerz"}));
  // Without a new name the dot goes together with the prefix: "inner.x" becomes "x".
  EXPECT_EQ(Stored(exposure, "inner", nullptr), (std::multiset<std::string>{"x", "other.y", "p*", "innerz"}));
  // An empty prefix renames nothing.
  EXPECT_EQ(Stored(exposure, "", "outer"), (std::multiset<std::string>{"inner.x", "other.y", "inner.p*", "innerz"}));
}

TEST(CSkinModelExposureTest, ClearEmptiesIdentifiersAndPatterns)
{
  // With expansion on, "a.b" also exposes "a", and "c*" would match "cd", so the two queries below
  // cover both kinds of entry.
  CSkinModelExposure exposure(true);
  exposure.Add("a.b");
  exposure.Add("c*");
  exposure.Clear();
  EXPECT_TRUE(exposure.IsEmpty());
  EXPECT_FALSE(exposure.IsExposed("a"));
  EXPECT_FALSE(exposure.IsExposed("cd"));
}

// fnmatch(3) without flags is the oracle for texts free of its bracket
// expressions and escapes: "*" and "?" then mean the same to both.
TEST(CSkinModelExposureTest, WildcardMatchAgreesWithFnmatch)
{
  // The fixed seed draws the same texts on each run, so a failure can be repeated.
  std::mt19937 random(55);
  const std::string patternLetters = "ab.*?";
  const std::string textLetters = "ab.";
  auto draw = [&](const std::string& letters, int maxLength) {
    std::string text;
    // The length is drawn once, from 0 to maxLength inclusive, so empty patterns and empty texts
    // occur too.
    for (int n = static_cast<int>(random() % (maxLength + 1)); n > 0; --n)
      text += letters[random() % letters.size()];
    return text;
  };
  for (int i = 0; i < 20000; ++i)
  {
    const std::string pattern = draw(patternLetters, 7);
    const std::string text = draw(textLetters, 9);
    // fnmatch takes the pattern first and returns 0 for a match; WildcardMatch takes the text
    // first.
    const bool expected = fnmatch(pattern.c_str(), text.c_str(), 0) == 0;
    ASSERT_EQ(CoreUtilities::WildcardMatch(text.c_str(), pattern.c_str(), true), expected)
        << "text '" << text << "' pattern '" << pattern << "'";
    CSkinModelExposure exposure(false);
    exposure.Add(pattern.c_str());
    // Without a wildcard the answers may differ: an empty pattern stores nothing, so an empty text
    // is not exposed, although fnmatch matches the two.
    if (CoreUtilities::HasWildcards(pattern.c_str()))
    {
      ASSERT_EQ(exposure.IsExposed(text.c_str()), expected) << "text '" << text << "' pattern '" << pattern << "'";
    }
  }
}
} // namespace
} // namespace Korva::AppEngine
