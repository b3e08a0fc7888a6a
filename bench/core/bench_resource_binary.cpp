// Loading binary resource files of 100,000 entries through ResourceLoader from a data pack
// held in memory: one resource with 100,000 stored properties, and one holding an array of
// 100,000 sub-resources of one property each. The files are made by the tests' file
// builder; the pack by the engine's pack writer, through a small growable in-memory file
// used only while writing, after which the pack is read from the engine's memory files, so
// that no disk time is counted. Each iteration loads with the cache ignored, so every
// resource is created anew, and frees what it loaded.

#include "bench/bench_support.h"
#include "core/io/file_access_memory.h"
#include "core/io/file_access_pack.h"
#include "core/io/pack_key.h"
#include "core/io/pck_packer.h"
#include "core/io/resource_format_binary.h"
#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"
#include "core/os/thread.h"
#include "core/variant/array.h"
#include "tests/core/io/resource_binary_test_helpers.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Both file builders and the items-processed figure use this count, so one item is one stored
// property in the first benchmark and one sub-resource in the second.
constexpr int32_t BINARY_BENCH_ENTRIES = 100000;

// One class serves both files: "items" holds the sub-resource array of the main resource, "value"
// is the single property of each sub-resource. The "metadata/p..." names of the properties file
// match neither bound property.
class BinaryBenchLeaf : public Resource {
	VXCLASS(BinaryBenchLeaf, Resource);

protected:
	static void _bind_methods() {
		ClassDB::bind_method("set_value", &BinaryBenchLeaf::set_value);
		ClassDB::bind_method("get_value", &BinaryBenchLeaf::get_value);
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "value"), "set_value", "get_value");
		ClassDB::bind_method("set_items", &BinaryBenchLeaf::set_items);
		ClassDB::bind_method("get_items", &BinaryBenchLeaf::get_items);
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::ARRAY, "items"), "set_items", "get_items");
	}

public:
	int64_t value = 0;
	Array items;
	void set_value(int64_t p_value) { value = p_value; }
	int64_t get_value() const { return value; }
	void set_items(const Array &p_items) { items = p_items; }
	Array get_items() const { return items; }
};

// The files the pack writer reads and writes, by path. Memory files cannot grow, so the pack
// is written through this small read-write stand-in, then handed to the memory files that the
// timed loads read.
HashMap<String, Vector<uint8_t>> &binary_bench_disk() {
	static HashMap<String, Vector<uint8_t>> files;
	return files;
}

// Each open file works on its own buffer. Reading starts from the content stored under the path,
// and written bytes reach the shared map only on close, so a file being written cannot be read
// back by path before then.
class BinaryBenchDiskFile : public FileAccess {
	VXCLASS(BinaryBenchDiskFile, FileAccess);

