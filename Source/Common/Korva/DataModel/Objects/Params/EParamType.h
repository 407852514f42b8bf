#pragma once

#include <cstdint>

namespace Korva::DataModel::Objects {
// The type of a parameter. Any other value behaves like kReal wherever a type
// is tested, so the type is kept as a plain 32-bit value.
enum EParamType : int32_t
{
  kBoolean = 0,
  kInteger = 1, // also enumerations
  kReal = 2,
  kTrigger = 3, // a momentary action fired by a value change
};

// Boolean and trigger parameters hold 0 or 1 and take "true"/"yes" as text.
inline bool IsSwitchType(EParamType type)
{
  return type == kBoolean || type == kTrigger;
}
// Types printed without decimals: boolean, integer and trigger.
inline bool IsWholeNumberType(EParamType type)
{
  return type == kBoolean || type == kInteger || type == kTrigger;
}
} // namespace Korva::DataModel::Objects
