#include "SkinUITestSupport.h"

#include <gtest/gtest.h>

namespace Korva::AppEngine {
namespace {
using Testing::CLoadedSkin;

TEST(CSkinUIFactory, SkinElementHandsItsSettingsToTheSkinWidget)
{
  CLoadedSkin skin;
  ASSERT_TRUE(skin.Load("<SKIN name='Demo' author='Ann' comment='c' language_version='1.1' width='200' "
                        "height='100' background_color='#102030' refresh_priority='high'/>"))
      << skin.AllMessages();
  EXPECT_EQ(skin.widget.GetName(), "Demo");
  EXPECT_EQ(skin.widget.GetAuthor(), "Ann");
  EXPECT_EQ(skin.widget.GetEngineVersion(), "2.7.4");
  EXPECT_EQ(skin.widget.GetLanguageVersion(), "1.1");
  EXPECT_EQ(skin.widget.GetRefreshPriority(), 2);
  ASSERT_NE(skin.Root(), nullptr);
  EXPECT_EQ(skin.Root()->GetSize(), Core::C2DSize(200, 100));
}
} // namespace
} // namespace Korva::AppEngine
