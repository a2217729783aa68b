/*
 * Loads libmosquitto at run time, resolves every function the client needs into a
 * TMosquittoLibrary, and initialises the library. MosquittoLibrary keeps one TLoaded per library
 * name in a process-wide map under a mutex, so Load runs once per name and later callers get the
 * same table or the same error text.
 */
#include "net/MosquittoLibrary.h"

#include "platform/library/SharedLibrary.h"

#include <map>
#include <mutex>

namespace {

// Looks up `name` and casts it to the pointer type of `f`; when it is not found, `f` is null and
// `missing` takes the name, which the caller turns into its error.
template <typename F> bool Find(void* library, const char* name, F& f, std::string& missing)
{
    f = reinterpret_cast<F>(SharedLibraryFunction(library, name));
    if (f == nullptr)
        missing = name;
    return f != nullptr;
}

struct TLoaded {
    TMosquittoLibrary api;
    std::string error; // empty when loaded
};

TLoaded Load(const std::string& name)
{
    TLoaded r;
    // Never closed: the library keeps the TLS libraries' state for the process.
    void* library = OpenSharedLibrary(name, r.error);
    if (library == nullptr)
        return r;
    TMosquittoLibrary& a = r.api;
    std::string missing;
    // The && chain stops at the first symbol not found, so `missing` names only that one and the
    // fields after it stay null.
    const bool all = Find(library, "mosquitto_lib_init", a.mosquitto_lib_init, missing) &&
                     Find(library, "mosquitto_new", a.mosquitto_new, missing) &&
                     Find(library, "mosquitto_destroy", a.mosquitto_destroy, missing) &&
                     Find(library, "mosquitto_int_option", a.mosquitto_int_option, missing) &&
                     Find(library, "mosquitto_connect_callback_set", a.mosquitto_connect_callback_set, missing) &&
                     Find(library, "mosquitto_publish_callback_set", a.mosquitto_publish_callback_set, missing) &&
                     Find(library, "mosquitto_will_set", a.mosquitto_will_set, missing) &&
                     Find(library, "mosquitto_username_pw_set", a.mosquitto_username_pw_set, missing) &&
                     Find(library, "mosquitto_tls_set", a.mosquitto_tls_set, missing) &&
                     Find(library, "mosquitto_connect", a.mosquitto_connect, missing) &&
                     Find(library, "mosquitto_socket", a.mosquitto_socket, missing) &&
                     Find(library, "mosquitto_want_write", a.mosquitto_want_write, missing) &&
                     Find(library, "mosquitto_loop_read", a.mosquitto_loop_read, missing) &&
                     Find(library, "mosquitto_loop_write", a.mosquitto_loop_write, missing) &&
                     Find(library, "mosquitto_loop_misc", a.mosquitto_loop_misc, missing) &&
                     Find(library, "mosquitto_publish", a.mosquitto_publish, missing) &&
                     Find(library, "mosquitto_disconnect", a.mosquitto_disconnect, missing) &&
                     Find(library, "mosquitto_strerror", a.mosquitto_strerror, missing) &&
                     Find(library, "mosquitto_connack_string", a.mosquitto_connack_string, missing);
    if (!all) {
        r.error = name + " lacks " + missing;
        return r;
    }
    // Runs only once every symbol is present; a failure here also leaves r.error non-empty, so the
    // caller gets null.
    const int rc = a.mosquitto_lib_init();
    if (rc != MOSQ_ERR_SUCCESS)
        r.error = name + " cannot be initialised: " + a.mosquitto_strerror(rc);
    return r;
}

} // namespace

const TMosquittoLibrary* MosquittoLibrary(const std::string& name, std::string& error)
{
    static std::mutex mutex;
    static std::map<std::string, TLoaded> loaded;
    // The lock makes concurrent first calls for one name load and initialise it once, and a failed
    // result is kept like a good one; map elements keep their address when others are inserted, so
    // the returned pointer stays valid.
    std::lock_guard lock(mutex);
    auto it = loaded.find(name);
    if (it == loaded.end())
        it = loaded.emplace(name, Load(name)).first;
    error = it->second.error;
    return error.empty() ? &it->second.api : nullptr;
}
