// ScriptLanguageExtension: the declaration tables and caches of both extension classes, the
// language's script face (its three enums), and the forwarders that describe the language
// and serve the code tools (names, delimiters, templates, completion, indentation).

#include "core/object/script_language_extension_call.h"

#include "core/object/class_db.h"
#include "core/variant/vformat.h"

// Stringizes the name and the class; the trailing comma lets a whole virtuals list expand into
// consecutive initializer rows. VX_SLE_ROW(_init, VX_FLAGS_R) becomes { "_init", flags,
// "ScriptLanguageExtension", header path }.
#define VX_DECL_ROW(m_class, m_name, m_flags) { #m_name, m_flags, #m_class, SCRIPT_LANGUAGE_EXTENSION_HEADER },
#define VX_SLE_ROW(m_name, m_flags) VX_DECL_ROW(ScriptLanguageExtension, m_name, m_flags)
#define VX_SE_ROW(m_name, m_flags) VX_DECL_ROW(ScriptExtension, m_name, m_flags)

// The Virtual enum and this table expand from the same list, so an enumerator doubles as its row
// index: VX_get_name is 0 and row 0 is "_get_name".
VXVirtualDecl ScriptLanguageExtension::virtual_decls[VIRTUAL_COUNT] = { SCRIPT_LANGUAGE_EXTENSION_VIRTUALS(VX_SLE_ROW) };
VXVirtualDecl ScriptExtension::virtual_decls[VIRTUAL_COUNT] = { SCRIPT_EXTENSION_VIRTUALS(VX_SE_ROW) };

// A row added to or dropped from the list stops the build here until the count is changed on
// purpose.
static_assert(ScriptLanguageExtension::VIRTUAL_COUNT == 60, "a script language has sixty overridable operations");
static_assert(sizeof(ScriptLanguage::ProfilingInfo) == 40, "extensions fill profiling records 40 bytes apart");

#undef VX_SE_ROW
#undef VX_SLE_ROW
#undef VX_DECL_ROW

ScriptLanguageExtension::ScriptLanguageExtension() {
	for (int32_t i = 0; i < VIRTUAL_COUNT; i++) {
		// Row i and cache i belong to the same virtual, so the name is copied by index. The caches
		// are per object, which is why each construction fills them again.
		vx_caches[i].name = StringName(virtual_decls[i].name);
	}
}

ScriptExtension::ScriptExtension() {
	for (int32_t i = 0; i < VIRTUAL_COUNT; i++) {
		vx_caches[i].name = StringName(virtual_decls[i].name);
	}
}

void ScriptLanguageExtension::_bind_methods() {
	const StringName cls = get_class_static();
	const StringName lookup = "ScriptLanguageExtension.LookupResultType";
	static const char *const lookup_names[] = { "LOOKUP_RESULT_SCRIPT_LOCATION", "LOOKUP_RESULT_CLASS", "LOOKUP_RESULT_CLASS_CONSTANT",
		"LOOKUP_RESULT_CLASS_PROPERTY", "LOOKUP_RESULT_CLASS_METHOD", "LOOKUP_RESULT_CLASS_SIGNAL", "LOOKUP_RESULT_CLASS_ENUM",
		"LOOKUP_RESULT_CLASS_TBD_GLOBALSCOPE", "LOOKUP_RESULT_CLASS_ANNOTATION", "LOOKUP_RESULT_LOCAL_CONSTANT",
		"LOOKUP_RESULT_LOCAL_VARIABLE", "LOOKUP_RESULT_MAX" };
	// The position in the array is the bound value, and LOOKUP_RESULT_MAX itself is bound too:
	// values 0 to 11 need 12 names. The assertion catches a missing name but not two swapped ones,
	// so keep the order of the enum.
	static_assert(std::size(lookup_names) == LOOKUP_RESULT_MAX + 1, "one name per lookup result type");
	for (int32_t i = 0; i <= LOOKUP_RESULT_MAX; i++) {
		ClassDB::bind_integer_constant(cls, lookup, lookup_names[i], i);
	}

	const StringName location = "ScriptLanguageExtension.CodeCompletionLocation";
	// Each location is bound from its own enumerator rather than from an array position, so these
	// values need not be consecutive.
	ClassDB::bind_integer_constant(cls, location, "LOCATION_LOCAL", LOCATION_LOCAL);
	ClassDB::bind_integer_constant(cls, location, "LOCATION_PARENT_MASK", LOCATION_PARENT_MASK);
	ClassDB::bind_integer_constant(cls, location, "LOCATION_OTHER_USER_CODE", LOCATION_OTHER_USER_CODE);
	ClassDB::bind_integer_constant(cls, location, "LOCATION_OTHER", LOCATION_OTHER);

	const StringName kind = "ScriptLanguageExtension.CodeCompletionKind";
	static const char *const kind_names[] = { "CODE_COMPLETION_KIND_CLASS", "CODE_COMPLETION_KIND_FUNCTION", "CODE_COMPLETION_KIND_SIGNAL",
		"CODE_COMPLETION_KIND_VARIABLE", "CODE_COMPLETION_KIND_MEMBER", "CODE_COMPLETION_KIND_ENUM", "CODE_COMPLETION_KIND_CONSTANT",
		"CODE_COMPLETION_KIND_NODE_PATH", "CODE_COMPLETION_KIND_FILE_PATH", "CODE_COMPLETION_KIND_PLAIN_TEXT", "CODE_COMPLETION_KIND_MAX" };
	// Eleven names cover values 0 to 10, the last being CODE_COMPLETION_KIND_MAX. As above, only
	// the count is checked, so the names must follow the enum's order.
	static_assert(std::size(kind_names) == CODE_COMPLETION_KIND_MAX + 1, "one name per completion kind");
	for (int32_t i = 0; i <= CODE_COMPLETION_KIND_MAX; i++) {
		ClassDB::bind_integer_constant(cls, kind, kind_names[i], i);
	}
}

