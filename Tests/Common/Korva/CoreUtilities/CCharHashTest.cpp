/*
 * Checks the 64-bit FNV-1a text hash against known results, and that the hash and equality
 * functors treat std::string and C strings alike.
 */
#include "Korva/CoreUtilities/CCharHash.h"

#include <gtest/gtest.h>

#include <string>

namespace Korva::CoreUtilities {
// Published FNV-1a 64 test vectors.
TEST(CCharHashTest, MatchesPublishedFnv1a64Vectors)
{
  struct Vector
  {
    const char* text;
    uint64_t hash;
  };
  const Vector vectors[] = {
      {"", 0xcbf29ce484222325ULL},
      {"a", 0xaf63dc4c8601ec8cULL},
      {"foobar", 0x85944171f73967e8ULL},
  };
  for (const Vector& vector : vectors)
    EXPECT_EQ(HashFnv1a64(vector.text), vector.hash) << vector.text;
  // Null hashes like the empty text, whose hash is the bare offset basis because no byte is mixed
  // in.
  EXPECT_EQ(HashFnv1a64(nullptr), kFnv1a64OffsetBasis);
  // Bytes above 0x7F are hashed unsigned.
  EXPECT_NE(HashFnv1a64("\xff"), HashFnv1a64("\x7f"));
}

TEST(CCharHashTest, FunctorsAgreeAcrossTextTypes)
{
  const std::string text = "gain";
  EXPECT_EQ(CCharHash()(text), CCharHash()("gain"));
  EXPECT_TRUE(CCharEquals()(text, "gain"));
  EXPECT_FALSE(CCharEquals()("Gain", text));
  // Null and empty text are equal here, in step with their equal hashes.
  EXPECT_TRUE(CCharEquals()(static_cast<const char*>(nullptr), ""));
}
} // namespace Korva::CoreUtilities
