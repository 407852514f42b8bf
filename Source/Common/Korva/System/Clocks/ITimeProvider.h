#pragma once

namespace Korva::System {
// A clock in seconds. Audio sessions are clocks (their stream time), and MIDI
// sessions read and write event times in the clock they were opened with.
class ITimeProvider
{
public:
  virtual double GetTime() const = 0;
  virtual ~ITimeProvider() = default;
};
} // namespace Korva::System
