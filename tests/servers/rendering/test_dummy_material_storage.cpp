// The dummy material storage: the shader type a shader's code names, the uniforms a compiler
// finds and how they are listed (by order, in groups; instance parameters along the
// next-pass chain), and the global shader parameter names and types, from calls and from
// the project settings.

#include "servers/rendering/dummy/storage/material_storage.h"

#include "core/config/project_settings.h"
#include "core/variant/dictionary.h"
#include "tests/core/config/project_settings_test_helpers.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/print_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using RendererDummy::MaterialStorage;
using RendererDummy::ShaderUniform;
using RendererDummy::ShaderUniformMap;

// A stand-in for the shading language: writes the uniforms a test prepared.
struct DmtCompiler {
	// The set each compile hands over. Tests change it between shaders, so it must be ready before
	// the shader_set_code call that should see it.
	ShaderUniformMap uniforms;
	// Returned after the mode and uniforms have been written, so a failing compile still fills the
	// map it was given.
	Error result = OK;
	// Gets one entry for each call, so its size also shows which code never reached the compiler.
	std::vector<RS::ShaderMode> modes;
};
// The compile hook is a plain function with no user pointer, so it finds the running test's
// compiler here. It is null outside the fixture's tests, and dmt_compile dereferences it
// unchecked.
DmtCompiler *dmt_compiler = nullptr;

// Records the mode first, then merges the prepared uniforms into r_uniforms: keys already there
// that the test did not prepare would stay.
Error dmt_compile(RS::ShaderMode p_mode, const String &, ShaderUniformMap *r_uniforms) {
	dmt_compiler->modes.push_back(p_mode);
	for (const auto &E : dmt_compiler->uniforms) {
		(*r_uniforms)[E.key] = E.value;
	}
	return dmt_compiler->result;
}

// Leaves the name inside info empty, since listings take the name from the map key: the uniform
// stored under "a" is listed as "a". Tests that need an instance index or a default value set them
// afterwards.
ShaderUniform dmt_uniform(ShaderUniform::Scope p_scope, int p_order, const char *p_group = "", const char *p_subgroup = "") {
	ShaderUniform uniform;
	uniform.scope = p_scope;
	uniform.order = p_order;
	uniform.group = p_group;
	uniform.subgroup = p_subgroup;
	uniform.info = PropertyInfo(Variant::FLOAT, String());
	return uniform;
}

// Copies the bytes into the std::string, because the buffer that utf8() returns lives only until
// the end of this expression.
std::string dmt_text(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

// name/usage pairs, as "name:usage".
std::vector<std::string> dmt_listed(const List<PropertyInfo> &p_list) {
	std::vector<std::string> listed;
	for (const PropertyInfo &info : p_list) {
		// Usage is what tells a group header from a parameter. A header that closes a group has an
		// empty name and comes out as a colon followed by the usage.
		listed.push_back(dmt_text(info.name) + ":" + std::to_string(info.usage));
	}
	return listed;
}

class DummyMaterialStorage : public ::testing::Test {
protected:
	// Declared before storage and so destroyed after it.
	DmtCompiler compiler;
	MaterialStorage storage;

	void SetUp() override {
		// The pointer is set before the hook is installed, and TearDown goes the other way round,
		// so the hook is never installed while the pointer is null.
		dmt_compiler = &compiler;
		MaterialStorage::set_uniform_compiler(dmt_compile);
	}
	void TearDown() override {
		MaterialStorage::set_uniform_compiler(nullptr);
		dmt_compiler = nullptr;
	}
	// Compilation happens inside shader_set_code, so compiler.uniforms and compiler.result must be
	// prepared before this is called. The caller frees the shader.
	RID make_shader(const String &p_code) {
		const RID shader = storage.shader_allocate();
		storage.shader_initialize(shader);
		storage.shader_set_code(shader, p_code);
		return shader;
	}
	// Either RID may be null: a null shader gives a material without parameters, a null next pass
	// ends the chain. The caller frees the material.
	RID make_material(RID p_shader, RID p_next_pass = RID()) {
		const RID material = storage.material_allocate();
		storage.material_initialize(material);
		storage.material_set_shader(material, p_shader);
		storage.material_set_next_pass(material, p_next_pass);
		return material;
	}
};

} // namespace

