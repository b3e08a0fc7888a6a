// The dummy mesh storage: surfaces with their checks, and multimesh buffers.

#include "servers/rendering/dummy/storage/mesh_storage.h"

#include "core/string/ustring.h"
#include "core/variant/vformat.h"

namespace RendererDummy {

// Stores mesh surfaces and multimesh buffers so they can be read back, and refuses surfaces whose
// data does not fit their format. A surface to be added is copied, upgraded if its layout is old,
// judged by the check below, stored, and then announced through the mesh's dependency. The check
// returns the first fault it finds as text and reports nothing itself; the add operation turns
// that text into an error. Freeing a mesh uses the same dependency to tell its users.
String MeshStorage::surface_fault(const RS::SurfaceData &p_surface) {
	// The unsigned cast turns a negative value into a very large one, so a single comparison
	// rejects both ends of the range.
	if (uint32_t(p_surface.primitive) >= uint32_t(RS::PRIMITIVE_MAX)) {
		return vformat("Surface primitive %d is not one of the %d primitive types.", int(p_surface.primitive), int(RS::PRIMITIVE_MAX));
	}
	if (p_surface.index_count == 0 && p_surface.vertex_count == 0) {
		return "Surface has neither vertices nor indices.";
	}

	uint32_t offsets[RS::ARRAY_MAX];
	uint32_t vertex_size = 0, normal_size = 0, attribute_size = 0, skin_size = 0;
	RS::mesh_surface_make_offsets_from_format(p_surface.format, int(p_surface.vertex_count), int(p_surface.index_count), offsets,
			vertex_size, normal_size, attribute_size, skin_size);
	// Held in 64 bits so that the size products below are computed in 64 bits and do not wrap at
	// 32.
	const int64_t vertices = p_surface.vertex_count;
	const struct {
		const char *name;
		int64_t have;
		int64_t need;
	} streams[] = {
		{ "vertex", p_surface.vertex_data.size(), vertices * (vertex_size + normal_size) },
		{ "attribute", p_surface.attribute_data.size(), vertices * attribute_size },
		{ "skin", p_surface.skin_data.size(), vertices * skin_size },
	};
	for (const auto &stream : streams) {
		if (stream.have != stream.need) {
			return vformat("Surface %s data is %d bytes; its format and %d vertices call for %d.", stream.name, stream.have, vertices, stream.need);
		}
	}

	// The index width follows the vertex count: indices past 65535 need 32 bits.
	const int64_t index_width = RS::mesh_surface_index_width(vertices);
	const bool indexed = (p_surface.format & RS::ARRAY_FORMAT_INDEX) != 0;
	if (!indexed && (p_surface.index_count != 0 || !p_surface.index_data.is_empty())) {
		return "Surface has indices but its format has no index array.";
	}
	// With 2-byte indices, 6 indices must take exactly 12 bytes.
	if (indexed && p_surface.index_data.size() != int64_t(p_surface.index_count) * index_width) {
		return vformat("Surface index data is %d bytes; %d indices of a surface with %d vertices take %d bytes each.",
				p_surface.index_data.size(), p_surface.index_count, vertices, index_width);
	}
	// Levels of detail carry no index count to compare with, so only divisibility is checked: at 2
	// bytes per index, 8 bytes pass as 4 indices and 7 are refused.
	for (int i = 0; i < p_surface.lods.size(); i++) {
		if (p_surface.lods[i].index_data.size() % index_width != 0) {
			return vformat("Surface level of detail %d has %d index bytes, not a whole number of %d-byte indices.", i,
					p_surface.lods[i].index_data.size(), index_width);
		}
	}
	return String();
}

// --- Meshes ---------------------------------------------------------------------------------

void MeshStorage::mesh_free(RID p_mesh) {
	DummyMesh *mesh = mesh_owner.get_or_null(p_mesh);
	ERR_FAIL_NULL(mesh);
	// Must come before the free, because the dependency lives inside the mesh record that the free
	// destroys.
	mesh->dependency.deleted_notify(p_mesh);
	mesh_owner.free(p_mesh);
}

void MeshStorage::mesh_add_surface(RID p_mesh, const RS::SurfaceData &p_surface) {
	DummyMesh *m = mesh_owner.get_or_null(p_mesh);
	ERR_FAIL_NULL(m);
	ERR_FAIL_COND(m->surfaces.size() >= RS::MAX_MESH_SURFACES);

	// Works on a copy because the upgrade rewrites the record, and the caller's is const.
	RS::SurfaceData surface = p_surface;
	if (RS::surface_format_version(surface.format) != RS::surface_format_version(RS::ARRAY_FLAG_FORMAT_CURRENT_VERSION)) {
		RS::fix_surface_compatibility(surface, String());
	}
	// Read again after the upgrade: a surface still not at the current version is refused here,
	// before surface_fault derives stream sizes from its format.
	const uint32_t surface_version = RS::surface_format_version(surface.format);
	const uint32_t current_version = RS::surface_format_version(RS::ARRAY_FLAG_FORMAT_CURRENT_VERSION);
	ERR_FAIL_COND_MSG(surface_version != current_version,
			vformat("Surface version provided (%d) does not match current version (%d).", surface_version, current_version));
	const String fault = surface_fault(surface);
	ERR_FAIL_COND_MSG(!fault.is_empty(), fault);

	// Stored before the notification, so a user that reacts by reading the mesh already finds the
	// new surface.
	m->surfaces.push_back(surface);
	m->dependency.changed_notify(Dependency::DEPENDENCY_CHANGED_MESH);
}

RS::SurfaceData MeshStorage::mesh_get_surface(RID p_mesh, int p_surface) {
	DummyMesh *m = mesh_owner.get_or_null(p_mesh);
	ERR_FAIL_NULL_V(m, RS::SurfaceData());
	// An index out of range is reported and answered with a default record, not with a
	// neighbouring surface.
	ERR_FAIL_INDEX_V(p_surface, m->surfaces.size(), RS::SurfaceData());
	return m->surfaces[p_surface];
}

int MeshStorage::mesh_get_surface_count(RID p_mesh) {
	DummyMesh *m = mesh_owner.get_or_null(p_mesh);
	ERR_FAIL_NULL_V(m, 0);
	return int(m->surfaces.size());
}

// The users hear of the change before the surface goes, also when the index is bad.
void MeshStorage::mesh_surface_remove(RID p_mesh, int p_surface) {
	DummyMesh *m = mesh_owner.get_or_null(p_mesh);
	ERR_FAIL_NULL(m);
	m->dependency.changed_notify(Dependency::DEPENDENCY_CHANGED_MESH);
	m->surfaces.remove_at(p_surface);
}

void MeshStorage::mesh_clear(RID p_mesh) {
	DummyMesh *m = mesh_owner.get_or_null(p_mesh);
	ERR_FAIL_NULL(m);
	m->surfaces.clear();
}

// Points into the mesh record, so it is valid only until mesh_free. A RID that is not a mesh gives
// null without a report, which lets callers ask about any base.
Dependency *MeshStorage::mesh_get_dependency(RID p_mesh) const {
	DummyMesh *mesh = mesh_owner.get_or_null(p_mesh);
	return mesh != nullptr ? &mesh->dependency : nullptr;
}

// --- Multimeshes ----------------------------------------------------------------------------

void MeshStorage::multimesh_free(RID p_multimesh) {
	DummyMultiMesh *multimesh = multimesh_owner.get_or_null(p_multimesh);
	ERR_FAIL_NULL(multimesh);
	multimesh_owner.free(p_multimesh);
}

void MeshStorage::multimesh_set_buffer(RID p_multimesh, const Vector<float> &p_buffer) {
	DummyMultiMesh *multimesh = multimesh_owner.get_or_null(p_multimesh);
	ERR_FAIL_NULL(multimesh);
	// Kept as given, with no check of its length; multimesh_get_buffer returns the same values.
	multimesh->buffer = p_buffer;
}

Vector<float> MeshStorage::multimesh_get_buffer(RID p_multimesh) {
	DummyMultiMesh *multimesh = multimesh_owner.get_or_null(p_multimesh);
	ERR_FAIL_NULL_V(multimesh, Vector<float>());
	return multimesh->buffer;
}

MeshStorage::MeshStorage() {
	mesh_owner.set_description("DummyMesh");
	multimesh_owner.set_description("DummyMultiMesh");
}

} // namespace RendererDummy
