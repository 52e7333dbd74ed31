// XXH3-64 as every part of the program takes it: Debian's libxxhash with its
// x86 dispatcher (the widest vector unit the processor has) where the build
// links it, header-only where it cannot (the Windows program, the page). The
// hashes are the same either way; only their speed differs.
#pragma once

#if defined(VORLAX_XXHASH_LIBRARY)
#define XXH_STATIC_LINKING_ONLY // a state kept by value
#include <xxhash.h>
#if __has_include(<xxh_x86dispatch.h>)
#include <xxh_x86dispatch.h>
#endif
#else
#define XXH_INLINE_ALL
#include <xxhash.h>
#endif
