#include "scores/digests.h"

#include <openssl/evp.h>
#include <sys/random.h>

#include <stdexcept>

std::string ScoresSha256(const std::string& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 failed");
    static const char HEX[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < size; ++i) {
        text += HEX[digest[i] >> 4];
        text += HEX[digest[i] & 15];
    }
    return text;
}

std::string ScoresNewSessionId()
{
    unsigned char bits[16];
    size_t got = 0;
    while (got < sizeof bits) {
        const ssize_t count = getrandom(bits + got, sizeof bits - got, 0);
        if (count < 0)
            throw std::runtime_error("no random numbers");
        got += static_cast<size_t>(count);
    }
    static const char ALPHABET[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string id;
    unsigned value = 0;
    int held = 0;
    for (const unsigned char byte : bits) {
        value = (value << 8) | byte;
        held += 8;
        while (held >= 6) {
            id += ALPHABET[(value >> (held - 6)) & 63];
            held -= 6;
        }
    }
    if (held > 0)
        id += ALPHABET[(value << (6 - held)) & 63];
    return id;
}
