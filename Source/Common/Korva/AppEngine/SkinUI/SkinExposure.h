#pragma once

#include "Korva/DataModel/Objects/Params/EParamType.h"

#include <functional>
#include <string>

namespace Korva::Containers {
class IConstNamedAttributes;
} // namespace Korva::Containers

namespace Korva::Core {
class ICapture;
class IEventProvider;
} // namespace Korva::Core

namespace Korva::AppEngine {
class CSkinModelFactory;

// How one property of an element is described as a model parameter.
// kObject reads only the object attributes "<property>.name", ".comment",
// ".locked" ...; kParameter sets range and default first and lets
// "<property>.min", ".max" and ".default" override them after those.
struct CExposedParam
{
  enum EAttributes
  {
    kObject,
    kParameter
  };
  const char* property;
  const char* nameText; // null: the full object name
  EAttributes attributes;
  DataModel::Objects::EParamType type;
  double min;
  double max;
  double defaultValue;
  const char* enumeration = nullptr; // "a;b;c", or null
  const char* format = nullptr;      // "%.0f" with the template "{value}", or null
  bool readOnly = false;
  // The attribute prefix; null: the property followed by ".".
  const char* attributePrefix = nullptr;
};

using CGetter = std::function<double()>;
using CSetter = std::function<void(double)>;

// The object named "<objectPrefix>.<property>" as a parameter over getter
// and setter (the setter is not used for a read-only one), owned by the skin
// model, notified by changed when it is given; with capture given, the
// object's gestures (BeginCapture, EndCapture) are the capture's. Nothing is
// made, and the answer is true, unless the skin referred to that name. False
// when the information attributes or the addition failed.
bool ExposeParam(CSkinModelFactory& factory, const std::string& objectPrefix,
                 const Containers::IConstNamedAttributes& attributes, const CExposedParam& description, CGetter getter,
                 CSetter setter, Core::IEventProvider* changed = nullptr, Core::ICapture* capture = nullptr);

// The same for a writable string, notified by changed when it is given.
bool ExposeString(CSkinModelFactory& factory, const std::string& name, std::function<std::string()> getter,
                  std::function<void(const char*)> setter, Core::IEventProvider* changed = nullptr);

// The same for a read-only string, notified by changed when it is given.
bool ExposeConstString(CSkinModelFactory& factory, const std::string& name, std::function<std::string()> getter,
                       Core::IEventProvider* changed);

// Whether the skin referred to name in its pre-parse pass.
bool IsReferenced(CSkinModelFactory& factory, const std::string& name);

// Rounds half away from zero, as every pixel conversion does.
int RoundHalfAway(double value);

// A size attribute read as a whole number (the whole value must be one),
// kept within plus or minus limit; defaultValue when absent or not a number.
int WholeNumberAttribute(const Containers::IConstNamedAttributes& attributes, const char* name, int defaultValue,
                         int limit);
} // namespace Korva::AppEngine
