/*
 * Checks a cache from one path to another that holds 100 entries and is used from several threads.
 * Most tests work on a cache of their own; the one on formats uses the shared VST and VST3 caches,
 * so what it inserts outlives it.
 */
#include "Korva/Audio/PluginHost/Loaders/CPluginPathCache.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace Korva::Audio::PluginHost {
namespace {

TEST(CPluginPathCache, KeepsAHundredAndEvictsTheLeastRecentlyUsed)
{
  CPluginPathCache cache;
  for (int i = 0; i < 100; ++i)
    cache.Insert("/lost/" + std::to_string(i), "/found/" + std::to_string(i));
  std::string value;
  ASSERT_TRUE(cache.TryGet("/lost/0", value)); // now the most recent
  // This is the 101st key. From oldest to newest use the order is now 1, 2, up to 99, then 0, so
  // key 1 has to go.
  cache.Insert("/lost/100", "/found/100");
  EXPECT_EQ(cache.GetSize(), 100u);
  EXPECT_TRUE(cache.TryGet("/lost/0", value));
  EXPECT_FALSE(cache.TryGet("/lost/1", value));
  EXPECT_EQ(value, "/found/0"); // untouched by the miss
  EXPECT_TRUE(cache.TryGet("/lost/100", value));
}

TEST(CPluginPathCache, ReplacingKeepsTheSizeAndKeysAreCaseSensitive)
{
  CPluginPathCache cache;
  cache.Insert("/a/Synth.vst", "/b/Synth.vst");
  cache.Insert("/a/Synth.vst", "/c/Synth.vst");
  cache.Insert("/a/synth.vst", "/d/synth.vst");
  EXPECT_EQ(cache.GetSize(), 2u);
  std::string value;
  ASSERT_TRUE(cache.TryGet("/a/Synth.vst", value));
  EXPECT_EQ(value, "/c/Synth.vst");
}

TEST(CPluginPathCache, FormatsHaveTheirOwnCache)
{
  GetVST3PathCache().Insert("/only/vst3", "/x");
  std::string value;
  EXPECT_FALSE(GetVSTPathCache().TryGet("/only/vst3", value));
  EXPECT_NE(&GetVSTPathCache(), &GetVST3PathCache());
}

TEST(CPluginPathCache, ReadersAndWritersOnSeveralThreads)
{
  CPluginPathCache cache;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&cache, t] {
      std::string value;
      for (int i = 0; i < 500; ++i)
      {
        // Each thread cycles through 150 keys of its own, thread 2 through 2000 to 2149, which
        // makes 600 different keys in all.
        cache.Insert(std::to_string(t * 1000 + i % 150), "v");
        (void)cache.TryGet(std::to_string(i % 150), value);
      }
    });
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(cache.GetSize(), 100u);
}

} // namespace
} // namespace Korva::Audio::PluginHost
