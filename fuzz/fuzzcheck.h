#pragma once

// What every fuzz target shares: a broken promise stops the run with a
// message, so libFuzzer keeps the input that broke it.

#include <QString>

#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void fuzzFail(const char* target, const char* promise, const QString& detail) {
    std::fprintf(stderr, "%s: broken: %s\n  %s\n", target, promise, qUtf8Printable(detail));
    std::abort();
}

#define FUZZ_CHECK(target, condition, detail)                                                      \
    do {                                                                                           \
        if (!(condition))                                                                          \
            fuzzFail(target, #condition, detail);                                                  \
    } while (false)

// Hexadecimal digits as the drive and the files write them (either case, ASCII only).
inline bool AllHexDigits(const QString& text) {
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f')))
            return false;
    }
    return !text.isEmpty();
}
