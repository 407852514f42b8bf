#pragma once

#include <Korva/Serialization/Serializers/IDeSerialize.h>

namespace Korva::Serialization {

// Looks at a typed-pointer record before it is read, so that a reader of an
// incremental stream can tell whether the object must be created anew (the
// record names a type, or says there is no object) or only its content read.
class CTypeDeSerializerTester : public virtual IDeSerialize
{
public:
  // Always true; records what the level holds.
  bool DeSerializeFrom(const IReadDataStream& stream) override;

  bool WasReached() const { return m_reached; }
  bool IsIncremental() const { return m_incremental; }
  bool HasIsNull() const { return m_hasIsNull; }
  bool IsNull() const { return m_isNull; }
  bool HasType() const { return m_hasType; }

  // Whether the reader must replace the current object rather than read
  // into it.
  bool MustRecreate() const { return !m_reached || !m_incremental || (m_hasIsNull && m_isNull) || m_hasType; }

private:
  bool m_reached = false;
  bool m_incremental = false;
  bool m_hasIsNull = false;
  bool m_isNull = false;
  bool m_hasType = false;
};

} // namespace Korva::Serialization
