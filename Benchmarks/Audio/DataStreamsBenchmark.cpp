// Save and load of a state of about 1000 named values, as a plug-in state or
// preset is saved: in an XML document (layout 0, text) and in the binary blob
// of an in-memory data object. Values are a mix of doubles, ints, bools and
// short texts, with one nested level every 50 values.
//
// Pairs "<case>/Korva" and "<case>/Std": XmlSave against tinyxml2's printer
// streaming the same model's values, named and formatted the same way, with
// no tree (the least any writer of the document does); XmlLoad against
// tinyxml2 parsing the same text and reading every value once (the least
// any reader of the document does); XmlSaveFromValues against tinyxml2 writing the same values
// into its own tree and printing it (the same work done with the library
// alone); XmlPrint is the save of a document already written against
// tinyxml2 printing the same tree, XmlPrintNodes the same once a read has
// made our document nodes; the blob cases against copying the same
// number of bytes (the ideal of a binary form). The large-level case reads every value of one
// level against tinyxml2 parsing the same text and reading each value once
// in document order; its time per value must stay flat as the level grows.
#include "Korva/Serialization/DataObjects/CMemDataObject.h"
#include "Korva/Serialization/Xml/CXmlDataObject.h"

#include "BenchmarkMain.h"

#include <tinyxml2.h>

#include <charconv>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Korva::Serialization::CMemDataObject;
using Korva::Serialization::CXmlDataObject;
using Korva::Serialization::IReadDataStream;
using Korva::Serialization::ISerializable;
using Korva::Serialization::IWriteDataStream;

constexpr int kValueCount = 1000;
constexpr int kValuesPerGroup = 50;

// One group of named values, written and read like a model object.
class CGroup : public virtual ISerializable
{
public:
  explicit CGroup(int first) : m_first(first) {}

  bool SerializeTo(IWriteDataStream& stream) const override
  {
    bool ok = true;
    for (int i = m_first; i < m_first + kValuesPerGroup; ++i)
    {
      const std::string name = "param" + std::to_string(i);
      switch (i % 4)
      {
      case 0: ok = stream.WriteDouble(name.c_str(), i * 0.001) && ok; break;
      case 1: ok = stream.WriteInt(name.c_str(), i) && ok; break;
      case 2: ok = stream.WriteBool(name.c_str(), i % 3 == 0) && ok; break;
      default: ok = stream.WriteString(name.c_str(), "a short text value") && ok; break;
      }
    }
    return ok;
  }

  bool DeSerializeFrom(const IReadDataStream& stream) override
  {
    bool ok = true;
    for (int i = m_first; i < m_first + kValuesPerGroup; ++i)
    {
      const std::string name = "param" + std::to_string(i);
      switch (i % 4)
      {
      case 0: ok = stream.ReadDouble(name.c_str(), m_double) && ok; break;
      case 1: ok = stream.ReadInt(name.c_str(), m_int) && ok; break;
      case 2: ok = stream.ReadBool(name.c_str(), m_bool) && ok; break;
      default:
      {
        char* text = nullptr;
        ok = stream.ReadString(name.c_str(), text) && ok;
        delete[] text;
      }
      }
    }
    return ok;
  }

private:
  int m_first;
  double m_double = 0;
  int m_int = 0;
  bool m_bool = false;
};

std::vector<CGroup> MakeState()
{
  std::vector<CGroup> groups;
  for (int first = 0; first < kValueCount; first += kValuesPerGroup)
    groups.emplace_back(first);
  return groups;
}

bool WriteState(IWriteDataStream& stream, const std::vector<CGroup>& groups)
{
  bool ok = true;
  for (size_t g = 0; g < groups.size(); ++g)
    ok = stream.WriteObject(("group" + std::to_string(g)).c_str(), groups[g]) && ok;
  return ok;
}

bool ReadState(const IReadDataStream& stream, std::vector<CGroup>& groups)
{
  bool ok = true;
  for (size_t g = 0; g < groups.size(); ++g)
    ok = stream.ReadObject(("group" + std::to_string(g)).c_str(), groups[g]) && ok;
  return ok;
}

std::string SaveXml(const std::vector<CGroup>& groups)
{
  CXmlDataObject document("Preset", 0);
  WriteState(document, groups);
  char* text = nullptr;
  document.SaveToString(text);
  std::unique_ptr<char[]> owner(text);
  return text;
}

