// ScriptLanguageExtension: the debugger's questions (stack, variables, expressions), global
// constants, the per-frame hook, the public API listings and the global-class questions.

#include "core/object/script_language_extension_call.h"

namespace {

// Appends the names under p_names_key and the values under "values" of a variables answer
// to the lists that are given; the two are independent.
void sle_append_variables(const Dictionary &p_answer, const char *p_names_key, List<String> *r_names, List<Variant> *r_values) {
	// An empty answer is also what remains when the call wrote nothing; both lists then stay as
	// the caller passed them.
	if (p_answer.is_empty()) {
		return;
	}
	if (r_names != nullptr && p_answer.has(p_names_key)) {
		const PackedStringArray names = p_answer[p_names_key];
		for (int64_t i = 0; i < names.size(); i++) {
			r_names->push_back(names[i]);
		}
	}
	// Lengths are not compared with the names: three names with two values append three and two,
	// and a caller pairing the lists by position must allow for that.
	if (r_values != nullptr && p_answer.has("values")) {
		const Array values = p_answer["values"];
		for (int64_t i = 0; i < values.size(); i++) {
			r_values->push_back(values[i]);
		}
	}
}

// Entries are appended after whatever the list already holds, in the answer's order. r_methods is
// not tested for null, so callers must pass a real list.
void sle_append_methods(const TypedArray<Dictionary> &p_answer, List<MethodInfo> *r_methods) {
	for (int64_t i = 0; i < p_answer.size(); i++) {
		r_methods->push_back(MethodInfo::from_dict(p_answer[i]));
	}
}

} // namespace

// The call's bool result is dropped here, as in the other forwarders below, so a caller gets no
// sign of whether the language took the constant.
void ScriptLanguageExtension::add_global_constant(const StringName &p_variable, const Variant &p_value) {
	sle_call_void(this, VX_add_global_constant, p_variable, p_value);
}

void ScriptLanguageExtension::add_named_global_constant(const StringName &p_name, const Variant &p_value) {
	sle_call_void(this, VX_add_named_global_constant, p_name, p_value);
}

// Pattern of the plain getters: ret starts at a neutral value, the call may overwrite it, and what
// it then holds is the answer. If nothing is written, the text is empty.
String ScriptLanguageExtension::debug_get_error() const {
	String ret;
	sle_call(this, VX_debug_get_error, ret);
	return ret;
}

int32_t ScriptLanguageExtension::debug_get_stack_level_count() const {
	int32_t ret = 0;
	sle_call(this, VX_debug_get_stack_level_count, ret);
	return ret;
}

// p_level goes through unchecked, so the language itself decides what a level outside its stack
// yields.
int32_t ScriptLanguageExtension::debug_get_stack_level_line(int32_t p_level) const {
	int32_t ret = 0;
	sle_call(this, VX_debug_get_stack_level_line, ret, p_level);
	return ret;
}

String ScriptLanguageExtension::debug_get_stack_level_function(int32_t p_level) const {
	String ret;
	sle_call(this, VX_debug_get_stack_level_function, ret, p_level);
	return ret;
}

String ScriptLanguageExtension::debug_get_stack_level_source(int32_t p_level) const {
	String ret;
	sle_call(this, VX_debug_get_stack_level_source, ret, p_level);
	return ret;
}

// The lists are not handed to the language: it receives the level and the two limits, and answers
// one dictionary with "locals" and "values". Either list may be null and is then skipped.
void ScriptLanguageExtension::debug_get_stack_level_locals(int32_t p_level, List<String> *p_locals, List<Variant> *p_values, int32_t p_max_subitems, int32_t p_max_depth) {
	Dictionary ret;
	sle_call(this, VX_debug_get_stack_level_locals, ret, p_level, p_max_subitems, p_max_depth);
	sle_append_variables(ret, "locals", p_locals, p_values);
}

void ScriptLanguageExtension::debug_get_stack_level_members(int32_t p_level, List<String> *p_members, List<Variant> *p_values, int32_t p_max_subitems, int32_t p_max_depth) {
	Dictionary ret;
	sle_call(this, VX_debug_get_stack_level_members, ret, p_level, p_max_subitems, p_max_depth);
	sle_append_variables(ret, "members", p_members, p_values);
}

ScriptInstance *ScriptLanguageExtension::debug_get_stack_level_instance(int32_t p_level) {
	// The debugger asks the instance for its owner: only native code can give one.
	vxvirtual::NativeAddress<void> ret;
	sle_call(this, VX_debug_get_stack_level_instance, ret, p_level);
	// The refused flag keeps a rejected answer distinct from a plain null: a null pointer from
	// native code passes silently, an integer from a script is reported.
	if (ret.refused) {
		sle_report("ScriptLanguageExtension::debug_get_stack_level_instance", __LINE__,
				"A script answered _debug_get_stack_level_instance with an integer; only a native extension can name a script instance. Returning null.");
	}
	// The cast from void* adjusts nothing, so the address must be that of the ScriptInstance
	// itself, not of a derived object whose ScriptInstance base lies at another offset.
	return static_cast<ScriptInstance *>(ret.pointer);
}

