#pragma once
// Programmer errors stop the program with a message that says how to fix the call site.
// Bad data never comes through here: it is logged and the call returns.
#include <cstdio>
#include <cstdlib>

#define DR_ASSERT(cond, message)                                                                             \
    do {                                                                                                     \
        if (!(cond)) {                                                                                       \
            std::fprintf(stderr, "%s:%d: assertion failed: %s\n  %s\n", __FILE__, __LINE__, #cond, message); \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (0)
