/*
 * Keeps the one process-wide factory in a function-local static, so it exists before any use
 * during static initialisation.
 */
#include "comms/HandOverChannel.h"

namespace {
THandOverChannelFactory& Factory()
{
    static THandOverChannelFactory factory;
    return factory;
}
} // namespace

void SetHandOverChannelFactory(THandOverChannelFactory factory)
{
    Factory() = std::move(factory);
}

const THandOverChannelFactory& HandOverChannelFactory()
{
    return Factory();
}