// Stops at the first absent key, reports it and answers false; the caller does the skipping that
// the message announces. p_name is the caller's variable as it should read in the report, so "d"
// and "name" give: Condition "!d.has("name")" is true. Continuing. Only presence is tested, not
// the type of the value.
bool sle_has_keys(const Dictionary &p_dict, const char *p_name, const char *const *p_keys, int32_t p_count, const char *p_function) {
	for (int32_t i = 0; i < p_count; i++) {
		if (!p_dict.has(String(p_keys[i]))) {
			const String text = vformat("Condition \"!%s.has(\"%s\")\" is true. Continuing.", p_name, p_keys[i]);
			err_print_error(p_function, SCRIPT_LANGUAGE_EXTENSION_HEADER, __LINE__, text);
			return false;
		}
	}
	return true;
}

namespace {

// Appends a list answer to the caller's list, in order, as it stands.
void sle_append(const PackedStringArray &p_from, List<String> *r_to) {
	for (int64_t i = 0; i < p_from.size(); i++) {
		r_to->push_back(p_from[i]);
	}
}

} // namespace

// --- Description ---------------------------------------------------------------------------

String ScriptLanguageExtension::get_name() const {
	String ret;
	sle_call(this, VX_get_name, ret);
	return ret;
}

void ScriptLanguageExtension::init() {
	sle_call_void(this, VX_init);
}

String ScriptLanguageExtension::get_type() const {
	String ret;
	sle_call(this, VX_get_type, ret);
	return ret;
}

String ScriptLanguageExtension::get_extension() const {
	String ret;
	sle_call(this, VX_get_extension, ret);
	return ret;
}

void ScriptLanguageExtension::finish() {
	sle_call_void(this, VX_finish);
}

void ScriptLanguageExtension::get_recognized_extensions(List<String> *p_extensions) const {
	PackedStringArray ret;
	sle_call(this, VX_get_recognized_extensions, ret);
	// The answer is added after whatever the list already holds; nothing is cleared first.
	sle_append(ret, p_extensions);
}

bool ScriptLanguageExtension::has_named_classes() const {
	// A plain bool has no value of its own, so this is the answer whenever the call writes nothing
	// into ret.
	bool ret = false;
	sle_call(this, VX_has_named_classes, ret);
	return ret;
}

bool ScriptLanguageExtension::can_inherit_from_file() const {
	bool ret = false;
	sle_call(this, VX_can_inherit_from_file, ret);
	return ret;
}

Script *ScriptLanguageExtension::create_script() const {
	vxvirtual::HeldObject ret;
	sle_call(this, VX_create_script, ret);
	// A script's answer may have held the only reference to a new script: the language
	// holds the newest one until the next call, so the caller's pointer stays good until it
	// takes a reference of its own.
	created_script = Ref<Script>(Object::cast_to<Script>(ret.object));
	return created_script.ptr();
}

// --- Code tools ----------------------------------------------------------------------------

void ScriptLanguageExtension::get_reserved_words(List<String> *p_words) const {
	PackedStringArray ret;
	sle_call(this, VX_get_reserved_words, ret);
	sle_append(ret, p_words);
}

void ScriptLanguageExtension::get_comment_delimiters(List<String> *p_delimiters) const {
	PackedStringArray ret;
	sle_call(this, VX_get_comment_delimiters, ret);
	sle_append(ret, p_delimiters);
}

// Unlike the other two delimiter queries, this virtual is declared optional (VX_FLAGS_C). An empty
// answer leaves the list unchanged.
void ScriptLanguageExtension::get_doc_comment_delimiters(List<String> *p_delimiters) const {
	PackedStringArray ret;
	sle_call(this, VX_get_doc_comment_delimiters, ret);
	sle_append(ret, p_delimiters);
}

void ScriptLanguageExtension::get_string_delimiters(List<String> *p_delimiters) const {
	PackedStringArray ret;
	sle_call(this, VX_get_string_delimiters, ret);
	sle_append(ret, p_delimiters);
}

