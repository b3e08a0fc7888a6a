// Fuzz target for the encrypted-file reader over a memory file. The first byte chooses the
// form: bit 0 a block with magic, bit 1 a password key instead of the raw key. Seeds are
// blocks our writer made with this target's key, so the fuzzer starts past the digest check.
//
// Beyond never crashing or leaking: a refused block leaves the accessor closed; an accepted
// one never reads past its length, and writing its plain bytes again gives a block that
// reads back to the same bytes.

#include "tests/fuzz/fuzz_support.h"

#include "core/io/file_access_encrypted.h"
#include "core/io/file_access_memory.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size);

namespace {

// The seeds' key: the bytes 0, 1, ..., 31.
Vector<uint8_t> fuzz_key() {
	Vector<uint8_t> key;
	for (int32_t i = 0; i < 32; i++) {
		key.push_back(uint8_t(i));
	}
	return key;
}

Error open_block(const Ref<FileAccessEncrypted> &p_fae, const Ref<FileAccess> &p_base, uint8_t p_options) {
	if (p_options & 2) {
		return p_fae->open_and_parse_password(p_base, "fuzz", FileAccessEncrypted::MODE_READ);
	}
	return p_fae->open_and_parse(p_base, fuzz_key(), FileAccessEncrypted::MODE_READ, (p_options & 1) != 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_start_engine();
	FuzzInput input(p_data, p_size);
	const uint8_t options = input.take_byte();
	std::vector<uint8_t> bytes(input.rest(), input.rest() + input.rest_size());
	static uint8_t empty = 0;

	Ref<FileAccessMemory> base;
	base.instantiate();
	base->open_custom(bytes.empty() ? &empty : bytes.data(), bytes.size());
	Ref<FileAccessEncrypted> fae;
	fae.instantiate();
	if (open_block(fae, base, options) != OK) {
		FUZZ_CHECK(!fae->is_open());
		return 0;
	}
	const uint64_t length = fae->get_length();
	FUZZ_CHECK(length <= bytes.size());
	std::vector<uint8_t> plain(size_t(length) + 1);
	FUZZ_CHECK(fae->get_buffer(plain.data(), plain.size()) == length);
	FUZZ_CHECK(fae->eof_reached());
	plain.resize(size_t(length));

	// Encrypt the plain bytes again (magic and the raw key) and read them back.
	std::vector<uint8_t> room(plain.size() + 64);
	Ref<FileAccessMemory> out;
	out.instantiate();
	out->open_custom(room.data(), room.size());
	Ref<FileAccessEncrypted> writer;
	writer.instantiate();
	FUZZ_CHECK(writer->open_and_parse(out, fuzz_key(), FileAccessEncrypted::MODE_WRITE_AES256) == OK);
	FUZZ_CHECK(plain.empty() || writer->store_buffer(plain.data(), plain.size()));
	writer->close();
	out->seek(0);
	Ref<FileAccessEncrypted> again;
	again.instantiate();
	FUZZ_CHECK(again->open_and_parse(out, fuzz_key(), FileAccessEncrypted::MODE_READ) == OK);
	FUZZ_CHECK(again->get_length() == length);
	std::vector<uint8_t> back(plain.size() + 1);
	FUZZ_CHECK(again->get_buffer(back.data(), back.size()) == length);
	FUZZ_CHECK(memcmp(back.data(), plain.data(), plain.size()) == 0);
	return 0;
}