	String path;
	Vector<uint8_t> bytes;
	// Mutable because get_buffer() is const yet advances the position and records the end of file.
	mutable uint64_t position = 0;
	mutable bool eof = false;
	bool open = false;
	bool writing = false;

protected:
	// The attribute queries give neutral answers and the setters report FAILED, as the map stores
	// nothing but bytes.
	uint64_t _get_modified_time(const String &) override { return 0; }
	BitField<UnixPermissionFlags> _get_unix_permissions(const String &) override { return 0; }
	Error _set_unix_permissions(const String &, BitField<UnixPermissionFlags>) override { return FAILED; }
	bool _get_hidden_attribute(const String &) override { return false; }
	Error _set_hidden_attribute(const String &, bool) override { return FAILED; }
	bool _get_read_only_attribute(const String &) override { return false; }
	Error _set_read_only_attribute(const String &, bool) override { return FAILED; }
	Error open_internal(const String &p_path, int32_t p_mode_flags) override {
		writing = p_mode_flags != READ;
		// The check must precede the lookup below, because operator[] creates a missing entry,
		// which is what close() relies on to add new files.
		if (!writing && !binary_bench_disk().has(p_path)) {
			return ERR_FILE_NOT_FOUND;
		}
		path = p_path;
		// Any mode other than READ starts empty, so closing such a file replaces the whole of what
		// was stored under the path.
		bytes = writing ? Vector<uint8_t>() : binary_bench_disk()[p_path];
		position = 0;
		eof = false;
		open = true;
		return OK;
	}

public:
	bool is_open() const override { return open; }
	void seek(uint64_t p_position) override {
		position = p_position;
		eof = false;
	}
	// The offset is added to the length, so a negative one lands before the end: with 100 bytes,
	// -4 gives position 96.
	void seek_end(int64_t p_position) override { seek(uint64_t(bytes.size() + p_position)); }
	uint64_t get_position() const override { return position; }
	uint64_t get_length() const override { return uint64_t(bytes.size()); }
	bool eof_reached() const override { return eof; }
	uint64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const override {
		// A seek may leave the position past the end, where the unsigned subtraction would wrap to
		// a huge count. With 10 bytes, position 8 and a request for 4, left and count are 2, eof
		// is set and the position becomes 10. A request for exactly 2 leaves eof clear.
		const uint64_t left = position < uint64_t(bytes.size()) ? uint64_t(bytes.size()) - position : 0;
		const uint64_t count = MIN(left, p_length);
		eof = count < p_length;
		if (count > 0) {
			memcpy(p_dst, bytes.ptr() + position, count);
		}
		position += count;
		return count;
	}
	Error get_error() const override { return eof ? ERR_FILE_EOF : OK; }
	Error resize(int64_t p_length) override { return bytes.resize(p_length); }
	void flush() override {}
	bool store_buffer(const uint8_t *p_src, uint64_t p_length) override {
		// The buffer grows only when the write passes its end, so seeking back to patch earlier
		// bytes keeps the length. With 10 bytes, writing 4 at position 8 grows it to 12, while
		// writing 4 at position 2 overwrites in place.
		if (position + p_length > uint64_t(bytes.size())) {
			bytes.resize(int64_t(position + p_length));
		}
		if (p_length > 0) {
			memcpy(bytes.ptrw() + position, p_src, p_length);
		}
		position += p_length;
		return true;
	}
	void close() override {
		// Clearing open makes a second close harmless: the destructor closes again without storing
		// the bytes twice.
		if (open && writing) {
			binary_bench_disk()[path] = bytes;
		}
		open = false;
	}
	bool file_exists(const String &p_name) override { return binary_bench_disk().has(p_name); }
	~BinaryBenchDiskFile() override { close(); }
};

std::vector<uint8_t> binary_bench_properties_file() {
	using namespace resource_binary_test;
	FileBuilder file;
	file.type = "BinaryBenchLeaf";
	Record main{ "res://properties.res", "BinaryBenchLeaf", {} };
	for (int32_t i = 0; i < BINARY_BENCH_ENTRIES; i++) {
		// The value is a type tag followed by the number, so entry 7 is named "metadata/p7" and
		// holds VARIANT_INT, 7.
		main.properties.push_back(Property{ file.name("metadata/p" + std::to_string(i)), Bytes().u32(VARIANT_INT).u32(uint32_t(i)).data });
	}
	file.records.push_back(main);
	return file.build();
}

std::vector<uint8_t> binary_bench_subresources_file() {
	using namespace resource_binary_test;
	FileBuilder file;
	file.type = "BinaryBenchLeaf";
	// The name is added once and its index shared by all the sub-resource records.
	const uint32_t value_name = file.name("value");
	Bytes items;
	items.u32(VARIANT_ARRAY).u32(BINARY_BENCH_ENTRIES);
	for (int32_t i = 0; i < BINARY_BENCH_ENTRIES; i++) {
		file.records.push_back(Record{ "local://s" + std::to_string(i), "BinaryBenchLeaf", { Property{ value_name, Bytes().u32(VARIANT_INT).u32(uint32_t(i)).data } } });
		// Each element takes three words: object tag, internal-resource tag and record index.
		// Index i is right only because the record pushed just above is number i, so no other
		// record may be added before or between these.
		items.u32(VARIANT_OBJECT).u32(OBJECT_INTERNAL_RESOURCE).u32(uint32_t(i));
	}
	// The main record comes last, at index 100,000, which keeps the leaf indices starting from 0.
	file.records.push_back(Record{ "res://subresources.res", "BinaryBenchLeaf", { Property{ file.name("items"), items.data } } });
	return file.build();
}

