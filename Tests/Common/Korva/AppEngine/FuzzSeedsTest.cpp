// Writes the seed corpora of the model state, DEFINE table and model value
// fuzz targets with our own writers, and the hostile documents that the
// readers must refuse, when KORVA_WRITE_FUZZ_SEEDS names the corpus folder.

#include "Korva/AppEngine/ModelState/CModelState.h"
#include "Korva/AppEngine/Preprocessor/CDefineParser.h"
#include "Korva/Containers/CNamedAttributes.h"
#include "Korva/DataModel/CDataModelPersistencyPolicy.h"
#include "Korva/DataModel/CObjectsGroup.h"
#include "Korva/DataModel/Exposure/CDynamicObjectBuilder.h"
#include "Korva/DataModel/Objects/Curves/CCaptureCurve.h"
#include "Korva/DataModel/Objects/Properties/CCaptureCustomProperty.h"
#include "Korva/DataModel/Objects/Params/CCaptureParam.h"
#include "Korva/DataModel/Objects/Params/CCaptureString.h"
#include "Korva/DataModel/Objects/Properties/CEmptyDynamicPropertyValue.h"
#include "Korva/Math/Functions/CConstantBinaryFunction.h"
#include "Korva/Math/Functions/CConstantFunction.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"
#include "Korva/Serialization/Streams/CWriteDataStreamAttribute.h"
#include "Korva/Serialization/Xml/CXmlDataObject.h"
#include "Korva/Serialization/Serializers/IValueSerialize.h"
#include "Korva/System/Files/FileSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace Korva::AppEngine {
namespace {
// Serializes the object into a fresh document with the given root element and returns the text.
// The checks are EXPECT ones because an ASSERT can only be used in a function that returns void.
std::string Xml(const Serialization::ISerialize& object, const char* root)
{
  Serialization::CXmlDataObject document(root);
  EXPECT_TRUE(object.SerializeTo(document));
  char* text = nullptr;
  EXPECT_TRUE(document.SaveToString(text));
  // SaveToString hands over a buffer that the caller releases with delete[], so the text is copied
  // before the buffer goes.
  const std::string saved(text);
  delete[] text;
  return saved;
}

// The binary counterpart of Xml: the stream is asked for its size, a buffer of that size is filled
// from it, and the bytes become the result. The string is built with an explicit length, so zero
// bytes inside the blob do not cut it short.
std::string Blob(const Serialization::ISerialize& object)
{
  Serialization::CMemDataObject stream;
  EXPECT_TRUE(object.SerializeTo(stream));
  std::vector<char> bytes(stream.GetBinarySize());
  uint64_t size = bytes.size();
  EXPECT_TRUE(stream.WriteBinary(bytes.data(), size));
  return std::string(bytes.data(), size);
}

// A seed whose first byte picks how the target reads the rest.
void Save(const std::string& folder, const std::string& name, const std::string& body, int mode = -1)
{
  // ASSERT leaves only this function, so after a folder failure the caller still goes on to its
  // next seed.
  ASSERT_TRUE(System::CreateFolderRecursive(folder.c_str()));
  // Binary mode keeps the blob bytes and the mode byte from being changed by newline translation.
  std::ofstream file(folder + "/" + name, std::ios::binary);
  // Zero is a real mode, so only the negative default means that no byte is written, as for the
  // DEFINE table seeds. The cast matters: mode 2 must become the single byte 2, not the digit
  // character.
  if (mode >= 0)
    file << static_cast<char>(mode);
  file << body;
}

// Appends a named entry and returns it by reference, so that the caller can set its value in the
// same expression.
template <class Entry>
Entry& Add(CModelState::TList<Entry>& list, const char* name)
{
  Entry& entry = list.emplace_back();
  entry.SetName(name);
  return entry;
}

// Derives six seeds from one filled state, then adds an empty state and five hand-written hostile
// documents. Each hostile document breaks one thing and is otherwise well formed, so the reader
// gets as far as the check it is meant for.
void WriteModelStateSeeds(const std::string& folder)
{
  CModelState full;
  Add(full.GetParams(), "a").SetValue(0.25);
  Add(full.GetParams(), "locked").SetValue(3);
  Add(full.GetCurves(), "c").SetObject(new Math::CConstantFunction(0.5));
  Add(full.GetSurfaces(), "f").SetObject(new Math::CConstantBinaryFunction(0.75));
  // The ampersand and the angle brackets must be escaped in XML, so the seed carries entities as
  // well as plain text.
  Add(full.GetStrings(), "s").SetValue("text & <more>");
  Add(full.GetProperties(), "p").SetObject(new DataModel::Objects::CEmptyDynamicPropertyValue());
  Add(full.GetCollectionCounts(), "rows.count").SetValue(4);
  // The group is a state of its own and reuses the names "a" and "s" from the top level with other
  // values, 0.5 against 0.25 for "a". The reference points into the groups list, so no further
  // group is added while it is in use.
  CModelState& group = Add(full.GetGroups(), "g").GetValue();
  Add(group.GetParams(), "a").SetValue(0.5);
  Add(group.GetStrings(), "s").SetValue("in group");
  CModelState& meta = Add(full.GetMeta(), "locked.meta").GetValue();
  Add(meta.GetParams(), "locked").SetValue(1);
  // Sorting comes after the last Add, because entries appended later would not be in order.
  full.SortLists();
  // Mode bit 0: binary blob, bit 1: incremental.
  const std::string xml = Xml(full, "Preset");
  Save(folder, "seed-full-xml", xml, 0);
  Save(folder, "seed-full-xml-incremental", xml, 2);
  Save(folder, "seed-full-binary", Blob(full), 1);
  Save(folder, "seed-full-binary-incremental", Blob(full), 3);
  std::string version1 = xml;
  // The searched text is 11 characters long, and only its first occurrence is changed. If the
  // writer moves to another version number, find returns npos and replace throws, so this text
  // must follow the format version.
  version1.replace(version1.find("version=\"5\""), 11, "version=\"1\"");
  Save(folder, "seed-version-1", version1, 0);
  std::string unversioned = xml;
  // Takes the attribute out altogether, which leaves well-formed XML without a version.
  unversioned.replace(unversioned.find("version=\"5\""), 11, "");
  Save(folder, "seed-no-version", unversioned, 0);
  Save(folder, "seed-empty", Xml(CModelState(), "Preset"), 0);

  // The list promises two billion entries and holds none. The number still fits a signed 32-bit
  // integer, so parsing it does not fail and the reader has to judge the count itself.
  Save(folder, "hostile-count", "<Preset version=\"5\"><params pCount=\"2000000000\"/></Preset>", 0);
  Save(folder, "hostile-count-incremental", "<Preset version=\"5\"><strings sCount=\"99999999\"/></Preset>", 2);
  // Here the list count is right and the value of the entry is the extreme: 2147483647 is the
  // largest signed 32-bit integer, so adding one to it would overflow.
  Save(folder, "hostile-collection-count",
       "<Preset version=\"5\"><collectionCounts cCount=\"1\"><c0 name=\"rows.count\" value=\"2147483647\"/>"
       "</collectionCounts></Preset>",
       0);
  // With isNull at 0 the reader cannot leave the curve empty and has to resolve the type id.
  Save(folder, "hostile-class-id",
       "<Preset version=\"5\"><curves cCount=\"1\"><c0 name=\"c\"><value isNull=\"0\" "
       "type=\"{00000000-0000-0000-0000-0000000000AB}\"/></c0></curves></Preset>",
       0);
  // Starts with the innermost document; each round of the loop wraps the previous one in another
  // group.
  std::string nested = "<Preset version=\"5\"><params pCount=\"1\"><p0 name=\"a\" value=\"1\"/></params></Preset>";
  // Dropping the 7 characters of the opening "<Preset" and the 9 of the closing "</Preset>" (16 in
  // all) leaves the version attribute and the body, which are glued to "<value". The result is
  // nested kMaxNesting + 4 groups deep, so it stays beyond the limit when the constant changes.
  for (int level = 0; level < CModelState::kMaxNesting + 4; ++level)
    nested = "<Preset version=\"5\"><groups gCount=\"1\"><g0 name=\"g\"><value" + nested.substr(7, nested.size() - 16) +
             "</value></g0></groups></Preset>";
  Save(folder, "hostile-nesting", nested, 0);
}

void WriteDefineTableSeeds(const std::string& folder)
{
  CDefineParser table;
  // Collects the attribute pairs of one DEFINE and enters them in the table under its name.
  const auto define = [&table](const char* name, std::initializer_list<std::pair<const char*, const char*>> pairs) {
    Containers::CNamedAttributes attributes;
    for (const auto& [attribute, value] : pairs)
      attributes.SetValue(attribute, value);
    table.Define(name, attributes);
  };
  define("BIG_KNOB", {{"base_type", "IMAGE_PARAM_KNOB"}, {"width", "80"}});
  // Builds on the define above, which gives a chain of two steps: RED_KNOB to BIG_KNOB to
  // IMAGE_PARAM_KNOB.
  define("RED_KNOB", {{"base_type", "BIG_KNOB"}, {"image", "knob & <png>"}});
  define("LABEL", {{"base_type", "TEXT"}});
  Save(folder, "seed-chain", Xml(table, "Defines"));
  Save(folder, "seed-empty", Xml(CDefineParser(), "Defines"));
  // Spells out one table entry by hand, with base_type as its only attribute. The index names the
  // outer element and must count up from 0 within a table. Names are inserted without escaping, so
  // they have to be plain.
  const auto item = [](int index, const char* name, const char* baseType) {
    const std::string key = "item" + std::to_string(index);
    return "<" + key + " name=\"" + name + "\"><value><namedValues itemCount=\"1\"><item0 name=\"base_type\" value=\"" +
           baseType + "\"/></namedValues></value></" + key + ">";
  };
  // Following base_type from A leads to B and back to A without end. The item count is correct, so
  // the cycle is the only thing wrong.
  Save(folder, "hostile-cycle", "<Defines itemsCount=\"2\">" + item(0, "A", "B") + item(1, "B", "A") + "</Defines>");
  Save(folder, "hostile-self", "<Defines itemsCount=\"1\">" + item(0, "A", "A") + "</Defines>");
  Save(folder, "hostile-count", "<Defines itemsCount=\"2000000000\"/>");
}

// Writes the value into a "content" child of the Export root through IValueSerialize, where Xml
// serializes an object straight into the root.
std::string ValueXml(Runtime::IDynamicObject& object)
{
  Serialization::CXmlDataObject document("Export");
  Serialization::CWriteDataStreamAttribute holder(document, "content");
  // The static_cast checks nothing, so the interface id asked for and the type cast to must stay
  // the same.
  EXPECT_TRUE(static_cast<Serialization::IValueSerialize*>(
                  object.GetInterface(Serialization::IValueSerialize::GetInterfaceId()))
                  ->SerializeValue(holder));
  char* text = nullptr;
  EXPECT_TRUE(document.SaveToString(text));
  const std::string saved(text);
  delete[] text;
  return saved;
}

void WriteModelValueSeeds(const std::string& folder)
{
  const DataModel::CDynamicObjectBuilder builder(&DataModel::CDataModelPersistencyPolicy::GetInstance());
  DataModel::Objects::CCaptureParam param;
  param.GetWritableInfo().SetMax(1.0);
  param.SetValue(0.25);
  DataModel::Objects::CCaptureString string("text & <more>");
  DataModel::Objects::CCaptureCurve curve;
  curve.SetValue(Math::CConstantFunction(0.5));
  DataModel::Objects::CCaptureSurface surface;
  surface.SetValue(Math::CConstantBinaryFunction(0.75));
  DataModel::Objects::CCaptureCustomProperty property;
  DataModel::CObjectsGroup group;
  const std::unique_ptr<Runtime::CDynamicObject> member(builder.CreateForParam(param, false));
  const std::unique_ptr<Runtime::CDynamicObject> memberString(builder.CreateForString(string, false));
  // The group is given plain pointers while the two unique_ptrs keep ownership.
  group.AddObject("p", member.get());
  group.AddObject("s", memberString.get());
  // The target's kinds, in the order of its first byte.
  const std::unique_ptr<Runtime::CDynamicObject> objects[] = {
      std::unique_ptr<Runtime::CDynamicObject>(builder.CreateForParam(param, false)),
      std::unique_ptr<Runtime::CDynamicObject>(builder.CreateForString(string, false)),
      std::unique_ptr<Runtime::CDynamicObject>(builder.CreateForCurve(curve, false)),
      std::unique_ptr<Runtime::CDynamicObject>(builder.CreateForSurface(surface, false)),
      std::unique_ptr<Runtime::CDynamicObject>(builder.CreateForCustomProperty(property, false)),
      std::unique_ptr<Runtime::CDynamicObject>(builder.CreateForObjectsGroup(group, false)),
  };
  // Runs parallel to the objects array: the position is both the kind byte and the index of the
  // name, so the two lists change together.
  const char* const names[] = {"param", "string", "curve", "surface", "property", "group"};
  for (int kind = 0; kind < 6; ++kind)
  {
    const std::string xml = ValueXml(*objects[kind]);
    Save(folder, std::string("seed-") + names[kind], xml, kind);
    // The incremental kinds follow the six plain ones: a curve is 2 when read plainly and 8
    // incrementally.
    Save(folder, std::string("seed-") + names[kind] + "-incremental", xml, kind + 6);
  }
  // The members are declared after the group and so destroyed before it. They are taken out first,
  // so that the group does not keep pointers to dead objects.
  group.RemoveObject("p");
  group.RemoveObject("s");
  // Kind 2 reads a curve, and the content names a class id that must be resolved first.
  Save(folder, "hostile-unknown-class",
       "<Export><content isNull=\"0\" type=\"{00000000-0000-0000-0000-0000000000AB}\"/></Export>", 2);
  // Kind 4 reads a custom property from a document that has no content element at all.
  Save(folder, "hostile-missing", "<Export/>", 4);
}

TEST(FuzzSeedsTest, WritesTheModelExposureSeeds)
{
  const char* corpus = std::getenv("KORVA_WRITE_FUZZ_SEEDS");
  // An ordinary test run has the variable unset and ends here without touching the disk.
  if (corpus == nullptr)
    GTEST_SKIP() << "set KORVA_WRITE_FUZZ_SEEDS to the corpus folder to write the seeds";
  const std::string root(corpus);
  WriteModelStateSeeds(root + "/ModelState");
  WriteDefineTableSeeds(root + "/DefineTable");
  WriteModelValueSeeds(root + "/ModelValue");
}
} // namespace
} // namespace Korva::AppEngine