Vector<ScriptLanguage::ScriptTemplate> ScriptLanguageExtension::get_built_in_templates(const StringName &p_object) {
	TypedArray<Dictionary> ret;
	sle_call(this, VX_get_built_in_templates, ret, p_object);
	// Every key read in the loop below must be listed here, since the check covers just these.
	static const char *const keys[] = { "inherit", "name", "description", "content", "id", "origin" };
	Vector<ScriptTemplate> templates;
	for (int64_t i = 0; i < ret.size(); i++) {
		const Dictionary d = ret[i];
		// An incomplete entry is dropped without ending the loop: of three entries whose second
		// lacks "id", the first and third are returned, in that order.
		if (!sle_has_keys(d, "d", keys, int32_t(std::size(keys)), "ScriptLanguageExtension::get_built_in_templates")) {
			continue;
		}
		ScriptTemplate st;
		st.inherit = d["inherit"];
		st.name = d["name"];
		st.description = d["description"];
		st.content = d["content"];
		st.id = d["id"];
		st.origin = d["origin"];
		templates.push_back(st);
	}
	return templates;
}

int32_t ScriptLanguageExtension::find_function(const String &p_function, const String &p_code) const {
	int32_t ret = 0;
	sle_call(this, VX_find_function, ret, p_function, p_code);
	return ret;
}

bool ScriptLanguageExtension::can_make_function() const {
	bool ret = false;
	sle_call(this, VX_can_make_function, ret);
	return ret;
}

Error ScriptLanguageExtension::complete_code(const String &p_code, const String &p_path, Object *p_owner, List<CodeCompletionOption> *r_options, bool &r_force, String &r_call_hint) {
	Dictionary ret;
	sle_call(this, VX_complete_code, ret, p_code, p_path, p_owner);
	// Without "result" the call ends quietly, before any output parameter has been touched.
	if (!ret.has("result")) {
		return ERR_UNAVAILABLE;
	}
	// Options are appended before "force" and "call_hint" are checked, so a caller that gets
	// ERR_UNAVAILABLE may still find new entries in its list. A null r_options skips only this
	// part.
	if (r_options != nullptr && ret.has("options")) {
		static const char *const keys[] = { "kind", "display", "insert_text", "font_color", "icon", "default_value", "location" };
		const Array options = ret["options"];
		for (int64_t i = 0; i < options.size(); i++) {
			const Dictionary op = options[i];
			if (!sle_has_keys(op, "op", keys, int32_t(std::size(keys)), "ScriptLanguageExtension::complete_code")) {
				continue;
			}
			CodeCompletionOption option;
			option.kind = CodeCompletionKind(int32_t(op["kind"]));
			option.display = op["display"];
			option.insert_text = op["insert_text"];
			option.font_color = op["font_color"];
			// An icon that is not a Resource casts to null; the option is kept without an icon.
			option.icon = Ref<RefCounted>(Object::cast_to<Resource>(op["icon"].get_live_object()));
			option.default_value = op["default_value"];
			option.location = op["location"];
			// "matches" is optional and so is not among the required keys.
			if (op.has("matches")) {
				const PackedInt32Array matches = op["matches"];
				// The numbers are read two at a time, so an odd count drops the whole option: 3 &
				// 1 is 1 and the entry is skipped, while four numbers give the pairs (0, 1) and
				// (2, 3) by index. The option is still local here, so nothing half filled reaches
				// the list.
				if (matches.size() & 1) {
					sle_report("ScriptLanguageExtension::complete_code", __LINE__, "Condition \"matches.size() & 1\" is true. Continuing.");
					continue;
				}
				for (int64_t j = 0; j < matches.size(); j += 2) {
					option.matches.push_back(Pair<int32_t, int32_t>(matches[j], matches[j + 1]));
				}
			}
			r_options->push_back(option);
		}
	}
	if (!ret.has("force")) {
		sle_report("ScriptLanguageExtension::complete_code", __LINE__, "Condition \"!ret.has(\"force\")\" is true. Returning: ERR_UNAVAILABLE");
		return ERR_UNAVAILABLE;
	}
	// r_force is written before "call_hint" is checked, so it can change even when the method then
	// returns ERR_UNAVAILABLE.
	r_force = ret["force"].booleanize();
	if (!ret.has("call_hint")) {
		sle_report("ScriptLanguageExtension::complete_code", __LINE__, "Condition \"!ret.has(\"call_hint\")\" is true. Returning: ERR_UNAVAILABLE");
		return ERR_UNAVAILABLE;
	}
	r_call_hint = ret["call_hint"];
	// The language's own result code is passed on only once the other required keys have been
	// found.
	return vxvirtual::enum_from_bits<Error>(int64_t(ret["result"]));
}

void ScriptLanguageExtension::auto_indent_code(String &p_code, int32_t p_from_line, int32_t p_to_line) const {
	String ret;
	sle_call(this, VX_auto_indent_code, ret, p_code, p_from_line, p_to_line);
	// The text is replaced as a whole, not just the lines from p_from_line to p_to_line, so the
	// language must answer the complete code; an empty answer empties p_code.
	p_code = ret;
}
