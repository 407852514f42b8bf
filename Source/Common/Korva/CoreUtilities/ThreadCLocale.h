#pragma once

#include <locale.h>

namespace Korva::CoreUtilities {

// The "C" locale (all categories) for the calling thread, one shared by all
// threads, created on first use and freed when the program ends or the module
// is unloaded (never pinning the module to a thread of its host). Numbers
// written to or read from files go through it, so saved data never depends on
// the user's decimal separator.
locale_t GetThreadCLocale();

// Switches the calling thread to its "C" locale for the lifetime of the object
// and back afterwards (also when the scope is left by an exception). No switch
// happens when the thread already uses it. The process locale is never
// touched.
class CScopedCLocale
{
public:
  CScopedCLocale();
  ~CScopedCLocale();
  CScopedCLocale(const CScopedCLocale&) = delete;
  CScopedCLocale& operator=(const CScopedCLocale&) = delete;

private:
  locale_t m_previous = nullptr;
  bool m_switched = false;
};

} // namespace Korva::CoreUtilities
