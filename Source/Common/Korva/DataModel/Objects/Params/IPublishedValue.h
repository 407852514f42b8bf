#pragma once

namespace Korva::DataModel::Objects {
class CPublishedValues;

// A model value whose number lives in a block of published values. A reader
// on another thread that finds this face on a source may poll the block's
// generation at its own pace instead of listening to a change event per
// value, which the producer does not fire.
class IPublishedValue
{
public:
  virtual const CPublishedValues& GetPublishedValues() const = 0;
  virtual int GetPublishedIndex() const = 0;

protected:
  ~IPublishedValue() = default;
};
} // namespace Korva::DataModel::Objects
