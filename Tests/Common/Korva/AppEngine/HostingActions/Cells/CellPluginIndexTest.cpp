/*
 * Table-driven checks of how a cell's plug-in index is worked out. A readable attribute comes
 * first; failing that, a property marked by its metadata as the product's own plug-in takes a
 * fixed place. Otherwise the digits of the property id decide, with -1 when they give no index.
 */
#include "Korva/AppEngine/HostingActions/Cells/CellPluginIndex.h"

#include "Korva/DataModel/Objects/Params/CMTSharedMetadata.h"

#include <gtest/gtest.h>

namespace Korva::AppEngine::HostingActions {
namespace {

TEST(CellPluginIndex, AttributeAndPropertyIdGiveTheCellsIndex)
{
  // "seven" is no number, so the id's 12 is used. The id with the prefix twice gives 12 from its
  // digits 1 and 2; 99999999999 exceeds a 32-bit int and gives -1.
  const struct
  {
    const char* attribute;
    const char* propertyId;
    int expected;
  } cases[] = {
      {nullptr, "dsp.input_property12", 12},
      {nullptr, "dsp.input_property0", 0},
      {"5", "dsp.input_property12", 5},
      {"true", "dsp.input_property12", 1},
      {"false", "dsp.input_property12", 0},
      {"seven", "dsp.input_property12", 12},
      {nullptr, "dsp.input_propertyX", -1},
      {nullptr, "cell.12", -1},
      {nullptr, "dsp.input_property", -1},
      {nullptr, "dsp.input_property1dsp.input_property2", 12},
      {nullptr, "dsp.input_property99999999999", -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DerivePluginIndex(ReadPluginIndexAttribute(c.attribute), c.propertyId, nullptr), c.expected)
        << (c.attribute != nullptr ? c.attribute : "(none)") << " " << c.propertyId;
}

TEST(CellPluginIndex, TheProductsOwnPluginTakesItsMacroPlace)
{
  DataModel::Objects::CMTSharedMetadata metadata;
  metadata.AddPrivateObjectMetadata();
  EXPECT_TRUE(IsSelfPluginProperty(&metadata));
  EXPECT_EQ(DerivePluginIndex(-1, "dsp.input_property66", &metadata), kSelfPluginMacroPlace);
  EXPECT_EQ(DerivePluginIndex(3, "dsp.input_property66", &metadata), 3) << "a configured index wins";
  DataModel::Objects::CMTSharedMetadata plain;
  EXPECT_EQ(DerivePluginIndex(-1, "dsp.input_property66", &plain), 66);
}

} // namespace
} // namespace Korva::AppEngine::HostingActions
