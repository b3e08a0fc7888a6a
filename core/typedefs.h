#pragma once
// Basic definitions included by every engine file: fixed-width integers, branch hints and
// the few helpers that most code needs. Keep this header tiny: it is in every translation
// unit of the engine.

#include <cstddef>
#include <cstdint>

#if defined(__GNUC__) || defined(__clang__)
#define likely(m_expr) __builtin_expect(!!(m_expr), 1)
#define unlikely(m_expr) __builtin_expect(!!(m_expr), 0)
#define _FORCE_INLINE_ __attribute__((always_inline)) inline
#define _NO_INLINE_ __attribute__((noinline))
#else
#define likely(m_expr) (m_expr)
#define unlikely(m_expr) (m_expr)
#define _FORCE_INLINE_ inline
#define _NO_INLINE_
#endif

// Turns a macro argument into a string literal, after expanding it.
#define _STR(m_x) #m_x
#define _MKSTR(m_x) _STR(m_x)

template <typename T>
constexpr T MIN(T a, T b) {
	return a < b ? a : b;
}

template <typename T>
constexpr T MAX(T a, T b) {
	return a > b ? a : b;
}

template <typename T>
constexpr T CLAMP(T v, T lo, T hi) {
	return v < lo ? lo : (v > hi ? hi : v);
}

template <typename T>
constexpr void SWAP(T &a, T &b) {
	T tmp = static_cast<T &&>(a);
	a = static_cast<T &&>(b);
	b = static_cast<T &&>(tmp);
}

// The smallest power of two not below x (x itself when it is one); 0 for 0.
constexpr uint64_t next_power_of_2(uint64_t x) {
	if (x == 0) {
		return 0;
	}
	--x;
	x |= x >> 1;
	x |= x >> 2;
	x |= x >> 4;
	x |= x >> 8;
	x |= x >> 16;
	x |= x >> 32;
	return x + 1;
}

#include "core/os/error_macros.h"
