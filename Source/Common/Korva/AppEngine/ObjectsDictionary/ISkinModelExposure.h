#pragma once

namespace Korva::AppEngine {
// Which identifiers a skin model publishes: the objects its skin and scripts
// refer to and those declared exposed or persistent. Adders of model objects
// take it as a filter (null passes everything).
class ISkinModelExposure
{
public:
  // An identifier or a pattern.
  virtual void Add(const char* id) = 0;
  virtual bool IsExposed(const char* id) const = 0;
  virtual ~ISkinModelExposure() = default;
};
} // namespace Korva::AppEngine
