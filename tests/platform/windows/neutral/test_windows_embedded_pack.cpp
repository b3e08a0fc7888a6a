#include "platform/windows/neutral/windows_embedded_pack.h"

#include "core/io/dir_access.h"
#include "core/io/file_access.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A minimal PE image: the "MZ" stub pointing at the signature, the COFF header and one
// 40-byte header per named section; p_pck_offset is the raw-data offset of each section.
std::vector<uint8_t> pe_image(const std::vector<const char *> &p_sections, uint32_t p_signature = 0x00004550) {
	const uint32_t signature_at = 0x80;
	const uint16_t optional_header_size = 0xF0;
	std::vector<uint8_t> bytes(signature_at + 4 + 20 + optional_header_size + 40 * p_sections.size(), 0);
	auto put16 = [&](size_t p_at, uint16_t p_value) {
		bytes[p_at] = uint8_t(p_value);
		bytes[p_at + 1] = uint8_t(p_value >> 8);
	};
	auto put32 = [&](size_t p_at, uint32_t p_value) {
		put16(p_at, uint16_t(p_value));
		put16(p_at + 2, uint16_t(p_value >> 16));
	};
	bytes[0] = 'M';
	bytes[1] = 'Z';
	put32(0x3C, signature_at);
	put32(signature_at, p_signature);
	const size_t coff = signature_at + 4;
	put16(coff + 2, uint16_t(p_sections.size()));
	put16(coff + 16, optional_header_size);
	for (size_t i = 0; i < p_sections.size(); i++) {
		const size_t header = coff + 20 + optional_header_size + 40 * i;
		memcpy(&bytes[header], p_sections[i], strnlen(p_sections[i], 8));
		put32(header + 20, uint32_t(0x1000 * (i + 1)));
	}
	return bytes;
}

class WindowsEmbeddedPack : public testing::Test {
protected:
	Ref<DirAccess> folder = DirAccess::create_temp("vexon_embedded_pack");

	String write(const std::vector<uint8_t> &p_bytes) {
		const String path = folder->get_current_dir().path_join("image.exe");
		Ref<FileAccess> file = FileAccess::open(path, FileAccess::WRITE);
		file->store_buffer(p_bytes.data(), p_bytes.size());
		return path;
	}
};

} // namespace

TEST_F(WindowsEmbeddedPack, FindsThePackSectionWhereverItIs) {
	EXPECT_EQ(os_windows_internal::embedded_pack_offset(write(pe_image({ ".text", ".rdata", "pck" }))), 0x3000u);
	EXPECT_EQ(os_windows_internal::embedded_pack_offset(write(pe_image({ "pck", ".text" }))), 0x1000u);
}

TEST_F(WindowsEmbeddedPack, AnswersZeroWithoutAPack) {
	EXPECT_EQ(os_windows_internal::embedded_pack_offset(write(pe_image({ ".text", ".data" }))), 0u);
	// Only the exact name counts.
	EXPECT_EQ(os_windows_internal::embedded_pack_offset(write(pe_image({ "pckx", ".pck" }))), 0u);
	// Not a PE image: the signature is wrong, or the file stops before it.
	EXPECT_EQ(os_windows_internal::embedded_pack_offset(write(pe_image({ "pck" }, 0x00004551))), 0u);
	std::vector<uint8_t> truncated = pe_image({ "pck" });
	truncated.resize(0x82);
	EXPECT_EQ(os_windows_internal::embedded_pack_offset(write(truncated)), 0u);
	// A section table that runs past the end of the file is not read beyond it.
	std::vector<uint8_t> cut_table = pe_image({ ".text", "pck" });
	cut_table.resize(cut_table.size() - 30);
	EXPECT_EQ(os_windows_internal::embedded_pack_offset(write(cut_table)), 0u);
	EXPECT_EQ(os_windows_internal::embedded_pack_offset(folder->get_current_dir().path_join("missing.exe")), 0u);
}
