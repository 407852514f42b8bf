#pragma once

#include <cstdint>

namespace Korva::Core::Detail {

// The listener list shared by the event providers: entries in insertion order,
// each with a running flag so that a listener is never re-entered from inside
// itself. Every notification in progress is a walk with its own cursor and
// current entry; walks of nested notifications stack up, and unlinking an
// entry repairs every walk that points at it, so a listener may add or remove
// listeners (itself included) while it runs.
//
// Most providers have one listener (a widget's redraw, a viewer's parameter),
// so one entry lives inside the list itself and only the others are made on
// the heap: a provider with one listener walks it without leaving its own
// cache line, and adds it without allocating. The inline entry is linked like
// any other wherever it was taken, so the order is that of the additions
// whichever entry holds them; once removed it is free for the next addition.
//
// Not thread-safe: the providers serialise every call (a lock or one thread).
template <typename Listener>
class TListenerList
{
public:
  TListenerList() = default;
  TListenerList(const TListenerList&) = delete;
  TListenerList& operator=(const TListenerList&) = delete;

  ~TListenerList()
  {
    Entry* entry = m_first;
    while (entry != nullptr)
    {
      Entry* next = entry->next;
      if (entry != &m_inline)
        delete entry;
      entry = next;
    }
  }

  void Append(Listener* listener)
  {
    Entry* entry = TakeEntry();
    *entry = Entry{listener, nullptr, false, m_last};
    if (m_last != nullptr)
      m_last->next = entry;
    else
      m_first = entry;
    m_last = entry;
    ++m_count;
  }

  // Unlinks the first entry holding listener; false when there is none.
  bool RemoveFirst(Listener* listener)
  {
    for (Entry* entry = m_first; entry != nullptr; entry = entry->next)
    {
      if (entry->listener == listener)
      {
        Unlink(entry);
        return true;
      }
    }
    return false;
  }

  // Unlinks every entry holding listener and answers how many there were.
  int32_t RemoveAll(Listener* listener)
  {
    int32_t removed = 0;
    Entry* entry = m_first;
    while (entry != nullptr)
    {
      Entry* next = entry->next;
      if (entry->listener == listener)
      {
        Unlink(entry);
        ++removed;
      }
      entry = next;
    }
    return removed;
  }

  // The providers' RemoveListener: without deleteIt the first entry holding
  // listener goes; with it every entry goes (none may run a deleted
  // listener), then the listener is deleted and the caller's pointer cleared,
  // also when no entry held it. Null does nothing.
  void Remove(Listener*& listener, bool deleteIt)
  {
    if (listener == nullptr)
      return;
    if (!deleteIt)
    {
      RemoveFirst(listener);
      return;
    }
    RemoveAll(listener);
    delete listener;
    listener = nullptr;
  }

  int32_t GetCount() const { return m_count; }
  bool IsEmpty() const { return m_first == nullptr; }

  // Runs run(listener) for every entry that is not running, in order. With
  // endsOuterWalks a nested walk leaves the enclosing walks at their end, as
  // if the whole list shared one cursor: the inner notification has already
  // reached every listener after the running one.
  template <typename Run>
  void Walk(bool endsOuterWalks, Run&& run)
  {
    CWalkScope scope(*this, endsOuterWalks);
    CWalk& walk = scope.walk;
    while (walk.cursor != nullptr)
    {
      Entry* entry = walk.cursor;
      walk.current = entry;
      walk.cursor = entry->next;
      if (entry->running)
        continue;
      entry->running = true;
      run(entry->listener);
      // A removal during run has cleared current; the entry is gone then, or
      // already holds a later addition (the inline entry taken again).
      if (walk.current == entry)
        entry->running = false;
    }
    walk.current = nullptr;
  }

private:
  // What a walk reads of each entry comes first.
  struct Entry
  {
    Listener* listener;
    Entry* next;
    bool running;
    Entry* previous;
  };

  struct CWalk
  {
    Entry* cursor;
    Entry* current;
    CWalk* outer;
  };

  // Keeps the walk stack and the running flags right also when a listener
  // throws.
  class CWalkScope
  {
  public:
    CWalkScope(TListenerList& list, bool endsOuterWalks)
        : walk{list.m_first, nullptr, list.m_walks}, m_list(list), m_endsOuterWalks(endsOuterWalks)
    {
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
// The walk leaves the stack again in the destructor, before the frame goes.
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
      m_list.m_walks = &walk;
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    }
    CWalkScope(const CWalkScope&) = delete;
    CWalkScope& operator=(const CWalkScope&) = delete;

    ~CWalkScope()
    {
      if (walk.current != nullptr)
        walk.current->running = false;
      m_list.m_walks = walk.outer;
      if (m_endsOuterWalks)
      {
        for (CWalk* outer = walk.outer; outer != nullptr; outer = outer->outer)
          outer->cursor = nullptr;
      }
    }

    CWalk walk;

  private:
    TListenerList& m_list;
    bool m_endsOuterWalks;
  };

  // The inline entry while it is free, else a new one.
  Entry* TakeEntry()
  {
    if (!m_inlineTaken)
    {
      m_inlineTaken = true;
      return &m_inline;
    }
    return new Entry{};
  }

  void Unlink(Entry* entry)
  {
    for (CWalk* walk = m_walks; walk != nullptr; walk = walk->outer)
    {
      if (walk->cursor == entry)
        walk->cursor = entry->next;
      if (walk->current == entry)
        walk->current = nullptr;
    }
    if (entry->previous != nullptr)
      entry->previous->next = entry->next;
    else
      m_first = entry->next;
    if (entry->next != nullptr)
      entry->next->previous = entry->previous;
    else
      m_last = entry->previous;
    if (entry == &m_inline)
      m_inlineTaken = false;
    else
      delete entry;
    --m_count;
  }

  // What a walk reads and writes, first and together: the head, the walk
  // stack and the inline entry, usually the first.
  Entry* m_first = nullptr;
  CWalk* m_walks = nullptr;
  Entry m_inline{};
  Entry* m_last = nullptr;
  int32_t m_count = 0;
  // Whether m_inline is linked.
  bool m_inlineTaken = false;
};

} // namespace Korva::Core::Detail
