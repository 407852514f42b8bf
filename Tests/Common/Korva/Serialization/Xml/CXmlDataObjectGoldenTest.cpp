// The exact text of saved documents. Presets and states saved by earlier
// versions are compared, diffed and stored by users; a save must give the
// same bytes for the same values, in every layout, on one line and indented,
// for documents written here and for loaded ones written back.
#include "Common/Korva/Serialization/StreamTestSupport.h"
#include "XmlScratch.h"

#include <Korva/Serialization/Xml/CXmlDataObject.h>

#include <Support/TestFolder.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

namespace Korva::Serialization {
namespace {

using Testing::CFunctionSerializer;

// A C++ literal of text, for updating an expectation by hand.
std::string AsLiteral(const std::string& text)
{
  // The result includes the quotes at both ends, so it can be pasted as it stands between the
  // commas of a golden table.
  std::string literal = "\"";
  // A hex escape in C++ has no fixed length: it takes in each hex digit that follows. This flag
  // remembers that the last thing written was such an escape, so the next character can be kept
  // apart from it.
  bool afterHex = false;
  for (const char c : text)
  {
    // Where char is signed, a byte such as 0xC3 would be negative and would print as FFFFFFC3
    // through %02X. As unsigned it compares and prints as the byte it is.
    const auto byte = static_cast<unsigned char>(c);
    const bool hexDigit = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    // Closing and reopening the literal ends the escape, and the compiler joins the two pieces
    // again. The byte 0xA9 followed by the letter a becomes \xA9""a; without the split it would be
    // read as the one escape \xA9a.
    if (afterHex && hexDigit)
      literal += "\"\"";
    afterHex = false;
    // A quote or a backslash would end the literal or start an escape. A line feed is written as
    // \n and also starts a new source line, which is why the tables below break after each line of
    // a saved document.
    if (c == '"' || c == '\\')
      literal += std::string("\\") + c;
    else if (c == '\n')
      literal += "\\n\"\n\"";
    else if (byte < 0x20 || byte >= 0x7F)
    {
      // The longest escape has four characters, \xFF for example, and a terminating zero. A tab
      // falls under this case too, so it shows up as \x09 in the tables.
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      literal += escaped;
      afterHex = true;
    }
    else
      literal += c;
  }
  return literal + "\"";
}

// Every kind of value, names that need escaping, texts that need the
// private form, nested and empty objects, a replaced, a removed and an
// overwritten value.
void WriteEveryKind(CXmlDataObject& document)
{
  // Eight bytes that do not divide by three, so the Base64 text AAECf4D+/3g= ends in padding. It
  // also holds both "+" and "/", the two characters of the alphabet that are neither letters nor
  // digits.
  const uint8_t bytes[] = {0, 1, 2, 0x7F, 0x80, 0xFE, 0xFF, 'x'};
  document.WriteBool("on", true);
  document.WriteBool("off", false);
  document.WriteInt("count", -42);
  // The smallest value has no positive counterpart in 64 bits, so a writer that negated it before
  // printing would overflow.
  document.WriteInt64("big", std::numeric_limits<int64_t>::min());
  // Floats are stored with nine significant digits and doubles with seventeen, enough to get the
  // same value back: 0.1f becomes 0.100000001 and a third becomes 0.33333333333333331.
  document.WriteFloat("f", 0.1f);
  document.WriteFloat("huge", std::numeric_limits<float>::infinity());
  document.WriteDouble("third", 1.0 / 3);
  // The smallest positive double, followed by a negative zero whose sign must survive as "-0", and
  // by a value that is not a number.
  document.WriteDouble("tiny", 5e-324);
  document.WriteDouble("negativeZero", -0.0);
  document.WriteDouble("nan", std::numeric_limits<double>::quiet_NaN());
  // Quotes are escaped only where the text is an attribute value: layout 0 writes &quot; and
  // &apos;, while the element text of layouts 1 and 2 keeps them as they are.
  document.WriteString("markup", "a & b < c > d \"q\" 'a'");
  // Of these, only 0x01 and the carriage return take the private form, which adds the byte to
  // U+E000: U+E001 is saved as EE 80 81 and U+E00D as EE 80 8D. Tab, line feed and 0x7F are saved
  // unchanged.
  document.WriteString("controls", "\x01\t\n\r\x7F|");
  document.WriteString("utf8", "caf\xC3\xA9 \xF0\x9F\x8E\xB5");
  // The byte 0xC3 starts a two-byte sequence that "(" does not continue. Bytes that are not UTF-8
  // take the same private form, so 0xC3 is saved as U+E0C3 and 0xFF as U+E0FF, with the "("
  // between them kept.
  document.WriteString("notUtf8", "\xC3\x28\xFF");
  // U+E000 is a code point of the private form itself. It is saved twice, so that a text which
  // really holds it stays distinct from an encoded byte.
  document.WriteString("private", "\xEE\x80\x80");
  document.WriteString("empty", "");
  // In element text the first space is saved as U+E020, because a load would drop text made of
  // white space only. In an attribute both spaces stay as they are.
  document.WriteString("spaces", "  ");
  document.WriteString("null", nullptr);
  document.WriteData("blob", bytes, sizeof bytes);
  document.WriteData("none", nullptr, 0);
  // In layouts 0 and 1 these become XML names: "9lives" turns into _x39_lives, and "_x41_" into
  // _x5F_x41_, so that it cannot be mistaken for an encoded "A". Layout 2 keeps the name in an
  // attribute value, where only the byte 0xFF needs the private form.
  for (const char* name : {"9lives", "a b", "_x41_", "caf\xC3\xA9", "\xFF", "x:y"})
    document.WriteInt(name, 1);
  document.WriteObject("group", CFunctionSerializer([](IWriteDataStream& level) {
                         bool written = level.WriteInt("x", 1);
                         // The write stands left of && so that it runs even when an earlier one
                         // failed. With the operands swapped, one failure would leave out the rest
                         // of the level.
                         written = level.WriteObject("inner", CFunctionSerializer([](IWriteDataStream& inner) {
                                     return inner.WriteString("s", "v");
                                   })) &&
                                   written;
                         return level.WriteObject("empty", CFunctionSerializer([](IWriteDataStream&) {
                                  return true;
                                })) &&
                                written;
                       }));
  // Replacing a value drops the old entry, here a whole object, and adds the new one at the end.
  // In the tables "overwritten" and "count" therefore come last, and neither "gone" nor -42
  // appears anywhere.
  document.WriteObject("overwritten", CFunctionSerializer([](IWriteDataStream& level) { return level.WriteInt("gone", 1); }));
  document.WriteString("overwritten", "now a text");
  document.WriteInt("count", 7);
  document.RemoveValue("off");
}

std::string SaveIndented(const CXmlDataObject& document)
{
  Korva::Testing::CTestFolder folder;
  const std::string path = folder.GetPath() + "/document.xml";
  // An ASSERT cannot be used in a function that returns a value. After a failed save the code runs
  // on and the comparison with the golden text reports the difference as well.
  EXPECT_TRUE(document.SaveToFile(path.c_str()));
  // Binary mode hands over the bytes as they are in the file. Text mode may translate line ends on
  // some platforms, and the comparison would no longer be of exact bytes.
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

void ExpectText(const std::string& expected, const std::string& actual, const char* label)
{
  // On a mismatch the message carries the present text as a C++ literal. When a change of the
  // format is intended, that literal replaces the one in the table.
  EXPECT_EQ(expected, actual) << label << ", now:\n" << AsLiteral(actual);
}

// The expected texts of one document in one layout. The two tests fill the document differently
// but share this form, so each table has one row for each of the layouts 0, 1 and 2.
struct SLayoutGolden
{
  // 0 stores values as attributes and objects as child elements, 1 stores both as elements named
  // after the value, and 2 as elements named after the kind, with the value's name in a "name"
  // attribute.
  int layout;
  // What Save returns: no line breaks except those that belong to a value, such as the line feed
  // inside "controls".
  const char* compact;
  // What SaveToFile writes: four spaces for each level. Elements that hold a text stay on one
  // line, since white space added there would become part of the value.
  const char* indented;
  // A copy, or the text loaded again: an empty text element comes back as
  // an empty element.
  const char* reloaded;
};

// The rows come from WriteEveryKind, and a change there must be followed in all three. In layout 0
// the attributes stand in the order they were written and "group" follows as a child; in layouts 1
// and 2 "group" keeps its place between the other values.
const SLayoutGolden kWrittenGoldens[] = {
    {0,
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Preset on=\"1\" big=\"-9223372036854775808\" f=\"0.100000001\" huge=\"inf\" third=\"0.33333333333333331\" tiny=\"4.9406564584124654e-324\" negativeZero=\"-0\" nan=\"nan\" markup=\"a &amp; b &lt; c &gt; d &quot;q&quot; &apos;a&apos;\" controls=\"\xEE\x80\x81\x09\n"
    "\xEE\x80\x8D\x7F|\" utf8=\"caf\xC3\xA9 \xF0\x9F\x8E\xB5\" notUtf8=\"\xEE\x83\x83(\xEE\x83\xBF\" private=\"\xEE\x80\x80\xEE\x80\x80\" empty=\"\" spaces=\"  \" null=\"\" blob=\"AAECf4D+/3g=\" none=\"\" _x39_lives=\"1\" a_x20_b=\"1\" _x5F_x41_=\"1\" caf\xC3\xA9=\"1\" _xFF_=\"1\" x_x3A_y=\"1\" overwritten=\"now a text\" count=\"7\"><group x=\"1\"><inner s=\"v\"/><empty/></group></Preset>",
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Preset on=\"1\" big=\"-9223372036854775808\" f=\"0.100000001\" huge=\"inf\" third=\"0.33333333333333331\" tiny=\"4.9406564584124654e-324\" negativeZero=\"-0\" nan=\"nan\" markup=\"a &amp; b &lt; c &gt; d &quot;q&quot; &apos;a&apos;\" controls=\"\xEE\x80\x81\x09\n"
    "\xEE\x80\x8D\x7F|\" utf8=\"caf\xC3\xA9 \xF0\x9F\x8E\xB5\" notUtf8=\"\xEE\x83\x83(\xEE\x83\xBF\" private=\"\xEE\x80\x80\xEE\x80\x80\" empty=\"\" spaces=\"  \" null=\"\" blob=\"AAECf4D+/3g=\" none=\"\" _x39_lives=\"1\" a_x20_b=\"1\" _x5F_x41_=\"1\" caf\xC3\xA9=\"1\" _xFF_=\"1\" x_x3A_y=\"1\" overwritten=\"now a text\" count=\"7\">\n"
    "    <group x=\"1\">\n"
    "        <inner s=\"v\"/>\n"
    "        <empty/>\n"
    "    </group>\n"
    "</Preset>\n",
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Preset on=\"1\" big=\"-9223372036854775808\" f=\"0.100000001\" huge=\"inf\" third=\"0.33333333333333331\" tiny=\"4.9406564584124654e-324\" negativeZero=\"-0\" nan=\"nan\" markup=\"a &amp; b &lt; c &gt; d &quot;q&quot; &apos;a&apos;\" controls=\"\xEE\x80\x81\x09\n"
    "\xEE\x80\x8D\x7F|\" utf8=\"caf\xC3\xA9 \xF0\x9F\x8E\xB5\" notUtf8=\"\xEE\x83\x83(\xEE\x83\xBF\" private=\"\xEE\x80\x80\xEE\x80\x80\" empty=\"\" spaces=\"  \" null=\"\" blob=\"AAECf4D+/3g=\" none=\"\" _x39_lives=\"1\" a_x20_b=\"1\" _x5F_x41_=\"1\" caf\xC3\xA9=\"1\" _xFF_=\"1\" x_x3A_y=\"1\" overwritten=\"now a text\" count=\"7\"><group x=\"1\"><inner s=\"v\"/><empty/></group></Preset>"},
    {1,
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Preset><on>1</on><big>-9223372036854775808</big><f>0.100000001</f><huge>inf</huge><third>0.33333333333333331</third><tiny>4.9406564584124654e-324</tiny><negativeZero>-0</negativeZero><nan>nan</nan><markup>a &amp; b &lt; c &gt; d \"q\" 'a'</markup><controls>\xEE\x80\x81\x09\n"
    "\xEE\x80\x8D\x7F|</controls><utf8>caf\xC3\xA9 \xF0\x9F\x8E\xB5</utf8><notUtf8>\xEE\x83\x83(\xEE\x83\xBF</notUtf8><private>\xEE\x80\x80\xEE\x80\x80</private><empty></empty><spaces>\xEE\x80\xA0 </spaces><null></null><blob>AAECf4D+/3g=</blob><none></none><_x39_lives>1</_x39_lives><a_x20_b>1</a_x20_b><_x5F_x41_>1</_x5F_x41_><caf\xC3\xA9>1</caf\xC3\xA9><_xFF_>1</_xFF_><x_x3A_y>1</x_x3A_y><group><x>1</x><inner><s>v</s></inner><empty/></group><overwritten>now a text</overwritten><count>7</count></Preset>",
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Preset>\n"
    "    <on>1</on>\n"
    "    <big>-9223372036854775808</big>\n"
    "    <f>0.100000001</f>\n"
    "    <huge>inf</huge>\n"
    "    <third>0.33333333333333331</third>\n"
    "    <tiny>4.9406564584124654e-324</tiny>\n"
    "    <negativeZero>-0</negativeZero>\n"
    "    <nan>nan</nan>\n"
    "    <markup>a &amp; b &lt; c &gt; d \"q\" 'a'</markup>\n"
    "    <controls>\xEE\x80\x81\x09\n"
    "\xEE\x80\x8D\x7F|</controls>\n"
    "    <utf8>caf\xC3\xA9 \xF0\x9F\x8E\xB5</utf8>\n"
    "    <notUtf8>\xEE\x83\x83(\xEE\x83\xBF</notUtf8>\n"
    "    <private>\xEE\x80\x80\xEE\x80\x80</private>\n"
    "    <empty></empty>\n"
    "    <spaces>\xEE\x80\xA0 </spaces>\n"
    "    <null></null>\n"
    "    <blob>AAECf4D+/3g=</blob>\n"
    "    <none></none>\n"
    "    <_x39_lives>1</_x39_lives>\n"
    "    <a_x20_b>1</a_x20_b>\n"
    "    <_x5F_x41_>1</_x5F_x41_>\n"
    "    <caf\xC3\xA9>1</caf\xC3\xA9>\n"
    "    <_xFF_>1</_xFF_>\n"
    "    <x_x3A_y>1</x_x3A_y>\n"
    "    <group>\n"
    "        <x>1</x>\n"
    "        <inner>\n"
    "            <s>v</s>\n"
    "        </inner>\n"
    "        <empty/>\n"
    "    </group>\n"
    "    <overwritten>now a text</overwritten>\n"
    "    <count>7</count>\n"
    "</Preset>\n",
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Preset><on>1</on><big>-9223372036854775808</big><f>0.100000001</f><huge>inf</huge><third>0.33333333333333331</third><tiny>4.9406564584124654e-324</tiny><negativeZero>-0</negativeZero><nan>nan</nan><markup>a &amp; b &lt; c &gt; d \"q\" 'a'</markup><controls>\xEE\x80\x81\x09\n"
    "\xEE\x80\x8D\x7F|</controls><utf8>caf\xC3\xA9 \xF0\x9F\x8E\xB5</utf8><notUtf8>\xEE\x83\x83(\xEE\x83\xBF</notUtf8><private>\xEE\x80\x80\xEE\x80\x80</private><empty/><spaces>\xEE\x80\xA0 </spaces><null/><blob>AAECf4D+/3g=</blob><none/><_x39_lives>1</_x39_lives><a_x20_b>1</a_x20_b><_x5F_x41_>1</_x5F_x41_><caf\xC3\xA9>1</caf\xC3\xA9><_xFF_>1</_xFF_><x_x3A_y>1</x_x3A_y><group><x>1</x><inner><s>v</s></inner><empty/></group><overwritten>now a text</overwritten><count>7</count></Preset>"},
    {2,
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Preset><BOOL name=\"on\">1</BOOL><INTEGER64 name=\"big\">-9223372036854775808</INTEGER64><FLOAT name=\"f\">0.100000001</FLOAT><FLOAT name=\"huge\">inf</FLOAT><DOUBLE name=\"third\">0.33333333333333331</DOUBLE><DOUBLE name=\"tiny\">4.9406564584124654e-324</DOUBLE><DOUBLE name=\"negativeZero\">-0</DOUBLE><DOUBLE name=\"nan\">nan</DOUBLE><STRING name=\"markup\">a &amp; b &lt; c &gt; d \"q\" 'a'</STRING><STRING name=\"controls\">\xEE\x80\x81\x09\n"
    "\xEE\x80\x8D\x7F|</STRING><STRING name=\"utf8\">caf\xC3\xA9 \xF0\x9F\x8E\xB5</STRING><STRING name=\"notUtf8\">\xEE\x83\x83(\xEE\x83\xBF</STRING><STRING name=\"private\">\xEE\x80\x80\xEE\x80\x80</STRING><STRING name=\"empty\"></STRING><STRING name=\"spaces\">\xEE\x80\xA0 </STRING><STRING name=\"null\"></STRING><DATA name=\"blob\">AAECf4D+/3g=</DATA><DATA name=\"none\"></DATA><INTEGER name=\"9lives\">1</INTEGER><INTEGER name=\"a b\">1</INTEGER><INTEGER name=\"_x41_\">1</INTEGER><INTEGER name=\"caf\xC3\xA9\">1</INTEGER><INTEGER name=\"\xEE\x83\xBF\">1</INTEGER><INTEGER name=\"x:y\">1</INTEGER><OBJECT name=\"group\"><INTEGER name=\"x\">1</INTEGER><OBJECT name=\"inner\"><STRING name=\"s\">v</STRING></OBJECT><OBJECT name=\"empty\"/></OBJECT><STRING name=\"overwritten\">now a text</STRING><INTEGER name=\"count\">7</INTEGER></Preset>",
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Preset>\n"
    "    <BOOL name=\"on\">1</BOOL>\n"
    "    <INTEGER64 name=\"big\">-9223372036854775808</INTEGER64>\n"
    "    <FLOAT name=\"f\">0.100000001</FLOAT>\n"
    "    <FLOAT name=\"huge\">inf</FLOAT>\n"
    "    <DOUBLE name=\"third\">0.33333333333333331</DOUBLE>\n"
    "    <DOUBLE name=\"tiny\">4.9406564584124654e-324</DOUBLE>\n"
    "    <DOUBLE name=\"negativeZero\">-0</DOUBLE>\n"
    "    <DOUBLE name=\"nan\">nan</DOUBLE>\n"
    "    <STRING name=\"markup\">a &amp; b &lt; c &gt; d \"q\" 'a'</STRING>\n"
    "    <STRING name=\"controls\">\xEE\x80\x81\x09\n"
    "\xEE\x80\x8D\x7F|</STRING>\n"
    "    <STRING name=\"utf8\">caf\xC3\xA9 \xF0\x9F\x8E\xB5</STRING>\n"
    "    <STRING name=\"notUtf8\">\xEE\x83\x83(\xEE\x83\xBF</STRING>\n"
    "    <STRING name=\"private\">\xEE\x80\x80\xEE\x80\x80</STRING>\n"
    "    <STRING name=\"empty\"></STRING>\n"
    "    <STRING name=\"spaces\">\xEE\x80\xA0 </STRING>\n"
    "    <STRING name=\"null\"></STRING>\n"
    "    <DATA name=\"blob\">AAECf4D+/3g=</DATA>\n"
    "    <DATA name=\"none\"></DATA>\n"
    "    <INTEGER name=\"9lives\">1</INTEGER>\n"
    "    <INTEGER name=\"a b\">1</INTEGER>\n"
    "    <INTEGER name=\"_x41_\">1</INTEGER>\n"
    "    <INTEGER name=\"caf\xC3\xA9\">1</INTEGER>\n"
    "    <INTEGER name=\"\xEE\x83\xBF\">1</INTEGER>\n"
    "    <INTEGER name=\"x:y\">1</INTEGER>\n"
    "    <OBJECT name=\"group\">\n"
    "        <INTEGER name=\"x\">1</INTEGER>\n"
    "        <OBJECT name=\"inner\">\n"
    "            <STRING name=\"s\">v</STRING>\n"
    "        </OBJECT>\n"
    "        <OBJECT name=\"empty\"/>\n"
    "    </OBJECT>\n"
    "    <STRING name=\"overwritten\">now a text</STRING>\n"
    "    <INTEGER name=\"count\">7</INTEGER>\n"
    "</Preset>\n",
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Preset><BOOL name=\"on\">1</BOOL><INTEGER64 name=\"big\">-9223372036854775808</INTEGER64><FLOAT name=\"f\">0.100000001</FLOAT><FLOAT name=\"huge\">inf</FLOAT><DOUBLE name=\"third\">0.33333333333333331</DOUBLE><DOUBLE name=\"tiny\">4.9406564584124654e-324</DOUBLE><DOUBLE name=\"negativeZero\">-0</DOUBLE><DOUBLE name=\"nan\">nan</DOUBLE><STRING name=\"markup\">a &amp; b &lt; c &gt; d \"q\" 'a'</STRING><STRING name=\"controls\">\xEE\x80\x81\x09\n"
    "\xEE\x80\x8D\x7F|</STRING><STRING name=\"utf8\">caf\xC3\xA9 \xF0\x9F\x8E\xB5</STRING><STRING name=\"notUtf8\">\xEE\x83\x83(\xEE\x83\xBF</STRING><STRING name=\"private\">\xEE\x80\x80\xEE\x80\x80</STRING><STRING name=\"empty\"/><STRING name=\"spaces\">\xEE\x80\xA0 </STRING><STRING name=\"null\"/><DATA name=\"blob\">AAECf4D+/3g=</DATA><DATA name=\"none\"/><INTEGER name=\"9lives\">1</INTEGER><INTEGER name=\"a b\">1</INTEGER><INTEGER name=\"_x41_\">1</INTEGER><INTEGER name=\"caf\xC3\xA9\">1</INTEGER><INTEGER name=\"\xEE\x83\xBF\">1</INTEGER><INTEGER name=\"x:y\">1</INTEGER><OBJECT name=\"group\"><INTEGER name=\"x\">1</INTEGER><OBJECT name=\"inner\"><STRING name=\"s\">v</STRING></OBJECT><OBJECT name=\"empty\"/></OBJECT><STRING name=\"overwritten\">now a text</STRING><INTEGER name=\"count\">7</INTEGER></Preset>"},
};

// Each layout is checked along four ways out of the same document: saved on one line, saved to a
// file, copied and then saved, and saved, loaded and saved again.
TEST(CXmlDataObjectGoldenTest, WrittenDocumentsSaveToTheSameBytes)
{
  for (const SLayoutGolden& golden : kWrittenGoldens)
  {
    SCOPED_TRACE(golden.layout);
    // The table and the object must agree on the layout: the text does not say which one it was
    // written in, and the object is told by its constructor.
    CXmlDataObject document("Preset", golden.layout);
    WriteEveryKind(document);
    ExpectText(golden.compact, Testing::Save(document), "one line");
    ExpectText(golden.indented, SaveIndented(document), "indented");
    // A copy, and the document loaded again, save alike.
    const CXmlDataObject copy(document);
    // The copy is held to the reloaded text, not to the one-line text: in layouts 1 and 2 an empty
    // string is saved as <empty></empty> by the original and as <empty/> by the copy.
    ExpectText(golden.reloaded, Testing::Save(copy), "copy");
    // The root name given here must not appear in the result. The golden text starts with Preset,
    // so loading takes the root of the document over the one from the constructor.
    CXmlDataObject loaded("Other", golden.layout);
    const std::string text = Testing::Save(document);
    // The text loaded is the one with the empty pairs of tags, so this also shows that the
    // difference settles after one round.
    ASSERT_TRUE(loaded.LoadFromString(text.c_str(), text.size()));
    ExpectText(golden.reloaded, Testing::Save(loaded), "reloaded");
  }
}

// A document from elsewhere: a byte order mark, declarations, a document
// type, comments, a processing instruction, mixed text, CDATA, values that
// references made (a carriage return, white space only), equal names.
constexpr const char kForeignDocument[] =
    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?><?pi x?>\n<!DOCTYPE r>\n<!-- before -->\n"
    "<r a=\"1\" cr=\"x&#xD;y\" q=\"&quot;&amp;&lt;\">\n  <![CDATA[x<y]]>text\n"
    "  <c k=\"v\"><n>1</n><n>2</n><ws>&#x20;&#x9;</ws><t>&#xD;</t></c>tail<!-- inner --><e/>\n"
    "  <STRING name=\"s\">v</STRING><OBJECT name=\"o\"><INTEGER name=\"i\">1</INTEGER></OBJECT>\n</r>\n<!-- after -->\n";

// The same edits act differently in each layout. Layout 0 replaces the attribute "a" and moves it
// behind "q". Layouts 1 and 2 leave that attribute alone and append an element of their own. <e/>
// goes in layouts 0 and 1 but stays in layout 2, where an element is found by its "name"
// attribute. White space alone between elements is dropped, while "text" keeps the line feed after
// it. The one-line and the reloaded text are equal here, as no empty text is written.
const SLayoutGolden kLoadedGoldens[] = {
    {0,
    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?><?pi x?><!DOCTYPE r><!-- before --><r cr=\"x\xEE\x80\x8Dy\" q=\"&quot;&amp;&lt;\" a=\"2\" added=\"3\"><![CDATA[x<y]]>text\n"
    "  <c k=\"v\"><n>1</n><n>2</n><ws>\xEE\x80\xA0\x09</ws><t>\xEE\x80\x8D</t></c>tail<!-- inner --><STRING name=\"s\">v</STRING><OBJECT name=\"o\"><INTEGER name=\"i\">1</INTEGER></OBJECT><d n=\"3\"/></r><!-- after -->",
    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<?pi x?>\n"
    "<!DOCTYPE r>\n"
    "<!-- before -->\n"
    "<r cr=\"x\xEE\x80\x8Dy\" q=\"&quot;&amp;&lt;\" a=\"2\" added=\"3\"><![CDATA[x<y]]>text\n"
    "  <c k=\"v\"><n>1</n>\n"
    "        <n>2</n>\n"
    "        <ws>\xEE\x80\xA0\x09</ws>\n"
    "        <t>\xEE\x80\x8D</t>\n"
    "    </c>tail<!-- inner --><STRING name=\"s\">v</STRING>\n"
    "    <OBJECT name=\"o\">\n"
    "        <INTEGER name=\"i\">1</INTEGER>\n"
    "    </OBJECT>\n"
    "    <d n=\"3\"/>\n"
    "</r>\n"
    "\n"
    "<!-- after -->",
    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?><?pi x?><!DOCTYPE r><!-- before --><r cr=\"x\xEE\x80\x8Dy\" q=\"&quot;&amp;&lt;\" a=\"2\" added=\"3\"><![CDATA[x<y]]>text\n"
    "  <c k=\"v\"><n>1</n><n>2</n><ws>\xEE\x80\xA0\x09</ws><t>\xEE\x80\x8D</t></c>tail<!-- inner --><STRING name=\"s\">v</STRING><OBJECT name=\"o\"><INTEGER name=\"i\">1</INTEGER></OBJECT><d n=\"3\"/></r><!-- after -->"},
    {1,
    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?><?pi x?><!DOCTYPE r><!-- before --><r a=\"1\" cr=\"x\xEE\x80\x8Dy\" q=\"&quot;&amp;&lt;\"><![CDATA[x<y]]>text\n"
    "  <c k=\"v\"><n>1</n><n>2</n><ws>\xEE\x80\xA0\x09</ws><t>\xEE\x80\x8D</t></c>tail<!-- inner --><STRING name=\"s\">v</STRING><OBJECT name=\"o\"><INTEGER name=\"i\">1</INTEGER></OBJECT><a>2</a><added>3</added><d><n>3</n></d></r><!-- after -->",
    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<?pi x?>\n"
    "<!DOCTYPE r>\n"
    "<!-- before -->\n"
    "<r a=\"1\" cr=\"x\xEE\x80\x8Dy\" q=\"&quot;&amp;&lt;\"><![CDATA[x<y]]>text\n"
    "  <c k=\"v\"><n>1</n>\n"
    "        <n>2</n>\n"
    "        <ws>\xEE\x80\xA0\x09</ws>\n"
    "        <t>\xEE\x80\x8D</t>\n"
    "    </c>tail<!-- inner --><STRING name=\"s\">v</STRING>\n"
    "    <OBJECT name=\"o\">\n"
    "        <INTEGER name=\"i\">1</INTEGER>\n"
    "    </OBJECT>\n"
    "    <a>2</a>\n"
    "    <added>3</added>\n"
    "    <d>\n"
    "        <n>3</n>\n"
    "    </d>\n"
    "</r>\n"
    "\n"
    "<!-- after -->",
    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?><?pi x?><!DOCTYPE r><!-- before --><r a=\"1\" cr=\"x\xEE\x80\x8Dy\" q=\"&quot;&amp;&lt;\"><![CDATA[x<y]]>text\n"
    "  <c k=\"v\"><n>1</n><n>2</n><ws>\xEE\x80\xA0\x09</ws><t>\xEE\x80\x8D</t></c>tail<!-- inner --><STRING name=\"s\">v</STRING><OBJECT name=\"o\"><INTEGER name=\"i\">1</INTEGER></OBJECT><a>2</a><added>3</added><d><n>3</n></d></r><!-- after -->"},
    {2,
    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?><?pi x?><!DOCTYPE r><!-- before --><r a=\"1\" cr=\"x\xEE\x80\x8Dy\" q=\"&quot;&amp;&lt;\"><![CDATA[x<y]]>text\n"
    "  <c k=\"v\"><n>1</n><n>2</n><ws>\xEE\x80\xA0\x09</ws><t>\xEE\x80\x8D</t></c>tail<!-- inner --><e/><STRING name=\"s\">v</STRING><OBJECT name=\"o\"><INTEGER name=\"i\">1</INTEGER></OBJECT><INTEGER name=\"a\">2</INTEGER><INTEGER name=\"added\">3</INTEGER><OBJECT name=\"d\"><INTEGER name=\"n\">3</INTEGER></OBJECT></r><!-- after -->",
    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<?pi x?>\n"
    "<!DOCTYPE r>\n"
    "<!-- before -->\n"
    "<r a=\"1\" cr=\"x\xEE\x80\x8Dy\" q=\"&quot;&amp;&lt;\"><![CDATA[x<y]]>text\n"
    "  <c k=\"v\"><n>1</n>\n"
    "        <n>2</n>\n"
    "        <ws>\xEE\x80\xA0\x09</ws>\n"
    "        <t>\xEE\x80\x8D</t>\n"
    "    </c>tail<!-- inner --><e/><STRING name=\"s\">v</STRING>\n"
    "    <OBJECT name=\"o\">\n"
    "        <INTEGER name=\"i\">1</INTEGER>\n"
    "    </OBJECT>\n"
    "    <INTEGER name=\"a\">2</INTEGER>\n"
    "    <INTEGER name=\"added\">3</INTEGER>\n"
    "    <OBJECT name=\"d\">\n"
    "        <INTEGER name=\"n\">3</INTEGER>\n"
    "    </OBJECT>\n"
    "</r>\n"
    "\n"
    "<!-- after -->",
    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?><?pi x?><!DOCTYPE r><!-- before --><r a=\"1\" cr=\"x\xEE\x80\x8Dy\" q=\"&quot;&amp;&lt;\"><![CDATA[x<y]]>text\n"
    "  <c k=\"v\"><n>1</n><n>2</n><ws>\xEE\x80\xA0\x09</ws><t>\xEE\x80\x8D</t></c>tail<!-- inner --><e/><STRING name=\"s\">v</STRING><OBJECT name=\"o\"><INTEGER name=\"i\">1</INTEGER></OBJECT><INTEGER name=\"a\">2</INTEGER><INTEGER name=\"added\">3</INTEGER><OBJECT name=\"d\"><INTEGER name=\"n\">3</INTEGER></OBJECT></r><!-- after -->"},
};

// Covers what only a loaded document can hold: parts around the root, mixed text, and values that
// do not fit the layout. They must pass through the edits and the save without being lost or
// moved.
TEST(CXmlDataObjectGoldenTest, LoadedDocumentsSaveToTheSameBytes)
{
  for (const SLayoutGolden& golden : kLoadedGoldens)
  {
    SCOPED_TRACE(golden.layout);
    CXmlDataObject document("Root", golden.layout);
    // The size leaves out the zero that ends the literal. Counted in, it would be a stray byte
    // after the root element.
    ASSERT_TRUE(document.LoadFromString(kForeignDocument, sizeof kForeignDocument - 1));
    // "a" exists as an attribute in the loaded text, "added" does not exist, and "d" is a new
    // object, so replacing, adding and nesting are each tried next to foreign content.
    document.WriteInt("a", 2);
    document.WriteInt("added", 3);
    document.WriteObject("d", CFunctionSerializer([](IWriteDataStream& level) { return level.WriteInt("n", 3); }));
    // The result is not checked, because it depends on the layout: in layout 2 there is no value
    // of this name to remove.
    document.RemoveValue("e");
    ExpectText(golden.compact, Testing::Save(document), "one line");
    ExpectText(golden.indented, SaveIndented(document), "indented");
    CXmlDataObject loaded("Other", golden.layout);
    const std::string text = Testing::Save(document);
    ASSERT_TRUE(loaded.LoadFromString(text.c_str(), text.size()));
    ExpectText(golden.reloaded, Testing::Save(loaded), "reloaded");
  }
}

} // namespace
} // namespace Korva::Serialization
