/*
 * Compares the copies ToLowerCaseCopy makes with the expected text, broken UTF-8 and the empty
 * string included, and checks that null gives null.
 */
#include "Platform/Locale/LowerCase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Korva::Platform {
namespace {
std::string Lower(const char* text)
{
  // The copy is the caller's to free, as an array. A null result becomes readable text for the
  // failure message.
  std::unique_ptr<char[]> lower(ToLowerCaseCopy(text));
  return lower ? std::string(lower.get()) : std::string("<null>");
}
} // namespace

TEST(ToLowerCaseCopy, LowersUnicodeTextAndKeepsBrokenBytes)
{
  const struct
  {
    const char* text;
    const char* expected;
  } cases[] = {
      {"Take ONE.WAV", "take one.wav"},   {"ÄRGER Über", "ärger über"}, {"ΣΟΦΊΑ", "σοφία"},
      {"Ünïcödé-123_!", "ünïcödé-123_!"}, {"A\xffZ\xc3", "a\xffz\xc3"}, {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Lower(c.text), c.expected) << c.text;
  EXPECT_EQ(ToLowerCaseCopy(nullptr), nullptr);
}
} // namespace Korva::Platform
