#pragma once

#include "Korva/Core/Events/IDisconnect.h"

namespace Korva::DataModel {
// What an owner of links needs: drop every connection, or silence them for a
// while (a disabled skin model pauses its links and resumes them later).
class IDisconnectAndPause : public virtual Core::IDisconnect
{
public:
  virtual void Pause(bool pause) = 0;
};
} // namespace Korva::DataModel
