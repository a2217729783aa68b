#pragma once

#include <functional>
#include <memory>

// The way a watcher thread asks the user-interface thread to run its
// hand-over. Post may be called from any thread; the serve function given at
// creation then runs on the user-interface thread. Destroying the channel (on
// the user-interface thread, possibly from inside serve) stops every further
// serve call.
class IHandOverChannel {
public:
    virtual ~IHandOverChannel() = default;
    virtual void Post() = 0;
};

using THandOverChannelFactory = std::function<std::unique_ptr<IHandOverChannel>(std::function<void()> serve)>;

// The factory the watchers use. The program installs the one of its event
// loop (InstallQtHandOverChannel); until then opening a port fails.
void SetHandOverChannelFactory(THandOverChannelFactory factory);
const THandOverChannelFactory& HandOverChannelFactory();
