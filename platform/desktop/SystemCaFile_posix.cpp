/*
 * No file and no error: OpenSSL here finds the system's CAs itself.
 */
#include "platform/desktop/SystemCaFile.h"

std::string SystemCaFile(std::string& error)
{
    error.clear();
    return {};
}
