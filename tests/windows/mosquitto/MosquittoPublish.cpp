// Publishes one message through mosquitto.dll, with TLS and a user name and
// password, and waits for the broker's acknowledgement: the proof that the
// libmosquitto and OpenSSL built for Windows link and work.
//
//   mosquitto-publish <host> <port> <CA file> <user> <password> <topic> <message>
//
// Exits 0 once the broker has acknowledged the message (QoS 1), 1 otherwise,
// saying why on standard error.
#include <mosquitto.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

int published = 0;

void OnPublish(mosquitto*, void*, int)
{
    published = 1;
}

int Fail(const char* what, int rc)
{
    std::fprintf(stderr, "%s: %s\n", what, mosquitto_strerror(rc));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 8) {
        std::fprintf(stderr, "usage: mosquitto-publish host port cafile user password topic message\n");
        return 2;
    }
    mosquitto_lib_init();
    mosquitto* client = mosquitto_new(nullptr, true, nullptr);
    if (!client)
        return Fail("mosquitto_new", MOSQ_ERR_NOMEM);
    mosquitto_publish_callback_set(client, OnPublish);
    int rc = mosquitto_tls_set(client, argv[3], nullptr, nullptr, nullptr, nullptr);
    if (rc != MOSQ_ERR_SUCCESS)
        return Fail("mosquitto_tls_set", rc);
    rc = mosquitto_username_pw_set(client, argv[4], argv[5]);
    if (rc != MOSQ_ERR_SUCCESS)
        return Fail("mosquitto_username_pw_set", rc);
    rc = mosquitto_connect(client, argv[1], std::atoi(argv[2]), 30);
    if (rc != MOSQ_ERR_SUCCESS)
        return Fail("mosquitto_connect", rc);
    rc = mosquitto_publish(client, nullptr, argv[6], static_cast<int>(std::strlen(argv[7])), argv[7], 1, true);
    if (rc != MOSQ_ERR_SUCCESS)
        return Fail("mosquitto_publish", rc);
    // The program's own loop, as without threads: until acknowledged, or 30 s.
    const std::time_t until = std::time(nullptr) + 30;
    while (!published && std::time(nullptr) < until) {
        rc = mosquitto_loop(client, 1000, 1);
        if (rc != MOSQ_ERR_SUCCESS)
            return Fail("mosquitto_loop", rc);
    }
    mosquitto_disconnect(client);
    mosquitto_destroy(client);
    mosquitto_lib_cleanup();
    if (!published) {
        std::fprintf(stderr, "the broker did not acknowledge the message within 30 s\n");
        return 1;
    }
    return 0;
}
