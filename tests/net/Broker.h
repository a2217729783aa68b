#pragma once

// A real Mosquitto broker for the tests, started on a free loopback port with
// a configuration written here, and a subscriber that records what arrives.

#include <mosquitto.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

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
    return std::system("command -v mosquitto >/dev/null 2>&1 && command -v mosquitto_passwd >/dev/null 2>&1"
                       " && command -v openssl >/dev/null 2>&1")
           == 0;
}

#define SKIP_WITHOUT_BROKER()                                                                                        \
    if (!testbroker::BrokerInstalled())                                                                              \
    GTEST_SKIP() << "needs mosquitto, mosquitto_passwd and openssl: scripts/install-deps --broker"

inline int FreeLoopbackPort()
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    close(s);
    return ntohs(a.sin_port);
}

inline bool Accepts(int port)
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(s);
    return ok;
}

// Polls `done` until it holds or `ms` pass; the step only paces the polling.
inline bool WaitUntil(const std::function<bool()>& done, int ms = 15000)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Runs a command and waits for it; true when it exits with 0.
inline bool Run(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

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
        const std::string d = dir.string();
        const std::string subj = " -subj /CN=PieceCount-Test-CA";
        Run("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -keyout " + d + "/ca.key -out " + Ca.string() + subj);
        Run("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -keyout " + d + "/other.key -out " + OtherCa.string()
            + subj);
        Run("openssl req -newkey rsa:2048 -nodes -keyout " + Key.string() + " -out " + d
            + "/broker.csr -subj /CN=127.0.0.1");
        std::ofstream(dir / "san.ext") << "subjectAltName=IP:127.0.0.1\n";
        Run("openssl x509 -req -in " + d + "/broker.csr -CA " + Ca.string() + " -CAkey " + d
            + "/ca.key -CAcreateserial -days 2 -extfile " + d + "/san.ext -out " + Cert.string());
    }
};

class TBroker {
public:
    struct TConfig {
        std::string User;     // with a user: a password file, no anonymous access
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
        std::ofstream conf(dir_ / "mosquitto.conf");
        // Persistence keeps the subscriber's session and its queued messages
        // across a restart of the broker.
        conf << "per_listener_settings false\nlog_dest none\npersistence true\npersistence_location "
             << dir_.string() << "/\n";
        // Started as root, Mosquitto would become the user "mosquitto", who
        // cannot read the files of the test.
        if (const passwd* me = getpwuid(geteuid()))
            conf << "user " << me->pw_name << "\n";
        conf << "listener " << port_ << " 127.0.0.1\n";
        if (!config.User.empty()) {
            const std::string pw = (dir_ / "passwords").string();
            Run("mosquitto_passwd -c -b " + pw + " " + config.User + " " + config.Password);
            conf << "allow_anonymous false\npassword_file " << pw << "\n";
        } else {
            conf << "allow_anonymous true\n";
        }
        if (config.Tls)
            conf << "cafile " << config.Tls->Ca.string() << "\ncertfile " << config.Tls->Cert.string()
                 << "\nkeyfile " << config.Tls->Key.string() << "\n";
    }
    ~TBroker() { Stop(); }

    int Port() const { return port_; }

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
    void Freeze() { kill(pid_, SIGSTOP); }
    void Thaw() { kill(pid_, SIGCONT); }

    void Stop()
    {
        if (pid_ <= 0)
            return;
        kill(pid_, SIGCONT); // a frozen broker would not hear the SIGTERM
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    std::filesystem::path dir_;
    int port_;
    pid_t pid_ = -1;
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
        mosquitto_connect(m_, "127.0.0.1", port, 30);
        mosquitto_loop_start(m_);
    }
    ~TSubscriber()
    {
        mosquitto_disconnect(m_);
        mosquitto_loop_stop(m_, true);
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
            if (m.Topic.size() >= topicSuffix.size()
                && m.Topic.compare(m.Topic.size() - topicSuffix.size(), topicSuffix.size(), topicSuffix) == 0)
                out.push_back(std::move(m));
        return out;
    }

private:
    mosquitto* m_ = nullptr;
    std::string topic_;
    std::mutex mutex_;
    bool subscribed_ = false;
    std::vector<TMessage> messages_;
};

} // namespace testbroker
