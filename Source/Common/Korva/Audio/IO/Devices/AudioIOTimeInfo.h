#pragma once

namespace Korva::Audio::IO {
// The times of one block, in seconds of the session's clock.
struct AudioIOTimeInfo
{
  // When the block's first input sample was captured.
  double inputTime = 0.0;
  double currentTime = 0.0;
  // When the block's first output sample will be heard.
  double outputTime = 0.0;
};
} // namespace Korva::Audio::IO
