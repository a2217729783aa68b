#pragma once

// The certificate authorities the system trusts, for TLS through OpenSSL
// (libmosquitto). OpenSSL on Linux finds the system's by itself. OpenSSL on
// Windows does not read Windows' certificate store, so there its trusted
// root and intermediate certificates are written to a PEM file of the user's.

#include <string>

// The PEM file to hand to OpenSSL as the CA file; empty where OpenSSL finds
// the system's CAs by itself, and also when the file could not be made, with
// `error` saying why.
std::string SystemCaFile(std::string& error);
