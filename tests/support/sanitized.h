// MOGURA_SANITIZED is defined in a build under AddressSanitizer or ThreadSanitizer, where
// the tools run several times slower, reserve more address space than a memory limit
// leaves, and the sanitizer's own SIGBUS handler reports a fault.
#pragma once

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define MOGURA_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define MOGURA_SANITIZED 1
#endif
#endif
