// The constructor lists and their readers: the registration, Variant::construct (the
// first-match walk over a type's list) and the queries by (type, constructor index), plus
// the bodies of the few kinds that are not templates.
//
// A lookup by index is two array reads; Variant::construct is a linear walk over at most 13
// records with one strict-conversion test per argument. The lists are filled once at start
// and never change afterwards, so every reader runs without a lock.

#include "core/variant/variant_construct.h"

#include "core/object/object.h"
#include "core/object/property_info.h"

VariantConstructorList construct_data[Variant::VARIANT_MAX];

namespace {

// The most arguments a registered constructor takes (the typed Dictionary's).
constexpr int MAX_CONSTRUCTOR_ARGUMENTS = 7;

// Whether every argument's type converts strictly to the type the record declares for it.
bool arguments_fit(const VariantConstructData &p_data, const Variant **p_args, int p_argcount) {
	if (p_data.argument_count != p_argcount) {
		return false;
	}
	for (int i = 0; i < p_argcount; i++) {
		if (!Variant::can_convert_strict(p_args[i]->get_type(), p_data.get_argument_type(i))) {
			return false;
		}
	}
	return true;
}

} // namespace

Vector<String> variant_construct_internal::arg_names(std::initializer_list<const char *> p_names) {
	Vector<String> names;
	for (const char *name : p_names) {
		names.push_back(String(name));
	}
	return names;
}

void Variant::register_constructors() {
	variant_construct_internal::register_scalar_constructors();
	variant_construct_internal::register_math_constructors();
	variant_construct_internal::register_identifier_constructors();
	variant_construct_internal::register_container_constructors();
}

void Variant::construct(Type p_type, Variant &r_base, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	ERR_FAIL_INDEX(p_type, Variant::VARIANT_MAX);
	const VariantConstructorList &list = construct_data[p_type];
	const uint32_t count = list.size();
	for (uint32_t i = 0; i < count; i++) {
		const VariantConstructData &data = list[i];
		if (!arguments_fit(data, p_args, p_argcount)) {
			continue;
		}
		// The constructors retype the base before they read the arguments: an argument that
		// is the base itself is read from a copy.
		DEV_ASSERT(p_argcount <= MAX_CONSTRUCTOR_ARGUMENTS);
		for (int j = 0; j < p_argcount; j++) {
			if (p_args[j] != &r_base) {
				continue;
			}
			const Variant base_copy = r_base;
			const Variant *args[MAX_CONSTRUCTOR_ARGUMENTS];
			for (int k = 0; k < p_argcount; k++) {
				args[k] = p_args[k] == &r_base ? &base_copy : p_args[k];
			}
			data.construct(r_base, args, r_error);
			return;
		}
		data.construct(r_base, p_args, r_error);
		return;
	}
	r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
}

int Variant::get_constructor_count(Type p_type) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, -1);
	return int(construct_data[p_type].size());
}

int Variant::get_constructor_argument_count(Type p_type, int p_constructor) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, -1);
	ERR_FAIL_INDEX_V(p_constructor, (int)construct_data[p_type].size(), -1);
	return construct_data[p_type][p_constructor].argument_count;
}

Variant::Type Variant::get_constructor_argument_type(Type p_type, int p_constructor, int p_argument) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, Variant::VARIANT_MAX);
	ERR_FAIL_INDEX_V(p_constructor, (int)construct_data[p_type].size(), Variant::VARIANT_MAX);
	return construct_data[p_type][p_constructor].get_argument_type(p_argument);
}

String Variant::get_constructor_argument_name(Type p_type, int p_constructor, int p_argument) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, String());
	ERR_FAIL_INDEX_V(p_constructor, (int)construct_data[p_type].size(), String());
	const Vector<String> &names = construct_data[p_type][p_constructor].arg_names;
	ERR_FAIL_INDEX_V(p_argument, (int)names.size(), String());
	return names[p_argument];
}

void Variant::get_constructor_list(Type p_type, List<MethodInfo> *r_list) {
	ERR_FAIL_INDEX(p_type, Variant::VARIANT_MAX);
	MethodInfo info;
	info.name = get_type_name(p_type);
	info.return_val.type = p_type;
	info.flags = METHOD_FLAG_NORMAL;
	const int count = get_constructor_count(p_type);
	for (int i = 0; i < count; i++) {
		info.arguments.clear();
		const int argument_count = get_constructor_argument_count(p_type, i);
		for (int j = 0; j < argument_count; j++) {
			PropertyInfo argument;
			argument.type = get_constructor_argument_type(p_type, i, j);
			argument.name = get_constructor_argument_name(p_type, i, j);
			info.arguments.push_back(argument);
		}
		r_list->push_back(info);
	}
}

Variant::ValidatedConstructor Variant::get_validated_constructor(Type p_type, int p_constructor) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	ERR_FAIL_INDEX_V(p_constructor, (int)construct_data[p_type].size(), nullptr);
	return construct_data[p_type][p_constructor].validated_construct;
}

Variant::PTRConstructor Variant::get_ptr_constructor(Type p_type, int p_constructor) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	ERR_FAIL_INDEX_V(p_constructor, (int)construct_data[p_type].size(), nullptr);
	return construct_data[p_type][p_constructor].ptr_construct;
}

// ---------------------------------------------------------------------------------------
// The kinds that are not templates
// ---------------------------------------------------------------------------------------

void VariantConstructNoArgsNil::ptr_construct(void *, const void **) {
	ERR_FAIL_MSG("Cannot ptrcall nil constructor");
}

void VariantConstructObjectFromObject::construct(Variant &r_base, const Variant **p_args, Callable::CallError &r_error) {
	switch (p_args[0]->get_type()) {
		case Variant::NIL:
			r_base = Variant(static_cast<const Object *>(nullptr));
			r_error.error = Callable::CallError::CALL_OK;
			return;
		case Variant::OBJECT:
			validated_construct(&r_base, p_args);
			r_error.error = Callable::CallError::CALL_OK;
			return;
		default:
			r_base.clear();
			variant_construct_internal::refuse(r_error, 0, Variant::OBJECT);
			return;
	}
}

void VariantConstructObjectFromObject::validated_construct(Variant *r_base, const Variant **p_args) {
	VariantInternal::retype(r_base, Variant::OBJECT);
	VariantInternal::get_object_data(r_base)->ref(*VariantInternal::get_object_data(p_args[0]));
}

Color variant_construct_value(VariantConstructTag<Color>, const String &p_code) {
	if (Color::html_is_valid(p_code)) {
		return Color::html(p_code);
	}
	return Color::named(p_code);
}

Color variant_construct_value(VariantConstructTag<Color>, const String &p_code, const double &p_alpha) {
	Color color = variant_construct_value(VariantConstructTag<Color>(), p_code);
	color.a = float(p_alpha);
	return color;
}
