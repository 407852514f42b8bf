#pragma once

#include "Korva/Core/Buffers/IArrayAllocator.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace Korva::Core {

// A plain array for flat buffers whose capacity the owner chooses: the
// capacity grows to exactly the largest size asked for and never shrinks, so
// size changes within the capacity never allocate (audio buffers are sized
// once, off the audio thread).
//
// The live-size flag says which elements are live (constructed, kept on
// reallocation): with the flag set (the default) the first size elements;
// with it clear every element up to the capacity, so elements beyond the size
// keep their values for a later growth.
//
// Plain elements (trivially copyable) added by SetSize(n) read as zero; class
// elements are default-constructed. Indices are not tested.
template <class T>
class Array
{
  static constexpr bool kPlain = std::is_trivially_copyable_v<T>;

public:
  Array() = default;
  // Takes over one reference to the allocator (may be null).
  explicit Array(IArrayAllocator* allocator) : m_allocator(allocator) {}

  // The copy has the source's size, capacity and flag and copies of its live
  // elements; its storage comes from array new.
  Array(const Array& source) : m_liveSize(source.m_liveSize)
  {
    if (source.m_capacity == 0)
      return;
    m_data = Allocate(source.m_capacity);
    m_capacity = source.m_capacity;
    CopyConstruct(m_data, source.m_data, source.GetLiveCount());
    m_size = source.m_size;
  }

  Array(Array&& source) noexcept
      : m_capacity(source.m_capacity), m_size(source.m_size), m_liveSize(source.m_liveSize), m_data(source.m_data),
        m_allocator(source.m_allocator)
  {
    source.m_capacity = 0;
    source.m_size = 0;
    source.m_data = nullptr;
    source.m_allocator = nullptr;
  }

  // Takes the source's size and copies its first size elements; this array
  // keeps its own flag, allocator and (grown when needed) capacity.
  Array& operator=(const Array& source)
  {
    if (this == &source)
      return *this;
    SetSize(source.m_size);
    std::copy(source.m_data, source.m_data + source.m_size, m_data);
    return *this;
  }

  Array& operator=(Array&& source) noexcept
  {
    if (this != &source)
    {
      Array discarded(std::move(*this));
      std::swap(m_capacity, source.m_capacity);
      std::swap(m_size, source.m_size);
      std::swap(m_liveSize, source.m_liveSize);
      std::swap(m_data, source.m_data);
      std::swap(m_allocator, source.m_allocator);
    }
    return *this;
  }

  ~Array()
  {
    DestroyRange(m_data, 0, GetLiveCount());
    Free(m_data, m_capacity);
    if (m_allocator != nullptr)
      m_allocator->Release();
  }

  int GetSize() const { return m_size; }
  // The names the dynamic vectors use, so templates over either kind of
  // container (serializers, views) read both alike.
  int GetCount() const { return m_size; }
  int GetCapacity() const { return m_capacity; }
  bool IsLiveSize() const { return m_liveSize; }
  IArrayAllocator* GetAllocator() const { return m_allocator; }

  T* GetData() { return m_data; }
  const T* GetData() const { return m_data; }
  T& operator[](int index) { return m_data[index]; }
  const T& operator[](int index) const { return m_data[index]; }
  T& GetAt(int index) { return m_data[index]; }
  const T& GetAt(int index) const { return m_data[index]; }

  T* begin() { return m_data; }
  T* end() { return m_data + m_size; }
  const T* begin() const { return m_data; }
  const T* end() const { return m_data + m_size; }

  // Changes which elements are live. Class elements between the size and
  // the capacity are constructed when the flag is cleared and destroyed when
  // it is set; plain elements are left as they are.
  void SetLiveSize(bool liveSize)
  {
    if (liveSize == m_liveSize)
      return;
    if (liveSize)
      DestroyRange(m_data, m_size, m_capacity);
    else
      DefaultConstructRange(m_data, m_size, m_capacity);
    m_liveSize = liveSize;
  }

  // New elements read as zero (plain) or are default-constructed (class).
  // Within the capacity with the flag clear nothing is touched: the elements
  // beyond the old size keep what they held.
  void SetSize(int size)
  {
    size = std::max(size, 0);
    if (size == m_size)
      return;
    if (size > m_capacity)
    {
      SetCapacity(size);
      if (m_liveSize)
        InitializeNew(m_size, size);
    }
    else if (m_liveSize)
    {
      if (size > m_size)
        InitializeNew(m_size, size);
      else
        DestroyRange(m_data, size, m_size);
    }
    m_size = size;
  }

