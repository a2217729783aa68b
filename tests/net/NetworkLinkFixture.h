#pragma once

// A main window with the MQTT publisher joined to it, for the tests against
// a real Mosquitto.

#include "app/TNetworkLink.h"
#include "net/TMqttPublisher.h"
#include "tests/app/FormMainFixture.h"
#include "tests/net/Broker.h"

#include <QtWidgets/QLabel>

#include <memory>

class NetworkLinkTest : public FormMainTest {
protected:
    TNetworkLink& Link()
    {
        Make();
        link = std::make_unique<TNetworkLink>(*form, dir.Path() / "count.outbox");
        return *link;
    }
    void TearDown() override
    {
        link.reset();
        dashboard.reset();
        broker.reset();
        FormMainTest::TearDown();
    }
    // A broker, a dashboard subscribed to plant/line7 whose session the
    // broker keeps, and the link connected to the broker.
    bool ConnectToBroker()
    {
        broker = std::make_unique<testbroker::TBroker>(dir.Path());
        if (!broker->Start())
            return false;
        dashboard = std::make_unique<testbroker::TSubscriber>(broker->Port(), "plant/line7", "dashboard");
        if (!dashboard->WaitSubscribed())
            return false;
        Link().Apply(At(broker->Port()));
        return WaitState(TMqttState::Connected);
    }
    bool WaitState(TMqttState state)
    {
        return PumpUntil([&] { return link->Publisher() && link->Publisher()->Status().State == state; }, 15000);
    }
    TNetworkSettings At(int port)
    {
        TNetworkSettings s;
        s.Host = "127.0.0.1";
        s.Port = port;
        s.Topic = "plant/line7";
        return s;
    }

    // The mark's colour: green, amber or red.
    bool MarkIs(const char* colour) const { return link->NetStatus->text().contains(QLatin1String(colour)); }
    static constexpr const char* Green = "#00a000";
    static constexpr const char* Amber = "#c08000";
    static constexpr const char* Red = "#d00000";

    std::unique_ptr<testbroker::TBroker> broker;
    std::unique_ptr<testbroker::TSubscriber> dashboard;
    std::unique_ptr<TNetworkLink> link;
};
