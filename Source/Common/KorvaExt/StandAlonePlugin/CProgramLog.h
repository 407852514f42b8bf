#pragma once

#include "Korva/Core/IMessageLog.h"
#include "Korva/Core/Locks/ThreadAnnotations.h"
#include "Korva/System/Locks/CCriticalSection.h"

#include <cstdio>
#include <string>

namespace KorvaExt::StandAlonePlugin {

// Messages of the program go to the standard error stream, and every one,
// the libraries' own lines among them, to the session's log file beside
// the setup (rewritten at each start). The libraries' lines stay out of the
// stream: a session without sound cards would open with dozens of them.
// Any thread; the lock keeps lines whole.
class CProgramLog : public Korva::Core::IMessageLog
{
public:
  CProgramLog() = default;
  CProgramLog(const CProgramLog&) = delete;
  CProgramLog& operator=(const CProgramLog&) = delete;
  ~CProgramLog() override;

  // Empties the file at path and writes there from now on; the first call
  // only. Every line goes to the file's end: a second instance of the
  // program starting over the same file empties it under this one, which
  // must then go on at the new end rather than at its old offset, leaving
  // a run of zero bytes before its next line.
  void OpenFile(const std::string& path);
  void AddMessage(int type, const char* text, unsigned level) override;

private:
  Korva::System::CCriticalSection m_lock;
  std::FILE* m_file KORVA_GUARDED_BY(m_lock) = nullptr;
};

} // namespace KorvaExt::StandAlonePlugin
