#pragma once

namespace Korva::AppEngine {
class ICustomActionFactory;

// What the application adds to the skins and models it loads: its own action
// types and predefined variables. Never deleted through this interface.
class ICustomAppModel
{
public:
  // False, adding nothing, for a null or empty name or one already
  // registered; a refused factory handed over owned is deleted.
  virtual bool AddCustomAction(const char* name, ICustomActionFactory* factory, bool owned) = 0;
  // Replaces a variable of that name.
  virtual void SetVariable(const char* name, const char* value) = 0;

protected:
  ~ICustomAppModel() = default;
};
} // namespace Korva::AppEngine
