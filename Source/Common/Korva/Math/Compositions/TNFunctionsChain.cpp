#include "Korva/Math/Compositions/TNFunctionsChain.h"

#include "Korva/Math/Functions/FunctionObjectFields.h"
#include "Korva/Math/Functions/LoadedMembers.h"
#include "Korva/Math/Proxies/NestedObjectAdapters.h"
#include "Korva/Serialization/Streams/StreamElementAccess.h"

#include <string>

namespace Korva::Math {

namespace {

std::string OperandKey(int index) { return Serialization::StreamElementAccess::MakeKey("item", index); }
std::string OperationKey(int index) { return Serialization::StreamElementAccess::MakeKey("operation", index); }

// Reads the member saved under key. current is the member in its place, null
// past the end of the chain. Success gives the member to keep: the object
// read (in place when of current's class), or current itself when the field
// saved no object or is missing from incremental data.
template <class T>
bool ReadMember(const Serialization::IReadDataStream& stream, const std::string& key, const T* current,
                std::vector<const T*>& read)
{
  T* slot = const_cast<T*>(current);
  const bool found = ReadPointerField(stream, key.c_str(), slot);
  if (found && slot != nullptr)
  {
    read.push_back(slot);
    return true;
  }
  if ((found || stream.IsIncremental()) && current != nullptr)
  {
    read.push_back(current);
    return true;
  }
  return false;
}

// Deletes each member of replaced that is not also the member in its place
// in kept (kept may be shorter).
template <class T>
void DeleteReplaced(const std::vector<const T*>& replaced, const std::vector<const T*>& kept)
{
  for (std::size_t i = 0; i < replaced.size(); ++i)
    if (i >= kept.size() || kept[i] != replaced[i])
      delete replaced[i];
}

} // namespace

template <class I>
TNFunctionsChain<I>::TNFunctionsChain(I* first)
{
  m_operands.push_back(first != nullptr ? first : SharedDefaultMember<I>().Clone());
}

template <class I>
TNFunctionsChain<I>::TNFunctionsChain(const TNFunctionsChain& source)
{
  m_operands.reserve(source.m_operands.size());
  m_operations.reserve(source.m_operations.size());
  for (const I* operand : source.m_operands)
    m_operands.push_back(operand->Clone());
  for (const IBinaryFunction* operation : source.m_operations)
    m_operations.push_back(operation->Clone());
}

template <class I>
TNFunctionsChain<I>::~TNFunctionsChain()
{
  DeleteMembers();
}

template <class I>
void TNFunctionsChain<I>::DeleteMembers()
{
  for (const I* operand : m_operands)
    delete operand;
  for (const IBinaryFunction* operation : m_operations)
    delete operation;
  m_operands.clear();
  m_operations.clear();
}

template <class I>
void TNFunctionsChain<I>::ResetToDefault()
{
  DeleteMembers();
  m_operands.push_back(SharedDefaultMember<I>().Clone());
}

template <class I>
void TNFunctionsChain<I>::Append(IBinaryFunction* operation, I* operand)
{
  m_operations.push_back(operation);
  m_operands.push_back(operand);
}

template <class I>
bool TNFunctionsChain<I>::SerializeTo(Serialization::IWriteDataStream& stream) const
{
  const int count = GetOperandCount();
  bool written = stream.WriteInt(OperandKey(-1).c_str(), count);
  for (int i = 0; i < count; ++i)
  {
    if (i > 0)
      written = FunctionObjectFields::WriteField(stream, OperationKey(i).c_str(), GetOperation(i)) && written;
    written = FunctionObjectFields::WriteField(stream, OperandKey(i).c_str(), GetOperand(i)) && written;
  }
  return written;
}

template <class I>
bool TNFunctionsChain<I>::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
  const bool incremental = stream.IsIncremental();
  int count = GetOperandCount();
  if (!stream.ReadInt(OperandKey(-1).c_str(), count) && !incremental)
    count = 0;

  // The saved count never sizes anything: members are read one at a time and
  // the first that cannot be read ends the load.
  std::vector<const I*> operands;
  std::vector<const IBinaryFunction*> operations;
  bool read = count >= 1;
  for (int i = 0; i < count && read; ++i)
  {
    if (i > 0)
    {
      const IBinaryFunction* current = i < GetOperandCount() ? GetOperation(i) : nullptr;
      read = ReadMember(stream, OperationKey(i), current, operations);
    }
    const I* current = i < GetOperandCount() ? GetOperand(i) : nullptr;
    read = read && ReadMember(stream, OperandKey(i), current, operands);
  }

  if (!read)
  {
    // Objects read in place stay where they are; new ones go.
    DeleteReplaced(operands, m_operands);
    DeleteReplaced(operations, m_operations);
    if (!incremental)
      ResetToDefault();
    return incremental;
  }
  DeleteReplaced(m_operands, operands);
  DeleteReplaced(m_operations, operations);
  m_operands.swap(operands);
  m_operations.swap(operations);
  return true;
}

template class TNFunctionsChain<IFunction>;
template class TNFunctionsChain<IBinaryFunction>;
template class TNFunctionsChain<IConstant>;

} // namespace Korva::Math