TEST(DummyMaterialStorageCode, ShaderTypeIsTheWordAfterTheKeyword) {
	// The second row shows that keywords inside line and block comments are skipped and that a tab
	// separates as well as a space. The third shows that my_shader_type does not count, as the
	// keyword must be a whole word. A missing keyword, or one with nothing after it, gives an
	// empty type.
	const struct {
		const char *code;
		const char *type;
	} rows[] = {
		{ "shader_type spatial;", "spatial" },
		{ "// shader_type sky;\n/* shader_type fog; */\n  shader_type\tcanvas_item ;", "canvas_item" },
		{ "uniform float my_shader_type; shader_type particles;", "particles" },
		{ "void vertex() {}", "" },
		{ "shader_type", "" },
	};
	for (const auto &row : rows) {
		EXPECT_EQ(dmt_text(MaterialStorage::shader_type_of_code(row.code)), row.type) << row.code;
	}
}

TEST_F(DummyMaterialStorage, CompilesForTheNamedModeAndRefusesOthers) {
	compiler.uniforms["speed"] = dmt_uniform(ShaderUniform::SCOPE_LOCAL, 0);
	const RID shader = make_shader("shader_type particles;");
	EXPECT_EQ(compiler.modes, std::vector<RS::ShaderMode>{ RS::SHADER_PARTICLES });
	List<PropertyInfo> listed;
	storage.get_shader_parameter_list(shader, &listed);
	ASSERT_EQ(listed.size(), 1); // Ungrouped from the start: no group entry.

	ErrorCapture errors;
	// Emptied so that a wrongly accepted compile would show: the listing below would drop from 1
	// entry to 0.
	compiler.uniforms.clear();
	storage.shader_set_code(shader, "shader_type water;");
	ASSERT_EQ(errors.count(), 1u);
	EXPECT_EQ(errors.last().error, "Method/function failed.");
	EXPECT_EQ(errors.last().message, "Shader type water not supported in Dummy renderer.");
	storage.shader_set_code(shader, ""); // Silently keeps what it had.
	// Fog is a supported type, so this code does reach the compiler and fails there, unlike water,
	// which is refused by its name.
	compiler.result = ERR_PARSE_ERROR;
	storage.shader_set_code(shader, "shader_type fog;");
	// Water and fog make two reports; the empty code between them added none.
	ASSERT_EQ(errors.count(), 2u);
	EXPECT_EQ(errors.last().error, "Condition \"err != OK\" is true.");
	EXPECT_EQ(errors.last().message, "Shader compilation failed.");
	// The two entries are particles and fog. Neither water nor the empty code got as far as the
	// compiler.
	EXPECT_EQ(compiler.modes.size(), 2u);
	listed.clear();
	storage.get_shader_parameter_list(shader, &listed);
	EXPECT_EQ(listed.size(), 1); // Refused code left the uniforms as they were.
	storage.shader_free(shader);
}

TEST_F(DummyMaterialStorage, ParametersComeByOrderInGroups) {
	// The orders run against the names, c having 2, a 0 and b 1, so a listing by name or by
	// insertion would fail.
	compiler.uniforms["c"] = dmt_uniform(ShaderUniform::SCOPE_LOCAL, 2);
	compiler.uniforms["a"] = dmt_uniform(ShaderUniform::SCOPE_LOCAL, 0, "Look");
	compiler.uniforms["b"] = dmt_uniform(ShaderUniform::SCOPE_LOCAL, 1, "Look", "Edges");
	// This and the global uniform carry negative orders. If scope did not filter them out, they
	// would come ahead of "a".
	compiler.uniforms["per_instance"] = dmt_uniform(ShaderUniform::SCOPE_INSTANCE, -1);
	compiler.uniforms["shared"] = dmt_uniform(ShaderUniform::SCOPE_GLOBAL, -2);
	const RID shader = make_shader("shader_type spatial;");

	List<PropertyInfo> listed;
	storage.get_shader_parameter_list(shader, &listed);
	const std::string group = std::to_string(PROPERTY_USAGE_GROUP);
	const std::string plain = std::to_string(PROPERTY_USAGE_DEFAULT);
	// A header appears whenever the group changes: "Look" before a, "Look::Edges" before b, and an
	// empty one before c, which would otherwise seem to belong to the edges.
	EXPECT_EQ(dmt_listed(listed), (std::vector<std::string>{ "Look:" + group, "a:" + plain, "Look::Edges:" + group, "b:" + plain, ":" + group, "c:" + plain }));
	EXPECT_EQ(listed.front()->get().type, Variant::NIL);
	EXPECT_EQ(listed.back()->get().type, Variant::FLOAT);
	storage.shader_free(shader);
}

