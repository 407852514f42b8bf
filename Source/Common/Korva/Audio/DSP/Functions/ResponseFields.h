#pragma once

#include "Korva/Serialization/Streams/IReadDataStream.h"
#include "Korva/Serialization/Streams/IWriteDataStream.h"

#include <initializer_list>

// Named doubles, the saved form of the response and waveshaping functions.
namespace Korva::Audio::DSP::Functions::ResponseFields {

struct Field
{
  const char* name;
  double* value;
  double defaultValue; // taken by a complete read that lacks the value
};

struct ConstField
{
  const char* name;
  double value;
};

// True when every write succeeded; every field is written either way.
inline bool WriteDoubles(Serialization::IWriteDataStream& stream, std::initializer_list<ConstField> fields)
{
  bool all = true;
  for (const ConstField& field : fields)
    all = stream.WriteDouble(field.name, field.value) && all;
  return all;
}

// Reads every field; a missing one takes its default in a complete read and
// keeps its value in an incremental one. True when every field was read.
inline bool ReadDoubles(const Serialization::IReadDataStream& stream, std::initializer_list<Field> fields)
{
  bool all = true;
  for (const Field& field : fields)
  {
    if (stream.ReadDouble(field.name, *field.value))
      continue;
    all = false;
    if (!stream.IsIncremental())
      *field.value = field.defaultValue;
  }
  return all;
}

} // namespace Korva::Audio::DSP::Functions::ResponseFields
