/*
 * Holds the process-wide vault choice, with the system vault as the fallback. Also holds helpers
 * every vault shares: base64 for stored blobs, and splitting a stored text into scheme and data.
 */
#include "platform/desktop/PasswordVault.h"

namespace {

// Null means PasswordVault() hands out the system vault.
IPasswordVault* current = nullptr;

constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Sextet(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

} // namespace

IPasswordVault& PasswordVault()
{
    static TSystemPasswordVault system;
    return current != nullptr ? *current : system;
}

void SetPasswordVault(IPasswordVault* vault)
{
    current = vault;
}

std::string Base64Encode(const std::string& bytes)
{
    std::string out;
    std::size_t i = 0;
    // Each full group of three bytes forms 24 bits, read as four 6-bit indexes into Alphabet.
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) | static_cast<unsigned char>(bytes[i + 2]);
        out += Alphabet[(v >> 18) & 63];
        out += Alphabet[(v >> 12) & 63];
        out += Alphabet[(v >> 6) & 63];
        out += Alphabet[v & 63];
    }
    // One leftover byte gives two characters and "=="; two leftover bytes give three characters
    // and "=".
    if (i < bytes.size()) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += Alphabet[(v >> 18) & 63];
        out += Alphabet[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? Alphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string Base64Decode(const std::string& text)
{
    // Any length that is not a multiple of four is malformed, so the result is empty.
    if (text.size() % 4 != 0)
        return {};
    std::string out;
    for (std::size_t i = 0; i < text.size(); i += 4) {
        int s[4];
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text[i + static_cast<std::size_t>(k)];
            // "=" is accepted only in the last group, at position 2 or 3. Any other character
            // after a pad is rejected, so "ab=c" fails.
            if (c == '=' && i + 4 == text.size() && k >= 2) {
                s[k] = 0;
                ++pad;
            } else if (pad > 0 || (s[k] = Sextet(c)) < 0) {
                return {};
            }
        }
        const unsigned v = (static_cast<unsigned>(s[0]) << 18) | (static_cast<unsigned>(s[1]) << 12) |
                           (static_cast<unsigned>(s[2]) << 6) | static_cast<unsigned>(s[3]);
        out += static_cast<char>((v >> 16) & 0xFF);
        // Each pad drops one output byte: one "=" leaves two bytes, two leave one.
        if (pad < 2)
            out += static_cast<char>((v >> 8) & 0xFF);
        if (pad < 1)
            out += static_cast<char>(v & 0xFF);
    }
    return out;
}

TStoredPassword SplitStoredPassword(const std::string& stored)
{
    // The first matching prefix wins; the data may hold colons, so "plain:a:b" gives scheme
    // "plain" and data "a:b".
    for (const char* scheme : {"dpapi", "secret-service", "plain"}) {
        const std::string prefix = std::string(scheme) + ":";
        if (stored.compare(0, prefix.size(), prefix) == 0)
            return {scheme, stored.substr(prefix.size())};
    }
    // No known prefix: the whole text is the password.
    return {"", stored};
}
