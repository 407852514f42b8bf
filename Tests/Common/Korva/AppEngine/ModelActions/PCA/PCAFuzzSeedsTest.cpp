// Writes the seed corpus of the PCA value's fuzz target with our own writer,
// and stored values that a read must refuse, when KORVA_WRITE_FUZZ_SEEDS
// names the corpus folder.

#include "Korva/AppEngine/ModelActions/PCA/CPCADataPropertyValue.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"
#include "Korva/Serialization/Xml/CXmlDataObject.h"
#include "Korva/System/Files/FileSystem.h"

#include "PCAActionsTestSupport.h"
#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace Korva::AppEngine::ModelActions {
namespace {
// Writes the stream's binary form to a file. The function returns void because ASSERT_TRUE needs
// that; a failed assertion leaves this function only, and the caller goes on.
void Save(const std::string& folder, const std::string& name, const Serialization::CMemDataObject& stream)
{
  std::vector<char> bytes(stream.GetBinarySize());
  uint64_t size = bytes.size();
  ASSERT_TRUE(stream.WriteBinary(bytes.data(), size));
  std::ofstream(folder + "/" + name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(size));
}

void SaveValue(const std::string& folder, const std::string& name, int items, int variables, unsigned seed)
{
  // The fixed seed makes the generator repeat its sequence, so a further run with the same
  // standard library writes the same values.
  std::mt19937 generator(seed);
  std::uniform_real_distribution<double> position(0.0, 1.0);
  CPCADataPropertyValue value;
  // The count has to be set before the first item, as AddItem receives a bare pointer and no
  // length.
  value.GetModel().SetVariablesCount(variables);
  std::vector<double> row(variables);
  for (int item = 0; item < items; ++item)
  {
    for (double& cell : row)
      cell = position(generator);
    ASSERT_TRUE(value.GetModel().AddItem(row.data()));
  }
  Serialization::CMemDataObject stream;
  ASSERT_TRUE(value.SerializeTo(stream));
  Save(folder, name + ".bin", stream);
  // The same value is saved in both forms, so the corpus covers the binary and the XML reader.
  Serialization::CXmlDataObject document;
  ASSERT_TRUE(value.SerializeTo(document));
  ASSERT_TRUE(document.SaveToFile((folder + "/" + name + ".xml").c_str()));
}

TEST(PCAFuzzSeeds, WritesThePCAValueSeeds)
{
  // An ordinary test run leaves the variable unset and writes nothing.
  const char* corpus = std::getenv("KORVA_WRITE_FUZZ_SEEDS");
  if (corpus == nullptr)
    GTEST_SKIP() << "set KORVA_WRITE_FUZZ_SEEDS to the corpus folder to write the seeds";
  const std::string folder = std::string(corpus) + "/PCAValue";
  ASSERT_TRUE(System::CreateFolderRecursive(folder.c_str()));
  SaveValue(folder, "empty", 0, 0, 1);
  SaveValue(folder, "one-item", 1, 3, 2);
  SaveValue(folder, "three-items", 3, 2, 3);
  SaveValue(folder, "twelve-items", 12, 6, 4);

  // Counts that disagree with the block, and counts past the caps.
  Serialization::CMemDataObject shortBlock;
  // Three variables for two items need six numbers, 48 bytes, but the block holds five, 40 bytes.
  shortBlock.WriteInt64("variables_count", 3);
  shortBlock.WriteInt64("values_count", 2);
  const double cells[5] = {0.1, 0.2, 0.3, 0.4, 0.5};
  shortBlock.WriteData("binary_data", cells, sizeof(cells));
  Save(folder, "short-block.bin", shortBlock);
  Serialization::CMemDataObject huge;
  // The cast comes before the shift because a 32-bit int cannot be shifted by 40. The product of
  // both counts, 2 to the power 80, does not fit in 64 bits either, and no block follows.
  huge.WriteInt64("variables_count", int64_t(1) << 40);
  huge.WriteInt64("values_count", int64_t(1) << 40);
  Save(folder, "huge-counts.bin", huge);

  // Data files: the paths, a NUL, then a preset as a skin's folder holds it.
  const std::string files = std::string(corpus) + "/PCADataFile";
  ASSERT_TRUE(System::CreateFolderRecursive(files.c_str()));
  Korva::Testing::CTestFolder scratch;
  Testing::WriteDataFile(scratch.Join("preset.xml"), {{"Gain", -6.5}, {"Pan", 0.25}, {"Mix", 1e-3}});
  std::ifstream preset(scratch.Join("preset.xml"));
  // The extra parentheses around the first iterator keep the line from being parsed as a function
  // declaration.
  const std::string document((std::istreambuf_iterator<char>(preset)), std::istreambuf_iterator<char>());
  const std::pair<const char*, std::string> seeds[] = {
      {"preset", "Params/Gain/value;Params/Pan/value;Params/Mix/value"},
      {"missing-element", "Params/Gain/value;Params/Nothing/value;Params/Mix/none"},
      {"root-attribute", "version;Params"},
      {"empty-fields", ";;Params/Gain/value;"},
  };
  for (const auto& [name, paths] : seeds)
  {
    std::ofstream file(files + "/" + name, std::ios::binary);
    // The NUL is streamed as a single character, so it reaches the file as a byte that parts the
    // paths from the document.
    file << paths << '\0' << document;
  }
  // Each path names an attribute of the root, and each attribute holds a different number text: a
  // sign and exponent with a trailing letter, "nan", hexadecimal, an overflow, a bare leading
  // point and an empty text. The NUL stands outside the literals, as streaming a literal stops at
  // its first NUL.
  std::ofstream(files + "/numbers", std::ios::binary)
      << "a;b;c;d;e;f" << '\0' << R"(<R a="  +1.5e3x" b="nan" c="0x10" d="1e999" e="-.25" f=""/>)";
}
} // namespace
} // namespace Korva::AppEngine::ModelActions
