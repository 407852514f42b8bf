/*
 * Lets the free names of a built formula be given values later, without building it again. Three
 * tables map a name to nodes inside the function tree: constant nodes for numbers, and proxies for
 * functions of one and of two variables. The builder hands over the tree with SetFunction and
 * registers nodes with the Add methods; afterwards the parameter setters look up a name and write
 * to its nodes. The tables hold bare pointers, so tree and names must come from the same build.
 */
#pragma once

#include "Korva/Containers/TStdConstValueIterator.h"
#include "Korva/Math/Proxies/CBinaryFunctionProxy.h"
#include "Korva/Math/Functions/CConstant.h"
#include "Korva/Math/Functions/CConstantBinaryFunction.h"
#include "Korva/Math/Functions/CConstantFunction.h"
#include "Korva/Math/Proxies/CFunctionProxy.h"
#include "Korva/Math/Functions/IConstant.h"
#include "Korva/Math/Functions/TIParametrizedFunction.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// The constant node made for a number parameter of a result of kind I.
template <class I>
struct TNumberParameterNode;
// The node kind follows the kind of the result; a result kind without a specialisation does not
// compile.
template <>
struct TNumberParameterNode<Korva::Math::IConstant>
{
  using Type = Korva::Math::CConstant;
};
template <>
struct TNumberParameterNode<Korva::Math::IFunction>
{
  using Type = Korva::Math::CConstantFunction;
};
template <>
struct TNumberParameterNode<Korva::Math::IBinaryFunction>
{
  using Type = Korva::Math::CConstantBinaryFunction;
};

// A built function with the tables of its parameters. The tables point into
// the function's own nodes (they do not own them); every occurrence of a name
// has its own node.
template <class I>
class TParametrizedFunction : public Korva::Math::TIParametrizedFunction<I>
{
public:
  using CNumberNode = typename TNumberParameterNode<I>::Type;

  TParametrizedFunction() = default;
  TParametrizedFunction(const TParametrizedFunction&) = delete;
  TParametrizedFunction& operator=(const TParametrizedFunction&) = delete;
  ~TParametrizedFunction() override = default;

  // Null until SetFunction has been given a function; the pointer is valid until the next
  // SetFunction or the end of this object.
  I* GetFunction() const override { return m_function.get(); }

  bool SetParameter(const char* name, double value) override
  {
    auto* nodes = Find(m_numbers, name);
    if (nodes == nullptr)
      return false;
    // In a formula such as a*x + a the name a has two nodes, and both must get the value.
    for (CNumberNode* node : *nodes)
      node->SetValue(value);
    return true;
  }

  bool SetFunctionParameter(const char* name, const Korva::Math::IFunction& function) override
  {
    return SetProxies(Find(m_functions, name), function);
  }

  bool SetBinaryFunctionParameter(const char* name, const Korva::Math::IBinaryFunction& function) override
  {
    return SetProxies(Find(m_binaryFunctions, name), function);
  }

  Korva::Containers::IConstValueIterator<const char*>* CreateParametersIterator() const override
  {
    // The iterator is given the table itself, so it must not outlive this object; an unordered_map
    // promises no order for the names.
    return new CNamesIterator<CNumberNode>(&m_numbers);
  }
  Korva::Containers::IConstValueIterator<const char*>* CreateFunctionParametersIterator() const override
  {
    return new CNamesIterator<Korva::Math::CFunctionProxy>(&m_functions);
  }
  Korva::Containers::IConstValueIterator<const char*>* CreateBinaryFunctionParametersIterator() const override
  {
    return new CNamesIterator<Korva::Math::CBinaryFunctionProxy>(&m_binaryFunctions);
  }

  // Takes ownership of the built function, deleting the previous one.
  void SetFunction(I* function) { m_function.reset(function); }

  // For the builder: registers one more occurrence of a name.
  void AddNumberNode(std::string_view name, CNumberNode* node) { m_numbers[std::string(name)].push_back(node); }
  void AddFunctionProxy(std::string_view name, Korva::Math::CFunctionProxy* proxy)
  {
    m_functions[std::string(name)].push_back(proxy);
  }
  void AddBinaryFunctionProxy(std::string_view name, Korva::Math::CBinaryFunctionProxy* proxy)
  {
    m_binaryFunctions[std::string(name)].push_back(proxy);
  }

private:
  template <class Node>
  using TNames = std::unordered_map<std::string, std::vector<Node*>>;

  struct CKeyTextConverter
  {
    template <class Entry>
    static const char* Convert(const Entry& entry)
    {
      // The entry comes by reference, so the text is the key inside the map, which stays in place
      // when the map grows.
      return entry.first.c_str();
    }
  };
  template <class Node>
  using CNamesIterator = Korva::Containers::TStdConstValueIterator<const char*, TNames<Node>, CKeyTextConverter>;

  template <class Node>
  static std::vector<Node*>* Find(TNames<Node>& names, const char* name)
  {
    // A std::string must not be made from a null pointer, so null counts as an unknown name.
    if (name == nullptr)
      return nullptr;
    const auto found = names.find(name);
    return found != names.end() && !found->second.empty() ? &found->second : nullptr;
  }

  // One clone of function, owned by the first proxy, shared by the others.
  template <class Proxy, class F>
  static bool SetProxies(std::vector<Proxy*>* proxies, const F& function)
  {
    // Tested before cloning, so an unknown name leaves no clone behind. Find never returns an
    // empty list, so a clone made below has a first proxy to own it.
    if (proxies == nullptr)
      return false;
    const F* clone = function.Clone();
    bool first = true;
    for (Proxy* proxy : *proxies)
    {
      // With three occurrences the flags are true, false, false, which gives the clone a single
      // owner.
      proxy->SetFunction(clone, /*owned=*/first);
      first = false;
    }
    return true;
  }

  TNames<CNumberNode> m_numbers;
  TNames<Korva::Math::CFunctionProxy> m_functions;
  TNames<Korva::Math::CBinaryFunctionProxy> m_binaryFunctions;
  std::unique_ptr<I> m_function;
};
