#pragma once

namespace Korva::Audio::IO {
// How a session asks its owner to reopen it (the device changed under it).
class IAudioSessionEventsCallback
{
public:
  virtual void OnResetRequest() = 0;
  virtual ~IAudioSessionEventsCallback() = default;
};
} // namespace Korva::Audio::IO
