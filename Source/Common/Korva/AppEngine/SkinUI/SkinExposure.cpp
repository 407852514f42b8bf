/*
 * Publishes values of skin elements as parameters and strings of the skin model, but only those
 * whose names the skin refers to. Each Expose function checks the name first, then wraps the
 * caller's getter and setter in an access object that the model owns, builds a capture wrapper
 * around it, fills in the wrapper's info and adds it to the model under that name. For numbers,
 * Describe combines the fixed description with the element's attributes. Two helpers turn doubles
 * into ints without an out-of-range cast.
 */
#include "Korva/AppEngine/SkinUI/SkinExposure.h"

#include "Korva/AppEngine/Attributes/ObjectInfoAttributes.h"
#include "Korva/AppEngine/SkinModel/CSkinModel.h"
#include "Korva/AppEngine/SkinModel/CSkinModelFactory.h"
#include "Korva/Containers/NamedAttributesAccessors.h"
#include "Korva/CoreUtilities/TDestroyAdapter.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/DataModel/Objects/Text/CEnumToText.h"
#include "Korva/DataModel/Objects/Params/CParamInfo.h"
#include "Korva/DataModel/Objects/Text/CParamValueToText.h"
#include "Korva/DataModel/Objects/Params/CStringInfo.h"
#include "Korva/DataModel/Capture/TCaptureValueWrapper.h"

#include <algorithm>
#include <cmath>

