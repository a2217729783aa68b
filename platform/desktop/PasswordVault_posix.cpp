#include "platform/desktop/PasswordVault.h"

#ifdef PIECECOUNT_WITH_LIBSECRET
#include <libsecret/secret.h>

#include <dlfcn.h>
#endif

// The desktop's Secret Service where one answers; otherwise the password
// stays in the settings file, which only its owner can read.

#ifdef PIECECOUNT_WITH_LIBSECRET
namespace {

const SecretSchema* Schema()
{
    static const SecretSchema schema = {
        "org.piececount.Mqtt",
        SECRET_SCHEMA_NONE,
        {{"settings", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr};
    return &schema;
}

// The few functions of libsecret the vault uses, looked up when a password is
// first stored or asked for: the program does not load libsecret (nor GIO and
// libgcrypt with it) unless a password is in play. Without the library the
// password stays in the settings file.
struct TSecretApi {
    decltype(&secret_password_store_sync) Store = nullptr;
    decltype(&secret_password_lookup_sync) Lookup = nullptr;
    decltype(&secret_password_free) Free = nullptr;
    decltype(&g_error_free) ErrorFree = nullptr;
};

template <typename F> bool Find(void* library, const char* name, F& f)
{
    f = reinterpret_cast<F>(dlsym(library, name));
    return f != nullptr;
}

const TSecretApi* SecretApi()
{
    // Loaded once and never unloaded: GLib's types stay registered.
    static const TSecretApi* const api = []() -> const TSecretApi* {
        void* library = dlopen("libsecret-1.so.0", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return nullptr;
        static TSecretApi a;
        if (!Find(library, "secret_password_store_sync", a.Store) ||
            !Find(library, "secret_password_lookup_sync", a.Lookup) || !Find(library, "secret_password_free", a.Free) ||
            !Find(library, "g_error_free", a.ErrorFree))
            return nullptr;
        return &a;
    }();
    return api;
}

} // namespace
#endif

std::string TSystemPasswordVault::Protect(const std::string& id, const std::string& password)
{
    if (password.empty())
        return {};
#ifdef PIECECOUNT_WITH_LIBSECRET
    if (const TSecretApi* api = SecretApi()) {
        GError* error = nullptr;
        const gboolean stored = api->Store(Schema(), SECRET_COLLECTION_DEFAULT,
                                           ("PieceCount MQTT password " + id).c_str(), password.c_str(), nullptr,
                                           &error, "settings", id.c_str(), nullptr);
        if (error != nullptr)
            api->ErrorFree(error);
        if (stored)
            return "secret-service:";
    }
#else
    (void)id;
#endif
    return "plain:" + password;
}

std::string TSystemPasswordVault::Reveal(const std::string& id, const std::string& stored)
{
    const TStoredPassword p = SplitStoredPassword(stored);
    if (p.Scheme.empty() || p.Scheme == "plain")
        return p.Data;
#ifdef PIECECOUNT_WITH_LIBSECRET
    if (p.Scheme == "secret-service") {
        const TSecretApi* api = SecretApi();
        if (api == nullptr)
            return {};
        GError* error = nullptr;
        gchar* found = api->Lookup(Schema(), nullptr, &error, "settings", id.c_str(), nullptr);
        if (error != nullptr)
            api->ErrorFree(error);
        std::string password = found != nullptr ? found : "";
        if (found != nullptr)
            api->Free(found);
        return password;
    }
#else
    (void)id;
#endif
    return {};
}
