// Upgrading packed surfaces saved in the older layout, whose vertex stream interleaved
// position, normal and tangent per vertex, into the current one (positions, then the
// normal/tangent pairs). Only those fields move, and their codes are copied unchanged: the
// older layout already used today's encodings.
//
// The old stream's stride is not stored; it is the stream size divided by the vertex
// count. Saved data is outside data, so before any byte moves the stride is checked to
// hold the fields the format names and every blend-shape block to have the stream's size;
// a record that fails keeps its old version, which the mesh storages refuse.

#include "servers/rendering/rendering_server_surface_format.h"

#include "core/os/error_macros.h"
#include "core/string/ustring.h"
#include "core/variant/vformat.h"

Vector<uint8_t> RenderingServerSurfaceFormat::upgrade_vertex_stream_layout(uint64_t p_format, const Vector<uint8_t> &p_data,
		uint32_t p_vertex_count, uint32_t p_src_stride, uint32_t p_position_size, uint32_t p_normal_size,
		uint32_t p_dst_vertex_stride, uint32_t p_dst_normal_tangent_stride) {
	const bool has_vertex = p_format & ARRAY_FORMAT_VERTEX;
	const bool has_normal = p_format & ARRAY_FORMAT_NORMAL;
	const bool has_tangent = p_format & ARRAY_FORMAT_TANGENT;
	const uint64_t fields = (has_vertex ? p_position_size : 0) + (has_normal ? p_normal_size : 0) + (has_tangent ? 4 : 0);
	const uint64_t vc = p_vertex_count;
	ERR_FAIL_COND_V_MSG(fields > p_src_stride, Vector<uint8_t>(),
			vformat("Old surface vertex stride (%d bytes) is smaller than its position, normal and tangent (%d bytes).", p_src_stride, fields));
	ERR_FAIL_COND_V_MSG(vc * p_src_stride > uint64_t(p_data.size()), Vector<uint8_t>(),
			vformat("Old surface vertex data is %d bytes; %d vertices of %d bytes need more.", p_data.size(), vc, p_src_stride));
	const uint64_t dst_end_normals = vc * p_dst_vertex_stride + (vc ? (vc - 1) * p_dst_normal_tangent_stride : 0) +
			(has_normal ? p_normal_size : 0) + (has_tangent ? 4 : 0);
	const uint64_t dst_end_positions = vc ? (vc - 1) * p_dst_vertex_stride + (has_vertex ? p_position_size : 0) : 0;
	ERR_FAIL_COND_V_MSG((has_normal || has_tangent) && dst_end_normals > uint64_t(p_data.size()), Vector<uint8_t>(),
			"Upgraded surface layout does not fit the old vertex data.");
	ERR_FAIL_COND_V_MSG(dst_end_positions > uint64_t(p_data.size()), Vector<uint8_t>(),
			"Upgraded surface layout does not fit the old vertex data.");

	Vector<uint8_t> result;
	result.resize_zeroed(p_data.size());
	const uint8_t *src = p_data.ptr();
	uint8_t *dst = result.ptrw();
	const uint64_t normal_region = vc * p_dst_vertex_stride;
	for (uint64_t k = 0; k < vc; k++) {
		const uint8_t *element = src + k * p_src_stride;
		if (has_vertex) {
			memcpy(dst + k * p_dst_vertex_stride, element, p_position_size);
		}
		if (has_normal) {
			memcpy(dst + normal_region + k * p_dst_normal_tangent_stride, element + p_position_size, 4);
		}
		if (has_tangent) {
			memcpy(dst + normal_region + k * p_dst_normal_tangent_stride + p_normal_size, element + p_position_size + p_normal_size, 4);
		}
	}
	return result;
}

