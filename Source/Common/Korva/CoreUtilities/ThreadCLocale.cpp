#include "Korva/CoreUtilities/ThreadCLocale.h"

namespace Korva::CoreUtilities {

namespace {

// Frees the thread's locale when the thread ends.
struct SThreadCLocale
{
  locale_t locale = static_cast<locale_t>(nullptr);

  ~SThreadCLocale()
  {
    if (locale != static_cast<locale_t>(nullptr))
      freelocale(locale);
  }
};

thread_local SThreadCLocale t_cLocale;

} // namespace

locale_t GetThreadCLocale()
{
  if (t_cLocale.locale == static_cast<locale_t>(nullptr))
    t_cLocale.locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return t_cLocale.locale;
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
