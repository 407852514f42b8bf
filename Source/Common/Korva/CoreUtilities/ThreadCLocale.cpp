#include "Korva/CoreUtilities/ThreadCLocale.h"

#include "Platform/Lifetime/KeptUntilUnload.h"

namespace Korva::CoreUtilities {

namespace {

// One "C" locale for every thread: a locale object is only read once made,
// so threads may use it at once. It is not a thread_local with a destructor:
// the C library keeps a module that registered such a destructor on a thread
// loaded until that thread ends, and a host's GUI thread, which asks our
// plug-in for its parameters' texts, ends with the host, so the plug-in
// could never be unloaded. It goes when the module does, after every static
// object that may still write numbers.
locale_t MakeCLocale()
{
  const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  if (locale != static_cast<locale_t>(nullptr))
    Platform::KeepUntilUnload(locale, [](void* kept) { freelocale(static_cast<locale_t>(kept)); });
  return locale;
}

} // namespace

locale_t GetThreadCLocale()
{
  static const locale_t cLocale = MakeCLocale();
  return cLocale;
}

CScopedCLocale::CScopedCLocale()
{
  const locale_t cLocale = GetThreadCLocale();
  if (cLocale == static_cast<locale_t>(nullptr))
    return;
  const locale_t current = uselocale(static_cast<locale_t>(nullptr));
  if (current == cLocale)
    return;
  m_previous = uselocale(cLocale);
  m_switched = true;
}

CScopedCLocale::~CScopedCLocale()
{
  if (m_switched)
    uselocale(m_previous);
}

} // namespace Korva::CoreUtilities
