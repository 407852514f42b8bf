/*
 * Describes one parameter by type, unit, range and default, with a value converter and a position
 * mapper that are each owned or borrowed. An embedded mapper follows the type and the range and
 * serves when no other mapper is given. Setters report a change through NotifyChange, while the
 * copying methods fill all fields first and notify once.
 */
#include "Korva/DataModel/Objects/Params/CParamInfo.h"

#include "Korva/CoreUtilities/TextFunctions.h"
#include "Korva/DataModel/Objects/Text/CParamValueToText.h"
#include "Korva/Runtime/INamedObjectsFactory.h"

#include <memory>

namespace Korva::DataModel::Objects {
namespace {
template <typename Holder, typename T>
void Replace(Holder& holder, T* object, bool owned)
{
  holder.Set(object, owned ? Holder::Owned : Holder::Borrowed);
}
} // namespace

IParamValueToText* CParamInfo::CreateDefaultValueToText(EParamType type)
{
  // The value 3 reads "3" for a whole number type and "3.00" for another.
  return new CParamValueToText(IsWholeNumberType(type) ? "%.0f" : "%.2f", /*valueSuffix=*/false, "{value}");
}

CParamInfo::CParamInfo(EParamType type, const char* name, const char* unit, const char* description,
                       IParamValueToText* valueToText, double min, double max, double defaultValue,
                       IParamPositionMapper* positionMapper, const CMetadata* metadata)
    : CObjectInfo(name, description, metadata), m_type(type), m_unit(CoreUtilities::DuplicateString(unit)), m_min(min),
      m_max(max), m_default(defaultValue), m_embeddedMapper(type, min, max)
{
  // Both setters read members filled by the initializer list: a null converter gets a default made
  // for m_type, a null mapper the embedded one.
  SetValueToText(valueToText, /*owned=*/true);
  SetPositionMapper(positionMapper, /*owned=*/true);
}

CParamInfo::CParamInfo(const CParamInfo& source)
    : IConstObjectInfo(source), IObjectInfo(source), IConstParamInfo(source), IParamInfo(source), CObjectInfo(source),
      m_type(source.m_type), m_unit(CoreUtilities::DuplicateString(source.m_unit)), m_min(source.m_min),
      m_max(source.m_max), m_default(source.m_default), m_embeddedMapper(source.m_embeddedMapper)
{
  // Clones are owned even where the source only borrows. Sharing the pointers could leave this
  // info with a mapper that is a member of the source and dies with it.
  Replace(m_valueToText, source.GetValueToText()->Clone(), true);
  Replace(m_positionMapper, source.GetPositionMapper()->Clone(), true);
}

CParamInfo::CParamInfo(const IConstParamInfo& source)
    : CObjectInfo(source), m_type(source.GetType()), m_unit(CoreUtilities::DuplicateString(source.GetUnit())),
      m_min(source.GetMin()), m_max(source.GetMax()), m_default(source.GetDefault()),
      m_embeddedMapper(source.GetType(), source.GetMin(), source.GetMax())
{
  Replace(m_valueToText, source.GetValueToText()->Clone(), true);
  Replace(m_positionMapper, source.GetPositionMapper()->Clone(), true);
}

CParamInfo& CParamInfo::operator=(const CParamInfo& source)
{
  if (this != &source)
    CopyFrom(static_cast<const IConstParamInfo&>(source));
  return *this;
}

CParamInfo& CParamInfo::operator=(const IConstParamInfo& source)
{
  if (this != &source)
    CopyFrom(source);
  return *this;
}

CParamInfo::~CParamInfo()
{
  delete[] m_unit;
  // The holders delete what they own: the mapper first, then the converter.
  m_positionMapper.Set(nullptr, CMapperHolder::Borrowed);
  m_valueToText.Set(nullptr, CConverterHolder::Borrowed);
}

void CParamInfo::SetType(EParamType type)
{
  // Set before the comparison, so the embedded mapper is brought in line even by a call that
  // changes nothing else and notifies nobody.
  m_embeddedMapper.SetType(type);
  if (type == m_type)
    return;
  m_type = type;
  NotifyChange();
}

void CParamInfo::SetUnit(const char* unit)
{
  // Copied before the old text is deleted, because unit may point into that text.
  char* copy = CoreUtilities::DuplicateString(unit);
  delete[] m_unit;
  m_unit = copy;
  NotifyChange();
}

// The limits are not checked against each other. Going from 0..1 to 5..10 with SetMin first shows
// listeners 5..1 in between; with SetMax first they see 0..10.
void CParamInfo::SetMin(double min)
{
  m_embeddedMapper.SetMin(min);
  if (min == m_min)
    return;
  m_min = min;
  NotifyChange();
}

void CParamInfo::SetDefault(double value)
{
  if (value == m_default)
    return;
  m_default = value;
  NotifyChange();
}

void CParamInfo::SetMax(double max)
{
  m_embeddedMapper.SetMax(max);
  if (max == m_max)
    return;
  m_max = max;
  NotifyChange();
}

void CParamInfo::SetValueToText(IParamValueToText* converter, bool owned)
{
  // An info without a converter is no info: null brings the default back.
  if (converter == nullptr)
    Replace(m_valueToText, CreateDefaultValueToText(m_type), true);
  else
    Replace(m_valueToText, converter, owned);
  NotifyChange();
}

void CParamInfo::SetPositionMapper(IParamPositionMapper* mapper, bool owned)
{
  // The embedded mapper is a member, so it must be borrowed: an owning holder would delete a part
  // of this object.
  if (mapper == nullptr)
    Replace(m_positionMapper, static_cast<IParamPositionMapper*>(&m_embeddedMapper), false);
  else
    Replace(m_positionMapper, mapper, owned);
  NotifyChange();
}

// Writes the members directly instead of calling the setters, so no listener sees a half-copied
// info; the caller notifies afterwards.
void CParamInfo::AssignParamFields(const IConstParamInfo& source)
{
  m_default = source.GetDefault();
  m_max = source.GetMax();
  m_embeddedMapper.SetMax(m_max);
  m_min = source.GetMin();
  m_embeddedMapper.SetMin(m_min);
  m_type = source.GetType();
  m_embeddedMapper.SetType(m_type);
  char* unit = CoreUtilities::DuplicateString(source.GetUnit());
  delete[] m_unit;
  m_unit = unit;
  // Clone before replacing: the source may be this very info.
  Replace(m_valueToText, source.GetValueToText()->Clone(), true);
  Replace(m_positionMapper, source.GetPositionMapper()->Clone(), true);
}

void CParamInfo::CopyFrom(const IConstParamInfo& source)
{
  // Keeps the metadata held before alive until this method returns, so it outlasts both the
  // copying and the listeners' calls.
  const std::unique_ptr<const CMetadata> previous(AssignFields(source));
  AssignParamFields(source);
  NotifyChange();
}

void CParamInfo::CopyFromWithoutMetadata(const IConstParamInfo& source)
{
  // Takes only the name and description of the base fields, so this info keeps its own metadata.
  AssignNameAndDescription(source);
  AssignParamFields(source);
  NotifyChange();
}
} // namespace Korva::DataModel::Objects
