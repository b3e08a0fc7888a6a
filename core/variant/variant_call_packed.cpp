// The built-in methods the ten packed arrays share: 21 for PackedByteArray, 22 for each of
// the other nine (their `to_byte_array` too), registered as runs of `get` and `set` over all
// ten, then one block per type (PackedByteArray's closed by its codec methods, which live in
// variant_call_packed_bytes.cpp).
//
// One set of template bodies serves every element type; the method kinds convert at the
// boundary (a byte keeps the low 8 bits of an INT, a 32-bit integer the low 32, a 32-bit
// float is rounded from the FLOAT), so the bodies work on the stored type. Indexes and
// positions are the full 64 bits: a negative index is an error, never a count from the end.
// Colours have no order of their own; the sort and binary search here order them by r, g,
// b, then a.

#include "core/variant/variant_call.h"

namespace {

// The order of sort and bsearch: the element's own `<`, and for colours r, g, b, a.
template <typename T>
struct PackedLess {
	bool operator()(const T &p_a, const T &p_b) const { return p_a < p_b; }
};

template <>
struct PackedLess<Color> {
	bool operator()(const Color &p_a, const Color &p_b) const {
		for (int i = 0; i < 4; i++) {
			if (p_a.components[i] != p_b.components[i]) {
				return p_a.components[i] < p_b.components[i];
			}
		}
		return false;
	}
};

// ---------------------------------------------------------------------------------------
// Bodies
// ---------------------------------------------------------------------------------------

// The zero of the element type (a zero vector, the empty text, opaque black) outside. The
// index check's expressions are what its report shows, hence the pointer.
template <typename T>
T packed_get(const Vector<T> &p_self, int64_t p_index) {
	const Vector<T> *p_instance = &p_self;
	ERR_FAIL_INDEX_V(p_index, p_instance->size(), T());
	return (*p_instance)[p_index];
}

template <typename T>
void packed_set(Vector<T> &p_self, int64_t p_index, const T &p_value) {
	Vector<T> *p_instance = &p_self;
	ERR_FAIL_INDEX(p_index, p_instance->size());
	p_instance->set(p_index, p_value);
}

// At the size, appends; past it, ERR_INVALID_PARAMETER and nothing changes.
template <typename T>
Error packed_insert(Vector<T> &p_instance, int64_t p_pos, const T &p_value) {
	const int64_t new_size = p_instance.size() + 1;
	ERR_FAIL_INDEX_V(p_pos, new_size, ERR_INVALID_PARAMETER);
	const T value = p_value; // The growth may move the element p_value refers to.
	const Error err = p_instance.resize(new_size);
	ERR_FAIL_COND_V(err, err);
	T *w = p_instance.ptrw();
	for (int64_t i = new_size - 1; i > p_pos; i--) {
		w[i] = std::move(w[i - 1]);
	}
	w[p_pos] = value;
	return OK;
}

template <typename T>
void packed_sort(Vector<T> &p_instance) {
	p_instance.template sort_custom<PackedLess<T>>();
}

template <typename T>
int64_t packed_bsearch(Vector<T> &p_instance, const T &p_value, bool p_before) {
	return p_instance.template bsearch_custom<PackedLess<T>>(p_value, p_before);
}

// A copy sharing the buffer until either side writes.
template <typename T>
Vector<T> packed_duplicate(Vector<T> &p_instance) {
	return p_instance;
}

template <typename T>
PackedByteArray packed_to_byte_array(const Vector<T> &p_instance) {
	return p_instance.to_byte_array();
}

// Each text's UTF-8 bytes and a zero byte after each.
PackedByteArray packed_strings_to_byte_array(const PackedStringArray &p_instance) {
	PackedByteArray bytes;
	for (const String &text : p_instance) {
		const CharString utf8 = text.utf8();
		const int64_t length = utf8.length();
		const int64_t at = bytes.size();
		if (bytes.resize(at + length + 1) != OK) {
			return PackedByteArray();
		}
		uint8_t *w = bytes.ptrw();
		if (length > 0) {
			memcpy(w + at, utf8.get_data(), size_t(length));
		}
		w[at + length] = 0;
	}
	return bytes;
}

// ---------------------------------------------------------------------------------------
// Registration
// ---------------------------------------------------------------------------------------

template <typename T>
using PackedBase = BuiltinBaseValue<Vector<T>>;

template <typename T, auto F>
using PackedMethod = BuiltinMethod<PackedBase<T>, F>;

// A body or const member registered as changing the array.
template <typename T, auto F>
using PackedMutating = BuiltinMethodBody<PackedBase<T>, decltype(F), F, 0>;

template <typename Kind>
void packed_bind(const char *p_name, const Vector<Variant> &p_defaults = Vector<Variant>()) {
	register_builtin_method<Kind>(p_name, Vector<String>(), p_defaults);
}

Vector<Variant> packed_default(const Variant &p_value) {
	Vector<Variant> values;
	values.push_back(p_value);
	return values;
}

template <typename T>
void bind_packed_get() {
	packed_bind<PackedMethod<T, &packed_get<T>>>("get");
}

template <typename T>
void bind_packed_set() {
	packed_bind<PackedMutating<T, &packed_set<T>>>("set");
}

// The block after get and set; the byte array has no to_byte_array.
template <typename T, typename ToBytes>
void bind_packed_block() {
	using PushBack = PackedMethod<T, static_cast<bool (Vector<T>::*)(const T &)>(&Vector<T>::push_back)>;
	packed_bind<PackedMethod<T, &Vector<T>::size>>("size");
	packed_bind<PackedMethod<T, &Vector<T>::is_empty>>("is_empty");
	packed_bind<PushBack>("push_back");
	// append is push_back by another name: its own generic entry, push_back's fast ones.
	packed_bind<BuiltinMethodSharingFastEntries<PackedMethod<T, &Vector<T>::append>, PushBack>>("append");
	packed_bind<PackedMethod<T, &Vector<T>::append_array>>("append_array");
	packed_bind<PackedMethod<T, &Vector<T>::remove_at>>("remove_at");
	packed_bind<PackedMutating<T, &packed_insert<T>>>("insert");
	packed_bind<PackedMethod<T, &Vector<T>::fill>>("fill");
	// Scripts see the new elements: they must be zero, never what the memory held before.
	packed_bind<PackedMethod<T, &Vector<T>::resize_zeroed>>("resize");
	packed_bind<PackedMethod<T, &Vector<T>::clear>>("clear");
	packed_bind<PackedMethod<T, &Vector<T>::has>>("has");
	packed_bind<PackedMethod<T, &Vector<T>::reverse>>("reverse");
	packed_bind<PackedMethod<T, &Vector<T>::slice>>("slice", packed_default(INT32_MAX));
	if constexpr (!std::is_void<ToBytes>::value) {
		packed_bind<ToBytes>("to_byte_array");
	}
	packed_bind<PackedMutating<T, &packed_sort<T>>>("sort");
	packed_bind<PackedMutating<T, &packed_bsearch<T>>>("bsearch", packed_default(true));
	packed_bind<PackedMutating<T, &packed_duplicate<T>>>("duplicate");
	packed_bind<PackedMethod<T, &Vector<T>::find>>("find", packed_default(0));
	packed_bind<PackedMethod<T, &Vector<T>::rfind>>("rfind", packed_default(-1));
	packed_bind<PackedMethod<T, &Vector<T>::count>>("count");
}

template <typename T>
void bind_packed_block_with_bytes() {
	bind_packed_block<T, PackedMethod<T, &packed_to_byte_array<T>>>();
}

} // namespace

