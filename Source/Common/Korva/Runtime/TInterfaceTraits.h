#pragma once

namespace Korva::Core {
class IEventProvider;
} // namespace Korva::Core

namespace Korva::Runtime {
// Where the id texts of interfaces and classes come from.
//
// An interface I that is asked for by id declares
//     static const char* GetInterfaceId();    // "{8-4-4-4-12}"
//     static const char* GetInterfaceName();  // short name, for type records
// and a class T that the registry creates declares
//     static const char* GetClassId();
// Each returns one static text, so it is readable from any static initialiser
// whatever the order in which they run. Types that cannot carry members
// (primitives, interfaces of a lower layer) specialise the traits instead.
template <class I>
struct TInterfaceTraits
{
  static const char* GetInterfaceId() { return I::GetInterfaceId(); }
  static const char* GetInterfaceName() { return I::GetInterfaceName(); }
};

template <class T>
struct TClassTraits
{
  static const char* GetClassId() { return T::GetClassId(); }
};

// The primitive value types are registered under one id that serves as both
// their class id and their interface id.
#define KORVA_RUNTIME_PRIMITIVE_TYPE_ID(Type, Name, Id)                                                                \
  template <>                                                                                                          \
  struct TInterfaceTraits<Type>                                                                                        \
  {                                                                                                                    \
    static const char* GetInterfaceId() { return Id; }                                                                 \
    static const char* GetInterfaceName() { return Name; }                                                             \
  };                                                                                                                   \
  template <>                                                                                                          \
  struct TClassTraits<Type>                                                                                            \
  {                                                                                                                    \
    static const char* GetClassId() { return Id; }                                                                     \
  };

KORVA_RUNTIME_PRIMITIVE_TYPE_ID(float, "float", "{D7393EC0-18C1-4733-B0B0-26C5E5CBFBE9}")
KORVA_RUNTIME_PRIMITIVE_TYPE_ID(double, "double", "{78341601-E4A6-4c98-88F4-79B2619C9AE1}")
KORVA_RUNTIME_PRIMITIVE_TYPE_ID(char, "char", "{48317915-FFB3-43b3-BE98-21A9441D79C3}")

#undef KORVA_RUNTIME_PRIMITIVE_TYPE_ID

// The event provider interface lives below this layer and cannot name itself.
template <>
struct TInterfaceTraits<Core::IEventProvider>
{
  static const char* GetInterfaceId() { return "{BC06277B-720E-490E-A863-C52138618F0B}"; }
  static const char* GetInterfaceName() { return "IEventProvider"; }
};
} // namespace Korva::Runtime
