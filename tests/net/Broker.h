#pragma once

// A real Mosquitto broker for the tests, started on a free loopback port with
// a configuration written here, and a subscriber that records what arrives.
// The broker is Debian's, on Linux, also for the Windows build's tests.

#include "tests/net/UnixSide.h"

#include <mosquitto.h>

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testbroker {

// True when Debian's mosquitto and openssl are installed (scripts/install-deps --broker).
inline bool BrokerInstalled()
{
    return Run("command -v mosquitto && command -v mosquitto_passwd && command -v openssl");
}

#define SKIP_WITHOUT_BROKER()                                                                                          \
    if (!testbroker::BrokerInstalled())                                                                                \
    GTEST_SKIP() << "needs mosquitto, mosquitto_passwd and openssl: scripts/install-deps --broker"

// Test certificates: a CA, a broker certificate for 127.0.0.1 signed by it,
// and a second CA that signed nothing of the broker's.
struct TCertificates {
    std::filesystem::path Ca, Cert, Key, OtherCa;

    explicit TCertificates(const std::filesystem::path& dir)
    {
        Ca = dir / "ca.crt";
        Cert = dir / "broker.crt";
        Key = dir / "broker.key";
        OtherCa = dir / "other-ca.crt";
        const std::string d = UnixPath(dir);
        const std::string subj = " -subj /CN=PieceCount-Test-CA";
        Run("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -keyout " + d + "/ca.key -out " + d + "/ca.crt" + subj);
        Run("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -keyout " + d + "/other.key -out " + d +
            "/other-ca.crt" + subj);
        Run("openssl req -newkey rsa:2048 -nodes -keyout " + d + "/broker.key -out " + d +
            "/broker.csr -subj /CN=127.0.0.1");
        std::ofstream(dir / "san.ext", std::ios::binary) << "subjectAltName=IP:127.0.0.1\n";
        Run("openssl x509 -req -in " + d + "/broker.csr -CA " + d + "/ca.crt -CAkey " + d +
            "/ca.key -CAcreateserial -days 2 -extfile " + d + "/san.ext -out " + d + "/broker.crt");
    }
};

class TBroker {
public:
    struct TConfig {
        std::string User; // with a user: a password file, no anonymous access
        std::string Password;
        const TCertificates* Tls = nullptr;
    };

    explicit TBroker(const std::filesystem::path& dir)
        : TBroker(dir, TConfig{})
    {
    }
    TBroker(const std::filesystem::path& dir, const TConfig& config)
        : dir_(dir)
        , port_(FreeLoopbackPort())
    {
        const std::string d = UnixPath(dir_);
        std::ofstream conf(dir_ / "mosquitto.conf", std::ios::binary);
        // Persistence keeps the subscriber's session and its queued messages
        // across a restart of the broker.
        conf << "per_listener_settings false\nlog_dest none\npersistence true\npersistence_location " << d << "/\n";
        conf << "listener " << port_ << " 127.0.0.1\n";
        if (!config.User.empty()) {
            const std::string pw = d + "/passwords";
            Run("mosquitto_passwd -c -b " + pw + " " + config.User + " " + config.Password);
            conf << "allow_anonymous false\npassword_file " << pw << "\n";
        } else {
            conf << "allow_anonymous true\n";
        }
        if (config.Tls)
            conf << "cafile " << UnixPath(config.Tls->Ca) << "\ncertfile " << UnixPath(config.Tls->Cert) << "\nkeyfile "
                 << UnixPath(config.Tls->Key) << "\n";
        conf.close();
        // Started as root, Mosquitto would become the user "mosquitto", who
        // cannot read the files of the test.
        Run("echo \"user $(id -un)\" >>" + d + "/mosquitto.conf");
    }
    ~TBroker() { Stop(); }

    int Port() const { return port_; }

#ifdef _WIN32
    // Through Wine: the broker's process id is kept in a file beside its
    // configuration.
    bool Start()
    {
        const std::string d = UnixPath(dir_);
        Run("mosquitto -c " + d + "/mosquitto.conf </dev/null >/dev/null 2>&1 & echo $! >" + d + "/broker.pid");
        return WaitUntil([this] { return Accepts(port_); });
    }
    void Freeze()
    {
        Run("kill -STOP $(cat " + UnixPath(dir_) + "/broker.pid)");
    }
    void Thaw()
    {
        Run("kill -CONT $(cat " + UnixPath(dir_) + "/broker.pid)");
    }
    void Stop()
    {
        const std::string pid = UnixPath(dir_) + "/broker.pid";
        // Not the broker's parent, the test waits until it is gone (or a zombie).
        Run("[ -s " + pid + " ] || exit 0; p=$(cat " + pid + "); kill -CONT $p; kill $p; rm -f " + pid +
            "; for i in $(seq 200); do kill -0 $p 2>/dev/null || break; "
            "[ \"$(cut -d' ' -f3 /proc/$p/stat 2>/dev/null)\" = Z ] && break; sleep 0.05; done");
    }
#else
    bool Start()
    {
        const std::string conf = (dir_ / "mosquitto.conf").string();
        pid_ = fork();
        if (pid_ == 0) {
            execlp("mosquitto", "mosquitto", "-c", conf.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        return WaitUntil([this] { return Accepts(port_); });
    }

    // Stops the broker dead (SIGSTOP), as a hung machine would, and lets it go on.
    void Freeze()
    {
        kill(pid_, SIGSTOP);
    }
    void Thaw()
    {
        kill(pid_, SIGCONT);
    }

    void Stop()
    {
        if (pid_ <= 0)
            return;
        kill(pid_, SIGCONT); // a frozen broker would not hear the SIGTERM
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
#endif

private:
    std::filesystem::path dir_;
    int port_;
#ifndef _WIN32
    pid_t pid_ = -1;
#endif
};

struct TMessage {
    std::string Topic;
    std::string Payload;
    bool Retained = false;
};

// Subscribes to "<prefix>/#" (a prefix "#": to every topic but the broker's
// own) and keeps every message that arrives.
class TSubscriber {
public:
    // With an id the session is kept by the broker (also across its
    // restarts), so nothing sent while this subscriber is away is lost.
    TSubscriber(int port, const std::string& prefix, const std::string& id = {}, const std::string& user = {},
                const std::string& password = {}, const std::string& caFile = {})
    {
        mosquitto_lib_init();
        m_ = mosquitto_new(id.empty() ? nullptr : id.c_str(), id.empty(), this);
        mosquitto_reconnect_delay_set(m_, 1, 1, false);
        if (!user.empty())
            mosquitto_username_pw_set(m_, user.c_str(), password.c_str());
        if (!caFile.empty())
            mosquitto_tls_set(m_, caFile.c_str(), nullptr, nullptr, nullptr, nullptr);
        topic_ = prefix == "#" ? prefix : prefix + "/#";
        mosquitto_connect_callback_set(m_, [](mosquitto* m, void* self, int rc) {
            if (rc == 0)
                mosquitto_subscribe(m, nullptr, static_cast<TSubscriber*>(self)->topic_.c_str(), 1);
        });
        mosquitto_subscribe_callback_set(m_, [](mosquitto*, void* self, int, int, const int*) {
            auto* s = static_cast<TSubscriber*>(self);
            std::lock_guard lock(s->mutex_);
            s->subscribed_ = true;
        });
        mosquitto_message_callback_set(m_, [](mosquitto*, void* self, const mosquitto_message* msg) {
            auto* s = static_cast<TSubscriber*>(self);
            std::lock_guard lock(s->mutex_);
            s->messages_.push_back(
                {msg->topic, std::string(static_cast<const char*>(msg->payload), msg->payloadlen), msg->retain});
        });
#ifdef _WIN32
        // libmosquitto for Windows is built without threads: the subscriber's
        // own thread makes every call of the connection.
        loop_ = std::thread([this, port] {
            bool connected = mosquitto_connect(m_, "127.0.0.1", port, 30) == MOSQ_ERR_SUCCESS;
            while (!stop_) {
                if (connected) {
                    connected = mosquitto_loop(m_, 50, 1) == MOSQ_ERR_SUCCESS;
                } else {
                    std::this_thread::sleep_for(std::chrono::milliseconds(200));
                    connected = mosquitto_reconnect(m_) == MOSQ_ERR_SUCCESS;
                }
            }
            mosquitto_disconnect(m_);
        });
#else
        mosquitto_connect(m_, "127.0.0.1", port, 30);
        mosquitto_loop_start(m_);
#endif
    }
    ~TSubscriber()
    {
#ifdef _WIN32
        stop_ = true;
        loop_.join();
#else
        // The loop's thread ends by itself once the disconnection is done;
        // cancelling it (force) could leave a mutex of the connection locked.
        mosquitto_disconnect(m_);
        mosquitto_loop_stop(m_, false);
#endif
        mosquitto_destroy(m_);
    }

    bool WaitSubscribed()
    {
        return WaitUntil([this] {
            std::lock_guard lock(mutex_);
            return subscribed_;
        });
    }
    std::vector<TMessage> Messages()
    {
        std::lock_guard lock(mutex_);
        return messages_;
    }
    std::vector<TMessage> On(const std::string& topicSuffix)
    {
        std::vector<TMessage> out;
        for (TMessage& m : Messages())
            if (m.Topic.size() >= topicSuffix.size() &&
                m.Topic.compare(m.Topic.size() - topicSuffix.size(), topicSuffix.size(), topicSuffix) == 0)
                out.push_back(std::move(m));
        return out;
    }

private:
    mosquitto* m_ = nullptr;
    std::string topic_;
    std::mutex mutex_;
    bool subscribed_ = false;
    std::vector<TMessage> messages_;
#ifdef _WIN32
    std::atomic<bool> stop_{false};
    std::thread loop_;
#endif
};

} // namespace testbroker
