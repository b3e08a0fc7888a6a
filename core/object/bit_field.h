#pragma once
// BitField: a set of flags of a bound enum, as a method parameter or result type. It keeps
// the flags as a 64-bit integer, so that any combination of the enum's values passes, and
// its type description names the enum with the bitfield usage flag.

#include <cstdint>

template <typename T>
class BitField {
	int64_t value = 0;

public:
	BitField &set_flag(T p_flag) {
		value |= int64_t(p_flag);
		return *this;
	}
	bool has_flag(T p_flag) const { return (value & int64_t(p_flag)) != 0; }
	bool is_empty() const { return value == 0; }
	void clear_flag(T p_flag) { value &= ~int64_t(p_flag); }
	void clear() { value = 0; }

	constexpr BitField() = default;
	constexpr BitField(int64_t p_value) :
		value(p_value) {}
	constexpr BitField(T p_flag) :
		value(int64_t(p_flag)) {}
	operator int64_t() const { return value; }
};
