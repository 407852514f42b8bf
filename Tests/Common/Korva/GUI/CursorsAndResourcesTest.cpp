// Cursors share their platform cursor by count; the resources manager
// caches named cursors beside the graphic caches, and its proxies empty
// that cache when they purge or go.
#include "Korva/GUI/Resources/CCursor.h"
#include "Korva/GUI/Resources/CResourcesManager.h"
#include "Korva/Graphics/Text/CFontManager.h"
#include "OffscreenWidgets.h"
#include "Platform/NativeGUI/Offscreen/COffscreenCursor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace Korva::GUI {
namespace {
using Testing::Offscreen;

TEST(Cursor, ClonesShareThePlatformCursorWhichIsReleasedOnce)
{
  // Counts are compared with this starting value, so platform cursors that are alive before the
  // test do not disturb the result.
  const int before = Offscreen().GetLiveCursorCount();
  auto* cursor = CCursor::Create(CCursor::kIBeam);
  ASSERT_NE(cursor, nullptr);
  ICursor* clone = cursor->Clone();
  EXPECT_EQ(clone->GetNativeCursor(), cursor->GetNativeCursor());
  EXPECT_EQ(Offscreen().GetLiveCursorCount(), before + 1);
  // The original goes first on purpose: the count stays at before + 1 because the clone still
  // holds its share, and falls back to before only when the clone is deleted too.
  delete cursor;
  EXPECT_EQ(clone->GetNativeCursor()->GetKind(), CCursor::kIBeam) << "the clone stays usable";
  EXPECT_EQ(Offscreen().GetLiveCursorCount(), before + 1);
  delete clone;
  EXPECT_EQ(Offscreen().GetLiveCursorCount(), before);
}

TEST(Cursor, ReplacingThePlatformCursorLeavesEarlierClonesAlone)
{
  std::unique_ptr<ICursor> cursor(CCursor::Create(CCursor::kHand));
  std::unique_ptr<ICursor> clone(cursor->Clone());
  cursor->SetNativeCursor(Platform::NativeGUI::GetNativeGUI().GetSystemCursor(CCursor::kCross));
  EXPECT_EQ(cursor->GetNativeCursor()->GetKind(), CCursor::kCross);
  EXPECT_EQ(clone->GetNativeCursor()->GetKind(), CCursor::kHand);
  // Unknown kinds give the arrow.
  EXPECT_EQ(std::unique_ptr<CCursor>(CCursor::Create(14))->GetNativeCursor()->GetKind(), CCursor::kNormal);
  // The temporary unique_ptr lives until the end of the full expression, so the platform cursor is
  // still there when GetKind reads it.
  EXPECT_EQ(std::unique_ptr<CCursor>(CCursor::Create(-3))->GetNativeCursor()->GetKind(), CCursor::kNormal);
}

// Clones made and dropped on several threads at once release the platform
// cursor exactly once (the ThreadSanitizer build checks the counts).
TEST(Cursor, ClonesMayComeAndGoOnAnyThread)
{
  const int before = Offscreen().GetLiveCursorCount();
  auto* cursor = CCursor::Create(CCursor::kWait);
  std::vector<std::thread> threads;
  // Four threads make and drop 2000 clones each, 8000 in all, from one cursor that stays alive
  // throughout.
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([cursor] {
      for (int i = 0; i < 2000; ++i)
        delete cursor->Clone();
    });
  // The joins must come before the delete below, or a running thread could clone a deleted cursor.
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(Offscreen().GetLiveCursorCount(), before + 1);
  delete cursor;
  EXPECT_EQ(Offscreen().GetLiveCursorCount(), before);
}

// A platform that loads named cursors: one load per name until a purge.
class NamedCursors : public ::testing::Test
{
protected:
  // The loadable names belong to the shared offscreen platform, not to the manager, so the
  // destructor must empty the list again; otherwise later tests would find "pen" loadable.
  NamedCursors() { Offscreen().SetLoadableCursorNames({"pen", "eraser"}); }
  ~NamedCursors() override { Offscreen().SetLoadableCursorNames({}); }
  CResourcesManager manager;
};

TEST_F(NamedCursors, AreLoadedOnceAndAgainAfterAPurge)
{
  // Null, empty and unknown names give null. These lookups come before loads is read, so they
  // cannot affect the differences checked below.
  EXPECT_EQ(manager.GetCursor(nullptr), nullptr);
  EXPECT_EQ(manager.GetCursor(""), nullptr);
  EXPECT_EQ(manager.GetCursor("missing"), nullptr);
  const int loads = Offscreen().GetCursorLoadCount();
  std::unique_ptr<ICursor> first(manager.GetCursor("pen"));
  std::unique_ptr<ICursor> second(manager.GetCursor("pen"));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetNativeCursor(), second->GetNativeCursor());
  EXPECT_EQ(Offscreen().GetCursorLoadCount(), loads + 1);
  manager.Purge(false);
  std::unique_ptr<ICursor> third(manager.GetCursor("pen"));
  EXPECT_EQ(Offscreen().GetCursorLoadCount(), loads + 2);
  // Comparing addresses is sound because first still holds the old platform cursor, so the new one
  // cannot reuse its memory.
  EXPECT_NE(third->GetNativeCursor(), first->GetNativeCursor());
  EXPECT_EQ(static_cast<Platform::NativeGUI::COffscreenCursor*>(first->GetNativeCursor())->GetName(), "pen")
      << "cursors handed out before the purge stay valid";
}

TEST_F(NamedCursors, AProxyTakesItsCursorsFromItsTargetAndEmptiesItsCacheWhenItGoes)
{
  const int loads = Offscreen().GetCursorLoadCount();
  {
    CResourcesManagerProxy proxy(manager);
    EXPECT_NE(&proxy.GetGraphicResourcesManager(), &manager.GetGraphicResourcesManager());
    // The caller owns each returned cursor and may drop it at once; the cache keeps the platform
    // cursor, so the manager's lookup on the next line needs no second load.
    delete proxy.GetCursor("eraser");
    delete manager.GetCursor("eraser");
    EXPECT_EQ(Offscreen().GetCursorLoadCount(), loads + 1) << "one cache, the target's";
    proxy.TrimToMemoryLimit();
    // This lookup shows that trimming through the proxy emptied the target's cache, and it fills
    // the cache again, so the third load after the block can come only from the proxy's
    // destruction.
    delete manager.GetCursor("eraser");
    EXPECT_EQ(Offscreen().GetCursorLoadCount(), loads + 2);
  }
  delete manager.GetCursor("eraser");
  EXPECT_EQ(Offscreen().GetCursorLoadCount(), loads + 3) << "the proxy's destruction purged the target's cursors";
}

TEST(ResourcesManager, IsOneForTheProcessAndFindsNoCursorWhereThePlatformHasNone)
{
  EXPECT_EQ(&GetResourcesManager(), &GetResourcesManager());
  // The name is loadable only while a NamedCursors fixture is alive, so here the lookup gives null
  // and there is nothing to delete.
  EXPECT_EQ(GetResourcesManager().GetCursor("pen"), nullptr);
  EXPECT_EQ(&GetFontManager(), &Graphics::CFontManager::GetInstance());
}

} // namespace
} // namespace Korva::GUI
