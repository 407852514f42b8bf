#pragma once

#include <string>
#include <vector>

namespace Korva::Audio::IOPortAudioImpl {
// What the program's JACK ports are connected to, channel by channel, kept
// from one PortAudio stream to the next. PortAudio names each stream's ports
// anew ("in_2" after "in_0") and connects them to the first physical ports
// when it starts: without this, every reopening (a buffer size changed,
// "Restart Audio Engine") would undo what the user had connected, and the
// program would play into other outputs than the ones chosen.
//
// The ports are read and connected through a client of its own (PortAudio's
// is not reachable), open only for the call, on a thread of its own that is
// waited for at most kWaitMs: a server that hangs (stopped, wedged) would
// hold any request for minutes, and the stream's stop is bounded in time.
// One object per process, main thread only.
class CJackRouting
{
public:
  static CJackRouting& Get();

  static constexpr int kWaitMs = 1000;

  // Remembers the connections of the ports of the client named clientName
  // (PortAudio's), inputs and outputs each in their channel order. Nothing
  // changes when the server cannot be reached or does not answer in time.
  void Remember(const std::string& clientName);
  // Connects the ports of the client named clientName as they were when
  // last remembered, channel by channel: a remembered channel gets exactly
  // its old connections (none when the user had taken them all away); a
  // channel not remembered keeps PortAudio's. Connections to ports that are
  // gone are dropped.
  void Restore(const std::string& clientName);

  // Per channel of one direction: the other ends of its connections.
  using CChannelConnections = std::vector<std::vector<std::string>>;
  struct SConnections
  {
    CChannelConnections inputs;
    CChannelConnections outputs;
  };

private:
  SConnections m_connections;
  bool m_remembered = false;
};
} // namespace Korva::Audio::IOPortAudioImpl