  // Every element from the old size up to size becomes a copy of fill,
  // whatever the flag.
  void SetSize(int size, const T& fill)
  {
    size = std::max(size, 0);
    const int oldSize = m_size;
    if (size > m_capacity)
      SetCapacity(size);
    else if (m_liveSize && size < oldSize)
      DestroyRange(m_data, size, oldSize);
    for (int index = oldSize; index < size; ++index)
    {
      if (m_liveSize)
        std::construct_at(m_data + index, fill);
      else
        m_data[index] = fill;
    }
    m_size = size;
  }

  // Reallocates to exactly capacity elements when it differs, keeping the
  // first min(live count, capacity) live elements; the size is cut to the
  // capacity. Plain elements past the kept ones read as zero; class elements
  // past them are constructed only when the flag is clear (then every
  // element up to the capacity is live).
  void SetCapacity(int capacity)
  {
    capacity = std::max(capacity, 0);
    if (capacity == m_capacity)
      return;
    const int oldLiveCount = GetLiveCount();
    const int keep = std::min(oldLiveCount, capacity);
    T* data = capacity > 0 ? Allocate(capacity) : nullptr;
    MoveConstruct(data, m_data, keep);
    DestroyRange(m_data, 0, oldLiveCount);
    Free(m_data, m_capacity);
    m_data = data;
    m_capacity = capacity;
    m_size = std::min(m_size, capacity);
    if constexpr (kPlain)
      ZeroRange(keep, capacity);
    else if (!m_liveSize)
      DefaultConstructRange(m_data, keep, capacity);
  }

private:
  int GetLiveCount() const { return m_liveSize ? m_size : m_capacity; }

  T* Allocate(int count)
  {
    const std::size_t bytes = std::size_t(count) * sizeof(T);
    if (m_allocator != nullptr)
    {
      void* memory = m_allocator->Allocate(bytes);
      if (memory == nullptr)
        throw std::bad_alloc();
      return static_cast<T*>(memory);
    }
    return std::allocator<T>().allocate(std::size_t(count));
  }

  void Free(T* data, int count)
  {
    if (data == nullptr)
      return;
    if (m_allocator != nullptr)
      m_allocator->Deallocate(data, std::size_t(count) * sizeof(T));
    else
      std::allocator<T>().deallocate(data, std::size_t(count));
  }

  // Zero for plain elements, default construction for class elements.
  void InitializeNew(int first, int last)
  {
    if constexpr (kPlain)
      ZeroRange(first, last);
    else
      DefaultConstructRange(m_data, first, last);
  }

  void ZeroRange(int first, int last)
  {
    if (last > first)
      std::memset(static_cast<void*>(m_data + first), 0, std::size_t(last - first) * sizeof(T));
  }

  static void DefaultConstructRange(T* data, int first, int last)
  {
    if constexpr (kPlain)
    {
      // Plain elements beyond the size are storage only; they get a value
      // when the size reaches them.
      (void)data;
      (void)first;
      (void)last;
    }
    else
    {
      for (int index = first; index < last; ++index)
        std::construct_at(data + index);
    }
  }

  static void DestroyRange(T* data, int first, int last)
  {
    if constexpr (!std::is_trivially_destructible_v<T>)
      for (int index = first; index < last; ++index)
        std::destroy_at(data + index);
  }

  static void CopyConstruct(T* destination, const T* source, int count)
  {
    if constexpr (kPlain)
    {
      if (count > 0)
        std::memcpy(static_cast<void*>(destination), source, std::size_t(count) * sizeof(T));
    }
    else
    {
      for (int index = 0; index < count; ++index)
        std::construct_at(destination + index, source[index]);
    }
  }

  static void MoveConstruct(T* destination, T* source, int count)
  {
    if constexpr (kPlain)
      CopyConstruct(destination, source, count);
    else
      for (int index = 0; index < count; ++index)
        std::construct_at(destination + index, std::move_if_noexcept(source[index]));
  }

  int m_capacity = 0;
  int m_size = 0;
  bool m_liveSize = true;
  T* m_data = nullptr;
  IArrayAllocator* m_allocator = nullptr;
};

} // namespace Korva::Core
