// ALSA's and JACK's own messages, made by asking the real libraries for a
// device and a server that are not there: while the route lives they reach
// the log and not the standard error stream; after it, the libraries print
// again.
#include "Korva/Core/IMessageLog.h"
#include "KorvaExt/StandAlonePlugin/Engine/CLibraryMessagesRoute.h"
#include "Support/TestFolder.h"

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>
#include <jack/jack.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
using KorvaExt::StandAlonePlugin::CLibraryMessagesRoute;

class CRecordingLog : public Korva::Core::IMessageLog
{
public:
  void AddMessage(int type, const char* text, unsigned level) override
  {
    lines.push_back(text);
    types.push_back(type);
    levels.push_back(level);
  }
  std::vector<std::string> lines;
  std::vector<int> types;
  std::vector<unsigned> levels;
};

// The standard error stream into a file while it lives.
class CCapturedStdErr
{
public:
  explicit CCapturedStdErr(const std::string& path) : m_path(path)
  {
    std::fflush(stderr);
    m_saved = ::dup(2);
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(file, 2);
    ::close(file);
  }
  ~CCapturedStdErr() { Restore(); }
  std::string Text()
  {
    Restore();
    std::ifstream in(m_path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

private:
  void Restore()
  {
    if (m_saved < 0)
      return;
    std::fflush(stderr);
    ::dup2(m_saved, 2);
    ::close(m_saved);
    m_saved = -1;
  }
  std::string m_path;
  int m_saved = -1;
};

void AskForMissingDeviceAndServer()
{
  snd_pcm_t* pcm = nullptr;
  if (snd_pcm_open(&pcm, "korva_no_such_pcm", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) == 0)
    snd_pcm_close(pcm);
  jack_status_t status{};
  if (jack_client_t* client = jack_client_open("korva-route-test", JackNoStartServer, &status); client != nullptr)
    jack_client_close(client);
}

TEST(LibraryMessagesRoute, TheLibrariesLinesGoToTheLogAtTheirLevelAndBackToTheStreamAfter)
{
  // A server name nobody runs: the test never meets another test's server.
  ::setenv("JACK_DEFAULT_SERVER", ("korva-none-" + std::to_string(::getpid())).c_str(), 1);
  Korva::Testing::CTestFolder folder;
  CRecordingLog log;
  std::string routedStream;
  {
    CCapturedStdErr captured(folder.Join("routed.txt"));
    const CLibraryMessagesRoute route(log);
    AskForMissingDeviceAndServer();
    routedStream = captured.Text();
  }
  EXPECT_EQ(routedStream, "");
  bool alsa = false;
  bool jack = false;
  for (size_t i = 0; i < log.lines.size(); ++i)
  {
    alsa = alsa || (log.lines[i].rfind("ALSA: ", 0) == 0 && log.lines[i].find("korva_no_such_pcm") != std::string::npos);
    jack = jack || log.lines[i].rfind("JACK: ", 0) == 0;
    EXPECT_EQ(log.types[i], Korva::Core::IMessageLog::kInfo);
    EXPECT_EQ(log.levels[i], CLibraryMessagesRoute::kLibraryLevel);
    EXPECT_NE(log.lines[i].back(), '\n');
  }
  EXPECT_TRUE(alsa) << "no ALSA line in " << log.lines.size();
  EXPECT_TRUE(jack) << "no JACK line in " << log.lines.size();

  const size_t routed = log.lines.size();
  CCapturedStdErr captured(folder.Join("restored.txt"));
  AskForMissingDeviceAndServer();
  const std::string restored = captured.Text();
  EXPECT_EQ(log.lines.size(), routed) << "nothing reaches a log that is gone";
  EXPECT_NE(restored.find("korva_no_such_pcm"), std::string::npos) << restored;
  ::unsetenv("JACK_DEFAULT_SERVER");
}
} // namespace
