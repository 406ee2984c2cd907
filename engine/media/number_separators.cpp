/*
 * Reads the radix character of the user's numeric locale under a mutex and derives the list
 * separator from it, keeping the result in a static between calls.
 */
#include "number_separators.h"

#include <langinfo.h>
#include <locale.h>

#include <mutex>

namespace velmor::media {

NumberSeparators userNumberSeparators() {
    static std::mutex guard;
    static NumberSeparators last;
    std::lock_guard lock(guard);
    locale_t user = ::newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
    if (user == static_cast<locale_t>(0)) return last;
    const char *radix = ::nl_langinfo_l(RADIXCHAR, user);
    // A radix longer than one byte leaves the previous values in place.
    if (radix && radix[0] && !radix[1]) {
        last.decimal = radix[0];
        last.list = radix[0] == ',' ? ';' : ',';
    }
    ::freelocale(user);
    return last;
}

}  // namespace velmor::media
