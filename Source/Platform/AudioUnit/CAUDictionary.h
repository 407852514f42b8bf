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
