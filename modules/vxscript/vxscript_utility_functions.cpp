// The registry of the language's utility functions, and the functions that work on values
// alone: convert, type_exists, char, range, load, Color8 and len.
//
// The MethodInfo of each entry is what the analyzer checks calls against, so its encoding
// matters: "any value" is NIL with NIL_IS_VARIANT, "nothing" is NIL with the default usage,
// and a variadic entry declares no arguments.

#include "modules/vxscript/vxscript_utility_functions.h"

#include "core/io/resource_loader.h"
#include "core/math/color.h"
#include "core/object/class_db.h"
#include "core/string/translation_server.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/vformat.h"

namespace {

// Sized at start so that the registry's few entries never make it grow; read without a lock
// once the module has started.
OAHashMap<StringName, VXScriptUtilityFunctions::UtilityFunctionRecord> utility_function_table(64);
List<StringName> utility_function_name_list;

PropertyInfo utility_any_value(const char *p_name = "") {
	return PropertyInfo(Variant::NIL, p_name, PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NIL_IS_VARIANT);
}

PropertyInfo utility_typed(Variant::Type p_type, const char *p_name = "") {
	return PropertyInfo(p_type, p_name);
}

MethodInfo utility_method(MethodInfo p_info, const PropertyInfo &p_return, bool p_vararg = false) {
	p_info.return_val = p_return;
	if (p_vararg) {
		p_info.flags |= METHOD_FLAG_VARARG;
	}
	return p_info;
}

// The length of a value that has one; false for the others.
bool value_length(const Variant &p_value, int64_t &r_length) {
	switch (p_value.get_type()) {
		case Variant::STRING:
			r_length = p_value.operator String().length();
			return true;
		case Variant::STRING_NAME:
			r_length = String(p_value.operator StringName()).length();
			return true;
		case Variant::DICTIONARY:
			r_length = p_value.operator Dictionary().size();
			return true;
		case Variant::ARRAY:
			r_length = p_value.operator Array().size();
			return true;
		case Variant::PACKED_BYTE_ARRAY:
			r_length = p_value.operator PackedByteArray().size();
			return true;
		case Variant::PACKED_INT32_ARRAY:
			r_length = p_value.operator PackedInt32Array().size();
			return true;
		case Variant::PACKED_INT64_ARRAY:
			r_length = p_value.operator PackedInt64Array().size();
			return true;
		case Variant::PACKED_FLOAT32_ARRAY:
			r_length = p_value.operator PackedFloat32Array().size();
			return true;
		case Variant::PACKED_FLOAT64_ARRAY:
			r_length = p_value.operator PackedFloat64Array().size();
			return true;
		case Variant::PACKED_STRING_ARRAY:
			r_length = p_value.operator PackedStringArray().size();
			return true;
		case Variant::PACKED_VECTOR2_ARRAY:
			r_length = p_value.operator PackedVector2Array().size();
			return true;
		case Variant::PACKED_VECTOR3_ARRAY:
			r_length = p_value.operator PackedVector3Array().size();
			return true;
		case Variant::PACKED_COLOR_ARRAY:
			r_length = p_value.operator PackedColorArray().size();
			return true;
		case Variant::PACKED_VECTOR4_ARRAY:
			r_length = p_value.operator PackedVector4Array().size();
			return true;
		default:
			return false;
	}
}

// The ints from p_from by p_step, p_count of them. The count is computed in 64 bits and
// checked here, so that a span wider than an array can hold fails as a resize would, instead
// of wrapping around in 32-bit arithmetic.
void fill_range(Variant *r_ret, Callable::CallError &r_error, int64_t p_from, int64_t p_step, int64_t p_count) {
	Array array;
	if (p_count > INT32_MAX || array.resize(int32_t(p_count)) != OK) {
		*r_ret = RTR("Cannot resize array.");
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
		return;
	}
	// Through the iterator: one pointer walk, where indexing checks every element.
	int64_t value = p_from;
	for (Variant &element : array) {
		element = value;
		value += p_step;
	}
	*r_ret = array;
}

} // namespace

// --- The registry ---------------------------------------------------------------------------

