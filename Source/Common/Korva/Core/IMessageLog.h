#pragma once

namespace Korva::Core {
// Receives the errors, warnings and information that loaders, the plug-in
// scanner and scripts report instead of throwing. The level is a free-form
// importance (0 is the most important) that a log may filter on.
class IMessageLog
{
public:
  enum EMessageType
  {
    kError = 0,
    kWarning = 1,
    kInfo = 2
  };

  virtual void AddMessage(int type, const char* text, unsigned level) = 0;
  virtual ~IMessageLog() = default;
};
} // namespace Korva::Core
