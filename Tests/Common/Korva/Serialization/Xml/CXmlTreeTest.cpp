#include <Korva/Serialization/Xml/CXmlNameTable.h>
#include <Korva/Serialization/Xml/CXmlPrinter.h>
#include <Korva/Serialization/Xml/CXmlTree.h>

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace Korva::Serialization {
namespace {

using NodeId = CXmlTree::NodeId;

// The oracle of every lookup: a walk of the list, first match wins.
NodeId WalkAttributes(const CXmlTree& tree, NodeId element, const std::string& name)
{
  for (NodeId a = tree.GetFirstAttribute(element); a != CXmlTree::kNoNode; a = tree.GetNext(a))
    if (tree.GetName(a) == name)
      return a;
  return CXmlTree::kNoNode;
}

std::string KeyOf(const CXmlTree& tree, NodeId child, CXmlTree::EChildKey key)
{
  if (key == CXmlTree::EChildKey::kElementName)
    return std::string(tree.GetName(child));
  const NodeId name = WalkAttributes(tree, child, "name");
  return name != CXmlTree::kNoNode ? std::string(tree.GetValue(name)) : std::string("<no key>");
}

NodeId WalkChildren(const CXmlTree& tree, NodeId element, const std::string& key, CXmlTree::EChildKey kind)
{
  for (NodeId c = tree.GetFirstChild(element); c != CXmlTree::kNoNode; c = tree.GetNext(c))
    if (tree.GetKind(c) == CXmlTree::EKind::kElement && KeyOf(tree, c, kind) == key)
      return c;
  return CXmlTree::kNoNode;
}

void ExpectLookupsLikeTheWalk(const CXmlTree& tree, NodeId element, CXmlTree::EChildKey kind, int names)
{
  for (int i = 0; i < names; ++i)
  {
    const std::string name = "n" + std::to_string(i);
    ASSERT_EQ(tree.FindAttribute(element, name, CXmlTree::HashOf(name)), WalkAttributes(tree, element, name)) << name;
    ASSERT_EQ(tree.FindChild(element, name, CXmlTree::HashOf(name)), WalkChildren(tree, element, name, kind)) << name;
  }
}

// Lists cross the length where they get an index, both ways, while names
// come and go and loaded children share keys: every lookup finds what a
// walk finds, the first of equal keys included.
TEST(CXmlTreeTest, LookupsFindWhatAWalkFinds)
{
  std::mt19937 random(3);
  for (const CXmlTree::EChildKey kind : {CXmlTree::EChildKey::kElementName, CXmlTree::EChildKey::kNameAttribute})
  {
    // Loaded first, with equal keys among the children.
    std::string text = "<r>";
    for (int i = 0; i < 30; ++i)
    {
      const std::string key = "n" + std::to_string(random() % 12);
      text += kind == CXmlTree::EChildKey::kElementName ? "<" + key + "/>" : "<e name=\"" + key + "\"/>";
    }
    text += "<e/></r>";
    tinyxml2::XMLDocument parsed(true, tinyxml2::PRESERVE_WHITESPACE);
    ASSERT_EQ(parsed.Parse(text.c_str(), text.size()), tinyxml2::XML_SUCCESS);
    CXmlTree tree(kind);
    ASSERT_EQ(tree.Load(parsed, false), CXmlTree::ELoad::kLoaded);
    const NodeId root = tree.GetRoot();
    ExpectLookupsLikeTheWalk(tree, root, kind, 40);

    std::set<std::string> attributes;
    for (int step = 0; step < 600; ++step)
    {
      const std::string name = "n" + std::to_string(random() % 40);
      const uint32_t hash = CXmlTree::HashOf(name);
      switch (random() % 4)
      {
      case 0:
        if (attributes.insert(name).second)
          tree.AppendAttribute(root, name, hash, "v");
        break;
      case 1:
        if (const NodeId a = tree.FindAttribute(root, name, hash); a != CXmlTree::kNoNode)
        {
          tree.Remove(a);
          attributes.erase(name);
        }
        break;
      case 2:
        if (kind == CXmlTree::EChildKey::kElementName)
          tree.AppendElement(root, name);
        else
          tree.AppendKeyedElement(root, "e", name);
        break;
      default:
        if (const NodeId c = tree.FindChild(root, name, hash); c != CXmlTree::kNoNode)
          tree.Remove(c);
        break;
      }
      ExpectLookupsLikeTheWalk(tree, root, kind, 40);
    }
    tree.RemoveChildren(root);
    tree.RemoveAttributes(root);
    ExpectLookupsLikeTheWalk(tree, root, kind, 40);
    EXPECT_EQ(tree.GetFirstChild(root), CXmlTree::kNoNode);
    EXPECT_EQ(tree.GetAttributeCount(root), 0);
  }
}

// A document rewritten again and again (a state object the plug-in writes
// on every change) keeps its texts within a bound, and its values intact.
TEST(CXmlTreeTest, RewrittenDocumentsStayWithinTheirSize)
{
  CXmlTree tree(CXmlTree::EChildKey::kElementName);
  tree.Reset("Root");
  const NodeId root = tree.GetRoot();
  const std::string value(100, 'x');
  for (int round = 0; round < 2000; ++round)
  {
    for (int i = 0; i < 20; ++i)
    {
      const std::string name = "v" + std::to_string(i);
      const uint32_t hash = CXmlTree::HashOf(name);
      if (const NodeId old = tree.FindAttribute(root, name, hash); old != CXmlTree::kNoNode)
        tree.Remove(old);
      tree.AppendAttribute(root, name, hash, value + std::to_string(round));
    }
  }
  // 20 live values of about 110 bytes; without reuse, 2000 rounds would hold
  // 4.4 MB.
  EXPECT_LT(tree.GetTextBytes(), 200u * 1024);
  for (int i = 0; i < 20; ++i)
  {
    const std::string name = "v" + std::to_string(i);
    const NodeId a = tree.FindAttribute(root, name, CXmlTree::HashOf(name));
    ASSERT_NE(a, CXmlTree::kNoNode);
    EXPECT_EQ(tree.GetValue(a), value + "1999");
    EXPECT_EQ(tree.GetValue(a).data()[tree.GetValue(a).size()], '\0');
  }
}

// Random markup: nested elements with attributes, texts beside elements,
// character data, comments and markup the parser keeps as unknown, with every
// byte that printing turns into a reference.
std::string RandomMarkup(std::mt19937& random, int depth)
{
  static const std::string kPieces[] = {"a", " ", "&amp;", "&lt;", "&gt;", "&quot;", "&apos;", "\n", "\t", "x y", "'", "\"", ">", "caf\xC3\xA9", "0.5"};
  auto text = [&](bool inAttribute) {
    std::string out;
    for (int n = static_cast<int>(random() % 6); n > 0; --n)
    {
      const std::string& piece = kPieces[random() % std::size(kPieces)];
      if (piece == (inAttribute ? "\"" : "<"))
        continue;
      out += piece == ">" && !inAttribute ? "&gt;" : piece;
    }
    return out;
  };
  std::string out;
  for (int n = static_cast<int>(random() % 5); n > 0; --n)
  {
    switch (random() % (depth < 4 ? 6 : 4))
    {
    case 0: out += text(false) + "x"; break;
    case 1: out += "<![CDATA[" + text(false) + "<&]]>"; break;
    case 2: out += "<!--" + text(false) + "-->"; break;
    case 3: out += "<!DOCTYPE d>"; break;
    default:
    {
      const std::string name = "e" + std::to_string(random() % 9);
      out += "<" + name;
      for (int a = static_cast<int>(random() % 4); a > 0; --a)
        out += " a" + std::to_string(a) + "=\"" + text(true) + "\"";
      const std::string inner = RandomMarkup(random, depth + 1);
      out += inner.empty() && random() % 2 == 0 ? "/>" : ">" + inner + "</" + name + ">";
    }
    }
  }
  return out;
}

// Our printer against tinyxml2's on the documents the parser gives, on one
// line and indented: saved presets must keep the bytes the library printed.
TEST(CXmlPrinterTest, PrintsWhatTinyXmlPrints)
{
  std::mt19937 random(5);
  for (int round = 0; round < 400; ++round)
  {
    std::string text = round % 3 == 0 ? "\xEF\xBB\xBF" : "";
    text += round % 2 == 0 ? "<?xml version=\"1.0\"?><!--c-->" : "";
    text += "<root k=\"&amp;&lt;&gt;&quot;&apos;\">" + RandomMarkup(random, 0) + "</root><!--after-->";
    tinyxml2::XMLDocument parsed(true, tinyxml2::PRESERVE_WHITESPACE);
    ASSERT_EQ(parsed.Parse(text.c_str(), text.size()), tinyxml2::XML_SUCCESS) << text;
    CXmlTree tree(CXmlTree::EChildKey::kElementName);
    ASSERT_EQ(tree.Load(parsed, false), CXmlTree::ELoad::kLoaded) << text;
    for (const bool compact : {true, false})
    {
      tinyxml2::XMLPrinter expected(nullptr, compact);
      parsed.Print(&expected);
      CXmlPrinter printed(compact, 0);
      tree.Print(printed);
      ASSERT_EQ(printed.GetText(), std::string(expected.CStr())) << text << (compact ? " compact" : " indented");
    }
  }
}

// The released text is the printed one with its NUL, also when nothing was
// printed.
TEST(CXmlPrinterTest, ReleasesTheTextWithItsEnd)
{
  CXmlPrinter empty(true, 0);
  EXPECT_STREQ(empty.Release().get(), "");
  CXmlPrinter printer(true, 1);
  printer.OpenElement("a");
  printer.PushAttribute("v", std::string(100, '<'));
  printer.CloseElement();
  const std::string expected = "<a v=\"" + [] {
    std::string references;
    for (int i = 0; i < 100; ++i)
      references += "&lt;";
    return references;
  }() + "\"/>";
  EXPECT_EQ(printer.GetText(), expected);
  EXPECT_STREQ(printer.Release().get(), expected.c_str());
  EXPECT_EQ(printer.GetText(), "");
}

// The table against a multimap through random inserts and erases, many of
// them in runs that wrap around the end of the table.
TEST(CXmlNameTableTest, FindsEveryNodeThroughInsertsAndErases)
{
  std::mt19937 random(11);
  CXmlNameTable table;
  std::multimap<uint32_t, int32_t> oracle;
  for (int step = 0; step < 20000; ++step)
  {
    // Few distinct hashes, so that runs collide and cross the table's end.
    const uint32_t hash = random() % 2 == 0 ? 31u - random() % 4 : random() % 97;
    if (random() % 3 != 0 || oracle.empty())
    {
      const auto node = static_cast<int32_t>(step);
      table.Insert(hash, node);
      oracle.emplace(hash, node);
    }
    else
    {
      auto victim = oracle.begin();
      std::advance(victim, static_cast<long>(random() % oracle.size()));
      table.Erase(victim->first, victim->second);
      oracle.erase(victim);
    }
    ASSERT_EQ(table.GetCount(), static_cast<int>(oracle.size()));
  }
  for (const auto& [hash, node] : oracle)
  {
    const int32_t wanted = node;
    EXPECT_EQ(table.Find(hash, [wanted](int32_t candidate) { return candidate == wanted; }), node);
  }
  EXPECT_EQ(table.Find(1000, [](int32_t) { return true; }), CXmlNameTable::kNone);
}

} // namespace
} // namespace Korva::Serialization
