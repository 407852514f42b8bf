/*
 * Checks two Base64 encoders, the standard one and a name-safe one, and the decoders that accept
 * the standard alphabet. Expected results come from the RFC 4648 vectors and from the coreutils
 * base64 command, so the tests need that tool and a writable temporary directory. The decoders are
 * also given malformed text, where each has its own way to report failure.
 */
#include "Common/Korva/Serialization/StreamTestSupport.h"

#include <Korva/Serialization/Streams/Base64.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace Korva::Serialization {
namespace {

// Takes ownership of the encoder's new[] buffer and frees it. Null becomes the visible text
// "<null>", so a failed encoding does not look like an empty one.
std::string Take(char* text)
{
  std::unique_ptr<char[]> owner(text);
  return text != nullptr ? std::string(text) : std::string("<null>");
}

std::string Standard(const std::string& bytes)
{
  return Take(EncodeStandardBase64(bytes.data(), bytes.size()));
}
std::string NameSafe(const std::string& bytes)
{
  return Take(EncodeBase64(bytes.data(), bytes.size()));
}

// Runs coreutils base64 over the bytes.
std::string CoreutilsBase64(const std::vector<uint8_t>& bytes)
{
  int status = 0;
  // The -w0 option turns off line wrapping, which would otherwise put newlines into the longer
  // results.
  const std::string output =
      Testing::RunOnTemporaryFile(std::string(bytes.begin(), bytes.end()), "base64 -w0 ", "", status);
  EXPECT_EQ(0, status);
  return output;
}

TEST(Base64Test, StandardEncodingMatchesRfc4648Vectors)
{
  // Lengths 0 to 6 cover each padding case twice: one byte over a multiple of three gives "==",
  // two give "=", none gives no padding.
  const std::pair<const char*, const char*> vectors[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, encoded] : vectors)
  {
    EXPECT_EQ(encoded, Standard(plain)) << plain;
    // Starts at a wrong value, so the check below proves that the decoder sets it, also to 0 for
    // the empty text.
    uint64_t size = 99;
    std::unique_ptr<uint8_t[]> decoded(DecodeBase64(encoded, size));
    ASSERT_NE(nullptr, decoded) << encoded;
    EXPECT_EQ(std::string(plain), std::string(reinterpret_cast<char*>(decoded.get()), size));
    EXPECT_EQ(size, GetDecodedBase64Size(encoded, std::string(encoded).size()));
  }
}

TEST(Base64Test, BothEncodingsMatchCoreutilsOnRandomBlocks)
{
  // The fixed seed gives the same blocks on each run, so a failure can be repeated.
  std::mt19937 random(42);
  for (size_t length : {1u, 2u, 3u, 4u, 5u, 31u, 255u, 1000u})
  {
    std::vector<uint8_t> bytes(length);
    for (auto& byte : bytes)
      byte = static_cast<uint8_t>(random());
    const std::string reference = CoreutilsBase64(bytes);
    EXPECT_EQ(reference, Take(EncodeStandardBase64(bytes.data(), bytes.size())));

    // The name-safe text is the standard one with "._" for "+/" and no padding.
    std::string nameSafe;
    for (char c : reference)
      if (c != '=')
        nameSafe += c == '+' ? '.' : c == '/' ? '_' : c;
    EXPECT_EQ(nameSafe, Take(EncodeBase64(bytes.data(), bytes.size())));

    uint64_t size = 0;
    std::unique_ptr<uint8_t[]> decoded(DecodeBase64(reference.c_str(), size));
    ASSERT_NE(nullptr, decoded);
    EXPECT_EQ(bytes, std::vector<uint8_t>(decoded.get(), decoded.get() + size));
  }
}

TEST(Base64Test, NameSafeEncodingDropsPaddingAndSwapsTheLastTwoCharacters)
{
  EXPECT_EQ("Y29udGVudA", NameSafe("content"));
  // The bits 11111011 11111111 split into 62, 63 and, filled up with two zeros, 60: the two
  // swapped characters and then "8". The standard text would be "+/8=".
  EXPECT_EQ("._8", NameSafe("\xFB\xFF"));
  EXPECT_EQ("", NameSafe(""));
  EXPECT_EQ("", Standard(""));
  EXPECT_EQ(nullptr, EncodeStandardBase64(nullptr, 3));
}

TEST(Base64Test, PaddedGroupInsideTheTextStillDecodes)
{
  uint64_t size = 0;
  // Each group of four is decoded by itself, so padding may end a group in the middle: "Zg=="
  // gives "f" and "Zm9v" gives "foo".
  std::unique_ptr<uint8_t[]> decoded(DecodeBase64("Zg==Zm9v", size));
  ASSERT_NE(nullptr, decoded);
  EXPECT_EQ("ffoo", std::string(reinterpret_cast<char*>(decoded.get()), size));

  // Empty text is valid and gives a non-null buffer of size 0, which sets it apart from a failure.
  std::unique_ptr<uint8_t[]> empty(DecodeBase64("", size));
  EXPECT_NE(nullptr, empty);
  EXPECT_EQ(0u, size);
}

TEST(Base64Test, TextsThatAreNotBase64FailEveryDecoder)
{
  const char* texts[] = {
      "Zm9",      // not a whole group
      "Zm9v!A==", // character outside the alphabet
      "Zm\x80v",  // byte from 0x80 up
      "Zm._",     // the name-safe alphabet is not decoded
      "=m9v",     // pad in front
      "Z=9v",     // pad in the second place
      "Zm=v",     // pad followed by a character
      "Zm9 ",     // white space
  };
  for (const char* text : texts)
  {
    // The two overloads differ on failure: the 64-bit size keeps its old value, while the int size
    // is set to 0.
    uint64_t size = 77;
    EXPECT_EQ(nullptr, DecodeBase64(text, size)) << text;
    EXPECT_EQ(77u, size) << text;
    int intSize = 77;
    EXPECT_EQ(nullptr, DecodeBase64(text, intSize)) << text;
    EXPECT_EQ(0, intSize) << text;
    uint8_t buffer[16] = {};
    EXPECT_EQ(0u, DecodeBase64Into(buffer, text)) << text;
    EXPECT_EQ(0u, GetDecodedBase64Size(text, std::string(text).size())) << text;
  }
  uint64_t size = 0;
  EXPECT_EQ(nullptr, DecodeBase64(static_cast<const char*>(nullptr), size));
}

TEST(Base64Test, DecodeIntoFillsTheMeasuredCount)
{
  const char* text = "Zm9vYmE=";
  // Eight characters are two groups or 6 bytes, less one for the single pad, which makes 5.
  const uint64_t size = GetDecodedBase64Size(text, 8);
  ASSERT_EQ(5u, size);
  // The sixth byte stays zero and ends the text for the string comparison.
  char buffer[6] = {};
  EXPECT_EQ(5u, DecodeBase64Into(buffer, text));
  EXPECT_STREQ("fooba", buffer);
  // Zero is also the result for malformed text, so this count alone does not tell the two apart.
  EXPECT_EQ(0u, DecodeBase64Into(buffer, ""));
}

} // namespace
} // namespace Korva::Serialization
