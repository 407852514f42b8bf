#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Korva::CoreUtilities {
// 64-bit FNV-1a over the bytes of a NUL-terminated text (the terminator is not
// hashed; a null text hashes like the empty one). The tables keyed by names,
// class ids and attribute names all use it, so it is fixed here once.
constexpr uint64_t kFnv1a64OffsetBasis = 0xcbf29ce484222325ULL;
constexpr uint64_t kFnv1a64Prime = 0x100000001b3ULL;

constexpr uint64_t HashFnv1a64(const char* text) noexcept
{
  uint64_t hash = kFnv1a64OffsetBasis;
  if (text == nullptr)
    return hash;
  for (; *text != '\0'; ++text)
  {
    hash ^= static_cast<uint8_t>(*text);
    hash *= kFnv1a64Prime;
  }
  return hash;
}

// Hash functor for tables keyed by texts (const char*, std::string, ...).
struct CCharHash
{
  using is_transparent = void;

  size_t operator()(const char* text) const noexcept { return static_cast<size_t>(HashFnv1a64(text)); }
  template <class S>
  size_t operator()(const S& text) const noexcept
  {
    return static_cast<size_t>(HashFnv1a64(text.c_str()));
  }
};

// Equality predicate for the same tables: texts compare with strcmp.
struct CCharEquals
{
  using is_transparent = void;

  static const char* Text(const char* text) noexcept { return text != nullptr ? text : ""; }
  template <class S>
  static const char* Text(const S& text) noexcept
  {
    return text.c_str();
  }

  template <class A, class B>
  bool operator()(const A& left, const B& right) const noexcept
  {
    return std::strcmp(Text(left), Text(right)) == 0;
  }
};
} // namespace Korva::CoreUtilities
