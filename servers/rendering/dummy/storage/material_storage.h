#pragma once
// The dummy renderer's material storage. Shaders keep the uniforms found in their code, so
// that the editor and scripts can list a shader's parameters and a material's per-instance
// parameters without a GPU; materials keep their shader and next pass; the global shader
// parameters keep their names and types (never their values). Everything else answers
// neutrally, from the rows.
//
// The uniforms come from compiling the code with the shading language, which reaches this
// storage through a compile function installed with set_uniform_compiler: without one, a
// shader's code is accepted and no uniform is found.
//
// Threads: shaders and materials are reserved on whichever thread creates them, so their
// owners are thread-safe; the rest runs on the server thread.

#include "core/templates/hash_map.h"
#include "core/templates/rid_owner.h"
#include "servers/rendering/dummy/storage/neutral_answer.h"
#include "servers/rendering/storage/material_storage.h"

namespace RendererDummy {

// What the storage reads of one uniform the shading language found in a shader.
struct ShaderUniform {
	enum Scope {
		SCOPE_LOCAL,
		SCOPE_INSTANCE,
		SCOPE_GLOBAL,
	};
	Scope scope = SCOPE_LOCAL;
	// Where the parameter stands in the shader's parameter list.
	int order = 0;
	String group;
	String subgroup;
	// Its slot among an instance's parameters (instance scope only).
	int instance_index = 0;
	// The description scripts see (type, hint, hint string); its name is set by the reader.
	PropertyInfo info;
	Variant default_value;
};
typedef HashMap<StringName, ShaderUniform> ShaderUniformMap;

// Compiles p_code for a shader mode and writes every uniform it parses into r_uniforms,
// keyed by name; OK, or the compile error (which the compiler has reported).
typedef Error (*ShaderUniformCompileFunc)(RS::ShaderMode p_mode, const String &p_code, ShaderUniformMap *r_uniforms);

// Neutral answers to every material storage row.
class MaterialStorageRows : public RendererMaterialStorage {
public:
#define VEXON_RS_TARGET_SELF material_storage
#include "servers/rendering/dummy/storage/neutral_rows.h"
};

class MaterialStorage : public MaterialStorageRows {
	struct DummyShader {
		ShaderUniformMap uniforms;
	};
	struct DummyMaterial {
		RID shader;
		RID next_pass;
	};

	static ShaderUniformCompileFunc uniform_compiler;

	mutable RID_Owner<DummyShader, true> shader_owner;
	mutable RID_Owner<DummyMaterial, true> material_owner;
	HashMap<StringName, RS::GlobalShaderParameterType> global_shader_variables;

public:
	// Installed by the shading language when it starts; null removes it.
	static void set_uniform_compiler(ShaderUniformCompileFunc p_compiler) { uniform_compiler = p_compiler; }
	// The type named as in the "shader_globals/" project settings ("vec4", "sampler2D",
	// ...); GLOBAL_VAR_TYPE_MAX for a name no type has.
	static RS::GlobalShaderParameterType global_shader_parameter_type_from_name(const String &p_name);
	// The word after "shader_type" in shader code, comments skipped; empty when missing.
	static String shader_type_of_code(const String &p_code);

	// Global shader parameters: names and types only.
	void global_shader_parameter_add(const StringName &p_name, RS::GlobalShaderParameterType p_type, const Variant &p_value) override;
	void global_shader_parameter_remove(const StringName &p_name) override;
	// Sorted by their characters.
	Vector<StringName> global_shader_parameter_get_list() override;
	RS::GlobalShaderParameterType global_shader_parameter_get_type(const StringName &p_name) override;
	void global_shader_parameters_load_settings(bool p_load_textures) override;

	// Shaders.
	RID shader_allocate() override { return shader_owner.allocate_rid(); }
	void shader_initialize(RID p_shader) override { shader_owner.initialize_rid(p_shader); }
	void shader_free(RID p_shader) override;
	bool owns_shader(RID p_rid) const { return shader_owner.owns(p_rid); }
	void shader_set_code(RID p_shader, const String &p_code) override;
	// The local parameters by their order, each group opened by a group entry.
	void get_shader_parameter_list(RID p_shader, List<PropertyInfo> *p_param_list) override;

	// Materials.
	RID material_allocate() override { return material_owner.allocate_rid(); }
	void material_initialize(RID p_material) override { material_owner.initialize_rid(p_material); }
	void material_free(RID p_material) override;
	bool owns_material(RID p_rid) const { return material_owner.owns(p_rid); }
	void material_set_shader(RID p_material, RID p_shader) override;
	void material_set_next_pass(RID p_material, RID p_next_material) override;
	void material_get_instance_shader_parameters(RID p_material, List<InstanceShaderParam> *r_parameters) override;

	MaterialStorage();
};

} // namespace RendererDummy