namespace Korva::AppEngine {
namespace {
using DataModel::Objects::CParamInfo;
using DataModel::Objects::CStringInfo;
using DataModel::Objects::IConstParamInfo;
using DataModel::Objects::IConstStringInfo;

// The getter and setter of one exposed number, owned by the skin model.
class CValueAccess
{
public:
  CValueAccess(CGetter getter, CSetter setter) : m_getter(std::move(getter)), m_setter(std::move(setter)) {}
  double Get() const { return m_getter(); }
  void Set(double value)
  {
    // The setter may be empty, and calling an empty std::function throws; without one the value is
    // dropped.
    if (m_setter)
      m_setter(value);
  }

private:
  CGetter m_getter;
  CSetter m_setter;
};

// The same for a text; the last text read stays alive for its reader.
class CTextAccess
{
public:
  CTextAccess(std::function<std::string()> getter, std::function<void(const char*)> setter)
      : m_getter(std::move(getter)), m_setter(std::move(setter))
  {}
  const char* Get()
  {
    // The returned pointer lasts only until the next Get, which overwrites m_last; a reader that
    // needs the text longer must copy it.
    m_last = m_getter();
    return m_last.c_str();
  }
  void Set(const char* text)
  {
    if (m_setter)
      m_setter(text != nullptr ? text : "");
  }

private:
  std::function<std::string()> m_getter;
  std::function<void(const char*)> m_setter;
  std::string m_last;
};

using CParamWrapper = DataModel::TCaptureValueWrapper<CValueAccess, IConstParamInfo, CParamInfo, double, double>;
using CConstParamWrapper = DataModel::TConstCaptureValueWrapper<CValueAccess, IConstParamInfo, CParamInfo, double>;
using CConstStringWrapper =
    DataModel::TConstCaptureValueWrapper<CTextAccess, IConstStringInfo, CStringInfo, const char*>;
using CStringWrapper =
    DataModel::TCaptureValueWrapper<CTextAccess, IConstStringInfo, CStringInfo, const char*, const char*>;

bool Describe(CParamInfo& info, const std::string& name, const Containers::IConstNamedAttributes& attributes,
              const CExposedParam& description, Core::IMessageLog* log)
{
  info.SetName(description.nameText != nullptr ? description.nameText : name.c_str());
  // For the property "width" without a prefix of its own this gives "width.", and the next line
  // cuts the last character again, so the range is read from "width.max" and "width.min". A prefix
  // given in the description must therefore end in a one-character separator.
  const std::string prefix = description.attributePrefix != nullptr ? std::string(description.attributePrefix)
                                                                    : std::string(description.property) + ".";
  const std::string property = prefix.substr(0, prefix.size() - 1);
  bool described = true;
  if (description.attributes == CExposedParam::kObject)
  {
    // For an object's own attributes the fixed range and default are set after the reading, so
    // they win over whatever the attributes put into the info.
    described = ReadObjectInfoAttributes(info, attributes, prefix.c_str(), log);
    info.SetMin(description.min);
    info.SetMax(description.max);
    info.SetDefault(description.defaultValue);
  }
  else
  {
    // Here the order is reversed: the fixed values are only a starting point. An attribute that is
    // absent falls back to what the info holds by then, so with a fixed maximum of 1 and
    // "width.max" set to 5 the result is 5.
    info.SetMin(description.min);
    info.SetMax(description.max);
    info.SetDefault(description.defaultValue);
    described = ReadObjectInfoAttributes(info, attributes, prefix.c_str(), log);
    info.SetMax(Containers::GetDoubleAttribute(attributes, (property + ".max").c_str(), info.GetMax()));
    info.SetMin(Containers::GetDoubleAttribute(attributes, (property + ".min").c_str(), info.GetMin()));
    info.SetDefault(Containers::GetDoubleAttribute(attributes, (property + ".default").c_str(), info.GetDefault()));
  }
  // Chosen after the attributes are read, so a converter set here is the one that stays. An
  // enumeration goes before a format, and a format before the whole-number default; a real value
  // with neither keeps its converter.
  if (description.enumeration != nullptr)
    info.SetValueToText(new DataModel::Objects::CEnumToText(description.enumeration, 0, false), true);
  else if (description.format != nullptr)
    info.SetValueToText(new DataModel::Objects::CParamValueToText(description.format, false, "{value}"), true);
  else if (description.type != DataModel::Objects::kReal)
    // The info was made real, with the real converter: a whole-number type
    // takes the one an info of its type starts with, so 2 reads "2".
    info.SetValueToText(new DataModel::Objects::CParamValueToText("%.0f", false, "{value}"), true);
  info.SetType(description.type);
  return described;
}
} // namespace

int RoundHalfAway(double value)
{
  // Halves move away from zero on both sides: 2.5 gives floor(3.0) = 3 and -2.5 gives ceil(-3.0) =
  // -3.
  const double rounded = value < 0 ? std::ceil(value - 0.5) : std::floor(value + 0.5);
  // Casting a double that does not fit an int is undefined, so such values are pinned to the
  // nearest end: 3e9 gives 2147483647. The test is written as a negation so that NaN, which fails
  // every comparison, lands here too and gives 0.
  if (!(rounded > -2147483648.0 && rounded < 2147483647.0))
    return rounded > 0 ? 2147483647 : (rounded < 0 ? -2147483647 - 1 : 0);
  return static_cast<int>(rounded);
}

int WholeNumberAttribute(const Containers::IConstNamedAttributes& attributes, const char* name, int defaultValue,
                         int limit)
{
  // The fraction is cut towards zero, so 7.9 becomes 7 and -7.9 becomes -7.
  const double value = std::trunc(Containers::GetStrictDoubleAttribute(attributes, name, defaultValue));
  // Tested before the clamp, which would let NaN through to the cast.
  if (std::isnan(value))
    return defaultValue;
  // The limit must not be negative, since std::clamp needs its low bound not above its high one.
  // With a limit of 100, a value of 250 gives 100.
  return static_cast<int>(std::clamp(value, -double(limit), double(limit)));
}

bool IsReferenced(CSkinModelFactory& factory, const std::string& name)
{
  return factory.GetExposure().IsExposed(name.c_str());
}

bool ExposeParam(CSkinModelFactory& factory, const std::string& objectPrefix,
                 const Containers::IConstNamedAttributes& attributes, const CExposedParam& description, CGetter getter,
                 CSetter setter, Core::IEventProvider* changed, Core::ICapture* capture)
{
  const std::string name = objectPrefix + "." + description.property;
  // A name the skin does not use counts as success, and nothing is created; the getter, setter and
  // attributes are not looked at, so mistakes in those attributes go unreported.
  if (!IsReferenced(factory, name))
    return true;
  CSkinModel& model = factory.GetModel();
  auto* access = new CValueAccess(std::move(getter), std::move(setter));
  // The wrapper built below holds only a plain pointer to the access object, so the model takes it
  // over before anything can fail.
  model.AddOwnedObject(new CoreUtilities::TDestroyAdapter<CValueAccess>(access));
  if (description.readOnly)
  {
    auto* param = new CConstParamWrapper(access, &CValueAccess::Get, changed, capture);
    const bool described = Describe(param->GetWritableInfo(), name, attributes, description, factory.GetMessageLog());
    // The parameter is added first and the attribute result tested second: a parameter with a bad
    // attribute still exists in the model, while the caller learns of the problem from the false
    // result. Swapping the operands would leave it out.
    return model.AddConstParam(name.c_str(), static_cast<const DataModel::IConstCaptureParam*>(param),
                               &factory.GetExposure(), 1) &&
           described;
  }
  auto* param = new CParamWrapper(access, &CValueAccess::Get, &CValueAccess::Set, changed, capture);
  const bool described = Describe(param->GetWritableInfo(), name, attributes, description, factory.GetMessageLog());
  return model.AddParam(name.c_str(), static_cast<DataModel::ICaptureParam*>(param), &factory.GetExposure(), 1) &&
         described;
}

bool ExposeString(CSkinModelFactory& factory, const std::string& name, std::function<std::string()> getter,
                  std::function<void(const char*)> setter, Core::IEventProvider* changed)
{
  if (!IsReferenced(factory, name))
    return true;
  CSkinModel& model = factory.GetModel();
  // Read before the getter is moved into the access object, as a moved-from std::function must not
  // be relied on. The text found now becomes the string's default and does not follow later
  // changes.
  const std::string current = getter();
  auto* access = new CTextAccess(std::move(getter), std::move(setter));
  model.AddOwnedObject(new CoreUtilities::TDestroyAdapter<CTextAccess>(access));
  auto* string = new CStringWrapper(access, &CTextAccess::Get, &CTextAccess::Set, changed);
  string->GetWritableInfo().SetName(name.c_str());
  string->GetWritableInfo().SetDefault(current.c_str());
  return model.AddString(name.c_str(), static_cast<DataModel::ICaptureString*>(string), &factory.GetExposure(), 1);
}
} // namespace Korva::AppEngine

namespace Korva::AppEngine {
bool ExposeConstString(CSkinModelFactory& factory, const std::string& name, std::function<std::string()> getter,
                       Core::IEventProvider* changed)
{
  if (!IsReferenced(factory, name))
    return true;
  CSkinModel& model = factory.GetModel();
  // The text has no setter, and the const wrapper is given only Get, so the skin can read it but
  // not write it.
  auto* access = new CTextAccess(std::move(getter), nullptr);
  model.AddOwnedObject(new CoreUtilities::TDestroyAdapter<CTextAccess>(access));
  auto* string = new CConstStringWrapper(access, &CTextAccess::Get, changed);
  string->GetWritableInfo().SetName(name.c_str());
  return model.AddConstString(name.c_str(), static_cast<const DataModel::IConstCaptureString*>(string),
                              &factory.GetExposure(), 1);
}
} // namespace Korva::AppEngine
