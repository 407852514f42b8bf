#pragma once

namespace Korva::Serialization {

class CMemDataObject;
class IReadDataStream;

// Copies every value and nested object of a level being read into copy (the
// values of the same names are replaced, others kept), for a reader that
// must keep what it cannot interpret and write it back as it came. A stream
// cannot list its names, so only levels that can are copied: a memory data
// object's and an undo snapshot's (their typed values) and an XML data
// object's of the attribute layout (each attribute as its text, each child
// element as a nested object, names and texts decoded). Writing the copy
// into an XML level of that layout gives the element back with the same
// attributes and children. False, copying nothing, for any other level.
bool CopyLevel(const IReadDataStream& level, CMemDataObject& copy);

} // namespace Korva::Serialization
