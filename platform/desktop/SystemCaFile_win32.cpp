#include "platform/desktop/SystemCaFile.h"

#include "platform/LastErrorText.h"
#include "platform/files/AtomicFile.h"

#include <filesystem>
#include <system_error>

#include <windows.h>
#include <wincrypt.h>

namespace {

// Appends each certificate of the user's view of a system store ("ROOT",
// "CA") as PEM; false when the store cannot be opened.
bool AppendStore(const wchar_t* name, std::string& pem, std::string& error)
{
    HCERTSTORE store = CertOpenSystemStoreW(0, name);
    if (store == nullptr) {
        error = LastErrorText();
        return false;
    }
    PCCERT_CONTEXT cert = nullptr;
    while ((cert = CertEnumCertificatesInStore(store, cert)) != nullptr) {
        DWORD size = 0;
        const DWORD how = CRYPT_STRING_BASE64HEADER;
        if (!CryptBinaryToStringA(cert->pbCertEncoded, cert->cbCertEncoded, how, nullptr, &size) || size == 0)
            continue;
        std::string text(size, '\0');
        if (!CryptBinaryToStringA(cert->pbCertEncoded, cert->cbCertEncoded, how, text.data(), &size))
            continue;
        text.resize(size); // without the terminating zero
        pem += text;
    }
    CertCloseStore(store, 0);
    return true;
}

} // namespace

std::string SystemCaFile(std::string& error)
{
    error.clear();
    std::string pem;
    if (!AppendStore(L"ROOT", pem, error) || !AppendStore(L"CA", pem, error))
        return {};
    if (pem.empty()) {
        error = "Windows' certificate store holds no trusted certificate";
        return {};
    }
    // The user's own temporary folder: no other user can put a CA there.
    std::error_code ec;
    const std::filesystem::path file = std::filesystem::temp_directory_path(ec) / "piececount-system-ca.pem";
    if (ec || !WriteFileAtomically(file, pem)) {
        error = "the file of Windows' trusted certificates cannot be written";
        return {};
    }
    return file.string();
}
