/*
 * Answers each typed read and write with a plain false and keeps no state beyond the flag and
 * context pointer given at construction.
 */
#include <Korva/Serialization/DataObjects/CEmptyDataObject.h>

namespace Korva::Serialization {

// The context is stored and handed back, not dereferenced or freed here, so its owner must keep it
// valid for as long as callers use it.
CEmptyDataObject::CEmptyDataObject(bool incremental, const void* context)
    : m_incremental(incremental), m_context(context)
{}

bool CEmptyDataObject::IsIncremental() const
{
  return m_incremental;
}
bool CEmptyDataObject::ReadBool(const char*, bool&) const
{
  return false;
}
bool CEmptyDataObject::ReadInt(const char*, int&) const
{
  return false;
}
bool CEmptyDataObject::ReadInt64(const char*, int64_t&) const
{
  return false;
}
bool CEmptyDataObject::ReadFloat(const char*, float&) const
{
  return false;
}
bool CEmptyDataObject::ReadDouble(const char*, double&) const
{
  return false;
}
bool CEmptyDataObject::ReadString(const char*, char*&) const
{
  return false;
}
// Neither data nor size is set, so a caller must look at the result before it uses either.
bool CEmptyDataObject::ReadData(const char*, void*&, int&) const
{
  return false;
}
bool CEmptyDataObject::ReadData(const char*, void*&, uint64_t&) const
{
  return false;
}
// The nested object is not called: its own handling of missing values runs only if it is given
// this object as its stream.
bool CEmptyDataObject::ReadObject(const char*, IDeSerialize&) const
{
  return false;
}
bool CEmptyDataObject::ReadData(const char*, void* const&, uint64_t&) const
{
  return false;
}
const void* CEmptyDataObject::GetContext() const
{
  return m_context;
}

bool CEmptyDataObject::WriteBool(const char*, const bool&)
{
  return false;
}
bool CEmptyDataObject::WriteInt(const char*, const int&)
{
  return false;
}
bool CEmptyDataObject::WriteInt64(const char*, const int64_t&)
{
  return false;
}
bool CEmptyDataObject::WriteFloat(const char*, const float&)
{
  return false;
}
bool CEmptyDataObject::WriteDouble(const char*, const double&)
{
  return false;
}
bool CEmptyDataObject::WriteString(const char*, const char*)
{
  return false;
}
bool CEmptyDataObject::WriteData(const char*, const void*, uint64_t)
{
  return false;
}
// The serializer is not run, so whatever it does while writing does not happen.
bool CEmptyDataObject::WriteObject(const char*, const ISerialize&)
{
  return false;
}

} // namespace Korva::Serialization
