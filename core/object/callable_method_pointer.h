#pragma once
// Method-pointer callables: the custom callables that engine code makes to call a method of
// one of its own objects (or a static function) straight through a C++ pointer, with no
// method name. Signal connections, deferred calls and callbacks set up by engine classes on
// their own methods are such callables.
//
// Having no name, they are identified by a block of comparison words: the data that names
// the target, kept inside the callable itself. For an object method it is the object's
// address, its ObjectID and the method pointer; for a static function the function's
// address. The ObjectID makes a callable for a freed object differ from one for a new object
// that reuses the address. Two callables are equal when their blocks are byte for byte
// equal, ordered by word count and then by the blocks' raw bytes (memcmp order, not the
// numeric order of the addresses), and hashed once at construction by the block loop of
// 32-bit MurmurHash3 alone (no tail, length or final mix). All kinds share the two
// comparators, so Callable's == and < compare any two of them directly.
//
// A method pointer's size depends on the ABI: one word on some compilers, a pointer and a
// this-adjustment (16 bytes) on the one we build with, so an object-method block is 32
// bytes here. The block is zeroed before it is filled, so padding never takes part.
//
// Calls look the object up by its ObjectID first and call nothing when it is gone. The
// arguments go through the method binds' conversions (BindType), so a callable accepts what
// a bound method with the same parameters accepts; the argument count must match exactly.
//
// Include only in the .cpp files that make such callables (it pulls in the method bind
// templates), never in another header.

#include "core/object/method_bind_templates.h"
#include "core/object/object_db.h"
#include "core/variant/callable.h"

#include <cstring>
#include <type_traits>
#include <utility>

class CallableCustomMethodPointerBase : public CallableCustom {
	const uint32_t *comp_ptr = nullptr; // The comparison words: the concrete callable's data block.
	uint32_t comp_size = 0;				// Whole 32-bit words in the block.
	uint32_t h = 0;						// Hash of the words, computed by setup.

protected:
	// Called once by every concrete constructor, right after it filled its data block:
	// p_size bytes at p_words (a trailing partial word takes no part).
	void setup(const void *p_words, uint32_t p_size);

	// The call-time check shared by the kinds: false, with the call error set, unless the
	// call brings exactly p_expected arguments.
	static bool _check_argument_count(int p_argcount, int p_expected, Callable::CallError &r_call_error);
	// The detail of the report about a call whose object is gone.
	static String _invalid_object_message(uint64_t p_object_id);
	// "Class::<method pointer>", with "null" for the class once the object is gone.
	static String _object_method_text(ObjectID p_object_id);

	// Calls p_invoke with the arguments converted to P... and stores its result, if any.
	template <typename R, typename... P, typename Invoke, size_t... I>
	static void _call_converted(const Invoke &p_invoke, [[maybe_unused]] const Variant **p_arguments, Variant &r_return_value, std::index_sequence<I...>) {
		if constexpr (std::is_void_v<R>) {
			p_invoke(BindTypeOf<P>::from_variant(*p_arguments[I])...);
			r_return_value = Variant();
		} else {
			r_return_value = BindTypeOf<R>::to_variant(p_invoke(BindTypeOf<P>::from_variant(*p_arguments[I])...));
		}
	}

public:
	// Equal word counts and equal bytes.
	static bool compare_equal(const CallableCustom *p_a, const CallableCustom *p_b);
	// Fewer words first (every static function before every object method), then memcmp.
	static bool compare_less(const CallableCustom *p_a, const CallableCustom *p_b);

	uint32_t hash() const override { return h; }
	CompareEqualFunc get_equal_function() const override { return &compare_equal; }
	CompareLessFunc get_less_function() const override { return &compare_less; }
};

// A method of an object, const or not (Method is the member pointer type). The concrete
// kinds below only name the pointer type.
template <typename T, typename Method, typename R, typename... P>
class CallableCustomObjectMethodPointer : public CallableCustomMethodPointerBase {
	struct Data {
		T *instance;
		uint64_t object_id;
		Method method;
	} data;

public:
	ObjectID get_object() const override { return ObjectID(data.object_id); }
	String get_as_text() const override { return _object_method_text(ObjectID(data.object_id)); }
	int get_argument_count(bool &r_is_valid) const override {
		r_is_valid = true;
		return int(sizeof...(P));
	}

	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		ERR_FAIL_NULL_MSG(ObjectDB::get_instance(ObjectID(data.object_id)), _invalid_object_message(data.object_id));
		if (!_check_argument_count(p_argcount, int(sizeof...(P)), r_call_error)) {
			return;
		}
		T *instance = data.instance;
		const Method method = data.method;
		_call_converted<R, P...>([instance, method](auto &&...p_args) -> R { return (instance->*method)(std::forward<decltype(p_args)>(p_args)...); },
				p_arguments, r_return_value, std::index_sequence_for<P...>());
	}

	CallableCustomObjectMethodPointer(T *p_instance, Method p_method) {
		memset(&data, 0, sizeof(Data));
		data.instance = p_instance;
		data.object_id = uint64_t(p_instance->get_instance_id());
		data.method = p_method;
		setup(&data, uint32_t(sizeof(Data)));
	}
};

// A non-const method of an object.
template <typename T, typename R, typename... P>
class CallableCustomMethodPointer final : public CallableCustomObjectMethodPointer<T, R (T::*)(P...), R, P...> {
public:
	CallableCustomMethodPointer(T *p_instance, R (T::*p_method)(P...)) :
		CallableCustomObjectMethodPointer<T, R (T::*)(P...), R, P...>(p_instance, p_method) {}
};

// A const method of an object.
template <typename T, typename R, typename... P>
class CallableCustomMethodPointerC final : public CallableCustomObjectMethodPointer<const T, R (T::*)(P...) const, R, P...> {
public:
	CallableCustomMethodPointerC(const T *p_instance, R (T::*p_method)(P...) const) :
		CallableCustomObjectMethodPointer<const T, R (T::*)(P...) const, R, P...>(p_instance, p_method) {}
};

// A static function: no object, so it is always callable.
template <typename R, typename... P>
class CallableCustomStaticMethodPointer final : public CallableCustomMethodPointerBase {
	struct Data {
		R(*method)
		(P...);
	} data;

public:
	bool is_valid() const override { return true; }
	ObjectID get_object() const override { return ObjectID(); }
	String get_as_text() const override { return String("<static function pointer>"); }
	int get_argument_count(bool &r_is_valid) const override {
		r_is_valid = true;
		return int(sizeof...(P));
	}

	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		if (!_check_argument_count(p_argcount, int(sizeof...(P)), r_call_error)) {
			return;
		}
		_call_converted<R, P...>(data.method, p_arguments, r_return_value, std::index_sequence_for<P...>());
	}

	explicit CallableCustomStaticMethodPointer(R (*p_method)(P...)) {
		memset(&data, 0, sizeof(Data));
		data.method = p_method;
		setup(&data, uint32_t(sizeof(Data)));
	}
};
