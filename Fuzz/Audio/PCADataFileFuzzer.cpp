// The data files of the PCA analysis (presets and other XML documents a
// skin points at), read one number per parameter path. Input: the paths
// (';'-separated), a NUL, then the document.
//
// Every number read is finite and, where the C library's strtod reads a
// finite decimal number from the same attribute text, the same number; a
// document rebuilt from the numbers read (each path's elements made where
// missing, each number written back with 17 digits) reads back the same
// numbers at the same paths.

#include "FuzzCheck.h"
#include "SplitInput.h"

#include "Korva/AppEngine/ModelActions/PCA/PCADataFile.h"

#include <tinyxml2.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace PCADataFile = Korva::AppEngine::ModelActions::PCADataFile;

namespace {
struct SRead
{
  std::string path;
  double value;
};

std::vector<std::string> SplitPaths(const std::string& text)
{
  std::vector<std::string> paths;
  std::size_t start = 0;
  while (start <= text.size() && paths.size() < 64)
  {
    const std::size_t end = std::min(text.find(';', start), text.size());
    paths.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return paths;
}

// The attribute text a path names, or null.
const char* AttributeText(const tinyxml2::XMLElement& root, std::string_view path)
{
  const tinyxml2::XMLElement* element = &root;
  for (std::size_t slash = path.find('/'); slash != std::string_view::npos; slash = path.find('/'))
  {
    element = element->FirstChildElement(std::string(path.substr(0, slash)).c_str());
    if (element == nullptr)
      return nullptr;
    path.remove_prefix(slash + 1);
  }
  return element->Attribute(std::string(path).c_str());
}

void CheckAgainstStrtod(const char* text, double value)
{
  // strtod also reads hexadecimal numbers, which are no decimal numbers.
  const char* digits = text;
  while (*digits == ' ' || (*digits >= '\t' && *digits <= '\r'))
    ++digits;
  if (*digits == '+' || *digits == '-')
    ++digits;
  if (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
    return;
  errno = 0;
  char* end = nullptr;
  const double expected = std::strtod(text, &end);
  if (end != text && errno == 0 && std::isfinite(expected))
    KORVA_FUZZ_CHECK(value == expected);
}

// Makes the elements of path below root where missing and sets the
// attribute; false for a path whose names are no XML names.
bool WriteBack(tinyxml2::XMLDocument& document, tinyxml2::XMLElement& root, std::string_view path, double value)
{
  tinyxml2::XMLElement* element = &root;
  for (std::size_t slash = path.find('/'); slash != std::string_view::npos; slash = path.find('/'))
  {
    const std::string name(path.substr(0, slash));
    tinyxml2::XMLElement* child = element->FirstChildElement(name.c_str());
    if (child == nullptr)
      child = element->InsertNewChildElement(name.c_str());
    element = child;
    path.remove_prefix(slash + 1);
  }
  char text[40];
  std::snprintf(text, sizeof(text), "%.17g", value);
  element->SetAttribute(std::string(path).c_str(), text);
  (void)document;
  return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const auto [pathsText, xml] = Korva::Fuzzing::SplitAtNul(data, size);
  tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
  if (document.Parse(xml.c_str(), xml.size()) != tinyxml2::XML_SUCCESS || document.RootElement() == nullptr)
    return 0;
  std::vector<SRead> reads;
  for (const std::string& path : SplitPaths(pathsText))
  {
    double value = -1.0;
    if (!PCADataFile::ReadNumber(*document.RootElement(), path, value))
      continue;
    KORVA_FUZZ_CHECK(std::isfinite(value));
    const char* text = AttributeText(*document.RootElement(), path);
    KORVA_FUZZ_CHECK(text != nullptr);
    CheckAgainstStrtod(text, value);
    reads.push_back({path, value});
  }

  tinyxml2::XMLDocument rebuilt;
  tinyxml2::XMLElement* root = rebuilt.NewElement(document.RootElement()->Name());
  rebuilt.InsertEndChild(root);
  for (const SRead& read : reads)
    WriteBack(rebuilt, *root, read.path, read.value);
  tinyxml2::XMLPrinter printer;
  rebuilt.Print(&printer);
  tinyxml2::XMLDocument reread;
  if (reread.Parse(printer.CStr()) != tinyxml2::XML_SUCCESS)
    return 0; // names the writer cannot spell as XML
  // A later path may rewrite a number an earlier one read; the last wins.
  for (auto read = reads.rbegin(); read != reads.rend(); ++read)
  {
    double value = 0.0;
    KORVA_FUZZ_CHECK(PCADataFile::ReadNumber(*reread.RootElement(), read->path, value));
    bool overwritten = false;
    for (auto later = reads.rbegin(); later != read; ++later)
      overwritten = overwritten || later->path == read->path;
    if (!overwritten)
      KORVA_FUZZ_CHECK(value == read->value);
  }
  return 0;
}
