#pragma once
// A project folder of script files and a script cache of its own for each test, plus a
// stand-in compiler that parses with the real parser, asks the cache for the scripts a
// table says each path depends on (as the compiler will, through get_declared_script),
// and counts how often each path was compiled.

#include "modules/vxscript/vxscript.h"
#include "modules/vxscript/vxscript_cache.h"
#include "modules/vxscript/vxscript_parser.h"

#include "core/io/file_access.h"
#include "core/os/os.h"
#include "core/templates/hash_map.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

namespace vxscript_cache_test {

inline std::filesystem::path &project_folder() {
	static std::filesystem::path folder;
	return folder;
}

inline String project_resource_path() {
	return String::utf8(project_folder().generic_u8string().c_str());
}

inline String project_globalize(const String &p_path) {
	return p_path.begins_with("res://") ? project_resource_path().path_join(p_path.substr(6)) : p_path;
}

// What the stand-in compiler saw and does.
struct CompileLog {
	HashMap<String, int32_t> compiles;			// Path → compilations.
	HashMap<String, Vector<String>> depends_on; // Path → paths it asks the cache for.
	Error dependency_error = OK;				// What complete_compilation last answered.
};

inline CompileLog &compile_log() {
	static CompileLog log;
	return log;
}

inline Error parsing_compiler(VXScript *p_script, bool, String &r_error, int32_t &r_line) {
	const String path = p_script->path;
	compile_log().compiles[path] = compile_log().compiles.has(path) ? compile_log().compiles[path] + 1 : 1;

	VXScriptParser parser;
	const Error parsed = p_script->token_stream.is_empty() ? parser.parse(p_script->source, path, false, true) : parser.parse_binary(p_script->token_stream, path);
	if (parsed != OK) {
		r_error = parser.get_errors().is_empty() ? String("Unreadable.") : parser.get_errors().front()->get().message;
		r_line = parser.get_errors().is_empty() ? 0 : parser.get_errors().front()->get().line;
		return ERR_PARSE_ERROR;
	}
	if (const Vector<String> *dependencies = compile_log().depends_on.getptr(path)) {
		for (const String &dependency : *dependencies) {
			Error err = OK;
			VXScriptCache::get_declared_script(dependency, err, path);
		}
	}
	p_script->valid = true;
	compile_log().dependency_error = VXScriptCache::complete_compilation(path);
	return OK;
}

class CacheTest : public testing::Test {
protected:
	OS::ProjectSettingsAccess saved_settings;
	VXScriptCache *cache = nullptr;

	void SetUp() override {
		saved_settings = OS::get_project_settings_access();
		project_folder() = std::filesystem::temp_directory_path() / ("vexon_vxscript_cache_" + std::to_string(uintptr_t(this)));
		std::filesystem::create_directories(project_folder());
		OS::ProjectSettingsAccess settings;
		settings.get_resource_path = &project_resource_path;
		settings.globalize_path = &project_globalize;
		OS::set_project_settings_access(settings);
		compile_log() = CompileLog();
		VXScript::compiler = &parsing_compiler;
		ASSERT_EQ(VXScriptCache::get_singleton(), nullptr);
		cache = memnew(VXScriptCache);
	}
	void TearDown() override {
		if (cache != nullptr) {
			memdelete(cache);
		}
		VXScript::compiler = nullptr;
		VXScriptCache::shell_builder = nullptr;
		VXScriptParserRef::analyzer_factory = nullptr;
		compile_log() = CompileLog();
		OS::set_project_settings_access(saved_settings);
		std::error_code ec;
		std::filesystem::remove_all(project_folder(), ec);
	}

	// Writes a file of the project ("a.vx" is res://a.vx).
	static void write(const std::string &p_name, const std::string &p_bytes) {
		std::ofstream out(project_folder() / p_name, std::ios::binary);
		out << p_bytes;
	}
	static void remove(const std::string &p_name) {
		std::filesystem::remove(project_folder() / p_name);
	}
	static std::string read(const std::string &p_name) {
		std::ifstream in(project_folder() / p_name, std::ios::binary);
		return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
	}
	static bool exists(const std::string &p_name) {
		return std::filesystem::exists(project_folder() / p_name);
	}
	static int32_t compiles(const String &p_path) {
		const int32_t *count = compile_log().compiles.getptr(p_path);
		return count != nullptr ? *count : 0;
	}
};

} // namespace vxscript_cache_test
