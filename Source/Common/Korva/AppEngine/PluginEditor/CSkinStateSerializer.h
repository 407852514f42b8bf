#pragma once

#include "Korva/Serialization/Serializers/ISerializable.h"

namespace Korva::AppEngine {
class CModelState;
} // namespace Korva::AppEngine

namespace Korva::Audio::Plugin {

// The editor's "skin" record: the saved state of the skin's model under
// "state", with "version" 2. Built on the stack around a state it borrows,
// for one write or read.
class CSkinStateSerializer : public virtual Serialization::ISerializable
{
public:
  static constexpr int kVersion = 2;

  explicit CSkinStateSerializer(AppEngine::CModelState& state) : m_state(state) {}

  // Both values are always written; false when either failed.
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  // A complete stream without "state" empties the model state and fails;
  // an incremental one keeps it and succeeds. "version" is not read: every
  // version so far has the same form.
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

private:
  AppEngine::CModelState& m_state;
};

} // namespace Korva::Audio::Plugin
