// Fuzz target for the readers of packed mesh surfaces, which mesh resources load from
// files: the upgrade of the older interleaved layout, the unpacking into arrays, the blend
// shape and level-of-detail readers, and the dictionary form.
//
// Input layout (little-endian): format word (8 bytes), vertex count (3 bytes, so both index
// widths are reached), index count (2), blend shape count (1), the sizes of the attribute,
// skin, index and blend shape streams (2 bytes each), the box as six bytes of small
// integers; the streams follow in that order and whatever is left is the vertex stream.
//
// An input that starts with "DICT" is instead the binary Variant encoding of the
// dictionary form, as a mesh resource stores it; it is read into a record and then goes
// through the same readers.
//
// Beyond never crashing or reading outside a stream: a record that unpacks must pack again,
// and what the packer writes must unpack, since the packer is the reader's only honest peer.

#include "tests/fuzz/fuzz_support.h"

#include "servers/rendering/rendering_server_surface_format.h"

#include "core/io/marshalls.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size);

namespace {

using MeshFuzzRSF = RenderingServerSurfaceFormat;

uint64_t mesh_fuzz_take(FuzzInput &p_input, int p_bytes) {
	uint64_t value = 0;
	for (int i = 0; i < p_bytes; i++) {
		value |= uint64_t(p_input.take_byte()) << (8 * i);
	}
	return value;
}

Vector<uint8_t> mesh_fuzz_stream(FuzzInput &p_input, size_t p_size) {
	Vector<uint8_t> out;
	const size_t size = MIN(p_size, p_input.rest_size());
	out.resize(int64_t(size));
	for (size_t i = 0; i < size; i++) {
		out.write[int64_t(i)] = p_input.take_byte();
	}
	return out;
}

// Upgrades, unpacks and repacks one record, checking what the readers promise.
void mesh_fuzz_read_all(const MeshFuzzRSF::SurfaceData &sd, int blend_shape_count) {
	MeshFuzzRSF::SurfaceData upgraded = sd;
	MeshFuzzRSF::fix_surface_compatibility(upgraded, String());
	if (MeshFuzzRSF::surface_format_version(sd.format) == 0 && MeshFuzzRSF::surface_format_version(upgraded.format) == 1) {
		FUZZ_CHECK(upgraded.vertex_data.size() == sd.vertex_data.size());
		FUZZ_CHECK(upgraded.blend_shape_data.size() == sd.blend_shape_data.size());
	}

	const MeshFuzzRSF::SurfaceData *records[] = { &sd, &upgraded };
	for (const MeshFuzzRSF::SurfaceData *record : records) {
		const Array arrays = MeshFuzzRSF::mesh_create_arrays_from_surface_data(*record);
		FUZZ_CHECK(arrays.is_empty() || arrays.size() == MeshFuzzRSF::ARRAY_MAX);
		MeshFuzzRSF::mesh_surface_data_get_blend_shape_arrays(*record, blend_shape_count);
		MeshFuzzRSF::mesh_surface_data_get_lods(*record);
		const MeshFuzzRSF::SurfaceData back = MeshFuzzRSF::dictionary_to_surface_data(MeshFuzzRSF::surface_data_to_dictionary(*record));
		FUZZ_CHECK(back.vertex_data.size() == record->vertex_data.size());

		if (arrays.is_empty()) {
			continue;
		}
		MeshFuzzRSF::SurfaceData repacked;
		const uint64_t flags = record->format & ~((uint64_t(1) << MeshFuzzRSF::ARRAY_FORMAT_CUSTOM_BASE) - 1);
		if (MeshFuzzRSF::mesh_create_surface_data_from_arrays(&repacked, MeshFuzzRSF::PRIMITIVE_TRIANGLES, arrays, Array(), Dictionary(), flags) == OK) {
			FUZZ_CHECK(MeshFuzzRSF::mesh_create_arrays_from_surface_data(repacked).size() == MeshFuzzRSF::ARRAY_MAX);
		}
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_start_engine();
	FuzzInput input(p_data, p_size);
	MeshFuzzRSF::SurfaceData sd;
	if (p_size >= 4 && memcmp(p_data, "DICT", 4) == 0) {
		Variant value;
		if (decode_variant(value, p_data + 4, int32_t(MIN(p_size - 4, size_t(1) << 20))) != OK || value.get_type() != Variant::DICTIONARY) {
			return 0;
		}
		sd = MeshFuzzRSF::dictionary_to_surface_data(value);
		mesh_fuzz_read_all(sd, 1);
		return 0;
	}
	sd.primitive = MeshFuzzRSF::PRIMITIVE_TRIANGLES;
	sd.format = mesh_fuzz_take(input, 8);
	sd.vertex_count = uint32_t(mesh_fuzz_take(input, 3));
	sd.index_count = uint32_t(mesh_fuzz_take(input, 2));
	const int blend_shape_count = input.take_byte();
	const size_t attribute_size = mesh_fuzz_take(input, 2);
	const size_t skin_size = mesh_fuzz_take(input, 2);
	const size_t index_size = mesh_fuzz_take(input, 2);
	const size_t blend_size = mesh_fuzz_take(input, 2);
	float box[6];
	for (float &v : box) {
		v = float(int8_t(input.take_byte()));
	}
	sd.aabb = AABB(Vector3(box[0], box[1], box[2]), Vector3(box[3], box[4], box[5]));
	sd.attribute_data = mesh_fuzz_stream(input, attribute_size);
	sd.skin_data = mesh_fuzz_stream(input, skin_size);
	sd.index_data = mesh_fuzz_stream(input, index_size);
	sd.blend_shape_data = mesh_fuzz_stream(input, blend_size);
	sd.vertex_data = mesh_fuzz_stream(input, input.rest_size());
	MeshFuzzRSF::SurfaceData::LOD lod;
	lod.edge_length = 1.0f;
	lod.index_data = sd.index_data;
	sd.lods.push_back(lod);

	mesh_fuzz_read_all(sd, blend_shape_count);
	return 0;
}
