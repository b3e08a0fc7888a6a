// Fuzz target for the typed readers of FileAccess that take their lengths and structure
// from the file: single values behind a length, text lines, CSV records, Pascal strings and
// tokens, all over a memory file of the input bytes.
//
// The first byte's bit 0 sets big-endian, bit 1 reads reals as doubles; the rest is the file.
// Beyond never crashing or leaking, the readers are held to: the position never passes the
// end of the file, every reader makes progress or reaches the end (so a caller's loop ends),
// and no string comes back longer than the bytes it was read from.

#include "tests/fuzz/fuzz_support.h"

#include "core/io/file_access_memory.h"
#include "core/io/marshalls.h"
#include "core/object/class_db.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size);

namespace {

Ref<FileAccessMemory> fuzz_file(std::vector<uint8_t> &p_bytes, uint8_t p_options) {
	static uint8_t empty = 0;
	Ref<FileAccessMemory> file;
	file.instantiate();
	file->open_custom(p_bytes.empty() ? &empty : p_bytes.data(), p_bytes.size());
	file->set_big_endian(p_options & 1);
	file->real_is_double = (p_options & 2) != 0;
	return file;
}

// Runs p_read until the end of the file, checking that each call moves on.
template <typename Read>
void read_to_end(const Ref<FileAccessMemory> &p_file, size_t p_size, Read p_read) {
	for (size_t calls = 0; !p_file->eof_reached(); calls++) {
		const uint64_t before = p_file->get_position();
		p_read();
		const uint64_t after = p_file->get_position();
		FUZZ_CHECK(after <= p_size);
		FUZZ_CHECK(after > before || p_file->eof_reached());
		FUZZ_CHECK(calls <= p_size + 1);
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_start_engine();
	static bool started = false;
	if (!started) {
		ClassDB::register_class<EncodedObjectAsID>();
		atexit([] {
			ClassDB::cleanup_defaults();
			ClassDB::cleanup();
		});
		started = true;
	}
	FuzzInput input(p_data, p_size);
	const uint8_t options = input.take_byte();
	std::vector<uint8_t> bytes(input.rest(), input.rest() + input.rest_size());
	bytes.shrink_to_fit();
	const size_t size = bytes.size();

	{
		Ref<FileAccessMemory> file = fuzz_file(bytes, options);
		read_to_end(file, size, [&] {
			Variant value = file->get_var();
			(void)value;
		});
	}
	{
		Ref<FileAccessMemory> file = fuzz_file(bytes, options);
		read_to_end(file, size, [&] { FUZZ_CHECK(size_t(file->get_line().length()) <= size); });
	}
	{
		Ref<FileAccessMemory> file = fuzz_file(bytes, options);
		read_to_end(file, size, [&] {
			const Vector<String> fields = file->get_csv_line();
			FUZZ_CHECK(!fields.is_empty() && size_t(fields.size()) <= size + 1);
		});
	}
	{
		Ref<FileAccessMemory> file = fuzz_file(bytes, options);
		read_to_end(file, size, [&] { FUZZ_CHECK(size_t(file->get_pascal_string().length()) <= size); });
	}
	{
		Ref<FileAccessMemory> file = fuzz_file(bytes, options);
		read_to_end(file, size, [&] {
			FUZZ_CHECK(size_t(file->get_token().length()) <= size);
			file->get_real();
			file->get_half();
		});
	}
	return 0;
}
