/*
 * Windows has no end signals: nothing to watch, nothing ever waiting.
 */
#include "platform/desktop/EndRequests.h"

namespace EndRequests {

int Install()
{
    return -1;
}
int Take()
{
    return 0;
}

} // namespace EndRequests
