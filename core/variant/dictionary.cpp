// Dictionary: the shared body and the handle's sharing, release, entry access, equality and
// hash.

#include "core/variant/dictionary.h"

#include "core/os/memory.h"
#include "core/templates/hash_map.h"
#include "core/templates/murmur3.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/variant.h"

struct DictionaryBody {
	SafeNumeric<uint32_t> refcount{ 1 }; // Handles sharing the body.
	// Non-null once the dictionary is read-only: the scratch slot through which values are
	// handed out.
	Variant *read_only = nullptr;
	HashMap<Variant, Variant, VariantHasher, StringLikeVariantComparator> variant_map;
	ContainerTypeValidate typed_key;
	ContainerTypeValidate typed_value;
	// The slot that element accesses with a key the key type rejects return; made on first
	// such access.
	Variant *typed_fallback = nullptr;
};

void Dictionary::_ref(const Dictionary &p_from) const {
	DictionaryBody *from = p_from._p;
	if (from == nullptr || from->refcount.conditional_increment() == 0) {
		return; // Being destroyed: keep the current body.
	}
	if (from == _p) {
		from->refcount.decrement();
		return;
	}
	if (_p != nullptr) {
		_unref();
	}
	_p = from;
}

void Dictionary::_unref() const {
	ERR_FAIL_NULL(_p);
	if (_p->refcount.decrement() == 0) {
		if (_p->read_only != nullptr) {
			memdelete(_p->read_only);
		}
		if (_p->typed_fallback != nullptr) {
			memdelete(_p->typed_fallback);
		}
		memdelete(_p);
	}
	_p = nullptr;
}

Dictionary::Dictionary() {
	_p = memnew(DictionaryBody);
}

Dictionary::Dictionary(const Dictionary &p_from) {
	_ref(p_from);
	if (unlikely(_p == nullptr)) {
		// The source's body was being destroyed: never leave a handle without a body.
		_p = memnew(DictionaryBody);
	}
}

Dictionary::~Dictionary() {
	_unref();
}

Dictionary &Dictionary::operator=(const Dictionary &p_dictionary) {
	if (this != &p_dictionary) {
		_ref(p_dictionary);
	}
	return *this;
}

int32_t Dictionary::size() const {
	return int32_t(_p->variant_map.size());
}

bool Dictionary::is_empty() const {
	return _p->variant_map.is_empty();
}

void Dictionary::clear() {
	_p->variant_map.clear();
}

bool Dictionary::has(const Variant &p_key) const {
	return _p->variant_map.has(p_key);
}

Variant Dictionary::get(const Variant &p_key, const Variant &p_default) const {
	const Variant *value = _p->variant_map.getptr(p_key);
	return value != nullptr ? *value : p_default;
}

void Dictionary::set(const Variant &p_key, const Variant &p_value) {
	_p->variant_map[p_key] = p_value;
}

bool Dictionary::erase(const Variant &p_key) {
	return _p->variant_map.erase(p_key);
}

void Dictionary::get_key_list(List<Variant> *p_keys) const {
	for (const auto &E : _p->variant_map) {
		p_keys->push_back(E.key);
	}
}

Variant &Dictionary::operator[](const Variant &p_key) {
	return _p->variant_map[p_key];
}

const Variant &Dictionary::operator[](const Variant &p_key) const {
	static const Variant nil;
	const Variant *value = _p->variant_map.getptr(p_key);
	return value != nullptr ? *value : nil;
}

uint32_t Dictionary::get_reference_count() const {
	return _p->refcount.get();
}

bool Dictionary::recursive_equal(const Dictionary &p_dictionary, int p_recursion_count) const {
	if (_p == p_dictionary._p) {
		return true;
	}
	if (_p->variant_map.size() != p_dictionary._p->variant_map.size()) {
		return false;
	}
	if (unlikely(p_recursion_count > 100)) {
		ERR_PRINT("Max recursion reached");
		return true;
	}
	p_recursion_count++;
	for (const auto &E : _p->variant_map) {
		const Variant *other = p_dictionary._p->variant_map.getptr(E.key);
		if (other == nullptr || !E.value.hash_compare(*other, p_recursion_count, false)) {
			return false;
		}
	}
	return true;
}

uint32_t Dictionary::recursive_hash(int p_recursion_count) const {
	if (unlikely(p_recursion_count > 100)) {
		ERR_PRINT("Max recursion reached");
		return 0;
	}
	uint32_t h = hash_murmur3_one_32(Variant::DICTIONARY);
	p_recursion_count++;
	for (const auto &E : _p->variant_map) {
		h = hash_murmur3_one_32(E.key.recursive_hash(p_recursion_count), h);
		h = hash_murmur3_one_32(E.value.recursive_hash(p_recursion_count), h);
	}
	return hash_fmix32(h);
}
