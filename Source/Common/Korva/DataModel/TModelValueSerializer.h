#pragma once

#include "Korva/DataModel/CaptureObjectTypes.h"
#include "Korva/Serialization/IValueSerialize.h"

#include <memory>
#include <type_traits>

namespace Korva::DataModel {
// Writes a parameter's value as one double, a string's as one string, and
// reads them back. A value missing from a complete stream resets the object
// to its info's default and reports false; missing from an incremental one
// it stays and reports true. The object is borrowed.
template <class ICaptureX>
class TModelValueSerializer : public virtual Serialization::IValueSerializable
{
  static_assert(std::is_same_v<ICaptureX, ICaptureParam> || std::is_same_v<ICaptureX, ICaptureString>);

public:
  explicit TModelValueSerializer(ICaptureX& object) : m_object(object) {}

  bool SerializeValue(Serialization::IWriteDataHolder& holder) const override
  {
    if constexpr (std::is_same_v<ICaptureX, ICaptureParam>)
      return holder.WriteDouble(m_object.GetValue());
    else
      return holder.WriteString(m_object.GetValue());
  }

  bool DeSerializeValue(const Serialization::IReadDataHolder& holder) override
  {
    if (Read(holder))
      return true;
    if (!holder.IsIncremental())
      m_object.SetValue(m_object.GetInfo().GetDefault());
    return holder.IsIncremental();
  }

private:
  bool Read(const Serialization::IReadDataHolder& holder)
  {
    if constexpr (std::is_same_v<ICaptureX, ICaptureParam>)
    {
      double value = 0.0;
      if (!holder.ReadDouble(value))
        return false;
      m_object.SetValue(value);
    }
    else
    {
      char* text = nullptr;
      if (!holder.ReadString(text))
        return false;
      const std::unique_ptr<char[]> owner(text);
      m_object.SetValue(text);
    }
    return true;
  }

  ICaptureX& m_object;
};
} // namespace Korva::DataModel