void ScriptLanguageExtension::debug_get_globals(List<String> *p_globals, List<Variant> *p_values, int32_t p_max_subitems, int32_t p_max_depth) {
	Dictionary ret;
	sle_call(this, VX_debug_get_globals, ret, p_max_subitems, p_max_depth);
	sle_append_variables(ret, "globals", p_globals, p_values);
}

String ScriptLanguageExtension::debug_parse_stack_level_expression(int32_t p_level, const String &p_expression, int32_t p_max_subitems, int32_t p_max_depth) {
	String ret;
	sle_call(this, VX_debug_parse_stack_level_expression, ret, p_level, p_expression, p_max_subitems, p_max_depth);
	return ret;
}

// Malformed frames are dropped, not padded, so positions can shift: of three frames whose second
// lacks "line", two are returned and the third sits at index 1.
Vector<ScriptLanguage::StackInfo> ScriptLanguageExtension::debug_get_current_stack_info() {
	TypedArray<Dictionary> ret;
	sle_call(this, VX_debug_get_current_stack_info, ret);
	static const char *const keys[] = { "file", "func", "line" };
	Vector<StackInfo> frames;
	for (int64_t i = 0; i < ret.size(); i++) {
		const Dictionary d = ret[i];
		if (!sle_has_keys(d, "d", keys, int32_t(std::size(keys)), "ScriptLanguageExtension::debug_get_current_stack_info")) {
			continue;
		}
		StackInfo frame;
		frame.file = d["file"];
		frame.func = d["func"];
		frame.line = d["line"];
		frames.push_back(frame);
	}
	return frames;
}

void ScriptLanguageExtension::get_public_functions(List<MethodInfo> *p_functions) const {
	TypedArray<Dictionary> ret;
	sle_call(this, VX_get_public_functions, ret);
	sle_append_methods(ret, p_functions);
}

// The answer is read as a dictionary keyed 0 to size - 1, each entry holding a name and a value.
// With keys 0 and 5, size is 2: entry 0 is read, index 1 is reported as an empty entry, and key 5
// is not reached.
void ScriptLanguageExtension::get_public_constants(List<Pair<String, Variant>> *p_constants) const {
	Dictionary ret;
	sle_call(this, VX_get_public_constants, ret);
	static const char *const name_key[] = { "name" };
	static const char *const value_key[] = { "value" };
	for (int32_t i = 0; i < ret.size(); i++) {
		// Looked up without adding the key: a missing index reads as an empty entry.
		const Dictionary d = ret.get(int64_t(i), Dictionary());
		if (!sle_has_keys(d, "d", name_key, 1, "ScriptLanguageExtension::get_public_constants") ||
				!sle_has_keys(d, "d", value_key, 1, "ScriptLanguageExtension::get_public_constants")) {
			continue;
		}
		p_constants->push_back(Pair<String, Variant>(String(d["name"]), d["value"]));
	}
}

void ScriptLanguageExtension::get_public_annotations(List<MethodInfo> *p_annotations) const {
	TypedArray<Dictionary> ret;
	sle_call(this, VX_get_public_annotations, ret);
	sle_append_methods(ret, p_annotations);
}

void ScriptLanguageExtension::frame() {
	sle_call_void(this, VX_frame);
}

bool ScriptLanguageExtension::handles_global_class_type(const String &p_type) const {
	bool ret = false;
	sle_call(this, VX_handles_global_class_type, ret, p_type);
	return ret;
}

// Output parameters are optional and written only when the answer holds their key; otherwise they
// keep the caller's value, so callers should initialise them.
String ScriptLanguageExtension::get_global_class_name(const String &p_path, String *r_base_type, String *r_icon_path, bool *r_is_abstract, bool *r_is_tool) const {
	Dictionary ret;
	sle_call(this, VX_get_global_class_name, ret, p_path);
	// The name is the one required key: without it the empty string is returned and no output is
	// touched, even if "base_type" is present.
	if (!ret.has("name")) {
		return String();
	}
	if (r_base_type != nullptr && ret.has("base_type")) {
		*r_base_type = ret["base_type"];
	}
	if (r_icon_path != nullptr && ret.has("icon_path")) {
		*r_icon_path = ret["icon_path"];
	}
	if (r_is_abstract != nullptr && ret.has("is_abstract")) {
		*r_is_abstract = ret["is_abstract"].booleanize();
	}
	if (r_is_tool != nullptr && ret.has("is_tool")) {
		*r_is_tool = ret["is_tool"].booleanize();
	}
	return ret["name"];
}
