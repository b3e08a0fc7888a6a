// The identity of method-pointer callables (hash and comparators over their comparison
// words) and the parts of a call that do not depend on the target's signature.

#include "core/object/callable_method_pointer.h"

#include "core/object/object.h"
#include "core/templates/murmur3.h"

void CallableCustomMethodPointerBase::setup(const void *p_words, uint32_t p_size) {
	comp_ptr = static_cast<const uint32_t *>(p_words);
	comp_size = p_size / 4;
	// The block loop of 32-bit MurmurHash3 only, from the value-hash seed: the words are
	// fixed-size identities, so neither the tail, the length nor the final mix adds anything.
	uint32_t hash_value = HASH_MURMUR3_SEED;
	const uint8_t *bytes = static_cast<const uint8_t *>(p_words);
	for (uint32_t i = 0; i < comp_size; i++) {
		uint32_t word;
		memcpy(&word, bytes + i * 4, sizeof(word));
		hash_value = hash_murmur3_one_32(word, hash_value);
	}
	h = hash_value;
}

bool CallableCustomMethodPointerBase::compare_equal(const CallableCustom *p_a, const CallableCustom *p_b) {
	// Only handed out by this class, so both are method-pointer callables.
	const CallableCustomMethodPointerBase *a = static_cast<const CallableCustomMethodPointerBase *>(p_a);
	const CallableCustomMethodPointerBase *b = static_cast<const CallableCustomMethodPointerBase *>(p_b);
	if (a->comp_size != b->comp_size) {
		return false;
	}
	return a->comp_size == 0 || memcmp(a->comp_ptr, b->comp_ptr, size_t(a->comp_size) * 4) == 0;
}

bool CallableCustomMethodPointerBase::compare_less(const CallableCustom *p_a, const CallableCustom *p_b) {
	const CallableCustomMethodPointerBase *a = static_cast<const CallableCustomMethodPointerBase *>(p_a);
	const CallableCustomMethodPointerBase *b = static_cast<const CallableCustomMethodPointerBase *>(p_b);
	if (a->comp_size != b->comp_size) {
		return a->comp_size < b->comp_size;
	}
	return a->comp_size != 0 && memcmp(a->comp_ptr, b->comp_ptr, size_t(a->comp_size) * 4) < 0;
}

bool CallableCustomMethodPointerBase::_check_argument_count(int p_argcount, int p_expected, Callable::CallError &r_call_error) {
	if (p_argcount > p_expected) {
		r_call_error.error = Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS;
		r_call_error.expected = p_expected;
		return false;
	}
	if (p_argcount < p_expected) {
		r_call_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_call_error.expected = p_expected;
		return false;
	}
	r_call_error.error = Callable::CallError::CALL_OK;
	return true;
}

String CallableCustomMethodPointerBase::_invalid_object_message(uint64_t p_object_id) {
	return "Invalid Object id '" + uitos(p_object_id) + "', can't call method.";
}

String CallableCustomMethodPointerBase::_object_method_text(ObjectID p_object_id) {
	const Object *object = ObjectDB::get_instance(p_object_id);
	return String(object != nullptr ? object->get_class() : String("null")) + "::<method pointer>";
}
