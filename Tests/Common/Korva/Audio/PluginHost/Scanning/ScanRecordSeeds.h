#pragma once

#include "Korva/Audio/PluginHost/Values/IAudioPluginPropertyValue.h"
#include "Korva/Audio/PluginHost/Scanning/ScanRecords.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace Korva::Audio::PluginHost::Testing {

// The record fuzz target's oracle only runs on records that load: each seed
// whose file name starts with prefix (one host's records) loads, unopened,
// as a value of that host's class. Answers how many seeds it checked.
inline int CheckHostRecordSeeds(const std::string& prefix, const char* classId)
{
  const PlugDataLoader loader;
  int seeds = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::string(KORVA_TEST_SOURCE_DIR) + "/../Fuzz/Corpus/ScanRecord"))
  {
    if (entry.path().filename().string().rfind(prefix, 0) != 0)
      continue;
    ++seeds;
    const std::unique_ptr<CCloningPluginPropertyValueFactory> view(loader.Load(entry.path().c_str()));
    EXPECT_NE(view, nullptr) << entry.path();
    if (view == nullptr)
      continue;
    EXPECT_NE(view->GetValue().GetInterface(classId), nullptr) << entry.path();
    EXPECT_EQ(view->GetValue().GetPlugin(), nullptr) << entry.path();
  }
  return seeds;
}

} // namespace Korva::Audio::PluginHost::Testing
