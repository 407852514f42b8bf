#pragma once

#include <Korva/Serialization/Serializers/IDeSerialize.h>
#include <Korva/Serialization/Serializers/ISerialize.h>

namespace Korva::Serialization {

class ISerializable : public virtual ISerialize, public virtual IDeSerialize
{};

} // namespace Korva::Serialization
