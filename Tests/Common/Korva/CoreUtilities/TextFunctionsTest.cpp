/*
 * Checks the helpers for C strings: null handling, searching, lists, wildcards, number parsing and
 * independence from the locale. Larger groups are tables of inputs and expected results, with a
 * message that identifies the failing row. Wildcard matching and hex digits are also compared with
 * the C library over a whole range of inputs, which reaches cases no table lists. The last test
 * runs under a decimal comma locale that its fixture sets up and takes down.
 */
#include "Korva/CoreUtilities/TextFunctions.h"

#include "Korva/Core/Text/IntToString.h"
#include "Korva/CoreUtilities/ThreadCLocale.h"

#include "Common/Korva/CoreUtilities/DecimalCommaLocale.h"

#include <gtest/gtest.h>

#include <fnmatch.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace Korva::CoreUtilities {
namespace {

TEST(TextFunctionsTest, NullSafeBasics)
{
  EXPECT_TRUE(IsNullOrEmpty(nullptr));
  EXPECT_TRUE(IsNullOrEmpty(""));
  EXPECT_FALSE(IsNullOrEmpty(" "));
  EXPECT_EQ(SafeLength(nullptr), 0);
  EXPECT_EQ(SafeLength("abc"), 3);
  EXPECT_TRUE(StringsEqual(nullptr, nullptr));
  // Null and empty are different texts here, although IsNullOrEmpty treats them alike.
  EXPECT_FALSE(StringsEqual(nullptr, ""));
  EXPECT_FALSE(StringsEqual("", nullptr));
  EXPECT_TRUE(StringsEqual("ab", "ab"));
  EXPECT_TRUE(StringsEqualN("abX", "abY", 2));
  EXPECT_FALSE(StringsEqualN("abX", "abY", 3));
  // Null is unequal even when no character would be compared.
  EXPECT_FALSE(StringsEqualN(nullptr, "a", 0));
  EXPECT_STREQ(GetNonNullString(nullptr), "");
  EXPECT_EQ(CommonPrefixLength("folder/a", "folder/b"), 7);
  EXPECT_EQ(CommonPrefixLength("abc", nullptr), 0);
  EXPECT_EQ(CountChar("a;b;;c", ';'), 3);
  // The terminator does not count as a character of the text.
  EXPECT_EQ(CountChar("abc", '\0'), 0);
  EXPECT_EQ(CountChar(nullptr, 'a'), 0);
  // Matches do not overlap: after the one at 0 the search goes on at 2, which gives 2 and not 3.
  EXPECT_EQ(CountOccurrences("aaaa", "aa"), 2);
  EXPECT_EQ(CountOccurrences("aaaa", ""), 0);
  EXPECT_EQ(CountOccurrences(nullptr, "a"), 0);
  EXPECT_FALSE(HasWildcards(nullptr));
  EXPECT_FALSE(HasWildcards("plain"));
  EXPECT_TRUE(HasWildcards("p?"));
}

TEST(TextFunctionsTest, OwnedCopiesAndCaseChanges)
{
  EXPECT_EQ(DuplicateString(nullptr), nullptr);
  char* owned = DuplicateString("first");
  SetOwnedString(owned, owned); // same pointer: nothing happens
  EXPECT_STREQ(owned, "first");
  // The source lies inside the buffer being replaced, so the new copy has to be made before the
  // old text is freed.
  SetOwnedString(owned, owned + 2); // a text inside the owned one survives the swap
  EXPECT_STREQ(owned, "rst");
  SetOwnedString(owned, nullptr);
  EXPECT_EQ(owned, nullptr);

  char text[] = "abc def";
  CapitalizeFirst(text);
  EXPECT_STREQ(text, "Abc def");
  MakeUpper(text);
  EXPECT_STREQ(text, "ABC DEF");
  char empty[] = "";
  // Nothing is checked after these three calls; they only have to get through empty and null text.
  CapitalizeFirst(empty);
  CapitalizeFirst(nullptr);
  MakeUpper(nullptr);
}

struct SFindCase
{
  const char* name;
  int found;
  int expected;
};

TEST(TextFunctionsTest, FindFunctions)
{
  // The searches run while the table is built, so each row already holds its result. Most failures
  // give -1, but FindFirstOf on "file" from 0 gives the length 4 and keeps -1 for a start at the
  // length. For ReverseFindChar a start of 0 means the end, so 'a' in "aba" is found at 2, while a
  // start of 1 finds the one at 0.
  const SFindCase cases[] = {
      {"FindChar NUL finds the terminator", FindChar("ab", '\0', 0), 2},
      {"FindChar NUL from the length", FindChar("ab", '\0', 2), 2},
      {"FindChar from beyond the length", FindChar("ab", 'a', 3), -1},
      {"FindChar from a start", FindChar("abab", 'a', 1), 2},
      {"FindChar null text", FindChar(nullptr, 'a', 0), -1},
      {"FindString", FindString("dir/file/file", "file", 5), 9},
      {"FindString from the length", FindString("ab", "", 2), -1},
      {"FindString null text", FindString(nullptr, "a", 0), -1},
      {"FindString none", FindString("abc", "x", 0), -1},
      {"FindFirstOf separator", FindFirstOf("dir/file", "/\\", 0), 3},
      {"FindFirstOf none gives the length", FindFirstOf("file", "/\\", 0), 4},
      {"FindFirstOf from the length", FindFirstOf("file", "/\\", 4), -1},
      {"FindFirstOf backslash", FindFirstOf("a\\b/c", "/\\", 0), 1},
      {"ReverseFindChar start 0 searches from the end", ReverseFindChar("aba", 'a', 0), 2},
      {"ReverseFindChar from 1", ReverseFindChar("aba", 'a', 1), 0},
      {"ReverseFindChar from -1", ReverseFindChar("aba", 'b', -1), 1},
      {"ReverseFindChar beyond the length", ReverseFindChar("aba", 'a', 9), 2},
      {"ReverseFindChar NUL", ReverseFindChar("aba", '\0', -1), 3},
      {"ReverseFindChar none", ReverseFindChar("aba", 'x', -1), -1},
      {"ReverseFindChar null", ReverseFindChar(nullptr, 'a', -1), -1},
  };
  for (const SFindCase& test : cases)
    EXPECT_EQ(test.found, test.expected) << test.name;
}

TEST(TextFunctionsTest, IsInListMatchesWholeElementsOnly)
{
  // The hard rows are near matches. In "xab,ab" the first hit is the tail of another element, so
  // the search must go on behind it, and "default" must not be taken from the front of
  // "default_value". An empty item is not found even between two adjacent separators.
  struct SCase
  {
    const char* item;
    const char* list;
    char separator;
    bool expected;
  } const cases[] = {
      {"ab", "xab,ab", ',', true},
      {"ab", "xab,abc", ',', false},
      {"ab", "ab", ',', true},
      {"ab", "ab,x", ',', true},
      {"ab", "x,,ab,", ',', true},
      {"default", "default_value;x", ';', false},
      {"default", "default_value;default", ';', true},
      {"", "a,,b", ',', false},
      {"abc", "ab", ',', false},
      {nullptr, "a", ',', false},
      {"a", nullptr, ',', false},
  };
  for (const auto& test : cases)
  {
    EXPECT_EQ(IsInList(test.item, test.list, test.separator), test.expected)
        << (test.item ? test.item : "null") << " in " << (test.list ? test.list : "null");
  }
}

TEST(TextFunctionsTest, WildcardMatchExamples)
{
  // Several rows need backtracking. For "*a?" on "aaaaa" the star has to take three characters,
  // leaving one for 'a' and one for '?'; a matcher that settles on the first 'a' would have text
  // left over.
  struct SCase
  {
    const char* text;
    const char* pattern;
    bool caseSensitive;
    // Ends the text and the pattern in addition to NUL: "abc|rest" matches "abc|other" because
    // only "abc" is compared on both sides.
    char terminator;
    bool expected;
  } const cases[] = {
      {"param1", "param*", true, '\0', true},
      {"param", "param*", true, '\0', true},
      {"p1", "p?", true, '\0', true},
      {"p", "p?", true, '\0', false},
      {"p12", "p?", true, '\0', false},
      {"xyyz", "x*yz", true, '\0', true},
      {"xayz", "x*yz", true, '\0', true},
      {"", "*", true, '\0', true},
      {"", "", true, '\0', true},
      {"a", "", true, '\0', false},
      {"File.TXT", "*.txt", true, '\0', false},
      {"File.TXT", "*.txt", false, '\0', true},
      {"abc|rest", "abc", true, '|', true},
      {"abc|rest", "abc|other", true, '|', true},
      {"abd|rest", "abc", true, '|', false},
      // A '?' after a '*' must still take exactly one character.
      {"bb", "*?", true, '\0', true},
      {"aaaaa", "*a?", true, '\0', true},
      {"b", "*?", true, '\0', true},
      {"", "*?", true, '\0', false},
      {"abcXd", "a*?d", true, '\0', true},
      // Only A..Z fold without case sensitivity.
      {"\xC4", "\xE4", false, '\0', false},
  };
  for (const auto& test : cases)
  {
    EXPECT_EQ(WildcardMatch(test.text, test.pattern, test.caseSensitive, test.terminator), test.expected)
        << "'" << test.text << "' against '" << test.pattern << "'";
  }
}

// Every text and pattern up to a few characters, against the C library's glob
// matcher (whose extra syntax, '[' and '\\', the alphabets leave out).
TEST(TextFunctionsTest, WildcardMatchAgreesWithFnmatch)
{
  // Builds every word over the alphabet up to maxLength, shortest first, by adding each letter to
  // each word of the previous length. Three letters up to length 5 give 1 + 3 + 9 + 27 + 81 + 243
  // = 364 texts, and four up to length 4 give 341 patterns.
  const auto all = [](const std::string& alphabet, int maxLength) {
    std::vector<std::string> words{""};
    for (std::size_t begin = 0, length = 1; length <= static_cast<std::size_t>(maxLength); ++length)
    {
      // Fixed before the loop because the loop itself appends. The range from begin to end holds
      // exactly the words of the previous length.
      const std::size_t end = words.size();
      for (std::size_t index = begin; index < end; ++index)
      {
        // Words are reached by index because push_back may move the vector's storage, which would
        // invalidate an iterator or reference.
        for (char c : alphabet)
          words.push_back(words[index] + c);
      }
      begin = end;
    }
    return words;
  };
  // Texts and patterns mix upper and lower case, so the exact and the folded comparison give
  // different answers for many pairs.
  const std::vector<std::string> texts = all("abA", 5);
  const std::vector<std::string> patterns = all("aB*?", 4);
  int mismatches = 0;
  for (const std::string& pattern : patterns)
  {
    for (const std::string& text : texts)
    {
      const bool exact = fnmatch(pattern.c_str(), text.c_str(), 0) == 0;
      const bool folded = fnmatch(pattern.c_str(), text.c_str(), FNM_CASEFOLD) == 0;
      if (WildcardMatch(text.c_str(), pattern.c_str(), true, '\0') != exact ||
          WildcardMatch(text.c_str(), pattern.c_str(), false, '\0') != folded)
      {
        // Only the first ten mismatches are printed, to keep the output readable, but all are
        // counted for the check at the end.
        if (++mismatches <= 10)
          ADD_FAILURE() << "'" << text << "' against '" << pattern << "'";
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(TextFunctionsTest, SubstituteWildcards)
{
  using Korva::Core::CCharString;
  // What the stars in from matched replaces the stars in to, in order: "abc*def*" takes HELLO and
  // WORLD out of the first text, and "x*y*" puts them back as "xHELLOyWORLD".
  struct SCase
  {
    const char* text;
    const char* from;
    const char* to;
    // When true, each star of an adjacent pair takes one character, so "a**b" on "aXYb" yields X
    // and Y separately. The false row has adjacent stars in to as well, so it shows only that XY
    // arrives whole.
    bool singleCharacterFields;
    const char* expected;
  } const cases[] = {
      {"abcHELLOdefWORLD", "abc*def*", "x*y*", false, "xHELLOyWORLD"},
      {"name", "*", "new_*", false, "new_name"},
      {"", "*", "new_*", false, "new_"},
      {"param12.gain", "param*.gain", "*.label", false, "12.label"},
      {"knob_3_value", "knob_*_value", "slider_*", false, "slider_3"},
      {"fixed", "fixed", "other", false, "other"},
      {"aXYb", "a**b", "<**>", false, "<XY>"},
      {"aXYb", "a**b", "<*|*>", true, "<X|Y>"},
  };
  for (const auto& test : cases)
  {
    // Substitution is tried only on texts that match from, so the row itself is checked first; a
    // row that does not match ends the whole test.
    ASSERT_TRUE(WildcardMatch(test.text, test.from, true, '\0')) << test.text;
    const CCharString result =
        SubstituteWildcards(test.text, CCharString(test.from), CCharString(test.to), '*', test.singleCharacterFields);
    EXPECT_STREQ(result.GetString(), test.expected) << test.text << ": " << test.from << " -> " << test.to;
  }
}

TEST(TextFunctionsTest, ParseNumbers)
{
  // The parsers return the number of characters read, with leading blanks and the sign included:
  // "-42x" gives 3 and "  12" gives 4. A null text leaves the output untouched, whereas ParseInt
  // on a text without digits returns 0 and also sets the output to 0.
  int integer = 7;
  EXPECT_EQ(ParseInt(nullptr, integer, 10), 0);
  EXPECT_EQ(integer, 7);
  EXPECT_EQ(ParseInt("-42x", integer, 10), 3);
  EXPECT_EQ(integer, -42);
  EXPECT_EQ(ParseInt("ff", integer, 16), 2);
  EXPECT_EQ(integer, 255);
  EXPECT_EQ(ParseInt("x", integer, 10), 0);
  EXPECT_EQ(integer, 0);
  EXPECT_EQ(ParseInt("  12", integer, 10), 4);
  EXPECT_EQ(integer, 12);

  double real = 3.0;
  EXPECT_EQ(ParseDouble(nullptr, real), 0);
  EXPECT_EQ(real, 3.0);
  EXPECT_EQ(ParseDouble("x", real), 0);
  EXPECT_EQ(ParseDouble("-0.25", real), 5);
  EXPECT_EQ(real, -0.25);
}

// Every byte against the C library's reading of a one-digit base-16 number.
TEST(TextFunctionsTest, HexDigitValueAgreesWithStrtol)
{
  for (int byte = 0; byte < 256; ++byte)
  {
    const char digit[2] = {static_cast<char>(byte), '\0'};
    char* end = nullptr;
    const long value = std::strtol(digit, &end, 16);
    // The end pointer tells a real digit from a failed conversion, since strtol returns 0 for both
    // '0' and 'g'. For '7' it has moved to digit + 1 and 7 is expected; for 'g', a blank or a lone
    // '-' it stays at the start and -1 is expected.
    const int expected = byte != 0 && end == digit + 1 ? static_cast<int>(value) : -1;
    EXPECT_EQ(HexDigitValue(static_cast<char>(byte)), expected) << "byte " << byte;

    std::string written;
    AppendHexByte(written, static_cast<unsigned char>(byte));
    // Room for two digits and the terminator. Both forms pad with a zero and use upper case, so
    // byte 10 is "0A".
    char printed[3];
    std::snprintf(printed, sizeof printed, "%02X", byte);
    EXPECT_EQ(written, printed);
  }
}

using TextFunctionsLocaleTest = Korva::Testing::CDecimalCommaLocaleTest;

// The assertions on snprintf and on the plain stream come first in their parts for a reason: if
// the comma locale were not in force, the checks after them would pass without proving anything.
TEST_F(TextFunctionsLocaleTest, NumbersIgnoreTheProcessLocale)
{
  // The locale really is in force for the C library.
  char shown[32];
  std::snprintf(shown, sizeof shown, "%g", 2.5);
  ASSERT_STREQ(shown, "2,5");

  double real = 0.0;
  // Five characters are read, exponent included, and the x stops the parser.
  EXPECT_EQ(ParseDouble("2.5e3x", real), 5);
  EXPECT_EQ(real, 2500.0);
  // The comma ends the number here, so only the 1 is read, although strtod would take "1,5" as 1.5
  // under this locale.
  EXPECT_EQ(ParseDouble("1,5", real), 1);
  EXPECT_EQ(real, 1.0);

  // Text written under the "C" locale reads back exactly.
  for (const double value : {0.1, -1234.5678, 1e-300, 6.02214076e23})
  {
    char written[64];
    {
      // Covers the writing alone. The comma locale is back in force when the text is parsed, so
      // ParseDouble has to cope with it by itself. Seventeen significant digits are enough for any
      // double to read back as the same value.
      const CScopedCLocale cLocale;
      std::snprintf(written, sizeof written, "%.17g", value);
    }
    EXPECT_EQ(std::strchr(written, ','), nullptr) << written;
    EXPECT_EQ(ParseDouble(written, real), static_cast<int>(std::strlen(written)));
    EXPECT_EQ(real, value) << written;
  }

  // A plain stream groups digits here; IntToString must not.
  std::ostringstream plain;
  plain << 1234567;
  ASSERT_EQ(plain.str(), "1.234.567");
  Korva::Core::CCharString text;
  ASSERT_TRUE(Korva::Core::IntToString(-1234567, text, true, false));
  EXPECT_STREQ(text.GetString(), "-1234567");
  ASSERT_TRUE(Korva::Core::IntToString(1234567, text, true, true));
  EXPECT_STREQ(text.GetString(), "1234567");

  // The switch is scoped to the calling thread and undone afterwards.
  std::snprintf(shown, sizeof shown, "%g", 2.5);
  EXPECT_STREQ(shown, "2,5");
  std::thread other([] {
    const CScopedCLocale cLocale;
    // A second switch inside the first must work too; the two are undone in reverse order when the
    // thread function returns.
    const CScopedCLocale nested;
    char inThread[32];
    std::snprintf(inThread, sizeof inThread, "%g", 2.5);
    EXPECT_STREQ(inThread, "2.5");
  });
  // After the join the other thread has made and undone its switches, so the comma shown below
  // proves that this thread's locale was left as it was.
  other.join();
  std::snprintf(shown, sizeof shown, "%g", 2.5);
  EXPECT_STREQ(shown, "2,5");
}

} // namespace
} // namespace Korva::CoreUtilities
