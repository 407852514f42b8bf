#pragma once

// Whether this build runs under a sanitizer (gcc and clang say it
// differently). Modules built so cannot be loaded by hosts built without
// one: tests that hand our modules to outside hosts skip then.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KORVA_SANITIZER_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KORVA_SANITIZER_BUILD 1
#endif
#endif
#ifndef KORVA_SANITIZER_BUILD
#define KORVA_SANITIZER_BUILD 0
#endif
