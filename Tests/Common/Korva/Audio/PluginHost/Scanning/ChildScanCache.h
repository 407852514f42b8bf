#pragma once

#include "Common/Korva/Audio/PluginHost/Scanning/ScanTestSupport.h"
#include "Korva/Audio/PluginHost/Scanning/CPluginScanLauncher.h"
#include "Korva/Audio/PluginHost/Scanning/CPluginsScanner.h"
#include "Korva/Audio/PluginHost/Scanning/ScanLists.h"
#include "Korva/Audio/PluginHost/Scanning/ScanRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace Korva::Audio::PluginHost::Testing {

// The scan cache of one format's tests, filled by scans through a RunLib
// child as the host runs them: its list, its log and its records.
class CChildScanCache
{
public:
  CChildScanCache(std::string outputFolder, const char* listName, const char* formatFolder)
      : m_out(std::move(outputFolder)), m_listName(listName), m_formatFolder(m_out + "/Plugins/" + formatFolder)
  {}

  // One scan by the child program (vstPaths: its VST2 folders); no plug-in
  // may bring the child down.
  EPluginScanOutcome Scan(const char* program, const std::string& vstPaths) const
  {
    CPluginScanLauncher launcher;
    launcher.SetProgram({program, "--RunLib"});
    launcher.SetOutputFolder(m_out.c_str());
    launcher.SetVSTPaths(vstPaths.c_str());
    launcher.SetPluginTimeLimit(60);
    launcher.Start();
    EXPECT_TRUE(launcher.Wait(180000));
    EXPECT_EQ(launcher.GetLaunchCount(), 1) << Log();
    return launcher.GetOutcome();
  }
  CScannedList List() const
  {
    CScannedList list;
    EXPECT_TRUE(ReadScannedList((m_out + "/" + m_listName).c_str(), list));
    return list;
  }
  std::string Log() const { return ReadWholeFile(m_out + "/" + ScanCache::kLogFile); }
  bool Logged(const std::string& line) const { return Log().find(line) != std::string::npos; }
  std::vector<std::string> Records() const { return FindRecords(m_formatFolder); }
  // The file each record names, read back without opening anything; sorted.
  std::vector<std::string> RecordedFiles() const
  {
    std::vector<std::string> files;
    const PlugDataLoader loader;
    for (const std::string& record : Records())
    {
      const std::unique_ptr<CCloningPluginPropertyValueFactory> read(loader.Load(record.c_str()));
      EXPECT_NE(read, nullptr) << record;
      if (read != nullptr)
        files.emplace_back(read->GetPath());
    }
    std::sort(files.begin(), files.end());
    return files;
  }

private:
  std::string m_out;
  std::string m_listName;
  std::string m_formatFolder;
};

} // namespace Korva::Audio::PluginHost::Testing
