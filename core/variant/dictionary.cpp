// Dictionary: the shared body, the handle's sharing and release, entry access, search,
// removal, listing and iteration, read-only state, merging, sorting, duplication, equality
// and hash. Typing and `assign` are in dictionary_typed.cpp.

#include "core/variant/dictionary.h"

#include "core/math/quaternion.h"
#include "core/os/memory.h"
#include "core/templates/murmur3.h"
#include "core/variant/container_element_type.h"
#include "core/variant/container_path.h"
#include "core/variant/container_values.h"
#include "core/variant/dictionary_body.h"
#include "core/variant/variant_internal.h"

namespace {

// The default value of the dictionary's value type (NIL when untyped). A quaternion is
// the all-zero one here, not the identity: what stored dictionaries expect.
Variant value_default(const DictionaryBody *p_body) {
	const Variant::Type type = Variant::Type(p_body->typed_value.type);
	return type == Variant::QUATERNION ? Variant(Quaternion(0, 0, 0, 0)) : container_type_default(type);
}

// The slot that accesses with a refused key return, reset to the value type's default.
Variant &fallback_slot(DictionaryBody *p_body) {
	if (p_body->fallback_value == nullptr) {
		p_body->fallback_value = memnew(Variant);
	}
	*p_body->fallback_value = value_default(p_body);
	return *p_body->fallback_value;
}

const Variant &nil_value() {
	static const Variant nil;
	return nil;
}

// As for Array: a write into a scratch slot (the read-only slot, the refused-key slot) is
// lost but stays there until the next access; when it is the dictionary itself and the
// slot's reference is the last one, let it go.
void release_self_references(DictionaryBody *p_body) {
	Variant *slots[] = { p_body->read_only, p_body->fallback_value };
	for (Variant *slot : slots) {
		if (slot != nullptr && slot->get_type() == Variant::DICTIONARY && VariantInternal::get_dictionary(slot)->id() == p_body) {
			// Cleared through a local copy: the copy's release frees the body, slot included.
			const Variant last = *slot;
			*slot = Variant();
			return;
		}
	}
}

// The key order of sort(): the less-than operator; a pair it cannot compare is unordered.
struct DictionaryKeyLess {
	bool operator()(const Variant &p_a, const Variant &p_b) const {
		Variant result;
		bool valid = false;
		Variant::evaluate(Variant::OP_LESS, p_a, p_b, result, valid);
		return valid && result.booleanize();
	}
};

} // namespace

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
	DictionaryBody *body = _p;
	_p = nullptr;
	const uint32_t left = body->refcount.decrement();
	if (left == 1) {
		release_self_references(body);
	} else if (left == 0) {
		if (body->read_only != nullptr) {
			memdelete(body->read_only);
		}
		if (body->fallback_value != nullptr) {
			memdelete(body->fallback_value);
		}
		memdelete(body);
	}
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

uint32_t Dictionary::get_reference_count() const {
	return _p->refcount.get();
}

void Dictionary::_validate() const {
	CRASH_COND_MSG(_p == nullptr, "Dictionary: a handle without a body.");
	CRASH_COND_MSG(_p->refcount.get() == 0, "Dictionary: a body in use with no handle counted.");
	_p->variant_map._validate();
}

int32_t Dictionary::size() const {
	return int32_t(_p->variant_map.size());
}

bool Dictionary::is_empty() const {
	return _p->variant_map.is_empty();
}

// ---------------------------------------------------------------------------------------
// Entry access
// ---------------------------------------------------------------------------------------

