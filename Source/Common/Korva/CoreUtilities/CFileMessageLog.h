#pragma once

#include "Korva/Core/IMessageLog.h"

#include <cstdio>
#include <string>

namespace Korva::CoreUtilities {
// A message log that writes one line per message into a file. The file is
// created (with its missing parent folders) and emptied only when the first
// message arrives, so a run that reports nothing leaves an earlier log alone.
// A file that cannot be opened or written never stops the caller: the flags
// still record what was reported, and HasWriteError tells that lines were lost.
class CFileMessageLog : public virtual Core::IMessageLog
{
public:
  explicit CFileMessageLog(const char* filePath);
  ~CFileMessageLog() override;
  CFileMessageLog(const CFileMessageLog&) = delete;
  CFileMessageLog& operator=(const CFileMessageLog&) = delete;

  void AddMessage(int type, const char* text, unsigned level) override;

  void SetFlushAfterEachMessage(bool flush) { m_flushAfterEachMessage = flush; }
  // Whether the first message adds to the file instead of emptying it.
  void SetAppend(bool append) { m_append = append; }

  bool HasMessages() const { return m_hasMessages; }
  bool HasErrors() const { return m_errorSeen; }
  bool HasWarnings() const { return m_warningSeen; }
  bool HasInfos() const { return m_infoSeen; }
  // True once a message could not be written to the file (it could not be
  // opened, or a write or flush failed).
  bool HasWriteError() const { return m_writeError; }
  const char* GetLastMessage() const { return m_line.c_str(); }
  const char* GetPath() const { return m_path.c_str(); }

private:
  void OpenIfNeeded();
  void WriteLine();
  void FlushIfNeeded();
  void NoteType(int type);

  std::string m_line;
  std::string m_path;
  bool m_hasMessages = false;
  bool m_unflushed = false;
  std::FILE* m_file = nullptr;
  bool m_errorSeen = false;
  bool m_warningSeen = false;
  bool m_infoSeen = false;
  bool m_flushAfterEachMessage = false;
  bool m_append = false;
  bool m_writeError = false;
};
} // namespace Korva::CoreUtilities
