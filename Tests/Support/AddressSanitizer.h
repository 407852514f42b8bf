#pragma once

// KORVA_ADDRESS_SANITIZER: 1 when the address sanitizer runs (gcc and clang
// say it differently), else 0. Under it the heap's figures are its own and
// its quarantine holds freed memory, so tests that weigh the heap leave that
// to its leak check at exit.
#if defined(__SANITIZE_ADDRESS__)
#define KORVA_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVA_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef KORVA_ADDRESS_SANITIZER
#define KORVA_ADDRESS_SANITIZER 0
#endif
