#include "platform/desktop/TFontWarmUp.h"

// Windows keeps its fonts in the system: nothing to read ahead.
TFontWarmUp::TFontWarmUp() = default;
