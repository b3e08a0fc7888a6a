// Reads as little of the PE file as it needs: the signature offset at 0x3C, the COFF header
// after the signature, and the 40-byte section headers after the optional header. Any of
// these read from outside the file comes back as zeros from the file layer, which at worst
// names no section; the section count is bounded by the format (a 16-bit field), so even a
// hostile header costs at most 65535 small reads.

#include "platform/windows/neutral/windows_embedded_pack.h"

#include "core/io/file_access.h"

#include <cstring>

namespace os_windows_internal {

uint64_t embedded_pack_offset(const String &p_path) {
	Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::READ);
	if (file.is_null()) {
		return 0;
	}
	return embedded_pack_offset(file);
}

uint64_t embedded_pack_offset(const Ref<FileAccess> &p_file) {
	const Ref<FileAccess> &file = p_file;
	if (file.is_null()) {
		return 0;
	}
	const uint64_t length = file->get_length();
	file->seek(0x3C);
	const uint32_t signature_offset = file->get_32();
	if (uint64_t(signature_offset) + 4 > length) {
		return 0;
	}
	file->seek(signature_offset);
	if (file->get_32() != 0x00004550) { // "PE\0\0".
		return 0;
	}
	const uint64_t coff_header = file->get_position();
	file->seek(coff_header + 2);
	const uint16_t section_count = file->get_16();
	file->seek(coff_header + 16);
	const uint16_t optional_header_size = file->get_16();
	const uint64_t section_table = coff_header + 20 + optional_header_size;

	for (uint32_t i = 0; i < section_count; i++) {
		const uint64_t section_header = section_table + 40 * uint64_t(i);
		if (section_header + 40 > length) {
			break;
		}
		file->seek(section_header);
		char name[9] = {};
		file->get_buffer(reinterpret_cast<uint8_t *>(name), 8);
		if (strcmp(name, "pck") == 0) {
			file->seek(section_header + 20);
			return file->get_32();
		}
	}
	return 0;
}

} // namespace os_windows_internal
