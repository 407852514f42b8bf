/*
 * Pins down the behaviour of the named-attribute container, the accessors that turn its text
 * values into numbers, truth values and colours, and the muxes that chain several iterators into
 * one. Sets are built with Make and read back with Pairs, which ignores order, or with Walk, which
 * keeps it. Accessor tests pass a fallback that differs from the parsed results, so a refused
 * value can be told from a converted one.
 */
#include "Korva/Containers/CNamedAttributes.h"

#include "Korva/Containers/IConstValueIterator.h"
#include "Korva/Containers/NamedAttributesAccessors.h"
#include "Korva/Containers/TConstValueIteratorMux.h"
#include "NamedAttributesTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Korva::Containers {
namespace {
using Testing::Make;
using Testing::Pairs;

// Calls Start itself, so an iterator that has already been walked can be passed again. Each
// current value goes into a std::string, so the sequence must hold no null values; Pairs handles
// those.
std::vector<std::string> Walk(IConstValueIterator<const char*>& iterator)
{
  std::vector<std::string> walked;
  for (iterator.Start(); !iterator.IsDone(); iterator.Next())
    walked.emplace_back(iterator.GetCurrent());
  return walked;
}

} // namespace

TEST(CNamedAttributesTest, SetReplaceAndRemove)
{
  CNamedAttributes attributes;
  attributes.SetValue("a", "1");
  // A null value replaces the text but keeps the name, so the count stays at 1. GetValue alone
  // cannot tell this from a missing name, as both give null.
  attributes.SetValue("a", nullptr);
  EXPECT_EQ(attributes.GetCount(), 1);
  EXPECT_EQ(attributes.GetValue("a"), nullptr);

  // Empty and null names are ignored without an error, so the count does not move.
  attributes.SetValue("", "x");
  attributes.SetValue(nullptr, "x");
  EXPECT_EQ(attributes.GetCount(), 1);
  EXPECT_EQ(attributes.GetValue(nullptr), nullptr);

  attributes.SetValue("b", "2");
  attributes.RemoveValue("missing");
  attributes.RemoveValue(nullptr);
  attributes.RemoveValue("a");
  EXPECT_EQ(Pairs(attributes), (std::map<std::string, std::string>{{"b", "2"}}));
  attributes.Clear();
  EXPECT_EQ(attributes.GetCount(), 0);
}

// Skin elements hand their attributes over in document order, and the svg
// element is written back from them: the walk keeps the order of first setting.
TEST(CNamedAttributesTest, IteratesInTheOrderNamesWereFirstSet)
{
  CNamedAttributes attributes = Make({{"width", "10"}, {"height", "20"}, {"viewBox", "0 0 10 20"}, {"fill", "red"}});
  attributes.SetValue("height", "25"); // keeps its place
  attributes.RemoveValue("viewBox");
  attributes.SetValue("viewBox", "0 0 1 1"); // comes back last
  std::unique_ptr<IConstValueIterator<const char*>> names(attributes.CreateNamesIterator());
  std::unique_ptr<IConstValueIterator<const char*>> values(attributes.CreateValuesIterator());
  // Names and values come from separate iterators that share no position, so they pair up only
  // because both follow the same order.
  EXPECT_EQ(Walk(*names), (std::vector<std::string>{"width", "height", "fill", "viewBox"}));
  EXPECT_EQ(Walk(*values), (std::vector<std::string>{"10", "25", "red", "0 0 1 1"}));

  CNamedAttributes other = Make({{"x", "1"}});
  // Swap has to exchange the contents both ways, so each side is checked for what the other held,
  // and the old name must be gone.
  other.Swap(attributes);
  EXPECT_STREQ(other.GetValue("fill"), "red");
  EXPECT_STREQ(attributes.GetValue("x"), "1");
  EXPECT_EQ(attributes.GetValue("fill"), nullptr);
}

TEST(CNamedAttributesTest, CopiesAreIndependent)
{
  // The null value of b must survive copying as a present name; Pairs shows it as "<null>".
  CNamedAttributes first = Make({{"a", "1"}, {"b", nullptr}, {"c", "3"}});
  CNamedAttributes copy(first);
  copy.RemoveValue("a");
  copy.SetValue("c", "changed");
  EXPECT_EQ(Pairs(first), (std::map<std::string, std::string>{{"a", "1"}, {"b", "<null>"}, {"c", "3"}}));

  CNamedAttributes assigned = Make({{"x", "9"}});
  // The cast makes the source an interface reference, so this goes through assignment from
  // IConstNamedAttributes rather than from the concrete class.
  assigned = static_cast<const IConstNamedAttributes&>(first);
  EXPECT_EQ(Pairs(assigned), Pairs(first));
  assigned = assigned; // self-assignment keeps the content
  EXPECT_EQ(assigned.GetCount(), 3);
}

