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
// typed lookup, every saved value), so the first parts live in the object
// itself: the first four bytes of every id sit together in the object's
// first cache line and pick the candidates, and each part (its whole id
// beside the pointers a lookup returns, read once when the part is added)
// fills one cache line of its own. A lookup thus reads two lines of the
// object's own memory, whose addresses are known at once. Parts past those,
// or with ids longer than an inline part holds, go to a list of their own.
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

private:
  // The most parts any kind of model object has.
  static constexpr int kInlineParts = 10;
  static constexpr std::size_t kCacheLine = 64;

  struct COtherPart
  {
    std::unique_ptr<Core::IVoid> holder;
    const void* constPointer;
    void* pointer;
    std::string id;
  };
  // An inline part: its id beside the pointers a lookup returns, in one
  // cache line.
  struct alignas(kCacheLine) CInlinePart
  {
    static constexpr std::size_t kIdSize = kCacheLine - 2 * sizeof(void*);
    char id[kIdSize]; // NUL-terminated
    void* pointer;
    const void* constPointer;
  };
  // Ids in braces take 38 characters.
  static constexpr std::size_t kInlineIdLength = CInlinePart::kIdSize - 1;

  // Where a part is: its index among the inline parts, or among the others
  // offset by kInlineParts; -1 for none.
  int Find(const char* interfaceId) const;
  static uint32_t Prefix(const char* id);

  // Beside the object's own pointer to its table, in its first line.
  uint32_t m_prefixes[kInlineParts] = {};
  int m_inlineCount = 0;
  CInlinePart m_inline[kInlineParts] = {};
  Core::IVoid* m_holders[kInlineParts] = {}; // owned
  std::vector<COtherPart> m_others;
  // The order in which parts were added: index as Find gives it.
  std::vector<int> m_order;
};
} // namespace Korva::Runtime