void VXScriptUtilityFunctions::_register_function(const StringName &p_name, const MethodInfo &p_method_info, UtilityFunctionPtr p_function, bool p_is_const) {
	ERR_FAIL_COND(utility_function_table.has(p_name));
	UtilityFunctionRecord record;
	record.function = p_function;
	record.info = p_method_info;
	record.is_constant = p_is_const;
	utility_function_table.insert(p_name, record);
	utility_function_name_list.push_back(p_name);
}

void VXScriptUtilityFunctions::register_functions() {
	using namespace vxscript_utility_internal;

	PropertyInfo type_argument(Variant::INT, "type", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_CLASS_IS_ENUM, "Variant.Type");
	_register_function("convert", utility_method(MethodInfo("convert", utility_any_value("what"), type_argument), utility_any_value()), convert, true);
	_register_function("type_exists", utility_method(MethodInfo("type_exists", utility_typed(Variant::STRING_NAME, "type")), utility_typed(Variant::BOOL)), type_exists, true);
	_register_function("char", utility_method(MethodInfo("char", utility_typed(Variant::INT, "char")), utility_typed(Variant::STRING)), _char, true);
	_register_function("range", utility_method(MethodInfo("range"), utility_typed(Variant::ARRAY), true), range, false);
	PropertyInfo resource(Variant::OBJECT, "", PROPERTY_HINT_RESOURCE_TYPE, "Resource", PROPERTY_USAGE_DEFAULT, "Resource");
	_register_function("load", utility_method(MethodInfo("load", utility_typed(Variant::STRING, "path")), resource), load, false);
	_register_function("inst_to_dict", utility_method(MethodInfo("inst_to_dict", utility_typed(Variant::OBJECT, "instance")), utility_typed(Variant::DICTIONARY)), inst_to_dict, false);
	_register_function("dict_to_inst", utility_method(MethodInfo("dict_to_inst", utility_typed(Variant::DICTIONARY, "dictionary")), utility_typed(Variant::OBJECT)), dict_to_inst, false);
	MethodInfo color8 = utility_method(MethodInfo("Color8", utility_typed(Variant::INT, "r8"), utility_typed(Variant::INT, "g8"), utility_typed(Variant::INT, "b8"), utility_typed(Variant::INT, "a8")), utility_typed(Variant::COLOR));
	color8.default_arguments.push_back(255);
	_register_function("Color8", color8, Color8, true);
	_register_function("print_debug", utility_method(MethodInfo("print_debug"), utility_typed(Variant::NIL), true), print_debug, false);
	_register_function("print_stack", utility_method(MethodInfo("print_stack"), utility_typed(Variant::NIL)), print_stack, false);
	_register_function("get_stack", utility_method(MethodInfo("get_stack"), utility_typed(Variant::ARRAY)), get_stack, false);
	_register_function("len", utility_method(MethodInfo("len", utility_any_value("var")), utility_typed(Variant::INT)), len, true);
	_register_function("is_instance_of", utility_method(MethodInfo("is_instance_of", utility_any_value("value"), utility_any_value("type")), utility_typed(Variant::BOOL)), is_instance_of, true);
}

void VXScriptUtilityFunctions::unregister_functions() {
	utility_function_name_list.clear();
	utility_function_table.clear();
}

VXScriptUtilityFunctions::UtilityFunctionPtr VXScriptUtilityFunctions::get_function(const StringName &p_function_name) {
	const UtilityFunctionRecord *info = utility_function_table.lookup_ptr(p_function_name);
	ERR_FAIL_NULL_V(info, nullptr);
	return info->function;
}

bool VXScriptUtilityFunctions::function_exists(const StringName &p_function_name) {
	return utility_function_table.has(p_function_name);
}

int32_t VXScriptUtilityFunctions::get_function_argument_count(const StringName &p_function_name) {
	const UtilityFunctionRecord *info = utility_function_table.lookup_ptr(p_function_name);
	ERR_FAIL_NULL_V(info, 0);
	return info->info.arguments.size();
}

