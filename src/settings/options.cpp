// The options screen. Not drawn yet: it returns at once without a search.
#include "settings/options.h"

namespace kt {

bool runOptionsScreen() { return false; }

} // namespace kt
