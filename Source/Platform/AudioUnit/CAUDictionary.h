#pragma once

// The class-info dictionary a unit saves its state into: string keys with
// number, text or data values, the few kinds of property-list value the
// state uses.

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace AU {
class CAUDictionary
{
public:
  using CData = std::vector<uint8_t>;
  using CValue = std::variant<int64_t, std::string, CData>;

  void SetNumber(const std::string& key, int64_t value) { m_values[key] = value; }
  void SetText(const std::string& key, std::string value) { m_values[key] = std::move(value); }
  void SetData(const std::string& key, CData value) { m_values[key] = std::move(value); }
  // Null when the key is missing or holds another kind of value.
  const int64_t* GetNumber(const std::string& key) const { return Find<int64_t>(key); }
  const std::string* GetText(const std::string& key) const { return Find<std::string>(key); }
  const CData* GetData(const std::string& key) const { return Find<CData>(key); }
  bool Has(const std::string& key) const { return m_values.count(key) != 0; }
  void Remove(const std::string& key) { m_values.erase(key); }
  void Clear() { m_values.clear(); }
  const std::map<std::string, CValue>& GetValues() const { return m_values; }
  bool operator==(const CAUDictionary& other) const = default;

  // The dictionary as bytes, as a host stores a unit's class info in its
  // documents (the platform writes a binary property list; ours is a
  // length-prefixed form of its own: "AUD1", the entry count, then per
  // entry the key, a kind byte and the value, little-endian).
  CData ToBytes() const;
  // False, leaving the dictionary empty, for bytes that are not such a form
  // (keys in ascending order, once each, nothing after the last entry):
  // every length is checked against what is left.
  bool FromBytes(const uint8_t* data, size_t size);

private:
  template <class T>
  const T* Find(const std::string& key) const
  {
    const auto found = m_values.find(key);
    return found != m_values.end() ? std::get_if<T>(&found->second) : nullptr;
  }

  std::map<std::string, CValue> m_values;
};
} // namespace AU
