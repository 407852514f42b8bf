#pragma once

namespace Korva::Core {
// A read-only block of bytes handed to a caller, who deletes it.
class IConstBuffer
{
public:
  virtual const void* GetData() const = 0;
  virtual int GetSize() const = 0;
  virtual ~IConstBuffer() = default;
};
} // namespace Korva::Core
