#pragma once

namespace Korva::Containers {

// Anything that has a number of items.
class IConstCount
{
public:
  virtual int GetCount() const = 0;
  virtual ~IConstCount() = default;
};

} // namespace Korva::Containers
