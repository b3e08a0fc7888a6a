// Fuzz target for what the dummy renderer's storages read from outside: shader code (the
// shader type it names) and mesh surfaces in their stored dictionary form, which the mesh
// storage checks before it keeps them.
//
// Input layout: the first byte chooses. 'S': the rest is shader code (UTF-8). Otherwise the
// rest is the binary Variant encoding of a surface dictionary.
//
// Beyond never crashing: the shader type is a word of identifier characters, and a surface
// the storage keeps must read back whole and unpack into arrays, since everything the
// storage accepts is handed on to the readers of the mesh surface format.

#include "tests/fuzz/fuzz_support.h"

#include "servers/rendering/dummy/storage/material_storage.h"
#include "servers/rendering/dummy/storage/mesh_storage.h"

#include "core/io/marshalls.h"
#include "core/string/string_name.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size);

namespace {

void dummy_fuzz_shader(const uint8_t *p_data, size_t p_size) {
	String code;
	code.parse_utf8(reinterpret_cast<const char *>(p_data), int64_t(p_size));
	const String type = RendererDummy::MaterialStorage::shader_type_of_code(code);
	for (int64_t i = 0; i < type.length(); i++) {
		const char32_t c = type[i];
		FUZZ_CHECK((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_');
	}
	RendererDummy::MaterialStorage storage;
	const RID shader = storage.shader_allocate();
	storage.shader_initialize(shader);
	storage.shader_set_code(shader, code);
	List<PropertyInfo> parameters;
	storage.get_shader_parameter_list(shader, &parameters);
	FUZZ_CHECK(parameters.is_empty()); // No compiler is installed: no uniform is found.
	storage.shader_free(shader);
}

void dummy_fuzz_surface(const uint8_t *p_data, size_t p_size) {
	Variant value;
	if (decode_variant(value, p_data, int32_t(MIN(p_size, size_t(1) << 20))) != OK || value.get_type() != Variant::DICTIONARY) {
		return;
	}
	const RS::SurfaceData surface = RS::dictionary_to_surface_data(value);
	RendererDummy::MeshStorage storage;
	const RID mesh = storage.mesh_allocate();
	storage.mesh_initialize(mesh);
	storage.mesh_add_surface(mesh, surface);
	if (storage.mesh_get_surface_count(mesh) == 1) {
		const RS::SurfaceData kept = storage.mesh_get_surface(mesh, 0);
		FUZZ_CHECK(RendererDummy::MeshStorage::surface_fault(kept).is_empty());
		FUZZ_CHECK(RS::mesh_create_arrays_from_surface_data(kept).size() == RS::ARRAY_MAX);
	}
	storage.mesh_free(mesh);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_start_engine();
	if (p_size == 0) {
		return 0;
	}
	if (p_data[0] == 'S') {
		dummy_fuzz_shader(p_data + 1, p_size - 1);
	} else {
		dummy_fuzz_surface(p_data + 1, p_size - 1);
	}
	return 0;
}