TEST_F(DummyMaterialStorage, InstanceParametersFollowTheNextPassChain) {
	compiler.uniforms["tint"] = dmt_uniform(ShaderUniform::SCOPE_INSTANCE, 0);
	compiler.uniforms["tint"].instance_index = 3;
	compiler.uniforms["tint"].default_value = Color(1, 0, 0, 1);
	// Shares order 0 with tint but has local scope, so it must not turn up among the instance
	// parameters.
	compiler.uniforms["local"] = dmt_uniform(ShaderUniform::SCOPE_LOCAL, 0);
	const RID first_shader = make_shader("shader_type spatial;");
	// The first shader keeps the uniforms it was compiled with, so emptying the map here leaves
	// its tint alone.
	compiler.uniforms.clear();
	compiler.uniforms["glow"] = dmt_uniform(ShaderUniform::SCOPE_INSTANCE, 0);
	const RID second_shader = make_shader("shader_type spatial;");

	const RID last = make_material(second_shader);
	const RID middle = make_material(RID()); // No shader: contributes nothing, passes on.
	storage.material_set_next_pass(middle, last);
	const RID first = make_material(first_shader, middle);

	List<RendererMaterialStorage::InstanceShaderParam> params;
	storage.material_get_instance_shader_parameters(first, &params);
	ASSERT_EQ(params.size(), 2);
	EXPECT_EQ(params.front()->get().info.name, "tint");
	EXPECT_EQ(params.front()->get().index, 3);
	EXPECT_EQ(params.front()->get().default_value, Variant(Color(1, 0, 0, 1)));
	EXPECT_EQ(params.back()->get().info.name, "glow");

	// A chain that loops back stops at the repeat, with a report, instead of hanging.
	storage.material_set_next_pass(last, first);
	// The chain is now first, middle, last and back to first. Starting from middle, the walk
	// collects glow from last, then tint from first, and stops on meeting middle again: two
	// parameters and one report.
	ErrorCapture errors;
	params.clear();
	storage.material_get_instance_shader_parameters(middle, &params);
	EXPECT_EQ(params.size(), 2);
	ASSERT_EQ(errors.count(), 1u);
	storage.material_get_instance_shader_parameters(RID(), &params);
	storage.material_set_shader(RID(), first_shader);
	EXPECT_EQ(errors.last().error, "Parameter \"material\" is null.");

	for (const RID rid : { first, middle, last }) {
		storage.material_free(rid);
	}
	storage.shader_free(first_shader);
	storage.shader_free(second_shader);
}