void BM_XmlSave(benchmark::State& state)
{
  const std::vector<CGroup> groups = MakeState();
  size_t bytes = 0;
  for (auto _ : state)
  {
    const std::string text = SaveXml(groups);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_XmlSave)->Name("XmlSave/Korva")->Unit(benchmark::kMicrosecond);

// The least any writer of the document does: the same model's values, named
// and formatted as the data object names and formats them, streamed through
// tinyxml2's printer in the order they come (an attribute per value, an
// element per object), with no tree, no lookups and no check for a name
// written twice. Only for this benchmark's model, which writes every value
// of a level before its objects.
class CPrinterStream : public IWriteDataStream
{
public:
  explicit CPrinterStream(tinyxml2::XMLPrinter& printer) : m_printer(printer) {}

  bool WriteBool(const char* name, const bool& value) override { return Push(name, value ? "1" : "0"); }
  bool WriteInt(const char* name, const int& value) override { return PushNumber(name, value); }
  bool WriteInt64(const char* name, const int64_t& value) override { return PushNumber(name, value); }
  bool WriteFloat(const char* name, const float& value) override
  {
    return PushNumber(name, value, std::chars_format::general, 9);
  }
  bool WriteDouble(const char* name, const double& value) override
  {
    return PushNumber(name, value, std::chars_format::general, 17);
  }
  bool WriteString(const char* name, const char* value) override { return Push(name, value); }
  bool WriteData(const char*, const void*, uint64_t) override { return false; }
  bool WriteObject(const char* name, const Korva::Serialization::ISerialize& object) override
  {
    m_printer.OpenElement(name, true);
    const bool written = object.SerializeTo(*this);
    m_printer.CloseElement(true);
    return written;
  }
  const void* GetContext() const override { return nullptr; }

private:
  bool Push(const char* name, const char* value)
  {
    m_printer.PushAttribute(name, value);
    return true;
  }
  template <class T, class... Format>
  bool PushNumber(const char* name, T value, Format... format)
  {
    char digits[64];
    *std::to_chars(digits, digits + sizeof digits - 1, value, format...).ptr = '\0';
    return Push(name, digits);
  }

  tinyxml2::XMLPrinter& m_printer;
};

std::string StreamXml(const std::vector<CGroup>& groups)
{
  tinyxml2::XMLPrinter printer(nullptr, true);
  printer.PushDeclaration("xml version=\"1.0\" encoding=\"UTF-8\"");
  printer.OpenElement("Preset", true);
  CPrinterStream stream(printer);
  WriteState(stream, groups);
  printer.CloseElement(true);
  return std::string(printer.CStr(), static_cast<size_t>(printer.CStrSize() - 1));
}

void BM_XmlStreamStd(benchmark::State& state)
{
  const std::vector<CGroup> groups = MakeState();
  if (StreamXml(groups) != SaveXml(groups))
    state.SkipWithError("the streamed document differs from the saved one");
  size_t bytes = 0;
  for (auto _ : state)
  {
    const std::string text = StreamXml(groups);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_XmlStreamStd)->Name("XmlSave/Std")->Unit(benchmark::kMicrosecond);

// tinyxml2 printing the same document, already built.
void BM_XmlPrintStd(benchmark::State& state)
{
  const std::string text = SaveXml(MakeState());
  tinyxml2::XMLDocument document;
  document.Parse(text.c_str(), text.size());
  for (auto _ : state)
  {
    tinyxml2::XMLPrinter printer(nullptr, true);
    document.Print(&printer);
    benchmark::DoNotOptimize(printer.CStr());
  }
}

// Saving the document alone, already written, through the data object: a
// document only written keeps its values as printed text, so this is the
// joining of those texts; tinyxml2 prints the same document from its tree.
void BM_XmlPrint(benchmark::State& state)
{
  CXmlDataObject document("Preset", 0);
  WriteState(document, MakeState());
  size_t bytes = 0;
  for (auto _ : state)
  {
    char* text = nullptr;
    document.SaveToString(text);
    const std::unique_ptr<char[]> owner(text);
    bytes = std::char_traits<char>::length(text);
    benchmark::DoNotOptimize(text);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_XmlPrint)->Name("XmlPrint/Korva")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_XmlPrintStd)->Name("XmlPrint/Std")->Unit(benchmark::kMicrosecond);

// The same document once a read has turned what was written ahead into
// nodes: our printer walking the tree against tinyxml2 walking its own.
void BM_XmlPrintNodes(benchmark::State& state)
{
  CXmlDataObject document("Preset", 0);
  WriteState(document, MakeState());
  if (document.HasValue("none"))
    state.SkipWithError("the document holds a value never written");
  for (auto _ : state)
  {
    char* text = nullptr;
    document.SaveToString(text);
    const std::unique_ptr<char[]> owner(text);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_XmlPrintNodes)->Name("XmlPrintNodes/Korva")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_XmlPrintStd)->Name("XmlPrintNodes/Std")->Unit(benchmark::kMicrosecond);

// The values formatted as the data object formats them, each written into
// tinyxml2's own tree (an element per group, an attribute per value), and the
// tree printed.
std::string FormattedValue(int i)
{
  char digits[64];
  switch (i % 4)
  {
  case 0:
  {
    const auto end = std::to_chars(digits, digits + sizeof digits, i * 0.001, std::chars_format::general, 17).ptr;
    return std::string(digits, end);
  }
  case 1: return std::to_string(i);
  case 2: return i % 3 == 0 ? "1" : "0";
  default: return "a short text value";
  }
}

void BM_XmlSaveFromValuesStd(benchmark::State& state)
{
  size_t bytes = 0;
  for (auto _ : state)
  {
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    document.InsertEndChild(document.NewDeclaration());
    tinyxml2::XMLElement* root = document.NewElement("Preset");
    document.InsertEndChild(root);
    for (int first = 0, group = 0; first < kValueCount; first += kValuesPerGroup, ++group)
    {
      tinyxml2::XMLElement* element = document.NewElement(("group" + std::to_string(group)).c_str());
      root->InsertEndChild(element);
      for (int i = first; i < first + kValuesPerGroup; ++i)
      {
        const std::string name = "param" + std::to_string(i);
        element->SetAttribute(name.c_str(), FormattedValue(i).c_str());
      }
    }
    tinyxml2::XMLPrinter printer(nullptr, true);
    document.Print(&printer);
    const std::string text(printer.CStr());
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_XmlSave)->Name("XmlSaveFromValues/Korva")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_XmlSaveFromValuesStd)->Name("XmlSaveFromValues/Std")->Unit(benchmark::kMicrosecond);

void BM_XmlLoad(benchmark::State& state)
{
  std::vector<CGroup> groups = MakeState();
  const std::string text = SaveXml(groups);
  for (auto _ : state)
  {
    CXmlDataObject document("Preset", 0);
    const bool ok = document.LoadFromString(text.c_str(), text.size()) && ReadState(document, groups);
    if (!ok)
      state.SkipWithError("the document did not read back");
  }
}
BENCHMARK(BM_XmlLoad)->Name("XmlLoad/Korva")->Unit(benchmark::kMicrosecond);

// tinyxml2 parsing the same text.
void BM_XmlParseStd(benchmark::State& state)
{
  const std::string text = SaveXml(MakeState());
  for (auto _ : state)
  {
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    benchmark::DoNotOptimize(document.Parse(text.c_str(), text.size()));
  }
}

// tinyxml2 parsing the same text and reading every value once, walking each
// group's attributes in document order and parsing the numbers as the data
// object does: the least any reader of the document does. Reading a value
// is part of the work: tinyxml2 turns a name or value into its text (the
// references resolved, the end marked) only when it is first asked for.
template <class T>
void ParseValue(const char* text, T& value)
{
  std::from_chars(text, text + std::strlen(text), value);
}

void BM_XmlParseAndReadStd(benchmark::State& state)
{
  const std::string text = SaveXml(MakeState());
  for (auto _ : state)
  {
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (document.Parse(text.c_str(), text.size()) != tinyxml2::XML_SUCCESS)
      state.SkipWithError("the document did not parse");
    double number = 0;
    int integer = 0;
    size_t textBytes = 0;
    int i = 0;
    for (const tinyxml2::XMLElement* group = document.RootElement()->FirstChildElement(); group != nullptr;
         group = group->NextSiblingElement())
      for (const tinyxml2::XMLAttribute* a = group->FirstAttribute(); a != nullptr; a = a->Next(), ++i)
      {
        benchmark::DoNotOptimize(a->Name());
        switch (i % 4)
        {
        case 0: ParseValue(a->Value(), number); break;
        case 1: ParseValue(a->Value(), integer); break;
        case 2: ParseValue(a->Value(), number); break;
        default: textBytes += std::strlen(a->Value()); break;
        }
      }
    benchmark::DoNotOptimize(number);
    benchmark::DoNotOptimize(integer);
    benchmark::DoNotOptimize(textBytes);
  }
}
BENCHMARK(BM_XmlParseAndReadStd)->Name("XmlLoad/Std")->Unit(benchmark::kMicrosecond);
// tinyxml2's parse alone, which any reader built on it runs.
BENCHMARK(BM_XmlLoad)->Name("XmlLoadParseOnly/Korva")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_XmlParseStd)->Name("XmlLoadParseOnly/Std")->Unit(benchmark::kMicrosecond);

// Copying as many bytes as the blob holds.
void BM_BlobCopyStd(benchmark::State& state)
{
  CMemDataObject source;
  WriteState(source, MakeState());
  std::vector<uint8_t> blob(source.GetBinarySize());
  std::vector<uint8_t> copy(blob.size());
  for (auto _ : state)
  {
    std::memcpy(copy.data(), blob.data(), blob.size());
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(BM_BlobCopyStd)->Name("BlobSave/Std")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlobCopyStd)->Name("BlobLoad/Std")->Unit(benchmark::kMicrosecond);



void BM_BlobSave(benchmark::State& state)
{
  const std::vector<CGroup> groups = MakeState();
  std::vector<uint8_t> blob;
  for (auto _ : state)
  {
    CMemDataObject object;
    WriteState(object, groups);
    blob.resize(object.GetBinarySize());
    uint64_t written = 0;
    object.WriteBinary(blob.data(), written);
    benchmark::DoNotOptimize(blob.data());
  }
  state.counters["bytes"] = static_cast<double>(blob.size());
}
BENCHMARK(BM_BlobSave)->Name("BlobSave/Korva")->Unit(benchmark::kMicrosecond);

void BM_BlobLoad(benchmark::State& state)
{
  std::vector<CGroup> groups = MakeState();
  CMemDataObject source;
  WriteState(source, groups);
  std::vector<uint8_t> blob(source.GetBinarySize());
  uint64_t written = 0;
  source.WriteBinary(blob.data(), written);
  for (auto _ : state)
  {
    CMemDataObject object;
    uint64_t size = blob.size();
    const bool ok = object.ReadBinary(blob.data(), size) && ReadState(object, groups);
    if (!ok)
      state.SkipWithError("the blob did not read back");
  }
}
BENCHMARK(BM_BlobLoad)->Name("BlobLoad/Korva")->Unit(benchmark::kMicrosecond);

// Reading every value of one level of n values: a loaded preset whose list
// of items is large, or a hostile document built to stall its reader. The
// time per value must stay flat as n grows.
void BM_XmlReadLargeLevel(benchmark::State& state)
{
  const int count = static_cast<int>(state.range(0));
  const int layout = static_cast<int>(state.range(1));
  CXmlDataObject source("Preset", layout);
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i)
  {
    names.push_back("item" + std::to_string(i));
    source.WriteInt(names.back().c_str(), i);
  }
  char* text = nullptr;
  source.SaveToString(text);
  const std::unique_ptr<char[]> owned(text);
  const size_t length = std::char_traits<char>::length(text);
  for (auto _ : state)
  {
    CXmlDataObject document("Preset", layout);
    document.LoadFromString(text, length);
    int sum = 0;
    for (const std::string& name : names)
    {
      int value = 0;
      document.ReadInt(name.c_str(), value);
      sum += value;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * count);
}
// tinyxml2 parsing the same text and reading every value once, walking the
// level in document order: the least any reader of the level does.
void BM_XmlReadLargeLevelStd(benchmark::State& state)
{
  const int count = static_cast<int>(state.range(0));
  const int layout = static_cast<int>(state.range(1));
  CXmlDataObject source("Preset", layout);
  for (int i = 0; i < count; ++i)
    source.WriteInt(("item" + std::to_string(i)).c_str(), i);
  char* text = nullptr;
  source.SaveToString(text);
  const std::unique_ptr<char[]> owned(text);
  const size_t length = std::char_traits<char>::length(text);
  for (auto _ : state)
  {
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    document.Parse(text, length);
    const tinyxml2::XMLElement* root = document.RootElement();
    int sum = 0;
    if (layout == 0)
      for (const tinyxml2::XMLAttribute* a = root->FirstAttribute(); a != nullptr; a = a->Next())
        sum += a->IntValue();
    else
      for (const tinyxml2::XMLElement* e = root->FirstChildElement(); e != nullptr; e = e->NextSiblingElement())
        sum += e->IntText();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * count);
}

void LargeLevels(benchmark::internal::Benchmark* benchmark)
{
  benchmark->ArgsProduct({{1000, 8000}, {0}})->ArgsProduct({{1000, 10000, 100000}, {1, 2}});
  benchmark->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_XmlReadLargeLevel)->Name("XmlReadLargeLevel/Korva")->Apply(LargeLevels);
BENCHMARK(BM_XmlReadLargeLevelStd)->Name("XmlReadLargeLevel/Std")->Apply(LargeLevels);

} // namespace

KORVA_PAIRED_BENCHMARK_MAIN("Korva / Std (tinyxml2 alone on the same document; a plain copy of the blob's bytes), "
                            "printed after the table. Our XML save and load include building or reading every "
                            "value: XmlSave sets them against tinyxml2's printer streaming the same values from "
                            "the same model (no tree, no lookups, no check for a name written twice), XmlLoad "
                            "against tinyxml2 parsing the text and reading every value once (XmlLoadParseOnly: "
                            "parsing only), XmlPrint the save of a written document against tinyxml2 printing "
                            "the same tree (XmlPrintNodes: once a read made our document nodes), XmlSaveFromValues against tinyxml2 writing the same values into its "
                            "own tree and printing it, XmlReadLargeLevel against tinyxml2 parsing and reading each "
                            "value once in order; the blob ratios show what naming and typing each value costs "
                            "over the bare bytes.")
