/*
 * Joins the reading and writing faces of one value into a single interface.
 */
#pragma once

#include <Korva/Serialization/Streams/IReadDataHolder.h>
#include <Korva/Serialization/Streams/IWriteDataHolder.h>

namespace Korva::Serialization {

class IReadWriteDataHolder : public virtual IReadDataHolder, public virtual IWriteDataHolder
{};

} // namespace Korva::Serialization
