/*
 * Pins down the string class's storage, editing, searching and number conversion, mostly by the
 * state left behind after each call. GetCount includes the terminating NUL and GetLength does not,
 * so a count of 0 means no text at all and 1 means an empty text. GetBuffer shows the difference
 * in storage by answering null when nothing is held, while GetString still gives a readable empty
 * string. Later tests compare formatting and searching with the C and C++ standard libraries.
 */
#include "Korva/Core/Text/CCharString.h"
#include "Korva/Core/Text/IntToString.h"
#include "Korva/CoreUtilities/TextFunctions.h"

#include "Common/Korva/CoreUtilities/DecimalCommaLocale.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <locale.h>
#include <cstring>
#include <limits>
#include <string>

namespace Korva::Core {
namespace {

TEST(CharStringTest, CountCapacityAndGrowth)
{
  CCharString text;
  EXPECT_EQ(text.GetCount(), 0);
  text.SetString("xyz");
  EXPECT_EQ(text.GetCount(), 4);
  // The base class counts bytes with the terminator; the string's own capacity is one less, the
  // characters that fit.
  EXPECT_EQ(text.TNCDynamicVector::GetCapacity(), 4);
  EXPECT_EQ(text.GetCapacity(), 3);
  text.Append("w");
  EXPECT_EQ(text.TNCDynamicVector::GetCapacity(), 8);
  EXPECT_STREQ(text.GetString(), "xyzw");
  EXPECT_EQ(text.GetLength(), 4);

  // Growth by half and shrinking only below two thirds.
  text.SetString("123456789012345678", true);
  EXPECT_EQ(text.TNCDynamicVector::GetCapacity(), 20);
  text.SetString("1234567890123", false);
  EXPECT_EQ(text.TNCDynamicVector::GetCapacity(), 20);
  // With the terminator this needs 14 bytes, more than two thirds of 20 (13.3), so the buffer
  // stays although shrinking is allowed. The 12 bytes of the next text fall below that limit.
  text.SetString("1234567890123", true);
  EXPECT_EQ(text.TNCDynamicVector::GetCapacity(), 20);
  text.SetString("12345678901", true);
  EXPECT_EQ(text.TNCDynamicVector::GetCapacity(), 12);
}

TEST(CharStringTest, NoTextEmptyTextAndNeverNull)
{
  CCharString unset;
  EXPECT_EQ(unset.GetCount(), 0);
  EXPECT_TRUE(unset.IsEmpty());
  EXPECT_STREQ(unset.GetString(), "");
  EXPECT_EQ(unset.GetBuffer(), nullptr);

  const CCharString copyOfUnset(unset);
  // Copying turns no text into an empty text: the copy counts its terminator, while IsEmpty
  // answers true for both.
  EXPECT_EQ(copyOfUnset.GetCount(), 1);
  EXPECT_TRUE(copyOfUnset.IsEmpty());

  CCharString text("abc");
  // Detach hands the buffer to the caller, who must free it with delete[], and leaves the string
  // without text.
  char* detached = text.Detach();
  EXPECT_STREQ(detached, "abc");
  delete[] detached;
  EXPECT_NE(text.GetString(), nullptr);
  EXPECT_EQ(text.GetCount(), 0);

  text = "abc";
  // False keeps the buffer for reuse and only empties the text; true gives the buffer up.
  text.Clear(false);
  EXPECT_NE(text.GetBuffer(), nullptr);
  EXPECT_STREQ(text.GetString(), "");
  text.Clear(true);
  EXPECT_EQ(text.GetBuffer(), nullptr);
  EXPECT_STREQ(text.GetString(), "");

  // Dropping the text frees the buffer even without shrinking...
  text.SetString("1234567");
  text.SetString(nullptr, false);
  EXPECT_EQ(text.GetBuffer(), nullptr);
  // ...except a one-byte buffer.
  text.AttachBuffer(new char[1]{'\0'});
  text.SetString(nullptr, false);
  EXPECT_NE(text.GetBuffer(), nullptr);
  EXPECT_EQ(text.GetCount(), 0);
}

TEST(CharStringTest, AttachDetachAndOwnership)
{
  char* owned = new char[16];
  std::strcpy(owned, "hello");
  CCharString text(owned, true);
  EXPECT_EQ(text.GetBuffer(), owned);
  // With no capacity passed, it is measured from the text: 5 characters and the NUL make 6,
  // although 16 bytes were allocated.
  EXPECT_EQ(text.TNCDynamicVector::GetCapacity(), 6);

  char* roomy = new char[16];
  std::strcpy(roomy, "hi");
  // The capacity passed counts characters without the terminator, hence 15 for 16 bytes. The
  // append below fills it exactly: 2 + 13 = 15.
  text.AttachBuffer(roomy, 15);
  EXPECT_EQ(text.GetLength(), 2);
  EXPECT_EQ(text.GetCapacity(), 15);
  text.Append("1234567890123"); // fits the attached room: no reallocation
  EXPECT_EQ(text.GetBuffer(), roomy);

  // A capacity smaller than the text cannot be true; the text's own length wins.
  text.AttachBuffer(CoreUtilities::DuplicateString("longer text"), 2);
  EXPECT_EQ(text.GetCapacity(), 11);

  char buffer[] = "copied";
  // False means copy. The array is on the stack, so taking it over would end in delete[] on memory
  // that never came from new[].
  const CCharString copy(buffer, false);
  EXPECT_NE(copy.GetBuffer(), buffer);
  EXPECT_EQ(copy, "copied");

  // Even a string without text duplicates to an allocated empty string, which the caller must
  // free.
  char* duplicate = CCharString().Duplicate();
  EXPECT_STREQ(duplicate, "");
  delete[] duplicate;

  text.AttachBuffer(nullptr);
  EXPECT_EQ(text.GetBuffer(), nullptr);
  EXPECT_EQ(text.GetCount(), 0);
}

TEST(CharStringTest, SubStringsAndLeft)
{
  const CCharString source("xyz");
  // Both ends are inclusive and a last of -1 means up to the end, so {1, 1} gives one character,
  // "y". A last beyond the text is cut to it, and a last before first gives an empty text.
  struct SCase
  {
    int first;
    int last;
    const char* expected;
  } const cases[] = {
      {1, -1, "yz"}, {0, 0, "x"}, {0, 10, "xyz"}, {2, 1, ""}, {3, -1, ""}, {1, 1, "y"},
  };
  CCharString part;
  for (const auto& test : cases)
  {
    part.SetSubString(source, test.first, test.last);
    EXPECT_STREQ(part.GetString(), test.expected) << test.first << ".." << test.last;
    EXPECT_EQ(part.GetLength(), static_cast<int>(std::strlen(test.expected)));
  }
  part.SetSubString(source, 1, -1);
  // Appending shows that the substring left the right count behind; a stale one would put the "w"
  // in the wrong place.
  part.Append("w");
  EXPECT_STREQ(part.GetString(), "yzw");

  // A start beyond the text leaves no buffer at all, not just an empty text.
  part.SetSubString(source, 5, 6);
  EXPECT_EQ(part.GetBuffer(), nullptr);

  part.SetLeft(source, 10);
  EXPECT_STREQ(part.GetString(), "xyz");
  EXPECT_EQ(part.GetLength(), 3);
  part.SetLeft(source, 2);
  EXPECT_STREQ(part.GetString(), "xy");
  // Source and target are the same object, so the text must survive until it has been cut.
  part.SetLeft(part, 1);
  EXPECT_STREQ(part.GetString(), "x");
  part.SetLeft(source, 0);
  EXPECT_EQ(part.GetBuffer(), nullptr);

  source.GetSubString(0, 1, part);
  EXPECT_STREQ(part.GetString(), "xy");
  // Index 3 is the terminator itself; 4 and -1 lie outside the text and answer an empty string
  // instead of a pointer out of bounds.
  EXPECT_STREQ(source.GetStringFrom(3), "");
  EXPECT_STREQ(source.GetStringFrom(1), "yz");
  EXPECT_STREQ(source.GetStringFrom(4), "");
  EXPECT_STREQ(source.GetStringFrom(-1), "");
}

TEST(CharStringTest, AppendInsertAndTruncate)
{
  CCharString text;
  text.Append(nullptr);
  text.Append("");
  EXPECT_EQ(text.GetCount(), 0);
  // Appending a string object, even one without text, makes the target an empty text, unlike the
  // null and "" above.
  text.Append(CCharString());
  EXPECT_EQ(text.GetCount(), 1);
  text.Append("ab");
  // The length limits what is taken, here "cd" of "cdef"; the negative length below appends
  // nothing.
  text.Append("cdef", 2, true);
  EXPECT_STREQ(text.GetString(), "abcd");
  text.Append("zz", -1, true);
  EXPECT_STREQ(text.GetString(), "abcd");

  struct SCase
  {
    int index;
    // Valid positions run from 0 to the length, so 4 appends at the end; 5 and -1 leave the text
    // alone.
    const char* expected;
  } const cases[] = {{0, "-abcd"}, {2, "ab-cd"}, {4, "abcd-"}, {5, "abcd"}, {-1, "abcd"}};
  for (const auto& test : cases)
  {
    CCharString target("abcd");
    target.Insert("-", test.index);
    EXPECT_STREQ(target.GetString(), test.expected) << test.index;
  }
  text.Insert(nullptr, 0);
  EXPECT_STREQ(text.GetString(), "abcd");

  text.Truncate(10);
  EXPECT_STREQ(text.GetString(), "abcd");
  text.Truncate(2);
  EXPECT_STREQ(text.GetString(), "ab");
  // A negative length acts as 0 and keeps the terminator, hence a count of 1.
  text.Truncate(-3);
  EXPECT_EQ(text.GetCount(), 1);
}

TEST(CharStringTest, TextsFromTheOwnBuffer)
{
  // Each call here is given a pointer into the buffer it is about to change or replace, so the
  // source must stay readable until the result is built.
  CCharString text("abcd");
  text.Append(text.GetString()); // grows while reading itself
  EXPECT_STREQ(text.GetString(), "abcdabcd");
  text.Append(text);
  EXPECT_STREQ(text.GetString(), "abcdabcdabcdabcd");
  text.SetString(text.GetStringFrom(12));
  EXPECT_STREQ(text.GetString(), "abcd");
  // The source is "cd", placed after the "a": a + cd + bcd. Moving the tail first without care
  // would change the source while it is being read.
  text.Insert(text.GetStringFrom(2), 1);
  EXPECT_STREQ(text.GetString(), "acdbcd");
  text.Format("%s|%s", text.GetString(), text.GetString());
  EXPECT_STREQ(text.GetString(), "acdbcd|acdbcd");
  text = text;
  EXPECT_STREQ(text.GetString(), "acdbcd|acdbcd");
}

TEST(CharStringTest, ReserveKeepsTheText)
{
  CCharString text;
  text.Reserve(256);
  // Reserving on a string without text makes it an empty text, with its terminator counted.
  EXPECT_EQ(text.GetCount(), 1);
  EXPECT_GE(text.GetCapacity(), 256);
  text = "keep";
  text.Reserve(100);
  EXPECT_STREQ(text.GetString(), "keep");
  EXPECT_GE(text.GetCapacity(), 100);
  // Asking for less than the text needs may shrink the buffer, but never below the 4 characters of
  // "keep".
  text.Reserve(1, true);
  EXPECT_STREQ(text.GetString(), "keep");
  EXPECT_GE(text.GetCapacity(), 4);
}

TEST(CharStringTest, FormatGrowsToFitAnyResult)
{
  CCharString text;
  text.Reserve(8);
  const int reserved = text.GetCapacity();
  text.Format("%d-%s", 42, "x");
  EXPECT_STREQ(text.GetString(), "42-x");
  EXPECT_EQ(text.GetCount(), 5);
  EXPECT_EQ(text.GetCapacity(), reserved); // never reduced

  // Longer than the reserved room, and longer than any local scratch space.
  const std::string longPart(5000, 'q');
  text.Format("<%s>%d", longPart.c_str(), 7);
  char expected[5100];
  std::snprintf(expected, sizeof expected, "<%s>%d", longPart.c_str(), 7);
  EXPECT_STREQ(text.GetString(), expected);
  // 5000 characters plus "<", ">" and "7" make 5003.
  EXPECT_EQ(text.GetLength(), 5003);
  EXPECT_GE(text.GetCapacity(), 5003);

  CCharString unreserved;
  unreserved.Format("%s", "no room was asked for");
  EXPECT_STREQ(unreserved.GetString(), "no room was asked for");
  unreserved.Format("%s", "");
  EXPECT_EQ(unreserved.GetCount(), 1);
}

TEST(CharStringTest, SearchAndCompare)
{
  const CCharString xyz("xyz");
  // A search for NUL finds the terminator, at the index equal to the length.
  EXPECT_EQ(xyz.Find('\0', 0), 3);
  EXPECT_EQ(xyz.Find('z', 1), 2);
  EXPECT_EQ(xyz.Find('x', 4), -1);
  EXPECT_EQ(xyz.Find("z", 3), -1);
  EXPECT_EQ(xyz.Find("yz", 0), 1);
  // The start is where the backward search begins: -1 means the end, 9 is cut to the end, and 2
  // skips the last "x" and finds the one at 0.
  EXPECT_EQ(CCharString("xyzx").ReverseFind('x', -1), 3);
  EXPECT_EQ(CCharString("xyzx").ReverseFind('x', 2), 0);
  EXPECT_EQ(CCharString("xyzx").ReverseFind('x', 9), 3);
  EXPECT_EQ(CCharString("xyzx").ReverseFind('q', -1), -1);
  EXPECT_EQ(CCharString().Find('\0', 0), 0);

  // Null, no text and empty text all compare equal.
  EXPECT_TRUE(CCharString() == nullptr);
  EXPECT_TRUE(CCharString("") == CCharString());
  EXPECT_TRUE(xyz != "xy");
  EXPECT_TRUE(xyz == "xyz");
  EXPECT_TRUE("xyz" == xyz);
  EXPECT_TRUE(CCharString() < xyz);
  EXPECT_TRUE(CCharString("xy") < xyz);
  EXPECT_FALSE(xyz < CCharString("xy"));
  // Ordering goes by character code, so capitals come before small letters: "B" is 66 and "a" is
  // 97.
  EXPECT_TRUE(CCharString("B") < CCharString("a"));
}

TEST(CharStringTest, ReplaceAndCount)
{
  CCharString text("banana");
  EXPECT_EQ(text.CountOccurrences("a"), 3);
  EXPECT_EQ(text.Replace("a", "xy"), 3);
  EXPECT_STREQ(text.GetString(), "bxynxynxy");
  EXPECT_EQ(text.GetCount(), 10);
  // Three matches grow by one each, 6 to 9 characters, and the buffer is sized exactly with the
  // terminator, without the spare room Append leaves.
  EXPECT_EQ(text.TNCDynamicVector::GetCapacity(), 10);

  CCharString same("aaaa");
  // Matches do not overlap and the result is not searched again, or the remaining "aa" would be
  // replaced too.
  EXPECT_EQ(same.Replace("aa", "a"), 2);
  EXPECT_STREQ(same.GetString(), "aa");
  EXPECT_EQ(same.Replace("q", "x"), 0);
  // An empty pattern matches nothing here; treating it as a match at every position would never
  // advance.
  EXPECT_EQ(same.Replace("", "x"), 0);
  EXPECT_EQ(same.Replace(nullptr, "x"), 0);
  EXPECT_EQ(same.CountOccurrences(nullptr), 0);
  EXPECT_STREQ(same.GetString(), "aa");

  CCharString gone("aaa");
  EXPECT_EQ(gone.Replace("a", ""), 3);
  EXPECT_TRUE(gone.IsEmpty());
  EXPECT_EQ(gone.GetBuffer(), nullptr);

  CCharString path("a/b/c");
  // The replacement "c" lies in the buffer being rewritten, so it must be read before that buffer
  // is changed or freed.
  EXPECT_EQ(path.Replace("/", path.GetStringFrom(4)), 2);
  EXPECT_STREQ(path.GetString(), "acbcc");
}

TEST(CharStringTest, NumbersAndCase)
{
  int integer = 99;
  EXPECT_TRUE(CCharString("12ab").ToInt(integer));
  EXPECT_EQ(integer, 12);
  EXPECT_FALSE(CCharString("ab").ToInt(integer));
  EXPECT_EQ(integer, 0);
  EXPECT_TRUE(CCharString("-7f").ToInt(integer, 16));
  EXPECT_EQ(integer, -127);
  integer = 5;
  EXPECT_FALSE(CCharString().ToInt(integer));
  EXPECT_EQ(integer, 0);

  double real = 3.0;
  EXPECT_FALSE(CCharString().ToDouble(real));
  EXPECT_EQ(real, 3.0);
  EXPECT_TRUE(CCharString("1.5").ToDouble(real));
  EXPECT_EQ(real, 1.5);

  // The last byte is outside ASCII and must come through MakeLower unchanged.
  CCharString mixed("MiXeD 12 \xC4");
  mixed.MakeLower();
  EXPECT_STREQ(mixed.GetString(), "mixed 12 \xC4");
}

using CharStringLocaleTest = Korva::Testing::CDecimalCommaLocaleTest;

TEST_F(CharStringLocaleTest, NumbersUseTheCLocale)
{
  double real = 0.0;
  EXPECT_TRUE(CCharString("1.5").ToDouble(real));
  EXPECT_EQ(real, 1.5);

  CCharString text;
  text.Format("%.3f|%g|%d", 1.25, -0.5, 1234567);
  EXPECT_STREQ(text.GetString(), "1.250|-0.5|1234567");

  // Against the C library's printf under a "C" locale of our own making.
  const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  ASSERT_NE(cLocale, static_cast<locale_t>(nullptr));
  for (const double value : {0.1, -2.5e-7, 1e21, 3.0, 123456.789})
  {
    text.Format("%g %.17g %f %e", value, value, value, value);
    char expected[256];
    // uselocale affects only this thread. The earlier locale is put back straight after snprintf,
    // so each Format call runs under the fixture's locale and not under "C".
    const locale_t previous = uselocale(cLocale);
    std::snprintf(expected, sizeof expected, "%g %.17g %f %e", value, value, value, value);
    uselocale(previous);
    EXPECT_STREQ(text.GetString(), expected);
  }
  freelocale(cLocale);
}

// The quick paths give the very text of printf in the "C" locale, whatever
// the process locale.
TEST(CCharStringTest, SingleNumberFormatsGiveThePrintfText)
{
  // Negative zero, the smallest subnormal, infinities and both NaNs are compared as text, since ==
  // cannot tell the zeros apart and never matches a NaN.
  const double values[] = {0.0, -0.0, 0.1, 1.0 / 3, -2.5, 1e300, -1e-300, 5e-324, 123456789.0, 1e21,
                           std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN()};
  const char* const floatingFormats[] = {"%.17g", "%.9g", "%g", "%.0g", "%f", "%.3f", "%.0f", "%e", "%.2e", "%.99f"};
  CCharString text;
  for (const char* format : floatingFormats)
  {
    for (const double value : values)
    {
      // The longest result is "%.99f" of 1e300: 301 digits, a point and 99 decimals, 401
      // characters.
      char expected[1024];
      std::snprintf(expected, sizeof expected, format, value);
      text.Format(format, value);
      EXPECT_STREQ(expected, text.GetString()) << format << " of " << value;
    }
  }
  // The smallest int has no positive counterpart, so negating it before writing its digits would
  // overflow.
  for (const int value : {0, -1, 42, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()})
  {
    for (const char* format : {"%d", "%i"})
    {
      text.Format(format, value);
      EXPECT_EQ(std::to_string(value), text.GetString());
    }
    CCharString digits;
    ASSERT_TRUE(IntToString(value, digits));
    EXPECT_EQ(std::to_string(value), digits.GetString());
    ASSERT_TRUE(IntToString(value, digits, true, true));
    EXPECT_EQ(std::to_string(value), digits.GetString());
  }
  // Formats with more than one conversion still go through printf.
  text.Format("%d:%.2f", 3, 0.5);
  EXPECT_STREQ("3:0.50", text.GetString());
  // 2.25 is exact in binary, so the tie rounds to the even digit, 2.2, padded to a width of 5.
  text.Format("%5.1f", 2.25);
  EXPECT_STREQ("  2.2", text.GetString());
  text.Format("%.3d", 7);
  EXPECT_STREQ("007", text.GetString());
}

TEST(CCharStringTest, FindMatchesTheStandardSearch)
{
  const std::string texts[] = {"", "a", "abcabcabd", "aaaaaaaaab", "needle in a haystack with a needle"};
  const std::string patterns[] = {"", "a", "abd", "b", "needle", "zz", "aab"};
  for (const std::string& text : texts)
  {
    const CCharString haystack(text.c_str());
    for (const std::string& pattern : patterns)
    {
      for (int start = 0; start <= static_cast<int>(text.size()) + 1; ++start)
      {
        // From the end onwards Find answers -1 even for an empty pattern, where std::string::find
        // would still answer the size, so that case is set apart here.
        const size_t expected =
            start >= static_cast<int>(text.size()) ? std::string::npos : text.find(pattern, static_cast<size_t>(start));
        EXPECT_EQ(expected == std::string::npos ? -1 : static_cast<int>(expected), haystack.Find(pattern.c_str(), start))
            << "\"" << pattern << "\" in \"" << text << "\" from " << start;
      }
    }
  }
  // The text ends at a NUL written into it, as a C string does.
  CCharString withNul;
  // The explicit length 5 carries the NUL and "cd" into the buffer. Searches still stop at index
  // 2, so "cd" is not found and a start of 3 is already past the end.
  withNul.Append("ab\0cd", 5, true);
  EXPECT_EQ(-1, withNul.Find("cd"));
  EXPECT_EQ(1, withNul.Find("b"));
  EXPECT_EQ(-1, withNul.Find("", 3));
}

} // namespace
} // namespace Korva::Core
