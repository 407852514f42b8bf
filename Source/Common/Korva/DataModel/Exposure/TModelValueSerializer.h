#pragma once

#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/DataModel/Exposure/MissingValueRule.h"
#include "Korva/Serialization/Serializers/IValueSerialize.h"

#include <memory>
#include <type_traits>

namespace Korva::DataModel {
// The value writer of a parameter (one double) or a string (one string). The
// object is borrowed; the writer lives in the object's dynamic object.
template <class IConstCaptureX>
class TModelValueSerializer : public virtual Serialization::IValueSerialize
{
  static_assert(std::is_same_v<IConstCaptureX, IConstCaptureParam> ||
                std::is_same_v<IConstCaptureX, IConstCaptureString>);

public:
  explicit TModelValueSerializer(const IConstCaptureX& object) : m_object(object) {}

  bool SerializeValue(Serialization::IWriteDataHolder& holder) const override
  {
    if constexpr (std::is_same_v<IConstCaptureX, IConstCaptureParam>)
      return holder.WriteDouble(m_object.GetValue());
    else
      return holder.WriteString(m_object.GetValue());
  }

private:
  const IConstCaptureX& m_object;
};

// The value reader and writer of a writable parameter or string. A value
// missing from a complete stream resets the object to its info's default and
// reports failure (success for an object saved at its default, see
// MissingValueReadResult); missing from an incremental stream it leaves the
// object as it is and reports success.
template <class ICaptureX>
class TModelValueDeSerializer
    : public TModelValueSerializer<std::conditional_t<std::is_same_v<ICaptureX, ICaptureParam>, IConstCaptureParam,
                                                      IConstCaptureString>>,
      public virtual Serialization::IValueSerializable
{
  static_assert(std::is_same_v<ICaptureX, ICaptureParam> || std::is_same_v<ICaptureX, ICaptureString>);

public:
  explicit TModelValueDeSerializer(ICaptureX& object)
      : TModelValueDeSerializer::TModelValueSerializer(object), m_object(object)
  {}

  bool DeSerializeValue(const Serialization::IReadDataHolder& holder) override
  {
    if (Read(holder))
      return true;
    if (!holder.IsIncremental())
      m_object.SetValue(m_object.GetInfo().GetDefault());
    return MissingValueReadResult(holder, m_object.GetInfo());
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