void RenderingServerSurfaceFormat::fix_surface_compatibility(SurfaceData &p_surface, const String &p_path) {
	(void)p_path;
	// The version field in place, so that it compares against the stamped constant.
	const uint64_t surface_version = p_surface.format & (uint64_t(ARRAY_FLAG_FORMAT_VERSION_MASK) << ARRAY_FLAG_FORMAT_VERSION_SHIFT);
	ERR_FAIL_COND_MSG(surface_version > ARRAY_FLAG_FORMAT_CURRENT_VERSION,
			"Cannot convert surface with version provided (" + uitos(surface_version >> ARRAY_FLAG_FORMAT_VERSION_SHIFT) +
					") to current version (" + uitos(1) + ")");

	if (surface_version == ARRAY_FLAG_FORMAT_VERSION_1 && !p_surface.vertex_data.is_empty() && p_surface.vertex_count > 0) {
		const uint64_t format = p_surface.format;
		const uint32_t position_size = (format & ARRAY_FORMAT_VERTEX) ? ((format & ARRAY_FLAG_USE_2D_VERTICES) ? 8 : 12) : 0;
		const uint32_t normal_size = (format & ARRAY_FORMAT_NORMAL) ? 4 : 0;
		const uint32_t tangent_size = (format & ARRAY_FORMAT_TANGENT) ? 4 : 0;
		const uint32_t stride = uint32_t(p_surface.vertex_data.size() / p_surface.vertex_count);
		const uint32_t element_size = position_size + normal_size + tangent_size;
		// A stride smaller than the fields would make every element read its neighbour's
		// bytes and the last one read past the stream.
		ERR_FAIL_COND_MSG(stride < element_size,
				vformat("Surface vertex data of %d bytes for %d vertices gives a stride of %d bytes, less than the %d bytes its format needs.",
						p_surface.vertex_data.size(), p_surface.vertex_count, stride, element_size));

		Vector<uint8_t> new_vertex_data;
		Vector<uint8_t> new_blend_shape_data;
		if (element_size > 0) {
			new_vertex_data = upgrade_vertex_stream_layout(format, p_surface.vertex_data, p_surface.vertex_count, stride,
					position_size, normal_size, position_size, normal_size + tangent_size);
			ERR_FAIL_COND_MSG(new_vertex_data.is_empty(), "The surface's vertex data could not be upgraded.");
		} else {
			new_vertex_data = p_surface.vertex_data;
		}

		if (!p_surface.blend_shape_data.is_empty()) {
			const int64_t divisor = int64_t(element_size) * p_surface.vertex_count;
			ERR_FAIL_COND_MSG(divisor == 0, "Blend shape data on a surface without positions, normals or tangents.");
			ERR_FAIL_COND((p_surface.blend_shape_data.size() % divisor) != 0);
			// Each block is converted with the main stream's stride: a block must be exactly
			// that stride times the vertex count, or the copy would run past it.
			ERR_FAIL_COND_MSG(int64_t(stride) * p_surface.vertex_count != divisor,
					vformat("Surface blend shape blocks are %d bytes but its vertex stride of %d bytes needs %d.", divisor, stride,
							int64_t(stride) * p_surface.vertex_count));
			const int64_t blocks = p_surface.blend_shape_data.size() / divisor;
			for (int64_t i = 0; i < blocks; i++) {
				const Vector<uint8_t> block = p_surface.blend_shape_data.slice(i * divisor, (i + 1) * divisor);
				const Vector<uint8_t> converted = upgrade_vertex_stream_layout(format, block, p_surface.vertex_count, stride,
						position_size, normal_size, position_size, normal_size + tangent_size);
				ERR_FAIL_COND_MSG(converted.is_empty(), "The surface's blend shape data could not be upgraded.");
				new_blend_shape_data.append_array(converted);
			}
			ERR_FAIL_COND(p_surface.blend_shape_data.size() != new_blend_shape_data.size());
		}

		// Written only once every part converted, so a refused record is left as it was.
		p_surface.vertex_data = new_vertex_data;
		if (!p_surface.blend_shape_data.is_empty()) {
			p_surface.blend_shape_data = new_blend_shape_data;
		}
	}

	p_surface.format &= ~(uint64_t(ARRAY_FLAG_FORMAT_VERSION_MASK) << ARRAY_FLAG_FORMAT_VERSION_SHIFT);
	p_surface.format |= ARRAY_FLAG_FORMAT_CURRENT_VERSION;
}
