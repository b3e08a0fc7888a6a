#pragma once
// The answer of a dummy storage to an operation it does not keep: nothing for no result,
// false, 0, empty, nil, a zero box, the identity transform, opaque black. Every type's
// default value is that answer, except Color, whose default is already opaque black, so
// one value-initialisation serves all of them.

namespace dummy_storage_internal {

template <typename T>
inline T neutral_answer() {
	return T{};
}

template <>
inline void neutral_answer<void>() {}

} // namespace dummy_storage_internal