TEST_F(DummyMaterialStorage, GlobalParametersKeepNamesAndTypes) {
	storage.global_shader_parameter_add("wind", RS::GLOBAL_VAR_TYPE_VEC3, Vector3());
	storage.global_shader_parameter_add("ambient", RS::GLOBAL_VAR_TYPE_COLOR, Color());
	storage.global_shader_parameter_add("Zed", RS::GLOBAL_VAR_TYPE_FLOAT, 1.0);
	{
		ErrorCapture errors;
		// A name already taken is refused, so the type stays VEC3 rather than becoming FLOAT.
		storage.global_shader_parameter_add("wind", RS::GLOBAL_VAR_TYPE_FLOAT, 1.0);
		ASSERT_EQ(errors.count(), 1u);
		EXPECT_EQ(errors.last().error, "Condition \"global_shader_variables.has(p_name)\" is true.");
	}
	EXPECT_EQ(storage.global_shader_parameter_get_type("wind"), RS::GLOBAL_VAR_TYPE_VEC3);
	// The names were added as wind, ambient, Zed, so the order checked below comes from sorting.
	const Vector<StringName> names = storage.global_shader_parameter_get_list();
	ASSERT_EQ(names.size(), 3);
	EXPECT_EQ(names[0], StringName("Zed")); // By character: upper case first.
	EXPECT_EQ(names[1], StringName("ambient"));
	EXPECT_EQ(names[2], StringName("wind"));

	storage.global_shader_parameter_remove("wind");
	storage.global_shader_parameter_remove("wind"); // Silent.
	PrintCapture prints;
	// An unknown name answers with the MAX value and an ordinary printed line, not an error
	// report.
	EXPECT_EQ(storage.global_shader_parameter_get_type("wind"), RS::GLOBAL_VAR_TYPE_MAX);
	ASSERT_EQ(prints.count(), 1u);
	EXPECT_EQ(prints.last().text, U"don't have name, sorry");
	EXPECT_FALSE(prints.last().error);
}

TEST_F(DummyMaterialStorage, GlobalParametersLoadFromTheProjectSettings) {
	WithProjectSettings settings;
	const auto entry = [](const char *p_type, bool p_with_value) {
		Dictionary d;
		d["type"] = p_type;
		if (p_with_value) {
			d["value"] = 1;
		}
		return d;
	};
	settings.get()->set("shader_globals/tint", entry("color", true));
	settings.get()->set("shader_globals/odd", entry("vec5", true));
	settings.get()->set("shader_globals/bare", entry("float", false));
	settings.get()->set("shader_globals/maps", entry("samplerExternalOES", true));
	settings.get()->set("shader_globals/wind", entry("vec3", true));
	// Added before the load so that the "vec3" entry in the settings meets a name already in use.
	storage.global_shader_parameter_add("wind", RS::GLOBAL_VAR_TYPE_FLOAT, 0.0);

	ErrorCapture errors;
	storage.global_shader_parameters_load_settings(true);
	EXPECT_EQ(storage.global_shader_parameter_get_type("tint"), RS::GLOBAL_VAR_TYPE_COLOR);
	EXPECT_EQ(storage.global_shader_parameter_get_type("maps"), RS::GLOBAL_VAR_TYPE_SAMPLEREXT);
	EXPECT_EQ(storage.global_shader_parameter_get_type("wind"), RS::GLOBAL_VAR_TYPE_FLOAT); // Kept.
	// The three are tint, maps and wind; odd and bare were skipped.
	EXPECT_EQ(storage.global_shader_parameter_get_list().size(), 3);
	std::vector<std::string> reported;
	for (const CapturedReport &report : errors.reports()) {
		reported.push_back(report.error);
	}
	// Odd fails on its unknown type and bare on its missing value. Each skips only its own entry,
	// and the clash over wind is not reported.
	EXPECT_EQ(reported, (std::vector<std::string>{ "Condition \"gvtype == RenderingServer::GLOBAL_VAR_TYPE_MAX\" is true. Continuing.", "Condition \"!d.has(\"value\")\" is true. Continuing." }));
}

TEST(DummyMaterialStorageTypes, TypeNamesFollowTheirValues) {
	EXPECT_EQ(MaterialStorage::global_shader_parameter_type_from_name("bool"), RS::GLOBAL_VAR_TYPE_BOOL);
	EXPECT_EQ(MaterialStorage::global_shader_parameter_type_from_name("rect2i"), RS::GLOBAL_VAR_TYPE_RECT2I);
	EXPECT_EQ(MaterialStorage::global_shader_parameter_type_from_name("transform"), RS::GLOBAL_VAR_TYPE_TRANSFORM);
	EXPECT_EQ(MaterialStorage::global_shader_parameter_type_from_name("samplerExternalOES"), RS::GLOBAL_VAR_TYPE_SAMPLEREXT);
	// Matching is case-sensitive: "color" is a type name, "Color" is not.
	EXPECT_EQ(MaterialStorage::global_shader_parameter_type_from_name("Color"), RS::GLOBAL_VAR_TYPE_MAX);
}