Vector<uint8_t> binary_bench_bytes(const std::vector<uint8_t> &p_bytes) {
	Vector<uint8_t> bytes;
	bytes.resize(int64_t(p_bytes.size()));
	memcpy(bytes.ptrw(), p_bytes.data(), p_bytes.size());
	return bytes;
}

// Writes both files into a pack in memory and mounts it; once per process.
void binary_bench_setup() {
	static const bool ready = []() {
		Thread::make_main_thread();
		bench_ensure_variant_types();
		// The files name their class as text, so it must be registered before any load.
		ClassDB::register_class<BinaryBenchLeaf>();
		ClassDB::add_resource_base_extension("res", "Resource");
		ResourceLoader::add_resource_format_loader(Ref<ResourceFormatLoaderBinary>(memnew(ResourceFormatLoaderBinary)));

		const std::vector<uint8_t> properties = binary_bench_properties_file();
		const std::vector<uint8_t> subresources = binary_bench_subresources_file();
		binary_bench_disk()["properties.res"] = binary_bench_bytes(properties);
		binary_bench_disk()["subresources.res"] = binary_bench_bytes(subresources);

		FileAccess::make_default<BinaryBenchDiskFile>(FileAccess::ACCESS_FILESYSTEM);
		Ref<PCKPacker> packer(memnew(PCKPacker));
		// The packer takes the key as hexadecimal text, so the bytes used for mounting are encoded
		// first.
		const String key = String::hex_encode_buffer(get_pack_key().ptr(), get_pack_key().size());
		packer->pck_start("bench.pck", 32, key);
		packer->add_file("res://properties.res", "properties.res");
		packer->add_file("res://subresources.res", "subresources.res");
		packer->flush();
		// The pack appears in the map only once its file is closed or destroyed, and the file's
		// flush() does nothing, so the packer is released before the map is read.
		packer.unref();

		FileAccessMemory::register_file("bench.pck", binary_bench_disk()["bench.pck"]);
		binary_bench_disk().clear();
		// Switched only after packing, since the packer needs the growable files; from here on,
		// both access types open memory files.
		FileAccess::make_default<FileAccessMemory>(FileAccess::ACCESS_FILESYSTEM);
		FileAccess::make_default<FileAccessMemory>(FileAccess::ACCESS_RESOURCES);
		// The pointer is not kept: the new object is reached through get_singleton() on the next
		// line.
		memnew(PackedData);
		const Error err = PackedData::get_singleton()->add_pack("bench.pck", true, 0);
		if (err != OK) {
			fprintf(stderr, "Cannot mount the benchmark pack: error %d\n", int(err));
			abort();
		}
		return true;
	}();
	(void)ready;
}

} // namespace

static void BM_BinaryResourceLoad(benchmark::State &state, const char *p_path) {
	// Runs outside the timed loop, so building and mounting the pack are not measured.
	binary_bench_setup();
	for (auto _ : state) {
		Error err = OK;
		// The reference goes out of scope within the iteration, so freeing the resources is part
		// of the measured time.
		Ref<Resource> res = ResourceLoader::load(p_path, "", ResourceFormatLoader::CACHE_MODE_IGNORE, &err);
		if (res.is_null()) {
			state.SkipWithError("the load failed");
			break;
		}
		benchmark::DoNotOptimize(res.ptr());
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * BINARY_BENCH_ENTRIES);
}
BENCHMARK_CAPTURE(BM_BinaryResourceLoad, properties_100k, "res://properties.res")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BinaryResourceLoad, subresources_100k, "res://subresources.res")->Unit(benchmark::kMillisecond);
