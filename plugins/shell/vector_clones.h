// Runtime choice of the widest vectors the processor has, for the plug-ins'
// fills and sums: a function marked VX_VECTOR_CLONES is compiled twice, once
// for AVX2 and once for the baseline, and the loader picks one. The build
// never assumes more than the baseline. The sanitizers' builds keep one
// version, since their run-time starts after the loader makes the choice;
// Clang builds keep one as well.
#pragma once

#if defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__) &&                \
    !defined(__clang__)
#define VX_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define VX_VECTOR_CLONES
#endif
