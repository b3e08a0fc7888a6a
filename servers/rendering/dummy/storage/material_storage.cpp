// The dummy material storage: shader uniforms, materials' shader chains and the global
// shader parameter names.

#include "servers/rendering/dummy/storage/material_storage.h"

#include "core/config/project_settings.h"
#include "core/string/print_string.h"
#include "core/templates/hash_set.h"
#include "core/templates/local_vector.h"

#include <iterator>

namespace RendererDummy {

// Keeps what can be asked back about shaders, materials and global shader parameters when nothing
// is drawn. Setting a shader's code finds its type, then hands the code to the installed compile
// function, which fills that shader's uniform map; the parameter queries later read that map. A
// material holds only the RIDs of its shader and next pass, looked up at each query, so the
// uniforms listed are those the shader has at that moment. Global parameters live apart in a map
// of name to type, filled by single additions or from the project settings.
ShaderUniformCompileFunc MaterialStorage::uniform_compiler = nullptr;

namespace {

// The global shader parameter types by name, in the order of their values.
const char *const global_type_names[] = {
	"bool", "bvec2", "bvec3", "bvec4", "int", "ivec2", "ivec3", "ivec4", "rect2i", "uint", "uvec2", "uvec3",
	"uvec4", "float", "vec2", "vec3", "vec4", "color", "rect2", "mat2", "mat3", "mat4", "transform_2d",
	"transform", "sampler2D", "sampler2DArray", "sampler3D", "samplerCube", "samplerExternalOES"
};
// This checks only the count. The order matters as much, because a name's index is cast straight
// to the enum value.
static_assert(std::size(global_type_names) == RS::GLOBAL_VAR_TYPE_MAX, "One name per global shader parameter type.");

// Comparing the String forms makes the sorted list depend on the characters of the names, not on
// the order in which they were added.
struct DummyGlobalNameLess {
	bool operator()(const StringName &p_a, const StringName &p_b) const { return String(p_a) < String(p_b); }
};

// A small sort record: the sort moves these pairs instead of whole uniforms, and the name leads
// back to the map entry.
struct DummyUniformOrder {
	StringName name;
	int order = 0;
};

struct DummyUniformOrderLess {
	bool operator()(const DummyUniformOrder &p_a, const DummyUniformOrder &p_b) const { return p_a.order < p_b.order; }
};

// ASCII only. Digits count at any position, so this splits text into words but does not check that
// a word is a legal identifier.
bool dummy_is_identifier_char(char32_t p_char) {
	return (p_char >= 'a' && p_char <= 'z') || (p_char >= 'A' && p_char <= 'Z') || (p_char >= '0' && p_char <= '9') || p_char == '_';
}

} // namespace

// A linear, case-sensitive search whose index is the result: "vec4" stands at index 16 and returns
// the enum value 16. Callers must test for GLOBAL_VAR_TYPE_MAX before storing the answer.
RS::GlobalShaderParameterType MaterialStorage::global_shader_parameter_type_from_name(const String &p_name) {
	for (int i = 0; i < RS::GLOBAL_VAR_TYPE_MAX; i++) {
		if (p_name == global_type_names[i]) {
			return RS::GlobalShaderParameterType(i);
		}
	}
	return RS::GLOBAL_VAR_TYPE_MAX;
}

// Scans once from the start, stepping over comments and whole words, and returns at the first
// "shader_type". For "// shader_type sky", a newline and "shader_type fog;", the first line is
// skipped as a comment and the result is "fog".
String MaterialStorage::shader_type_of_code(const String &p_code) {
	const int64_t length = p_code.length();
	int64_t i = 0;
	while (i < length) {
		const char32_t c = p_code[i];
		if (c == '/' && i + 1 < length && p_code[i + 1] == '/') {
			while (i < length && p_code[i] != '\n') {
				i++;
			}
		} else if (c == '/' && i + 1 < length && p_code[i + 1] == '*') {
			i += 2;
			while (i < length && !(p_code[i] == '*' && i + 1 < length && p_code[i + 1] == '/')) {
				i++;
			}
			i += 2;
		} else if (dummy_is_identifier_char(c)) {
			const int64_t word_start = i;
			while (i < length && dummy_is_identifier_char(p_code[i])) {
				i++;
			}
			// The whole word is compared, so "my_shader_type" does not match. The index already
			// stands after the word, so continuing makes progress.
			if (p_code.substr(word_start, i - word_start) != "shader_type") {
				continue;
			}
			while (i < length && (p_code[i] == ' ' || p_code[i] == '\t' || p_code[i] == '\r' || p_code[i] == '\n')) {
				i++;
			}
			const int64_t type_start = i;
			while (i < length && dummy_is_identifier_char(p_code[i])) {
				i++;
			}
			return p_code.substr(type_start, i - type_start);
		} else {
			i++;
		}
	}
	return String();
}

// --- Global shader parameters ---------------------------------------------------------------

void MaterialStorage::global_shader_parameter_add(const StringName &p_name, RS::GlobalShaderParameterType p_type, const Variant &) {
	// A duplicate is reported and the first type stays.
	ERR_FAIL_COND(global_shader_variables.has(p_name));
	global_shader_variables[p_name] = p_type;
}

void MaterialStorage::global_shader_parameter_remove(const StringName &p_name) {
	global_shader_variables.erase(p_name);
}

Vector<StringName> MaterialStorage::global_shader_parameter_get_list() {
	Vector<StringName> names;
	for (const auto &E : global_shader_variables) {
		names.push_back(E.key);
	}
	names.sort_custom<DummyGlobalNameLess>();
	return names;
}

// An unknown name is only printed, not raised as an error, and gives GLOBAL_VAR_TYPE_MAX.
RS::GlobalShaderParameterType MaterialStorage::global_shader_parameter_get_type(const StringName &p_name) {
	const RS::GlobalShaderParameterType *type = global_shader_variables.getptr(p_name);
	if (type == nullptr) {
		print_line("don't have name, sorry");
		return RS::GLOBAL_VAR_TYPE_MAX;
	}
	return *type;
}

// The values stay in the settings: this storage never uses them.
void MaterialStorage::global_shader_parameters_load_settings(bool) {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	ERR_FAIL_NULL(settings);
	List<PropertyInfo> settings_list;
	settings->get_property_list(&settings_list);
	for (const PropertyInfo &E : settings_list) {
		if (!E.name.begins_with("shader_globals/")) {
			continue;
		}
		// Takes the part between the first and second slash: "shader_globals/wind" gives "wind".
		const StringName name = E.name.get_slicec('/', 1);
		Dictionary d = settings->get_setting_with_override(E.name);
		// An entry lacking either key, or naming an unknown type, is reported and skipped; the
		// remaining settings still load.
		ERR_CONTINUE(!d.has("type"));
		ERR_CONTINUE(!d.has("value"));
		const RS::GlobalShaderParameterType gvtype = global_shader_parameter_type_from_name(d["type"]);
		ERR_CONTINUE(gvtype == RenderingServer::GLOBAL_VAR_TYPE_MAX);
		// Names already present keep their type, so loading again neither changes them nor trips
		// the duplicate check in global_shader_parameter_add.
		if (!global_shader_variables.has(name)) {
			global_shader_parameter_add(name, gvtype, Variant());
		}
	}
}

// --- Shaders --------------------------------------------------------------------------------

void MaterialStorage::shader_free(RID p_shader) {
	DummyShader *shader = shader_owner.get_or_null(p_shader);
	ERR_FAIL_NULL(shader);
	shader_owner.free(p_shader);
}

void MaterialStorage::shader_set_code(RID p_shader, const String &p_code) {
	DummyShader *shader = shader_owner.get_or_null(p_shader);
	ERR_FAIL_NULL(shader);
	// Empty code returns before the type check, so it raises no error and leaves the uniforms as
	// they are.
	if (p_code.is_empty()) {
		return;
	}

	// Code without a shader type yields an empty string, which matches no mode and ends in the
	// error branch below.
	const String mode_string = shader_type_of_code(p_code);
	RS::ShaderMode mode;
	if (mode_string == "canvas_item") {
		mode = RS::SHADER_CANVAS_ITEM;
	} else if (mode_string == "particles") {
		mode = RS::SHADER_PARTICLES;
	} else if (mode_string == "spatial") {
		mode = RS::SHADER_SPATIAL;
	} else if (mode_string == "sky") {
		mode = RS::SHADER_SKY;
	} else if (mode_string == "fog") {
		mode = RS::SHADER_FOG;
	} else {
		ERR_FAIL_MSG("Shader type " + mode_string + " not supported in Dummy renderer.");
	}

	// Tested after the mode, so an unsupported shader type is reported even when no compile
	// function is installed.
	if (uniform_compiler == nullptr) {
		return;
	}
	const Error err = uniform_compiler(mode, p_code, &shader->uniforms);
	ERR_FAIL_COND_MSG(err != OK, "Shader compilation failed.");
}

// Filters the uniforms to local scope, sorts them by order, then appends them to the caller's
// list, which is not cleared first. Instance uniforms are left to
// material_get_instance_shader_parameters.
void MaterialStorage::get_shader_parameter_list(RID p_shader, List<PropertyInfo> *p_param_list) {
	DummyShader *shader = shader_owner.get_or_null(p_shader);
	ERR_FAIL_NULL(shader);

	LocalVector<DummyUniformOrder> filtered_uniforms;
	for (const auto &E : shader->uniforms) {
		if (E.value.scope != ShaderUniform::SCOPE_LOCAL) {
			continue;
		}
		filtered_uniforms.push_back({ E.key, E.value.order });
	}
	SortArray<DummyUniformOrder, DummyUniformOrderLess> sorter;
	sorter.sort(filtered_uniforms.ptr(), filtered_uniforms.size());

	// Starts empty, so leading uniforms without a group get no header. Groups "", "A", "A::B", ""
	// in sequence emit the headers "A", "A::B" and an empty one, which ends the grouping. A group
	// that returns after another gets its header again.
	String last_group;
	for (const DummyUniformOrder &E : filtered_uniforms) {
		const ShaderUniform &uniform = shader->uniforms[E.name];
		String group = uniform.group;
		if (!uniform.subgroup.is_empty()) {
			group += "::" + uniform.subgroup;
		}
		if (group != last_group) {
			p_param_list->push_back(PropertyInfo(Variant::NIL, group, PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_GROUP));
			last_group = group;
		}
		// A copy, so setting the name leaves the stored description untouched.
		PropertyInfo info = uniform.info;
		info.name = E.name;
		p_param_list->push_back(info);
	}
}

// --- Materials ------------------------------------------------------------------------------

void MaterialStorage::material_free(RID p_material) {
	DummyMaterial *material = material_owner.get_or_null(p_material);
	ERR_FAIL_NULL(material);
	material_owner.free(p_material);
}

// The shader RID is stored without a lookup; it is resolved when the instance parameters are read.
void MaterialStorage::material_set_shader(RID p_material, RID p_shader) {
	DummyMaterial *material = material_owner.get_or_null(p_material);
	ERR_FAIL_NULL(material);
	material->shader = p_shader;
}

void MaterialStorage::material_set_next_pass(RID p_material, RID p_next_material) {
	DummyMaterial *material = material_owner.get_or_null(p_material);
	ERR_FAIL_NULL(material);
	material->next_pass = p_next_material;
}

// Walks the next-pass chain; a chain that leads back to a material already walked stops
// there, so a loop of next passes cannot hang the caller.
void MaterialStorage::material_get_instance_shader_parameters(RID p_material, List<InstanceShaderParam> *r_parameters) {
	HashSet<RID> visited;
	RID current = p_material;
	while (true) {
		DummyMaterial *material = material_owner.get_or_null(current);
		// A next pass that no longer exists ends the walk with a report; parameters appended so
		// far stay in the caller's list.
		ERR_FAIL_NULL(material);
		visited.insert(current);
		const DummyShader *shader = shader_owner.get_or_null(material->shader);
		// A material without a live shader is no error: it adds nothing and the walk goes on to
		// its next pass.
		if (shader != nullptr) {
			for (const auto &E : shader->uniforms) {
				if (E.value.scope != ShaderUniform::SCOPE_INSTANCE) {
					continue;
				}
				InstanceShaderParam param;
				param.info = E.value.info;
				param.info.name = E.key;
				param.index = E.value.instance_index;
				param.default_value = E.value.default_value;
				r_parameters->push_back(param);
			}
		}
		if (material->next_pass.is_null()) {
			return;
		}
		// The test comes after the current material is listed. With A leading to B and B back to
		// A, both are listed, then the walk stops at B because A was visited.
		ERR_FAIL_COND_MSG(visited.has(material->next_pass), "The next passes of a material lead back to a material already listed; its instance parameters are listed once.");
		current = material->next_pass;
	}
}

// The descriptions name the record types in the owners' reports.
MaterialStorage::MaterialStorage() {
	shader_owner.set_description("DummyShader");
	material_owner.set_description("DummyMaterial");
}

} // namespace RendererDummy
