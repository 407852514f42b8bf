#pragma once

namespace Korva::Runtime {
// The run-time record of one interface type: its short name and its id.
class IRTTypeInfo
{
public:
  virtual const char* GetTypeName() const = 0;
  virtual const char* GetTypeId() const = 0;
  virtual ~IRTTypeInfo() = default;
};
} // namespace Korva::Runtime
