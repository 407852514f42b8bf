#pragma once

#include "Korva/Runtime/IDynamicObject.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Korva::Core {
class IVoid;
} // namespace Korva::Core

namespace Korva::Runtime {
// A dynamic object assembled from parts: each interface id maps to a holder
// (a TOwnership of the interface type, owned or borrowed) that the object
// owns. Ids match exactly, letter case included.
//
// Objects answer some ten ids and are asked for them all the time (every
// typed lookup, every saved value), so the parts live in one block made with
// the first part: the first four bytes of every id sit together in the
// block's first cache line and pick the candidates, and each part (its whole
// id beside the pointers a lookup returns, read once when the part is added)
// fills one cache line of its own. Parts past those, or with ids longer than
// an inline part holds, go to a list of their own.
//
// A derived object may answer a fixed set of faces by itself (the model's
// value objects do, thousands at a time): it overrides GetInterface, asks
// this class for the rest, and names its own ids in HasOwnFace so that
// AddInterface refuses them. Such an object carries no block until a part is
// added.
class CDynamicObject : public virtual IDynamicObject
{
public:
  CDynamicObject();
  CDynamicObject(const CDynamicObject&) = delete;
  CDynamicObject& operator=(const CDynamicObject&) = delete;
  // Parts go in the reverse of their addition: later ones are faces of the
  // earlier ones' objects.
  ~CDynamicObject() override;

  // Takes the holder in every case: a null or empty id, or one already
  // present, deletes it at once and returns false (the first stays).
  bool AddInterface(Core::IVoid* holder, const char* interfaceId);

  const void* GetInterface(const char* interfaceId) const override;
  void* GetInterface(const char* interfaceId) override;

protected:
  // True when the derived object answers interfaceId by itself.
  virtual bool HasOwnFace(const char* /*interfaceId*/) const { return false; }
  // Deletes the added parts, latest first. A derived object whose own faces
  // the parts may refer to calls it first in its destructor.
  void DeleteParts();

private:
  class CParts;
  std::unique_ptr<CParts> m_parts;
};
} // namespace Korva::Runtime
