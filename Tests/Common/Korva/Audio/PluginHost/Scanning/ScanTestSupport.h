/*
 * Helpers for the scanning tests: a message log that can be searched, shell commands run on files,
 * and functions that find, copy and read files. The log stores messages under a lock and searches
 * a copy of them. Paths go through Quoted before they become part of a command line. The shell
 * helpers need stat and xmllint on the machine that runs the tests.
 */
#pragma once

#include "Korva/Core/IMessageLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace Korva::Audio::PluginHost::Testing {

// Keeps every message, from any thread.
class CRecordingLog : public Core::IMessageLog
{
public:
  struct SMessage
  {
    int type;
    std::string text;
    unsigned level;
  };
  void AddMessage(int type, const char* text, unsigned level) override
  {
    const std::lock_guard<std::mutex> guard(m_lock);
    // A std::string must not be built from a null pointer, so a null text is kept as an empty one.
    m_messages.push_back({type, text != nullptr ? text : "", level});
  }
  // Returns a copy, so callers can walk it while other threads add messages. Count and Has rely on
  // this and must not hold m_lock when they call it, as a std::mutex cannot be locked twice by one
  // thread.
  std::vector<SMessage> GetMessages() const
  {
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_messages;
  }
  // Messages whose text starts with prefix.
  int Count(const std::string& prefix) const
  {
    const auto messages = GetMessages();
    return static_cast<int>(std::count_if(messages.begin(), messages.end(),
                                          [&](const SMessage& m) { return m.text.rfind(prefix, 0) == 0; }));
  }
  bool Has(const std::string& text) const
  {
    const auto messages = GetMessages();
    return std::any_of(messages.begin(), messages.end(), [&](const SMessage& m) { return m.text == text; });
  }

private:
  mutable std::mutex m_lock;
  std::vector<SMessage> m_messages;
};

// The standard output of a shell command.
inline std::string ShellOutput(const std::string& command)
{
  // Stays empty if the pipe cannot be opened, which looks the same as a command that prints
  // nothing.
  std::string output;
  if (FILE* pipe = ::popen(command.c_str(), "r"))
  {
    char buffer[4096];
    for (size_t read = 0; (read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
      output.append(buffer, read);
    ::pclose(pipe);
  }
  return output;
}

inline std::string Quoted(const std::string& path)
{
  // Nothing can be escaped inside single quotes, so a quote in the path closes the string, adds an
  // escaped quote and opens it again: it's becomes 'it'\''s'.
  std::string quoted = "'";
  for (const char c : path)
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// What `stat -c '%s-%Z-%Y'` prints for path, without its line end.
inline std::string StatSignature(const std::string& path)
{
  std::string output = ShellOutput("stat -c '%s-%Z-%Y' " + Quoted(path));
  while (!output.empty() && output.back() == '\n')
    output.pop_back();
  return output;
}

inline bool IsWellFormedXml(const std::string& path)
{
  // A missing xmllint also gives a non-zero status, so the answer is then false for every file.
  return std::system(("xmllint --noout " + Quoted(path) + " 2>/dev/null").c_str()) == 0;
}

// The record files below folder, sorted.
inline std::vector<std::string> FindRecords(const std::string& folder)
{
  std::vector<std::string> records;
  std::error_code error;
  // With the error code a folder that cannot be opened gives the end iterator, and so an empty
  // list instead of an exception.
  for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
       it != std::filesystem::recursive_directory_iterator(); ++it)
    if (it->path().extension() == ".plgnfo")
      records.push_back(it->path().string());
  // Directory order is unspecified; tests compare the list as a whole.
  std::sort(records.begin(), records.end());
  return records;
}

// Copies the test plug-in module ScanTest<name>.so into folder.
inline std::string CopyTestPlugin(const std::string& name, const std::string& folder)
{
  std::filesystem::create_directories(folder);
  const std::string target = folder + "/ScanTest" + name + ".so";
  std::filesystem::copy_file(std::string(KORVA_SCAN_TEST_PLUGIN_DIR) + "/ScanTest" + name + ".so", target,
                             std::filesystem::copy_options::overwrite_existing);
  return target;
}

inline std::string ReadWholeFile(const std::string& path)
{
  std::string text;
  if (FILE* file = std::fopen(path.c_str(), "rb"))
  {
    char buffer[4096];
    for (size_t read = 0; (read = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
      text.append(buffer, read);
    std::fclose(file);
  }
  return text;
}

} // namespace Korva::Audio::PluginHost::Testing