Variant &Dictionary::operator[](const Variant &p_key) {
	// An untyped dictionary looks up the caller's key itself: no copy to check.
	Variant checked;
	if (_p->typed_key.is_typed()) {
		checked = p_key;
		if (unlikely(!_p->typed_key.validate(checked, "use `operator[]`"))) {
			return fallback_slot(_p);
		}
	}
	const Variant &key = _p->typed_key.is_typed() ? checked : p_key;
	if (unlikely(_p->read_only != nullptr)) {
		const Variant *value = _p->variant_map.getptr(key);
		*_p->read_only = value != nullptr ? *value : value_default(_p);
		return *_p->read_only;
	}
	bool inserted = false;
	auto entry = _p->variant_map.find_or_insert(key, inserted);
	if (unlikely(!entry)) {
		// The table cannot grow (reported): nothing was stored.
		return fallback_slot(_p);
	}
	if (inserted && _p->typed_value.is_typed()) {
		entry->value = value_default(_p); // The map made it NIL, the untyped default.
	}
	return entry->value;
}

const Variant &Dictionary::operator[](const Variant &p_key) const {
	if (!_p->typed_key.is_typed()) {
		const Variant *value = _p->variant_map.getptr(p_key);
		return value != nullptr ? *value : nil_value();
	}
	Variant key = p_key;
	if (unlikely(!_p->typed_key.validate(key, "use `operator[]`"))) {
		return fallback_slot(_p);
	}
	const Variant *value = _p->variant_map.getptr(key);
	return value != nullptr ? *value : nil_value();
}

Variant Dictionary::get(const Variant &p_key, const Variant &p_default) const {
	if (!_p->typed_key.is_typed()) {
		const Variant *result = _p->variant_map.getptr(p_key);
		return result != nullptr ? *result : p_default;
	}
	Variant key = p_key;
	ERR_FAIL_COND_V(!_p->typed_key.validate(key, "get"), p_default);
	const Variant *result = _p->variant_map.getptr(key);
	return result != nullptr ? *result : p_default;
}

Variant Dictionary::get_valid(const Variant &p_key) const {
	if (!_p->typed_key.is_typed()) {
		const Variant *result = _p->variant_map.getptr(p_key);
		return result != nullptr ? *result : Variant();
	}
	Variant key = p_key;
	ERR_FAIL_COND_V(!_p->typed_key.validate(key, "get_valid"), Variant());
	const Variant *result = _p->variant_map.getptr(key);
	return result != nullptr ? *result : Variant();
}

Variant Dictionary::get_or_add(const Variant &p_key, const Variant &p_default) {
	Variant key = p_key;
	ERR_FAIL_COND_V(!_p->typed_key.validate(key, "get"), p_default);
	const Variant *result = _p->variant_map.getptr(key);
	if (result != nullptr) {
		return *result;
	}
	Variant value = p_default;
	ERR_FAIL_COND_V(!_p->typed_value.validate(value, "add"), value);
	// On a read-only dictionary this lands in the scratch slot: nothing is stored.
	operator[](key) = value;
	return value;
}

const Variant *Dictionary::getptr(const Variant &p_key) const {
	if (!_p->typed_key.is_typed()) {
		return _p->variant_map.getptr(p_key);
	}
	Variant key = p_key;
	if (unlikely(!_p->typed_key.validate(key, "getptr"))) {
		return nullptr;
	}
	return _p->variant_map.getptr(key);
}

Variant *Dictionary::getptr(const Variant &p_key) {
	Variant checked;
	if (_p->typed_key.is_typed()) {
		checked = p_key;
		if (unlikely(!_p->typed_key.validate(checked, "getptr"))) {
			return nullptr;
		}
	}
	Variant *value = _p->variant_map.getptr(_p->typed_key.is_typed() ? checked : p_key);
	if (unlikely(value != nullptr && _p->read_only != nullptr)) {
		*_p->read_only = *value;
		return _p->read_only;
	}
	return value;
}

bool Dictionary::set(const Variant &p_key, const Variant &p_value) {
	ERR_FAIL_COND_V_MSG(_p->read_only, false, "Dictionary is in read-only state.");
	if (!_p->typed_key.is_typed() && !_p->typed_value.is_typed()) {
		// The map copies the key and the value into the entry; nothing else needs a copy.
		return bool(_p->variant_map.insert(p_key, p_value));
	}
	Variant key = p_key;
	ERR_FAIL_COND_V(!_p->typed_key.validate(key, "set"), false);
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed_value.validate(value, "set"), false);
	return bool(_p->variant_map.insert(key, value));
}