bool VXScriptUtilityFunctions::is_function_constant(const StringName &p_function_name) {
	const UtilityFunctionRecord *info = utility_function_table.lookup_ptr(p_function_name);
	ERR_FAIL_NULL_V(info, false);
	return info->is_constant;
}

MethodInfo VXScriptUtilityFunctions::get_function_info(const StringName &p_function_name) {
	const UtilityFunctionRecord *info = utility_function_table.lookup_ptr(p_function_name);
	ERR_FAIL_NULL_V(info, MethodInfo());
	return info->info;
}

void VXScriptUtilityFunctions::get_function_list(List<StringName> *r_functions) {
	for (const StringName &name : utility_function_name_list) {
		r_functions->push_back(name);
	}
}

// --- The value functions --------------------------------------------------------------------

namespace vxscript_utility_internal {

void fail_argument(Variant *r_ret, Callable::CallError &r_error, const String &p_message, int32_t p_argument, Variant::Type p_expected) {
	*r_ret = RTR(p_message);
	r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
	r_error.argument = p_argument;
	r_error.expected = p_expected;
}

void convert(Variant *r_ret, const Variant **p_args, int, Callable::CallError &r_error) {
	const int32_t type = *p_args[1];
	// An out-of-range code is reported by construct, which then leaves result and error.
	Variant::construct(Variant::Type(type), *r_ret, p_args, 1, r_error);
}

void type_exists(Variant *r_ret, const Variant **p_args, int, Callable::CallError &) {
	*r_ret = ClassDB::class_exists(p_args[0]->operator StringName());
}

void _char(Variant *r_ret, const Variant **p_args, int, Callable::CallError &) {
	const int32_t code = *p_args[0];
	// Read as unsigned, every negative code is out of range and becomes U+FFFD with a report.
	*r_ret = String::chr(char32_t(uint32_t(code)));
}

void range(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) {
	switch (p_arg_count) {
		case 1: {
			const int64_t count = int32_t(*p_args[0]);
			fill_range(r_ret, r_error, 0, 1, MAX(count, int64_t(0)));
		} break;
		case 2: {
			const int64_t from = int32_t(*p_args[0]);
			const int64_t to = int32_t(*p_args[1]);
			fill_range(r_ret, r_error, from, 1, MAX(to - from, int64_t(0)));
		} break;
		case 3: {
			const int64_t from = int32_t(*p_args[0]);
			const int64_t to = int32_t(*p_args[1]);
			const int64_t step = int32_t(*p_args[2]);
			if (step == 0) {
				fail_argument(r_ret, r_error, "Step argument is zero!", 2, Variant::INT);
				return;
			}
			if ((from >= to && step > 0) || (from <= to && step < 0)) {
				*r_ret = Array();
				return;
			}
			// Rounded up: the last value is the last one short of `to`.
			const int64_t count = step > 0 ? (to - from + step - 1) / step : (from - to - step - 1) / -step;
			fill_range(r_ret, r_error, from, step, count);
		} break;
		default:
			// The analyzer refuses other counts; the result and error stay as they were.
			break;
	}
}

void load(Variant *r_ret, const Variant **p_args, int, Callable::CallError &) {
	const Ref<Resource> resource = ResourceLoader::load(p_args[0]->operator String(), "", ResourceFormatLoader::CACHE_MODE_REUSE);
	*r_ret = Variant(static_cast<const Object *>(resource.ptr()));
}

void Color8(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &) {
	const int64_t r = *p_args[0];
	const int64_t g = *p_args[1];
	const int64_t b = *p_args[2];
	const int64_t a = p_arg_count == 4 ? int64_t(*p_args[3]) : 255;
	*r_ret = Color::from_rgba8(r, g, b, a);
}

void len(Variant *r_ret, const Variant **p_args, int, Callable::CallError &r_error) {
	int64_t length = 0;
	if (!value_length(*p_args[0], length)) {
		const String type_name = Variant::get_type_name(p_args[0]->get_type());
		*r_ret = vformat(RTR("Value of type '%s' can't provide a length."), type_name);
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
		r_error.argument = 0;
		r_error.expected = Variant::NIL;
		return;
	}
	*r_ret = length;
}

} // namespace vxscript_utility_internal
