#pragma once

#include <string>

// The settings of publishing to an MQTT broker, as the user sees them.
struct TNetworkSettings {
    std::string Host; // empty: off
    int Port = 1883;  // 8883 is the usual port with TLS
    bool Tls = false;
    std::string CaFile;
    std::string User;
    std::string Topic; // prefix; empty: the default
    // The password is kept in the desktop's keyring or not at all, never in
    // the settings file.
    bool KeyringOnly = false;

    bool Enabled() const { return !Host.empty(); }
    bool operator==(const TNetworkSettings&) const = default;
};