void variant_call_internal::register_packed_array_methods() {
	bind_packed_get<uint8_t>();
	bind_packed_get<Color>();
	bind_packed_get<float>();
	bind_packed_get<double>();
	bind_packed_get<int32_t>();
	bind_packed_get<int64_t>();
	bind_packed_get<String>();
	bind_packed_get<Vector2>();
	bind_packed_get<Vector3>();
	bind_packed_get<Vector4>();

	bind_packed_set<uint8_t>();
	bind_packed_set<Color>();
	bind_packed_set<float>();
	bind_packed_set<double>();
	bind_packed_set<int32_t>();
	bind_packed_set<int64_t>();
	bind_packed_set<String>();
	bind_packed_set<Vector2>();
	bind_packed_set<Vector3>();
	bind_packed_set<Vector4>();

	bind_packed_block<uint8_t, void>();
	register_packed_byte_array_codec_methods();
	bind_packed_block_with_bytes<int32_t>();
	bind_packed_block_with_bytes<int64_t>();
	bind_packed_block_with_bytes<float>();
	bind_packed_block_with_bytes<double>();
	bind_packed_block<String, PackedMethod<String, &packed_strings_to_byte_array>>();
	bind_packed_block_with_bytes<Vector2>();
	bind_packed_block_with_bytes<Vector3>();
	bind_packed_block_with_bytes<Color>();
	bind_packed_block_with_bytes<Vector4>();
}
