/*
 * Reads and writes the two text records of a scan: the list of plug-in files and the file in
 * progress. Both hold one record per line with TAB-separated, escaped fields, and share the same
 * formatting and field splitting. Lists are appended line by line and flushed, while the
 * in-progress record is overwritten in place at the start of its file. Readers therefore take
 * every line of a list, but only the first line of an in-progress file.
 */
#include "Korva/Audio/PluginHost/Scanning/ScanLists.h"

#include "Korva/System/Files/WholeFiles.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Korva::Audio::PluginHost {
namespace {
constexpr std::string_view kFailedMark = "failed";

// TAB and newline would otherwise split a field or end the record; the backslash is doubled so
// that a path holding a real backslash and t is not read back as a TAB.
void AppendEscaped(std::string& line, std::string_view text)
{
  for (const char c : text)
  {
    switch (c)
    {
    case '\\': line += "\\\\"; break;
    case '\t': line += "\\t"; break;
    case '\n': line += "\\n"; break;
    case '\r': line += "\\r"; break;
    default: line += c; break;
    }
  }
}

// The reverse of AppendEscaped. A backslash before any other byte, or at the
// end, stands for itself, so lists written before paths were escaped still
// read their plain paths back.
std::string Unescape(std::string_view field)
{
  // A field ends at a NUL byte, which also leaves '\0' free to mean "no next byte" below.
  field = field.substr(0, field.find('\0'));
  std::string text;
  text.reserve(field.size());
  for (size_t i = 0; i < field.size(); ++i)
  {
    const char c = field[i];
    const char next = i + 1 < field.size() ? field[i + 1] : '\0';
    if (c != '\\' || (next != '\\' && next != 't' && next != 'n' && next != 'r'))
    {
      text += c;
      continue;
    }
    text += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : '\\';
    // Skips the second byte of the pair, so two backslashes followed by t give one backslash and a
    // t, not a TAB.
    ++i;
  }
  return text;
}

// The field of line that starts at begin, up to the next TAB; begin moves past
// that TAB (to npos when there is none).
std::string_view NextField(std::string_view line, size_t& begin)
{
  // A missing field reads as empty. For "a", TAB, "b" the calls give "a" (begin 2), "b" (begin
  // npos), then empty fields.
  if (begin == std::string_view::npos)
    return {};
  const size_t tab = line.find('\t', begin);
  const std::string_view field = line.substr(begin, tab == std::string_view::npos ? std::string_view::npos : tab - begin);
  begin = tab == std::string_view::npos ? std::string_view::npos : tab + 1;
  return field;
}
} // namespace

std::string GetScanFileSignature(const char* path)
{
  struct stat status = {};
  if (path == nullptr || ::stat(path, &status) != 0)
    return {};
  // Size, status change time and modification time: 2048 bytes changed at 500 and modified at 400
  // give "2048-500-400". The change time also tells a file whose modification time was set back.
  return std::to_string(static_cast<long long>(status.st_size)) + '-' +
         std::to_string(static_cast<long long>(status.st_ctim.tv_sec)) + '-' +
         std::to_string(static_cast<long long>(status.st_mtim.tv_sec));
}

bool CScannedList::Add(const char* key, const char* signature, bool failed)
{
  if (key == nullptr || *key == '\0')
    return false;
  // The first entry of a key stays; a duplicate changes nothing and gives false.
  return m_entries.try_emplace(key, SEntry{signature != nullptr ? signature : "", failed}).second;
}

bool CScannedList::Contains(const char* key, const char* signature) const
{
  const SEntry* entry = Find(key);
  if (entry == nullptr)
    return false;
  // An empty signature on either side means it is not known, and then the key alone decides.
  return signature == nullptr || *signature == '\0' || entry->signature.empty() || entry->signature == signature;
}

const CScannedList::SEntry* CScannedList::Find(const char* key) const
{
  if (key == nullptr)
    return nullptr;
  const auto found = m_entries.find(std::string_view(key));
  return found != m_entries.end() ? &found->second : nullptr;
}

std::string FormatScannedListLine(std::string_view key, std::string_view signature, bool failed)
{
  std::string line;
  // Two TABs, the mark and the newline take 9 bytes; only escapes can make the line outgrow this.
  line.reserve(key.size() + signature.size() + 10);
  AppendEscaped(line, key);
  line += '\t';
  AppendEscaped(line, signature);
  if (failed)
  {
    line += '\t';
    line += kFailedMark;
  }
  line += '\n';
  return line;
}

void AddScannedListLine(std::string_view line, CScannedList& list)
{
  size_t begin = 0;
  const std::string key = Unescape(NextField(line, begin));
  const std::string signature = Unescape(NextField(line, begin));
  const std::string_view mark = NextField(line, begin);
  // A blank line has an empty key, which Add refuses; a line without a third field counts as not
  // failed.
  list.Add(key.c_str(), signature.c_str(), mark == kFailedMark);
}

