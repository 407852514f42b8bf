#pragma once

namespace Korva::Math {

class IBinaryFunction;
class IConstant;
class IFunction;

// The shared default member of each function interface, never deleted: the
// identity, the average and a constant 0.
template <class I>
const I& SharedDefaultMember();
template <>
const IFunction& SharedDefaultMember<IFunction>();
template <>
const IBinaryFunction& SharedDefaultMember<IBinaryFunction>();
template <>
const IConstant& SharedDefaultMember<IConstant>();

// Stores what a load read for one member of an object whose members share a
// single ownership flag, which the load then sets. A null result (a member
// saved as null) keeps the member; a kept member that was borrowed (a shared
// instance) is cloned first, so that owning all members never deletes a
// shared one. A different result replaces the member, deleting it when it
// was owned.
template <class T, class R>
void StoreLoadedMember(const T*& member, R* result, bool wasOwned)
{
  if (result == nullptr)
  {
    if (!wasOwned)
      member = member->Clone();
    return;
  }
  if (wasOwned && member != result)
    delete member;
  member = result;
}

// The member itself, or its shared default when null: a clone of the default
// when the holder owns its members, the shared instance when it borrows them.
template <class T>
const T* MemberOrDefault(const T* member, const T& shared, bool owned)
{
  if (member != nullptr)
    return member;
  return owned ? shared.Clone() : &shared;
}

} // namespace Korva::Math