// ---------------------------------------------------------------------------------------
// Membership, search and removal
// ---------------------------------------------------------------------------------------

bool Dictionary::has(const Variant &p_key) const {
	if (!_p->typed_key.is_typed()) {
		return _p->variant_map.has(p_key);
	}
	Variant key = p_key;
	ERR_FAIL_COND_V(!_p->typed_key.validate(key, "use 'has'"), false);
	return _p->variant_map.has(key);
}

bool Dictionary::has_all(const Array &p_keys) const {
	for (int32_t i = 0; i < p_keys.size(); i++) {
		Variant key = p_keys[i];
		ERR_FAIL_COND_V(!_p->typed_key.validate(key, "use 'has_all'"), false);
		if (!_p->variant_map.has(key)) {
			return false;
		}
	}
	return true;
}

Variant Dictionary::find_key(const Variant &p_value) const {
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed_value.validate(value, "find_key"), Variant());
	for (const auto &E : _p->variant_map) {
		if (E.value == value) {
			return E.key;
		}
	}
	return Variant();
}

bool Dictionary::erase(const Variant &p_key) {
	if (!_p->typed_key.is_typed()) {
		ERR_FAIL_COND_V_MSG(_p->read_only, false, "Dictionary is in read-only state.");
		return _p->variant_map.erase(p_key);
	}
	Variant key = p_key;
	ERR_FAIL_COND_V(!_p->typed_key.validate(key, "erase"), false);
	ERR_FAIL_COND_V_MSG(_p->read_only, false, "Dictionary is in read-only state.");
	return _p->variant_map.erase(key);
}

void Dictionary::clear() {
	ERR_FAIL_COND_MSG(_p->read_only, "Dictionary is in read-only state.");
	_p->variant_map.clear();
}

// ---------------------------------------------------------------------------------------
// Listing and iteration
// ---------------------------------------------------------------------------------------

namespace {

// The keys or the values of a map in order, as an Array typed with the record's type.
template <typename Map, typename Pick>
Array list_entries(const Map &p_map, const ContainerTypeValidate &p_type, const Pick &p_pick) {
	Array list;
	if (p_type.type != Variant::NIL) {
		list.set_typed(uint32_t(p_type.type), p_type.class_name, Variant());
	}
	if (p_map.is_empty() || list.resize(int32_t(p_map.size())) != OK) {
		return list;
	}
	int32_t i = 0;
	for (const auto &E : p_map) {
		list[i++] = p_pick(E);
	}
	return list;
}

} // namespace

Array Dictionary::keys() const {
	const auto &map = _p->variant_map;
	return list_entries(map, _p->typed_key, [](const auto &E) -> const Variant & { return E.key; });
}

Array Dictionary::values() const {
	const auto &map = _p->variant_map;
	return list_entries(map, _p->typed_value, [](const auto &E) -> const Variant & { return E.value; });
}

const HashMapElement<Variant, Variant> *Dictionary::front_entry() const {
	return _p->variant_map.front();
}

void Dictionary::get_key_list(List<Variant> *p_keys) const {
	const auto &map = _p->variant_map;
	for (const auto &E : map) {
		p_keys->push_back(E.key);
	}
}

namespace {

// The entry at a position of the order; null outside 0 to size - 1.
template <typename Map>
const typename Map::Element *entry_at(const Map &p_map, int32_t p_index) {
	if (p_index < 0 || uint32_t(p_index) >= p_map.size()) {
		return nullptr;
	}
	auto E = p_map.begin();
	for (int32_t i = 0; i < p_index; i++) {
		++E;
	}
	return &*E;
}

} // namespace

Variant Dictionary::get_key_at_index(int32_t p_index) const {
	const auto &map = _p->variant_map;
	const auto *entry = entry_at(map, p_index);
	return entry != nullptr ? entry->key : Variant();
}

Variant Dictionary::get_value_at_index(int32_t p_index) const {
	const auto &map = _p->variant_map;
	const auto *entry = entry_at(map, p_index);
	return entry != nullptr ? entry->value : Variant();
}

