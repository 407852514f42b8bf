#pragma once

#include <Korva/Core/Events/ICommand.h>
#include <Korva/Serialization/Streams/StreamElementAccess.h>

#include <iterator>
#include <limits>
#include <string>

namespace Korva::Serialization {

// Writes a standard list as prefix + "Count" and one value per element under
// prefix + its index. Every element is written even after a failed write; the
// result is the AND of all writes.
template <class List>
class TStdContainerSerializer : public virtual ISerialize
{
public:
  TStdContainerSerializer(const List* items, const char* itemName)
      : m_items(items), m_prefix(StreamElementAccess::MakePrefix(itemName))
  {}

  bool SerializeTo(IWriteDataStream& stream) const override
  {
    const int count = m_items != nullptr ? static_cast<int>(m_items->size()) : 0;
    bool result = stream.WriteInt(StreamElementAccess::MakeKey(m_prefix, -1).c_str(), count);
    if (m_items == nullptr)
      return result;
    int index = 0;
    for (const auto& item : *m_items)
      result =
          StreamElementAccess::Write(stream, StreamElementAccess::MakeKey(m_prefix, index++).c_str(), item) && result;
    return result;
  }

private:
  const List* m_items;
  std::string m_prefix;
};

// Reads a list written by TStdContainerSerializer into an existing list:
// existing elements are read in place, missing ones appended (each run through
// the optional initializer first), surplus ones removed. Text elements (char*)
// are array-new'ed texts owned by the list: a text that is replaced, removed
// or dropped is freed.
template <class Element, class List>
class TStdContainerDeSerializer : public virtual IDeSerialize
{
public:
  // A stored count above maxCount is taken as corrupt, like a negative one:
  // owners of lists read from outside data bound how far a read may grow
  // them.
  TStdContainerDeSerializer(List* items, const char* itemName, Core::TIArgCommand<Element&>* initializer = nullptr,
                            int maxCount = std::numeric_limits<int>::max())
      : m_items(items), m_prefix(StreamElementAccess::MakePrefix(itemName)), m_initializer(initializer),
        m_maxCount(maxCount)
  {}

  // Whether a stream called DeSerializeFrom: a stream calls it only when the
  // list's level exists.
  bool WasCalled() const { return m_called; }

  bool DeSerializeFrom(const IReadDataStream& stream) override
  {
    m_called = true;
    if (m_items == nullptr)
      return false;
    const bool incremental = stream.IsIncremental();
    int count = static_cast<int>(m_items->size());
    bool ok = stream.ReadInt(StreamElementAccess::MakeKey(m_prefix, -1).c_str(), count);
    if (ok && (count < 0 || count > m_maxCount))
    {
      // A negative count is corrupt data, not an instruction to empty the
      // list; one past the owner's bound is corrupt too.
      ok = false;
      count = static_cast<int>(m_items->size());
    }
    if (!ok && !incremental)
      return false;

    auto item = m_items->begin();
    int index = 0;
    for (; item != m_items->end() && index < count; ++item, ++index)
      ok = StreamElementAccess::Read(stream, StreamElementAccess::MakeKey(m_prefix, index).c_str(), *item) && ok;

    while (item != m_items->end())
    {
      StreamElementAccess::Release(*item);
      item = m_items->erase(item);
    }

    for (; index < count; ++index)
    {
      // Once a read has failed in a complete stream nothing more can be
      // appended, so reading stops there: a hostile count cannot make
      // the loop run on.
      if (!ok && !incremental)
        break;
      Element element{};
      if (m_initializer != nullptr)
        m_initializer->Execute(element);
      ok = StreamElementAccess::Read(stream, StreamElementAccess::MakeKey(m_prefix, index).c_str(), element) && ok;
      if (!ok && !incremental)
      {
        StreamElementAccess::Release(element);
        break;
      }
      m_items->push_back(std::move(element));
    }
    return ok || incremental;
  }

private:
  List* m_items;
  std::string m_prefix;
  Core::TIArgCommand<Element&>* m_initializer;
  int m_maxCount;
  bool m_called = false;
};

} // namespace Korva::Serialization