TEST(NamedAttributesAccessorsTest, NumbersAndWords)
{
  const CNamedAttributes attributes = Make({{"seven", "7"},
                                            {"true", "true"},
                                            {"TRUE", "TRUE"},
                                            {"one", "1"},
                                            {"yes", "yes"},
                                            {"suffix", "7x"},
                                            {"px", "2.5px"},
                                            {"empty", ""},
                                            {"false", "false"}});
  struct Case
  {
    const char* name;
    int asInt;
    int asStrictInt;
    double asDouble;
    double asStrictDouble;
  };
  // The plain accessors take the leading number and ignore what follows: "2.5px" gives 2 as an int
  // and 2.5 as a double. The strict ones fall back to -1 for such text. The words true and false
  // count as 1 and 0 in lower case only. An empty value falls back everywhere except in the strict
  // double accessor, which gives 0.0.
  const Case cases[] = {
      {"seven", 7, 7, 7.0, 7.0},    {"true", 1, 1, 1.0, 1.0},        {"false", 0, 0, 0.0, 0.0},
      {"yes", -1, -1, -1.0, -1.0},  {"suffix", 7, -1, 7.0, -1.0},    {"px", 2, -1, 2.5, -1.0},
      {"empty", -1, -1, -1.0, 0.0}, {"missing", -1, -1, -1.0, -1.0}, {"TRUE", -1, -1, -1.0, -1.0},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(GetIntAttribute(attributes, c.name, -1), c.asInt) << c.name;
    EXPECT_EQ(GetStrictIntAttribute(attributes, c.name, -1), c.asStrictInt) << c.name;
    EXPECT_EQ(GetDoubleAttribute(attributes, c.name, -1.0), c.asDouble) << c.name;
    EXPECT_EQ(GetStrictDoubleAttribute(attributes, c.name, -1.0), c.asStrictDouble) << c.name;
    // The float accessor is held to the lenient double column, so trailing text is accepted here
    // too.
    EXPECT_EQ(GetFloatAttribute(attributes, c.name, -1.0f), static_cast<float>(c.asDouble)) << c.name;
  }

  EXPECT_TRUE(IsAttributeTrue(attributes, "true"));
  EXPECT_TRUE(IsAttributeTrue(attributes, "one"));
  EXPECT_FALSE(IsAttributeTrue(attributes, "TRUE"));
  EXPECT_TRUE(IsAttributeFalse(attributes, "false"));
  // A missing attribute does not count as false, so IsAttributeFalse is not simply the negation of
  // IsAttributeTrue.
  EXPECT_FALSE(IsAttributeFalse(attributes, "missing"));
  EXPECT_TRUE(AttributeEquals(attributes, "seven", "7"));
  // Null stands for "no value": it matches a missing name but not one that has text.
  EXPECT_TRUE(AttributeEquals(attributes, "missing", nullptr));
  EXPECT_FALSE(AttributeEquals(attributes, "seven", nullptr));
}

TEST(NamedAttributesAccessorsTest, ColoursReadTheHexadecimalAfterTheFirstCharacter)
{
  const CNamedAttributes attributes =
      Make({{"orange", "#FF8000"}, {"short", "#F80"}, {"plain", "FF8000"}, {"stop", "#12zz"}, {"lower", "#ff8000"}});
  const Core::CColor fallback(1, 2, 3);
  EXPECT_EQ(GetColorAttribute(attributes, "orange", fallback), Core::CColor(255, 128, 0));
  EXPECT_EQ(GetColorAttribute(attributes, "lower", fallback), Core::CColor(255, 128, 0));
  // The digits are read as one number, not doubled per channel as in CSS: F80 is 0x000F80, so red
  // is 0, green 0x0F = 15 and blue 0x80 = 128.
  EXPECT_EQ(GetColorAttribute(attributes, "short", fallback), Core::CColor(0, 15, 128));
  // Reading stops at the first character that is not a hexadecimal digit, and what came before is
  // kept: 0x12 lands in blue.
  EXPECT_EQ(GetColorAttribute(attributes, "stop", fallback), Core::CColor(0, 0, 0x12));
  // Without the leading # the text is refused. Skipping its first character regardless would have
  // read F8000 and given (15, 128, 0).
  EXPECT_EQ(GetColorAttribute(attributes, "plain", fallback), fallback);
  EXPECT_EQ(GetColorAttribute(attributes, "missing", fallback), fallback);
}

TEST(TConstValueIteratorMuxTest, ChainsInOrderAndSkipsEmptyOrMissingIterators)
{
  const CNamedAttributes empty;
  const CNamedAttributes x = Make({{"x", "1"}});
  const CNamedAttributes y = Make({{"y", "2"}});

  // The first iterator is done as soon as it starts, so the mux has to move on to the second
  // within Start, or the walk would end empty.
  TConstValueIteratorMux<const char*> pair(empty.CreateNamesIterator(), x.CreateNamesIterator());
  EXPECT_EQ(Walk(pair), (std::vector<std::string>{"x"}));
  TConstValueIteratorMux<const char*> both(x.CreateNamesIterator(), y.CreateNamesIterator());
  EXPECT_EQ(Walk(both), (std::vector<std::string>{"x", "y"}));
  // Restarts after the full walk, so that Close is tried on a chain that still has elements left.
  both.Start();
  both.Close();
  EXPECT_TRUE(both.IsDone());
  EXPECT_EQ(both.GetCurrent(), nullptr);

  TConstValueIteratorStdMux<const char*> many;
  EXPECT_TRUE(many.IsDone());
  // Null and empty iterators are placed first and in the middle, so both Start and Next have to
  // skip several in a row. The last one walks values, hence "2" rather than "y".
  many.AddIterator(nullptr);
  many.AddIterator(empty.CreateNamesIterator());
  many.AddIterator(x.CreateNamesIterator());
  many.AddIterator(nullptr);
  many.AddIterator(empty.CreateValuesIterator());
  many.AddIterator(y.CreateValuesIterator());
  EXPECT_EQ(Walk(many), (std::vector<std::string>{"x", "2"}));
  many.Next(); // a done chain stays done
  EXPECT_TRUE(many.IsDone());
  // The chain is done at this point; starting it again gives Close something to end.
  many.Start();
  many.Close();
  EXPECT_TRUE(many.IsDone());
}
} // namespace Korva::Containers
