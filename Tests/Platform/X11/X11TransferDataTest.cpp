/*
 * Checks how selection targets and pasteboard types map to each other, and how the bytes are
 * recoded on the way out and in. The target's name decides the recoding: text is converted, while
 * a URI list passes through byte for byte. The functions are called directly, with no selection
 * exchanged.
 */
#include "Platform/X11/X11TransferData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
using namespace Korva::Platform::X11;

TEST(X11TransferData, TargetsOfOtherClientsBecomeOurTypes)
{
  // Several text targets fold into one type, and an unknown MIME name stays its own type. TARGETS
  // and INCR belong to the selection protocol and name no data format, so they give an empty type.
  const std::pair<const char*, const char*> cases[] = {
      {"UTF8_STRING", "public.utf8-plain-text"}, {"text/plain;charset=utf-8", "public.utf8-plain-text"},
      {"STRING", "public.utf8-plain-text"},      {"text/uri-list", "public.file-url"},
      {"application/x-thing", "application/x-thing"}, {"TARGETS", ""}, {"INCR", ""}, {"", ""},
  };
  for (const auto& [target, type] : cases)
    EXPECT_EQ(PasteboardTypeOfTarget(target), type) << target;
  EXPECT_EQ(TargetsOfPasteboardType("public.utf8-plain-text").front(), "UTF8_STRING");
  EXPECT_EQ(TargetsOfPasteboardType("public.file-url"), std::vector<std::string>{"text/uri-list"});
}

// What we answer a reader of STRING is Latin-1, not our UTF-8 bytes.
TEST(X11TransferData, TextsAskedAsLatin1GoOutAsLatin1)
{
  // One '?' stands for a whole character past U+00FF, however many bytes it has, and for a
  // sequence cut short. The literals are split before "e" because the hex escape would otherwise
  // take it as a digit.
  const struct
  {
    const char* target;
    std::string in;
    std::string out;
  } cases[] = {
      {"STRING", "gr\xC3\xBC\xC3\x9F" "e", "gr\xFC\xDF" "e"},
      {"STRING", "\xC3\xBF \xC4\x80 \xE2\x82\xAC \xF0\x9F\x8E\xB9", "\xFF ? ? ?"},
      {"STRING", "a\xC3", "a?"},
      {"STRING", "tab\tline\n", "tab\tline\n"},
      {"text/plain;charset=ISO-8859-1", "caf\xC3\xA9", "caf\xE9"},
      {"UTF8_STRING", "gr\xC3\xBC\xC3\x9F", "gr\xC3\xBC\xC3\x9F"},
      {"text/uri-list", std::string("x\0\xFF", 3), std::string("x\0\xFF", 3)},
  };
  for (const auto& c : cases)
  {
    const auto* bytes = reinterpret_cast<const unsigned char*>(c.in.data());
    const std::vector<unsigned char> encoded = EncodeTransferData(c.target, bytes, c.in.size());
    EXPECT_EQ(std::string(encoded.begin(), encoded.end()), c.out) << c.target << " " << c.in;
  }
}

TEST(X11TransferData, TextsComeOutAsWellFormedUTF8)
{
  // Each invalid byte gives its own U+FFFD (EF BF BD): the overlong C0 AF gives two, the surrogate
  // ED A0 80 three. A trailing NUL is dropped from text only.
  const struct
  {
    const char* target;
    std::string in;
    std::string out;
  } cases[] = {
      {"UTF8_STRING", "gr\xC3\xBC\xC3\x9F", "gr\xC3\xBC\xC3\x9F"},
      {"UTF8_STRING", std::string("nul\0", 4), "nul"},
      {"UTF8_STRING", "a\xC3", "a\xEF\xBF\xBD"},
      {"UTF8_STRING", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"UTF8_STRING", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"STRING", "caf\xE9", "caf\xC3\xA9"},
      {"text/uri-list", std::string("x\0\xFF", 3), std::string("x\0\xFF", 3)},
  };
  for (const auto& c : cases)
  {
    std::vector<unsigned char> decoded;
    ASSERT_TRUE(DecodeTransferData(c.target, reinterpret_cast<const unsigned char*>(c.in.data()), c.in.size(), decoded));
    EXPECT_EQ(std::string(decoded.begin(), decoded.end()), c.out) << c.target << " " << c.in;
  }
  std::vector<unsigned char> decoded;
  // One byte past the limit. The content is plain ASCII, so only the size can make the decoding
  // fail.
  std::vector<unsigned char> huge(kMaxTransferBytes + 1, 'a');
  EXPECT_FALSE(DecodeTransferData("UTF8_STRING", huge.data(), huge.size(), decoded));
}
} // namespace
