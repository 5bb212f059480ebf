#pragma once

// Tells the processor the caller is spinning on a value another thread will
// change, so that it yields the core's resources for a moment.
inline void CpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}
