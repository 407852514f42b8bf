#pragma once

#include <Korva/Serialization/IReadDataHolder.h>
#include <Korva/Serialization/IWriteDataHolder.h>

namespace Korva::Serialization {

class IReadWriteDataHolder : public virtual IReadDataHolder, public virtual IWriteDataHolder
{};

} // namespace Korva::Serialization
