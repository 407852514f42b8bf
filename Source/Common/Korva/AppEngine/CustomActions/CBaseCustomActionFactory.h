#pragma once

#include "Korva/AppEngine/CustomActions/ICustomActionFactory.h"

namespace Korva::AppEngine {
// The base of action factories: it keeps the log; Clone and CreateAction are
// the factory's own.
class CBaseCustomActionFactory : public virtual ICustomActionFactory
{
public:
  Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) override;

protected:
  Core::IMessageLog* GetMessageLog() const { return m_log; }

private:
  Core::IMessageLog* m_log = nullptr; // not owned
};
} // namespace Korva::AppEngine
