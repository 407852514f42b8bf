// The undo history driven by any sequence of edits, steps, undos and redos
// of a small state (numbers, NaN among them, texts, values that come and go
// and a nested level): every undo and redo gives back exactly the state a
// plain list of the recorded steps says, with full and incremental restores.

#include "FuzzCheck.h"

#include <Korva/Serialization/History/CIncrementalHistoryManager.h>
#include <Korva/Serialization/Serializers/IDeSerialize.h>
#include <Korva/Serialization/Streams/IReadDataStream.h>
#include <Korva/Serialization/Serializers/ISerializable.h>
#include <Korva/Serialization/Streams/IWriteDataStream.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace {

using namespace Korva::Serialization;

using CValue = std::variant<int, double, std::string>;
using CValues = std::map<std::string, CValue>;

// The held types must agree first, so int 0 and double 0.0 differ. Doubles are compared by their
// bytes: a NaN equals its own copy, which == would deny, and 0.0 differs from -0.0.
bool SameValue(const CValue& a, const CValue& b)
{
  if (a.index() != b.index())
    return false;
  if (const double* left = std::get_if<double>(&a))
    return std::memcmp(left, &std::get<double>(b), sizeof(double)) == 0;
  return a == b;
}

// Map names are unique, so equal sizes plus finding each name of a in b proves that b has no extra
// one.
bool SameValues(const CValues& a, const CValues& b)
{
  if (a.size() != b.size())
    return false;
  for (const auto& [name, value] : a)
  {
    const auto found = b.find(name);
    if (found == b.end() || !SameValue(value, found->second))
      return false;
  }
  return true;
}

// Bounds both the names the edits pick and the names ReadValues asks for. A value stored under a
// name outside this range would be written but not read back.
constexpr int kNames = 6;

std::string NameOf(int index)
{
  return "p" + std::to_string(index);
}

bool WriteValues(IWriteDataStream& stream, const CValues& values)
{
  bool ok = true;
  // The write stands before "&& ok" in each branch, so a failed value does not stop the later ones
  // from being written.
  for (const auto& [name, value] : values)
  {
    if (const int* number = std::get_if<int>(&value))
      ok = stream.WriteInt(name.c_str(), *number) && ok;
    else if (const double* real = std::get_if<double>(&value))
      ok = stream.WriteDouble(name.c_str(), *real) && ok;
    else
      ok = stream.WriteString(name.c_str(), std::get<std::string>(value).c_str()) && ok;
  }
  return ok;
}

// A complete read sets every name (dropping those absent), an incremental
// one only those present.
void ReadValues(const IReadDataStream& stream, CValues& values)
{
  for (int index = 0; index < kNames; ++index)
  {
    const std::string name = NameOf(index);
    int number = 0;
    double real = 0;
    char* text = nullptr;
    // No type is asked for up front: the first typed read that succeeds decides which type the map
    // entry gets, replacing one of another type.
    if (stream.ReadInt(name.c_str(), number))
      values[name] = number;
    else if (stream.ReadDouble(name.c_str(), real))
      values[name] = real;
    else if (stream.ReadString(name.c_str(), text))
    {
      values[name] = std::string(text != nullptr ? text : "");
      delete[] text;
    }
    else if (!stream.IsIncremental())
      values.erase(name);
  }
}

struct SState
{
  CValues top;
  CValues nested;
};

bool SameState(const SState& a, const SState& b)
{
  return SameValues(a.top, b.top) && SameValues(a.nested, b.nested);
}

// Works on the caller's map through a reference, so a read changes that map directly and the map
// must outlive this object.
class CNested : public virtual ISerializable
{
public:
  explicit CNested(CValues& values) : m_values(values) {}
  bool SerializeTo(IWriteDataStream& stream) const override { return WriteValues(stream, m_values); }
  bool DeSerializeFrom(const IReadDataStream& stream) override
  {
    ReadValues(stream, m_values);
    return true;
  }

private:
  CValues& m_values;
};

class CTarget : public virtual ISerializable
{
public:
  bool SerializeTo(IWriteDataStream& stream) const override
  {
    const bool top = WriteValues(stream, state.top);
    // This method is const while CNested wants a writable map, so a copy is written. Reading below
    // passes the live map instead.
    CValues nested = state.nested;
    return stream.WriteObject("o", CNested(nested)) && top;
  }
  bool DeSerializeFrom(const IReadDataStream& stream) override
  {
    ReadValues(stream, state.top);
    CNested nested(state.nested);
    stream.ReadObject("o", nested);
    return true;
  }

