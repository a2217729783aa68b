#include "resources/Resources.h"

// The resource data itself is attached by qt_add_resources (see CMakeLists.txt);
// Qt links its object files into every executable that uses pc_resources.
