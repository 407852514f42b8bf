#pragma once

namespace Korva::Core {

// Passes a value through unchanged (converted to To), for adapters whose
// source already yields the wanted values.
template <class From, class To = From>
class TValueIdentityConverter
{
public:
  static To Convert(From value) { return static_cast<To>(value); }
};

} // namespace Korva::Core
