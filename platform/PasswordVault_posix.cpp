/*
 * Keeps an MQTT password for a settings id either in the Secret Service, when built with libsecret
 * and storing there succeeds, or inside the returned string itself. Protect returns either the
 * marker "secret-service:" or "plain:" followed by the password. Reveal splits off the scheme and
 * then either returns the data or looks the password up again under the same id.
 */
#include "platform/PasswordVault.h"

#ifdef PIECECOUNT_WITH_LIBSECRET
#include <libsecret/secret.h>
#endif

// The desktop's Secret Service where one answers; otherwise the password
// stays in the settings file, which only its owner can read.

#ifdef PIECECOUNT_WITH_LIBSECRET
namespace {

const SecretSchema* Schema()
{
    // The schema has one string attribute, "settings", which holds the id and is matched by both
    // the store and the lookup.
    static const SecretSchema schema = {
        "org.piececount.Mqtt",
        SECRET_SCHEMA_NONE,
        {{"settings", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &schema;
}

} // namespace
#endif

std::string SystemPasswordVault::Protect(const std::string& id, const std::string& password)
{
    // An empty password stores nothing and is kept as an empty string.
    if (password.empty())
        return {};
#ifdef PIECECOUNT_WITH_LIBSECRET
    GError* error = nullptr;
    const gboolean stored = secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT,
                                                       ("PieceCount MQTT password " + id).c_str(), password.c_str(),
                                                       nullptr, &error, "settings", id.c_str(), nullptr);
    // The error is freed without being reported; a failed store falls through to the plain form.
    if (error != nullptr)
        g_error_free(error);
    if (stored)
        return "secret-service:";
#else
    (void)id;
#endif
    return "plain:" + password;
}

std::string SystemPasswordVault::Reveal(const std::string& id, const std::string& stored)
{
    const TStoredPassword p = SplitStoredPassword(stored);
    // An empty scheme is treated like "plain" and gives the data as it is.
    if (p.Scheme.empty() || p.Scheme == "plain")
        return p.Data;
#ifdef PIECECOUNT_WITH_LIBSECRET
    if (p.Scheme == "secret-service") {
        GError* error = nullptr;
        gchar* found = secret_password_lookup_sync(Schema(), nullptr, &error, "settings", id.c_str(), nullptr);
        if (error != nullptr)
            g_error_free(error);
        std::string password = found != nullptr ? found : "";
        if (found != nullptr)
            secret_password_free(found);
        return password;
    }
#else
    (void)id;
#endif
    // An unknown scheme, or "secret-service" in a build without libsecret, gives an empty
    // password.
    return {};
}
