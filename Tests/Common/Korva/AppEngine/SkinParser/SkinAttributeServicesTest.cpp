// The '$' substitution, path attributes (checked against realpath -m) and
// the prefixed copy.
#include "Korva/AppEngine/SkinParser/SkinAttributeServices.h"

#include "Korva/Containers/CNamedAttributes.h"
#include "Korva/CoreUtilities/TextFunctions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fnmatch.h>
#include <memory>

namespace Korva::AppEngine {
namespace {

// The return value tells whether anything was replaced; where it is false, the text must be left
// as it was.
TEST(SkinAttributeServices, Substitution)
{
  Containers::CNamedAttributes dictionary;
  dictionary.SetValue("A", "1");
  dictionary.SetValue("B", "2");
  dictionary.SetValue("S", "$A$");
  dictionary.SetValue("E", "");
  struct SCase
  {
    const char* text;
    const char* expected;
    bool changed;
  };
  // The text is scanned once from left to right, and inserted values are not scanned: $S$ gives
  // $A$, not 1. A '$' that opens no known name stays, and the next '$' is tried as an opener, so
  // $C$A$ gives $C1 and $$A$ gives $1. A known variable with an empty value is replaced by
  // nothing, unlike an unknown one.
  const SCase cases[] = {
      {"x$A$y", "x1y", true},   {"$B$$A$", "21", true},      {"$C$", "$C$", false},  {"$A$$A$", "11", true},
      {"$S$", "$A$", true},     {"$A$B$", "12", true},       {"$C$A$", "$C1", true}, {"$", "$", false},
      {"a$E$b", "ab", true},    {"$$A$", "$1", true},        {"no", "no", false},    {"$A", "$A", false},
  };
  for (const SCase& c : cases)
  {
    Core::CCharString text(c.text);
    EXPECT_EQ(SubstituteVariables(dictionary, text, '$'), c.changed) << c.text;
    EXPECT_STREQ(text.GetString(), c.expected) << c.text;
  }
  Containers::CNamedAttributes attributes;
  attributes.SetValue("p", "$A$");
  attributes.SetValue("q", "plain");
  // One changed attribute is enough for true, though q has no reference. The second call finds no
  // reference left and returns false.
  EXPECT_TRUE(SubstituteAttributeVariables(dictionary, attributes, '$'));
  EXPECT_STREQ(attributes.GetValue("p"), "1");
  EXPECT_FALSE(SubstituteAttributeVariables(dictionary, attributes, '$'));
}

// Returns the first line the command prints without its line break, or an empty string when there
// is none, which then fails the comparison with the computed path.
std::string RealpathM(const std::string& path)
{
  const std::string command = "realpath -m '" + path + "'";
  FILE* pipe = popen(command.c_str(), "r");
  char buffer[4096] = {};
  if (pipe == nullptr || fgets(buffer, sizeof buffer, pipe) == nullptr)
    buffer[0] = '\0';
  if (pipe != nullptr)
    pclose(pipe);
  std::string out(buffer);
  if (!out.empty() && out.back() == '\n')
    out.pop_back();
  return out;
}

TEST(SkinAttributeServices, PathAttributesNormaliseAsRealpath)
{
  // Folders that do not exist, so that realpath -m follows no link.
  const char* const values[] = {"img/knob.png", "./a//b/../c.png", "../up.png", "/abs/./x/../k.png",
                                "a/b/c/../../../../../root.png", "dir/"};
  const char* base = "/nonexistent-skins/dark";
  for (const char* value : values)
  {
    Containers::CNamedAttributes attributes;
    attributes.SetValue("image", value);
    // The caller owns the returned array, hence the unique_ptr.
    const std::unique_ptr<char[]> path(GetPathAttribute(attributes, "image", base));
    ASSERT_NE(path, nullptr);
    // Absolute values ignore the base, relative ones are joined to it. In the value with five '..'
    // steps, three undo a/b/c and two undo the base's own folders, which leaves /root.png.
    const std::string expected =
        RealpathM(value[0] == '/' ? std::string(value) : std::string(base) + "/" + value);
    EXPECT_EQ(path.get(), expected) << value;
  }
  // An empty attribute gives an empty string, not the base folder, and an absent one gives null,
  // so a caller can tell the two apart.
  Containers::CNamedAttributes attributes;
  attributes.SetValue("empty", "");
  const std::unique_ptr<char[]> empty(GetPathAttribute(attributes, "empty", base));
  ASSERT_NE(empty, nullptr);
  EXPECT_STREQ(empty.get(), "");
  EXPECT_EQ(GetPathAttribute(attributes, "missing", base), nullptr);
}

TEST(SkinAttributeServices, PrefixedCopy)
{
  Containers::CNamedAttributes source;
  source.SetValue("p_x", "1");
  source.SetValue("y", "2");
  source.SetValue("p_", "3");
  Containers::CNamedAttributes prefixed;
  // The prefix is cut from the copied names, so p_x arrives as x. The name p_ would become empty
  // and is left out, and y lacks the prefix.
  CopyPrefixedAttributes(source, prefixed, "p_");
  EXPECT_EQ(prefixed.GetCount(), 1);
  EXPECT_STREQ(prefixed.GetValue("x"), "1");
  Containers::CNamedAttributes all;
  // A null prefix copies everything, p_ included, with no name filtered out.
  CopyPrefixedAttributes(source, all, nullptr);
  EXPECT_EQ(all.GetCount(), 3);
}
TEST(SkinAttributeServices, WildcardIdentifiersMatchAsFnmatch)
{
  // Exposure patterns and GROUP identifiers use '*' and '?' only.
  const char* const patterns[] = {"*", "?", "knob*", "*.value", "k?ob", "*a*b*", "??", "", "a*", "*?"};
  const char* const texts[] = {"", "a", "knob", "knob1.value", "kxob", "xaxbx", "ab", "ba", "knob.value"};
  // Every pattern is tried on every text, 90 pairs, with the C library as the reference. The
  // argument orders differ: fnmatch takes the pattern first and returns 0 for a match. "*a*b*"
  // needs a before b, so it accepts xaxbx but not ba.
  for (const char* pattern : patterns)
    for (const char* text : texts)
      EXPECT_EQ(CoreUtilities::WildcardMatch(text, pattern, true, '\0'), fnmatch(pattern, text, 0) == 0)
          << text << " ~ " << pattern;
}
} // namespace
} // namespace Korva::AppEngine
