#pragma once

#include "Korva/AppEngine/ObjectsDictionary/ISkinModelExposure.h"

#include <set>
#include <string>
#include <unordered_set>

namespace Korva::AppEngine {
// The identifiers a model publishes, as exact identifiers and as patterns
// ("*" any run of characters, "?" one character, case-sensitive).
//
// "[*]" is stored as "[]", and IsExposed empties every "[...]" of the
// identifier it is asked about before it tries the normalised form, so one
// entry band[*].gain covers band[0].gain, band[1].gain, ...
//
// With prefix expansion, adding a deep identifier also stores every
// identifier on the way to it: a.b.c stores a, a.b and a.b.c, and every text
// in front of a "[" (a.b[].c also stores a.b), so that the objects that hold
// a nested part are published with it. The skin model's exposure and export
// list expand prefixes; the builder's set of persistent identifiers does not.
//
// No lock: an exposure lives on the thread of the model that holds it.
class CSkinModelExposure : public virtual ISkinModelExposure
{
public:
  explicit CSkinModelExposure(bool addPrefixes) : m_addPrefixes(addPrefixes) {}

  // An empty text stores nothing; a text already stored is ignored.
  void Add(const char* id) override;
  bool IsExposed(const char* id) const override;
  // Exact identifiers first (in no set order), then patterns in strcmp order.
  void ForEach(Core::TIArgCommand<const char*>& callback, const char* from, const char* to) const override;

  void Clear();
  bool IsEmpty() const { return m_exact.empty() && m_patterns.empty(); }

private:
  void Store(const std::string& text);
  bool Holds(const std::string& id) const;

  const bool m_addPrefixes;
  std::unordered_set<std::string> m_exact;
  std::set<std::string> m_patterns;
};

// The form of id under which IsExposed looks it up: the text between each
// "[" and the next "]" removed, the brackets kept (a[3].b[12] gives a[].b[]);
// from a "[" without a following "]" the rest stays as it is.
std::string NormaliseIndices(const char* id);
} // namespace Korva::AppEngine
