#pragma once

#include "Korva/Core/Values/ICapture.h"
#include "Korva/DataModel/DataModelIds.h"
#include "Korva/DataModel/IConstObjectInfo.h"
#include "Korva/Runtime/CDynamicObject.h"
#include "Korva/Runtime/TInterfaceTraits.h"
#include "Korva/Serialization/Serializers/IValueSerialize.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Korva::DataModel {
// What a read-only capture kind's dynamic object carries in place of a reader.
struct SNoValueReader
{
  template <class T>
  explicit SNoValueReader(T&)
  {}
};

// The dynamic object of one capture kind (a parameter, string, curve or
// surface; a custom property's read-only set, its other faces being parts),
// answering the kind's fixed faces by itself: the read-only set
// (the kind's read-only face, value-changed, read-only capture, info and the
// value writer) and, when IX is given, the writable set (the writable face,
// capture, and the value reader under both its ids). A model holds thousands
// of these and lookups read them all the time, so the faces are not parts:
// the writer and reader live in the object, the ids in one table per kind
// (shared, hence warm), and the object itself takes two cache lines with
// the pointers a lookup returns in its first. Parts added afterwards (a
// model's refresh-time face, say) go to the base class as usual.
//
// Ownership: the value is deleted with the object when owned (through
// IConstX, as a holder of the main face would); the faces are borrowed.
template <class IConstX, class CWriter, class IX = void, class CReader = SNoValueReader>
class TCaptureDynamicObject final : public Runtime::CDynamicObject
{
  static constexpr bool kWritable = !std::is_void_v<IX>;
  using IWritable = std::conditional_t<kWritable, IX, const IConstX>;

public:
  TCaptureDynamicObject(IWritable& value, bool owned)
      : m_value(&value), m_writable(WritableOf(value)), m_info(&value.GetObjectInfo()), m_owned(owned),
        m_writer(value), m_reader(value)
  {
    // The table is made here, on the thread that builds the model, so that
    // no lookup (the audio thread's included) ever waits for it.
    (void)FaceIds();
  }
  // The parts first: they are faces of the value. The writer and reader
  // hold the value by reference and touch nothing when they go.
  ~TCaptureDynamicObject() override
  {
    DeleteParts();
    if (m_owned)
      delete m_value;
  }

  const void* GetInterface(const char* interfaceId) const override { return Find(interfaceId); }
  void* GetInterface(const char* interfaceId) override { return const_cast<void*>(Find(interfaceId)); }

protected:
  bool HasOwnFace(const char* interfaceId) const override { return FaceOf(interfaceId) >= 0; }

private:
  enum EFace : int
  {
    kMain,
    kValueChanged,
    kConstCapture,
    kInfo,
    kWriter,
    kWritableFace,
    kCapture,
    kReader,
    kReaderAsDeSerialize,
  };
  static constexpr int kFaceCount = kWritable ? kReaderAsDeSerialize + 1 : kWriter + 1;

  // The kind's ids with their first four bytes, which pick the candidate.
  struct SFaceIds
  {
    uint32_t prefixes[kFaceCount];
    const char* ids[kFaceCount];
  };

  static uint32_t Prefix(const char* id)
  {
    uint32_t prefix = 0;
    for (int i = 0; i < 4 && id[i] != '\0'; ++i)
      prefix |= static_cast<uint32_t>(static_cast<unsigned char>(id[i])) << (8 * i);
    return prefix;
  }

  static const SFaceIds& FaceIds()
  {
    static const SFaceIds table = [] {
      SFaceIds made{};
      const char* ids[] = {Runtime::TInterfaceTraits<IConstX>::GetInterfaceId(),
                           Ids::kIValueChangedEventProvider,
                           Ids::kIConstCapture,
                           Runtime::TInterfaceTraits<IConstObjectInfo>::GetInterfaceId(),
                           Runtime::TInterfaceTraits<Serialization::IValueSerialize>::GetInterfaceId(),
                           kWritable ? WritableId() : nullptr,
                           Ids::kICapture,
                           Runtime::TInterfaceTraits<Serialization::IValueSerializable>::GetInterfaceId(),
                           Runtime::TInterfaceTraits<Serialization::IValueDeSerialize>::GetInterfaceId()};
      for (int face = 0; face < kFaceCount; ++face)
      {
        made.ids[face] = ids[face];
        made.prefixes[face] = Prefix(ids[face]);
      }
      return made;
    }();
    return table;
  }

  // The kind's own faces are asked for most, by the id texts the table holds.
  const void* Find(const char* interfaceId) const
  {
    if (interfaceId == nullptr)
      return nullptr;
    if constexpr (kWritable)
      if (interfaceId == WritableId())
        return m_writable;
    if (interfaceId == Runtime::TInterfaceTraits<IConstX>::GetInterfaceId())
      return m_value;
    const int face = FaceOf(interfaceId);
    return face >= 0 ? FacePointer(face) : CDynamicObject::GetInterface(interfaceId);
  }

  static auto WritableOf(IWritable& value)
  {
    if constexpr (kWritable)
      return &value;
    else
      return nullptr;
  }

  static const char* WritableId()
  {
    if constexpr (kWritable)
      return Runtime::TInterfaceTraits<IX>::GetInterfaceId();
    else
      return nullptr;
  }

  static int FaceOf(const char* interfaceId)
  {
    const SFaceIds& table = FaceIds();
    // Callers mostly pass the very text the table holds (the ids are inline
    // variables, one per program).
    for (int face = 0; face < kFaceCount; ++face)
      if (table.ids[face] == interfaceId)
        return face;
    const uint32_t prefix = Prefix(interfaceId);
    for (int face = 0; face < kFaceCount; ++face)
      if (table.prefixes[face] == prefix && std::strcmp(table.ids[face], interfaceId) == 0)
        return face;
    return -1;
  }

  const void* FacePointer(int face) const
  {
    switch (face)
    {
    case kMain:
      return m_value;
    case kValueChanged:
      return static_cast<const Core::IValueChangedEventProvider*>(m_value);
    case kConstCapture:
      return static_cast<const Core::IConstCapture*>(m_value);
    case kInfo:
      return m_info;
    case kWriter:
      return static_cast<const Serialization::IValueSerialize*>(&m_writer);
    default:
      break;
    }
    if constexpr (kWritable)
    {
      switch (face)
      {
      case kWritableFace:
        return m_writable;
      case kCapture:
        return static_cast<const Core::ICapture*>(m_writable);
      case kReader:
        return static_cast<const Serialization::IValueSerializable*>(&m_reader);
      case kReaderAsDeSerialize:
        return static_cast<const Serialization::IValueDeSerialize*>(&m_reader);
      default:
        break;
      }
    }
    return nullptr;
  }

  // What a lookup returns, first.
  const IConstX* m_value;
  std::conditional_t<kWritable, IX*, std::nullptr_t> m_writable;
  const IConstObjectInfo* m_info;
  bool m_owned;
  CWriter m_writer;
  [[no_unique_address]] CReader m_reader;
};
} // namespace Korva::DataModel
