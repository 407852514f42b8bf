#pragma once

#include <Korva/Serialization/IDeSerialize.h>
#include <Korva/Serialization/ISerialize.h>

namespace Korva::Serialization {

class ISerializable : public virtual ISerialize, public virtual IDeSerialize
{};

} // namespace Korva::Serialization
