// Numbers read from data files: the paths below the root, and the number
// texts a preset may hold.

#include "Korva/AppEngine/ModelActions/PCA/PCADataFile.h"

#include "PCAActionsTestSupport.h"
#include "Support/TestFolder.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

namespace Korva::AppEngine::ModelActions {
namespace {
TEST(PCADataFile, NumberTexts)
{
  // The number at the start counts, after blanks, and what follows it is ignored: "7 dB" is 7,
  // "1,5" stops at the comma and "0x10" stops at the x. Text without a leading number gives 0, and
  // so do "nan", "inf" and an overflowing exponent, so no result is non-finite.
  const std::pair<const char*, double> cases[] = {
      {"0.5", 0.5}, {"  \t-2.25", -2.25}, {"+1.5e3x", 1500.0}, {"7 dB", 7.0}, {".25", 0.25}, {"", 0.0},    {"dB", 0.0},
      {"nan", 0.0}, {"inf", 0.0},         {"1e999", 0.0},      {"0x10", 0.0}, {"+-1", 0.0},  {"1,5", 1.0},
  };
  for (const auto& [text, number] : cases)
    EXPECT_EQ(PCADataFile::ParseNumber(text), number) << '"' << text << '"';
}

TEST(PCADataFile, PathsBelowTheRoot)
{
  tinyxml2::XMLDocument document;
  ASSERT_EQ(document.Parse(R"(<Preset version="3"><Params><Gain value="-6"/><Gain value="9"/>
                              <Pan><Deep value="0.5"/></Pan></Params></Preset>)"),
            tinyxml2::XML_SUCCESS);
  const tinyxml2::XMLElement& root = *document.RootElement();
  double value = 0.0;
  // The last part of a path names an attribute and the parts before it elements, so a single part
  // reads from the root itself.
  EXPECT_TRUE(PCADataFile::ReadNumber(root, "version", value));
  EXPECT_EQ(value, 3.0);
  // The first element of a name is taken.
  EXPECT_TRUE(PCADataFile::ReadNumber(root, "Params/Gain/value", value));
  EXPECT_EQ(value, -6.0);
  EXPECT_TRUE(PCADataFile::ReadNumber(root, "Params/Pan/Deep/value", value));
  EXPECT_EQ(value, 0.5);
  // The root's own name is not part of a path.
  for (const char* missing : {"Preset/Params/Gain/value", "Params/Mix/value", "Params/Gain/none", "", "Params/"})
    EXPECT_FALSE(PCADataFile::ReadNumber(root, missing, value)) << missing;
}

TEST(PCADataFile, LoadRefusesWhatIsNoDocument)
{
  Korva::Testing::CTestFolder folder;
  Testing::WriteDataFile(folder.Join("good.xml"), {{"Gain", 1.0}});
  // The temporary stream closes at the end of the statement, so the file is complete before it is
  // loaded.
  std::ofstream(folder.Join("broken.xml")) << "<Preset><Params>";
  std::ofstream(folder.Join("empty.xml"));
  {
    // One byte past the cap.
    std::ofstream big(folder.Join("big.xml"), std::ios::binary);
    // The tags add seven bytes to a filling as long as the cap. The document is well formed, so
    // only its size can cause the refusal.
    big << "<R>";
    big << std::string(PCADataFile::kMaxFileBytes, ' ');
    big << "</R>";
  }
  tinyxml2::XMLDocument document;
  EXPECT_TRUE(PCADataFile::Load(folder.Join("good.xml").c_str(), document));
  for (const char* name : {"broken.xml", "empty.xml", "big.xml", "absent.xml", ""})
  {
    // A new document for each file keeps one load from affecting the next.
    tinyxml2::XMLDocument other;
    EXPECT_FALSE(PCADataFile::Load(folder.Join(name).c_str(), other)) << name;
  }
}
} // namespace
} // namespace Korva::AppEngine::ModelActions