  SState state;
};

// The history as a plain list: AddState records a changed state, Undo and
// Redo first keep the state in the step they leave.
struct SModel
{
  std::vector<SState> steps;
  int current = -1;

  void Add(const SState& state)
  {
    if (current >= 0 && SameState(steps[static_cast<size_t>(current)], state))
      return;
    // A new step drops those that could be redone: with 5 steps and current at 2, 3 are kept, the
    // new one is added and current becomes 3.
    steps.resize(static_cast<size_t>(current + 1));
    steps.push_back(state);
    current = static_cast<int>(steps.size()) - 1;
  }
  bool CanUndo() const { return current > 0; }
  bool CanRedo() const { return current >= 0 && current + 1 < static_cast<int>(steps.size()); }
  // Call only after CanUndo or CanRedo agreed, since the index is not checked here. Storing the
  // live state first means edits made since the last AddState return when this step is reached
  // again. The result refers into steps.
  const SState& Move(const SState& state, int direction)
  {
    steps[static_cast<size_t>(current)] = state;
    current += direction;
    return steps[static_cast<size_t>(current)];
  }
};

// Needs eight readable bytes, as the double case copies all of them.
CValue ValueFrom(const uint8_t* bytes, uint8_t kind)
{
  switch (kind % 3)
  {
  case 0:
  {
    int number = 0;
    std::memcpy(&number, bytes, sizeof number);
    // The remainder keeps the sign, giving -4 to 4; -7 becomes -2.
    return number % 5; // few values, so that steps repeat
  }
  case 1:
  {
    double real = 0;
    std::memcpy(&real, bytes, sizeof real);
    // An odd first byte keeps the raw bits, so NaN and infinities occur; an even one gives 0, 1 or
    // 2.
    return (bytes[0] & 1) != 0 ? real : static_cast<double>(bytes[1] % 3);
  }
  default:
  {
    // Texts end at their NUL: keep them free of one.
    std::string text(reinterpret_cast<const char*>(bytes + 1), bytes[0] % 4);
    for (char& c : text)
      c = c == '\0' ? '0' : c;
    return text;
  }
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 1)
    return 0;
  // Declared before the history, which is given its address, and so destroyed after it.
  CTarget target;
  CIncrementalHistoryManager history(&target);
  history.SetIncrementalRestore((data[0] & 1) != 0);
  SModel model;
  constexpr size_t kStep = 10; // an operation byte, a kind byte and 8 value bytes
  size_t operations = 0;
  // A tail shorter than ten bytes is ignored.
  for (size_t position = 1; position + kStep <= size && operations < 400; position += kStep, ++operations)
  {
    const uint8_t operation = data[position];
    const uint8_t kind = data[position + 1];
    const uint8_t* bytes = data + position + 2;
    // One kind byte makes three choices. 0x85 (133) has the top bit set, so the nested level; 133
    // >> 2 is 33, and 33 % 6 names p3; 133 % 3 is 1, a double.
    CValues& level = (kind & 0x80) != 0 ? target.state.nested : target.state.top;
    const std::string name = NameOf((kind >> 2) % kNames);
    switch (operation % 6)
    {
    case 0:
    case 1: level[name] = ValueFrom(bytes, kind); break;
    case 2: level.erase(name); break;
    case 3:
      history.AddState();
      model.Add(target.state);
      break;
    case 4:
    case 5:
    {
      const bool undo = operation % 6 == 4;
      KORVA_FUZZ_CHECK(history.CanUndo() == model.CanUndo());
      KORVA_FUZZ_CHECK(history.CanRedo() == model.CanRedo());
      if (!(undo ? model.CanUndo() : model.CanRedo()))
        break;
      // The model moves first because it must store the live state before the history overwrites
      // it. The result is copied out for the comparison below.
      const SState expected = model.Move(target.state, undo ? -1 : 1);
      undo ? history.Undo() : history.Redo();
      KORVA_FUZZ_CHECK(SameState(target.state, expected));
      break;
    }
    }
    // Checked after edits too, which must not change the number of steps until AddState.
    KORVA_FUZZ_CHECK(history.GetCount() == static_cast<int>(model.steps.size()));
  }
  return 0;
}
