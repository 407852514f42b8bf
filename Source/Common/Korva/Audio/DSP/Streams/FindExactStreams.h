#pragma once

#include "Korva/Audio/DSP/Streams/IAudioStream.h"

#include <typeinfo>

namespace Korva::Audio::DSP {

// The set itself when it is exactly class TSet (not a class derived from
// it), else null: a block's channel loop can then reach the streams without
// a call through the interface for each one. The type is compared by
// address, which a set made in another module may fail; that set then takes
// the interface's road, which gives the same samples.
//
// The vector interface is a virtual base: the complete object is found
// through the table, which the type check proved to be of this class.
template <class TSet>
const TSet* FindExactStreams(const IConstAudioStreams& streams)
{
  if (&typeid(streams) != &typeid(TSet))
    return nullptr;
  return static_cast<const TSet*>(dynamic_cast<const void*>(&streams));
}

template <class TSet>
TSet* FindExactStreams(IAudioStreams& streams)
{
  if (&typeid(streams) != &typeid(TSet))
    return nullptr;
  return static_cast<TSet*>(dynamic_cast<void*>(&streams));
}

} // namespace Korva::Audio::DSP