const Variant *Dictionary::next(const Variant *p_key) const {
	const auto &map = _p->variant_map;
	if (p_key == nullptr) {
		return map.is_empty() ? nullptr : &map.begin()->key;
	}
	auto E = map.end();
	if (!_p->typed_key.is_typed()) {
		E = map.find(*p_key); // No copy to check.
	} else {
		Variant key = *p_key;
		ERR_FAIL_COND_V(!_p->typed_key.validate(key, "next"), nullptr);
		E = map.find(key);
	}
	if (!E) {
		return nullptr;
	}
	++E;
	return E ? &E->key : nullptr;
}

// ---------------------------------------------------------------------------------------
// Read-only state, merging and sorting
// ---------------------------------------------------------------------------------------

void Dictionary::make_read_only() {
	if (_p->read_only == nullptr) {
		_p->read_only = memnew(Variant);
	}
}

bool Dictionary::is_read_only() const {
	return _p->read_only != nullptr;
}

void Dictionary::merge(const Dictionary &p_dictionary, bool p_overwrite) {
	ERR_FAIL_COND_MSG(_p->read_only, "Dictionary is in read-only state.");
	const auto &other = p_dictionary._p->variant_map;
	for (const auto &E : other) {
		Variant key = E.key;
		Variant value = E.value;
		ERR_FAIL_COND(!_p->typed_key.validate(key, "merge"));
		ERR_FAIL_COND(!_p->typed_value.validate(value, "merge"));
		if (p_overwrite || !_p->variant_map.has(key)) {
			operator[](key) = value;
		}
	}
}

Dictionary Dictionary::merged(const Dictionary &p_dictionary, bool p_overwrite) const {
	Dictionary result = duplicate();
	result.merge(p_dictionary, p_overwrite);
	return result;
}

void Dictionary::sort() {
	ERR_FAIL_COND_MSG(_p->read_only, "Dictionary is in read-only state.");
	_p->variant_map.sort_custom<DictionaryKeyLess>();
}

// ---------------------------------------------------------------------------------------
// Duplicates, equality and hash
// ---------------------------------------------------------------------------------------

Dictionary Dictionary::duplicate(bool p_deep) const {
	return recursive_duplicate(p_deep, 0);
}

Dictionary Dictionary::recursive_duplicate(bool p_deep, int p_recursion_count) const {
	Dictionary n;
	n._p->typed_key = _p->typed_key;
	n._p->typed_value = _p->typed_value;
	if (unlikely(p_recursion_count > 100)) {
		ERR_PRINT("Max recursion reached");
		return n;
	}
	const auto &map = _p->variant_map;
	if (!p_deep) {
		n._p->variant_map = map;
		return n;
	}
	const ContainerPath path(ContainerPath::DUPLICATE, _p);
	if (unlikely(path.is_cycle())) {
		if (path.take_report()) {
			ERR_PRINT("Max recursion reached");
		}
		return n;
	}
	p_recursion_count++;
	for (const auto &E : map) {
		// Keys that duplicate to equal keys fold into the first one's place.
		const Variant value = container_duplicate_value(E.value, true, p_recursion_count);
		const Variant key = container_duplicate_value(E.key, true, p_recursion_count);
		n._p->variant_map.insert(key, value);
	}
	return n;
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
	const auto &map = _p->variant_map;
	for (const auto &E : map) {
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
	const ContainerPath path(ContainerPath::HASH, _p);
	if (unlikely(path.is_cycle())) {
		if (path.take_report()) {
			ERR_PRINT("Max recursion reached");
		}
		return 0;
	}
	uint32_t h = hash_murmur3_one_32(Variant::DICTIONARY);
	p_recursion_count++;
	const auto &map = _p->variant_map;
	for (const auto &E : map) {
		h = hash_murmur3_one_32(E.key.recursive_hash(p_recursion_count), h);
		h = hash_murmur3_one_32(E.value.recursive_hash(p_recursion_count), h);
	}
	return hash_fmix32(h);
}
