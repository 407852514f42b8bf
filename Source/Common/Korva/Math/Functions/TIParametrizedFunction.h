#pragma once

#include "Korva/Containers/IConstValueIterator.h"
#include "Korva/Math/Functions/IBinaryFunction.h"
#include "Korva/Math/Functions/IFunction.h"

namespace Korva::Math {

// A function built from a formula whose free names are parameters set later:
// plain names are numbers, names called with one argument functions, names
// called with two arguments functions of two variables. Not locked: setting a
// parameter while another thread evaluates the function is the caller's
// concern.
template <class I>
class TIParametrizedFunction
{
public:
  // The built function, owned by this object.
  virtual I* GetFunction() const = 0;
  // Sets every occurrence of a number parameter; false for an unknown name.
  virtual bool SetParameter(const char* name, double value) = 0;
  // Points every occurrence of a function parameter at one clone of function.
  virtual bool SetFunctionParameter(const char* name, const IFunction& function) = 0;
  virtual bool SetBinaryFunctionParameter(const char* name, const IBinaryFunction& function) = 0;
  // New iterators over the names, owned by the caller; the texts belong to
  // this object.
  virtual Containers::IConstValueIterator<const char*>* CreateParametersIterator() const = 0;
  virtual Containers::IConstValueIterator<const char*>* CreateFunctionParametersIterator() const = 0;
  virtual Containers::IConstValueIterator<const char*>* CreateBinaryFunctionParametersIterator() const = 0;
  virtual ~TIParametrizedFunction() = default;
};

} // namespace Korva::Math