void ParseScannedList(std::string_view text, CScannedList& list)
{
  while (!text.empty())
  {
    const size_t end = text.find('\n');
    AddScannedListLine(text.substr(0, end), list);
    // The last line counts even without a newline at its end.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
}

bool ReadScannedList(const char* path, CScannedList& list)
{
  std::FILE* file = System::OpenRegularFileForReading(path);
  if (file == nullptr)
    return false;
  std::string text;
  char buffer[4096];
  for (size_t read = 0; (read = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
    text.append(buffer, read);
  std::fclose(file);
  // Adds to what list holds already, and entries already there win over those of the file.
  ParseScannedList(text, list);
  return true;
}

bool ListFileWriter::Open(const char* path)
{
  Close();
  m_file = path != nullptr ? std::fopen(path, "wb") : nullptr;
  return m_file != nullptr;
}

bool ListFileWriter::Write(const char* key, const char* signature, bool failed)
{
  if (m_file == nullptr || key == nullptr)
    return false;
  const std::string line = FormatScannedListLine(key, signature != nullptr ? signature : "", failed);
  const bool written = std::fwrite(line.data(), 1, line.size(), m_file) == line.size();
  // Flushed line by line, so the lines written so far outlast a process that dies on the next
  // plug-in. The flush runs even after a short write.
  return std::fflush(m_file) == 0 && written;
}

void ListFileWriter::Close()
{
  if (m_file != nullptr)
    std::fclose(m_file);
  m_file = nullptr;
}

std::string FormatScanInProgress(const SScanInProgress& progress)
{
  if (!progress.IsSet())
    return {};
  std::string line = FormatScannedListLine(progress.key, progress.signature, false);
  // Takes the newline off again to add the tries and the reason: key "/a.so", signature "10-5-5"
  // and 2 tries without a reason give "/a.so", "10-5-5", "2" and an empty field.
  line.pop_back();
  line += '\t' + std::to_string(progress.tries) + '\t';
  AppendEscaped(line, progress.reason);
  line += '\n';
  return line;
}

bool ParseScanInProgress(std::string_view text, SScanInProgress& progress)
{
  progress = {};
  // What follows the first newline may be the tail of a longer, older record, because
  // CScanInProgressFile overwrites without truncating.
  const std::string_view line = text.substr(0, text.find('\n'));
  size_t begin = 0;
  progress.key = Unescape(NextField(line, begin));
  progress.signature = Unescape(NextField(line, begin));
  const std::string tries(NextField(line, begin));
  // A missing or non-numeric count gives 0.
  progress.tries = std::atoi(tries.c_str());
  progress.reason = Unescape(NextField(line, begin));
  return progress.IsSet();
}

bool ReadScanInProgress(const char* path, SScanInProgress& progress)
{
  progress = {};
  std::FILE* file = System::OpenRegularFileForReading(path);
  if (file == nullptr)
    return false;
  char buffer[8192];
  const size_t read = std::fread(buffer, 1, sizeof buffer, file);
  std::fclose(file);
  return ParseScanInProgress(std::string_view(buffer, read), progress);
}

bool WriteScanInProgress(const char* path, const SScanInProgress& progress)
{
  std::FILE* file = path != nullptr ? std::fopen(path, "wb") : nullptr;
  if (file == nullptr)
    return false;
  const std::string line = FormatScanInProgress(progress);
  const bool written = std::fwrite(line.data(), 1, line.size(), file) == line.size();
  // Closing comes first, so the file is closed even after a short write, and an error in the final
  // flush counts as a failure.
  return std::fclose(file) == 0 && written;
}

bool CScanInProgressFile::Open(const char* path)
{
  Close();
  // Opened without truncating, so the record of an earlier process stays readable until the first
  // Write.
  m_descriptor = path != nullptr ? ::open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0644) : -1;
  return m_descriptor >= 0;
}

bool CScanInProgressFile::Write(const SScanInProgress& progress)
{
  if (m_descriptor < 0)
    return false;
  // An unset record is written as a bare newline: writing no bytes would leave the old record
  // standing, whereas this makes the first line empty.
  const std::string line = progress.IsSet() ? FormatScanInProgress(progress) : std::string("\n");
  // Goes to the file at offset 0 without a stdio buffer, so the record does not depend on the
  // process ending normally.
  return ::pwrite(m_descriptor, line.data(), line.size(), 0) == static_cast<ssize_t>(line.size());
}

void CScanInProgressFile::Close()
{
  if (m_descriptor >= 0)
    ::close(m_descriptor);
  m_descriptor = -1;
}

} // namespace Korva::Audio::PluginHost
