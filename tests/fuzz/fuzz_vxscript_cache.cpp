// Fuzz target for the script cache's file reading, the way a script resource load reaches
// it: one script file of any bytes, loaded by path as the loader asks for it.
//
// The first byte chooses the options: bit 0 stores the file as a compiled ".vxc" behind a
// ".remap" file of its ".vx" path (as exported projects do), else as ".vx" text; bit 1 loads
// it a second time rereading the file. The rest is the file. There is no compiler yet, so a
// load stops after parsing with ERR_UNAVAILABLE. Beyond never crashing or leaking:
// - the load gives no script exactly when the file cannot become one: an empty compiled
//   file (ERR_FILE_CANT_READ) or text that is not UTF-8 (ERR_INVALID_DATA);
// - a script holds exactly what the file holds (its bytes, or its text);
// - the cache's parse of the path carries the digest the script computes of its own code,
//   so a reload of unchanged code never throws a good parse away;
// - the cache and every script it made go away with it.

#include "tests/fuzz/fuzz_support.h"

#include "modules/vxscript/vxscript.h"
#include "modules/vxscript/vxscript_cache.h"

#include "core/object/object_db.h"
#include "core/os/os.h"
#include "tests/test_host/dir_access_host.h"
#include "tests/test_host/file_access_host.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size);

namespace {

std::filesystem::path &fuzz_cache_folder() {
	static std::filesystem::path folder;
	return folder;
}

String fuzz_cache_resource_path() {
	return String::utf8(fuzz_cache_folder().generic_u8string().c_str());
}

void fuzz_cache_remove_folder() {
	std::error_code ec;
	std::filesystem::remove_all(fuzz_cache_folder(), ec);
}

void fuzz_cache_write(const char *p_name, const uint8_t *p_data, size_t p_size) {
	std::ofstream out(fuzz_cache_folder() / p_name, std::ios::binary | std::ios::trunc);
	out.write(reinterpret_cast<const char *>(p_data), std::streamsize(p_size));
}

void fuzz_cache_start() {
	static bool started = false;
	if (started) {
		return;
	}
	started = true;
	register_test_host_file_access();
	register_test_host_dir_access();
	fuzz_cache_folder() = std::filesystem::temp_directory_path() / ("vexon_fuzz_vxscript_cache_" + std::to_string(uintptr_t(&started) ^ uintptr_t(std::rand())));
	std::filesystem::create_directories(fuzz_cache_folder());
	std::atexit(&fuzz_cache_remove_folder);
	OS::ProjectSettingsAccess settings;
	settings.get_resource_path = &fuzz_cache_resource_path;
	OS::set_project_settings_access(settings);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_start_engine();
	fuzz_cache_start();
	FuzzInput input(p_data, p_size);
	const uint8_t options = input.take_byte();
	const bool compiled = (options & 1) != 0;
	const bool reread = (options & 2) != 0;

	std::error_code ec;
	std::filesystem::remove(fuzz_cache_folder() / "a.vx", ec);
	std::filesystem::remove(fuzz_cache_folder() / "a.vxc", ec);
	std::filesystem::remove(fuzz_cache_folder() / "a.vx.remap", ec);
	if (compiled) {
		static const char remap[] = "[remap]\npath=\"res://a.vxc\"\n";
		fuzz_cache_write("a.vxc", input.rest(), input.rest_size());
		fuzz_cache_write("a.vx.remap", reinterpret_cast<const uint8_t *>(remap), sizeof(remap) - 1);
	} else {
		fuzz_cache_write("a.vx", input.rest(), input.rest_size());
	}
	Vector<uint8_t> bytes;
	bytes.resize(int64_t(input.rest_size()));
	if (input.rest_size() > 0) {
		memcpy(bytes.ptrw(), input.rest(), input.rest_size());
	}

	VXScriptCache *cache = memnew(VXScriptCache);
	ObjectID script_id;
	{
		Error err = OK;
		Ref<VXScript> script = VXScriptCache::get_compiled_script("res://a.vx", err);
		if (reread && script.is_valid()) {
			script = VXScriptCache::get_compiled_script("res://a.vx", err, String(), true);
		}
		if (script.is_null()) {
			FUZZ_CHECK(compiled ? err == ERR_FILE_CANT_READ && bytes.is_empty() : err == ERR_INVALID_DATA);
		} else {
			script_id = script->get_instance_id();
			FUZZ_CHECK(err == ERR_UNAVAILABLE);
			FUZZ_CHECK(!script->is_valid());
			uint32_t digest = 0;
			if (compiled) {
				FUZZ_CHECK(script->token_stream == bytes);
				digest = VXScriptCache::token_stream_digest(bytes);
			} else {
				// Read as the script's loader reads: a terminated buffer, never a null one.
				CharString terminated;
				terminated.resize(bytes.size() + 1);
				if (bytes.size() > 0) {
					memcpy(terminated.ptrw(), bytes.ptr(), size_t(bytes.size()));
				}
				terminated.ptrw()[bytes.size()] = 0;
				String text;
				FUZZ_CHECK(text.parse_utf8(terminated.get_data(), bytes.size()) == OK);
				FUZZ_CHECK(script->get_source_code() == text);
				digest = text.hash();
			}
			Error parse_error = OK;
			const Ref<VXScriptParserRef> parse = VXScriptCache::get_parser_ref("res://a.vx", VXScriptParserRef::SYNTAX_DONE, parse_error);
			FUZZ_CHECK(parse.is_valid());
			FUZZ_CHECK(parse->get_source_digest() == digest);
		}
	}
	memdelete(cache);
	FUZZ_CHECK(script_id.is_null() || ObjectDB::get_instance(script_id) == nullptr);
	return 0;
}
