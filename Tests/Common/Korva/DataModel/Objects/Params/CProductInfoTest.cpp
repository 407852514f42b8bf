/*
 * Checks that product infos copy their texts from one another and how many change events a copy
 * fires. Some fields are announced on every copy, others only when their text differs, so the
 * expected counts depend on how target and source were prepared.
 */
#include "Korva/DataModel/Objects/Params/CProductInfo.h"

#include "Common/Korva/DataModel/DataModelTestSupport.h"

#include <gtest/gtest.h>

using namespace Korva::DataModel;
using Korva::DataModel::Testing::CEventCounter;
using Korva::DataModel::Objects::CProductInfo;

TEST(CProductInfo, BuiltEmptyAndCopiedFromAnotherProduct)
{
  CProductInfo empty;
  EXPECT_STREQ(empty.GetMaker(), "");
  EXPECT_STREQ(empty.GetShortName(), empty.GetName());
  CProductInfo source("Maker", "Product", "2.0", "(c) Maker", "About it");
  const CProductInfo copy(static_cast<const Objects::IConstProductInfo&>(source));
  EXPECT_STREQ(copy.GetMaker(), "Maker");
  // No short name was given to the source, so the product name stands in for it.
  EXPECT_STREQ(copy.GetShortName(), "Product");
  EXPECT_STREQ(copy.GetVersion(), "2.0");
  EXPECT_STREQ(copy.GetCopyright(), "(c) Maker");
  EXPECT_STREQ(copy.GetDescription(), "About it");
}

TEST(CProductInfo, CopyFromAnnouncesEveryFieldAndOnlyChangedMakerAndShortName)
{
  CProductInfo target("Maker", "Old", "1.0", nullptr, nullptr);
  // Makes the short name equal to the source's beforehand; the maker matches as well, so neither
  // adds an event below.
  target.SetShortName("Product");
  CProductInfo source("Maker", "Product", "2.0", "(c)", "Text");
  {
    CEventCounter events(target.GetChangeEvent());
    target.CopyFrom(static_cast<const Objects::IConstProductInfo&>(source));
    // Description, copyright, name, version and the final notice.
    EXPECT_EQ(events.Count(), 5);
  }
  EXPECT_STREQ(target.GetName(), "Product");
  EXPECT_STREQ(target.GetVersion(), "2.0");
  CProductInfo other("Other", "Else", nullptr, nullptr, nullptr);
  {
    CEventCounter events(target.GetChangeEvent());
    target = static_cast<const Objects::IConstProductInfo&>(other);
    // Maker and short name both differ this time: 5 + 2 = 7.
    EXPECT_EQ(events.Count(), 7);
  }
  EXPECT_STREQ(target.GetMaker(), "Other");
  EXPECT_STREQ(target.GetShortName(), "Else");
  EXPECT_STREQ(target.GetCopyright(), "");
}
