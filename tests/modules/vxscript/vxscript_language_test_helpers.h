#pragma once
// Shared by the language tests: a fixture that owns the language object for one test and
// leaves no hook or debugger behind, and writing small script files for the file queries.

#include "modules/vxscript/vxscript_language.h"
#include "tests/modules/vxscript/vxscript_class_test_helpers.h"

#include "core/io/file_access.h"
#include "core/os/os.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vxscript_test {

class LanguageTest : public testing::Test {
protected:
	VXScriptLanguage *language = nullptr;

	void SetUp() override { language = memnew(VXScriptLanguage); }
	void TearDown() override {
		VXScriptLanguage::set_module_hooks(VXScriptLanguage::ModuleHooks());
		VXScriptLanguage::set_script_debugger(nullptr);
		VXScriptLanguage::debug_free_call_stack();
		memdelete(language);
	}
};

// A folder of script files, unique to the run, removed with the object.
class ScriptFolder {
public:
	String root;

	ScriptFolder() {
		static int32_t counter = 0;
		// Forward slashes only: the paths are also written into scripts as string literals,
		// where a backslash would start an escape.
		root = (OS::get_singleton()->get_temp_dir() + "/vexon_vxscript_" + String::num_uint64(OS::get_singleton()->get_ticks_usec()) + "_" + String::num_int64(counter++)).replace("\\", "/");
		std::filesystem::create_directories(std::filesystem::u8path(root.utf8().get_data()));
	}
	~ScriptFolder() {
		std::error_code ec;
		std::filesystem::remove_all(std::filesystem::u8path(root.utf8().get_data()), ec);
	}
	ScriptFolder(const ScriptFolder &) = delete;
	ScriptFolder &operator=(const ScriptFolder &) = delete;

	// Writes p_text to p_file inside the folder; answers the file's full path.
	String write(const String &p_file, const String &p_text) const {
		const String path = root + "/" + p_file;
		Ref<FileAccess> file = FileAccess::open(path, FileAccess::WRITE);
		if (file.is_valid()) {
			file->store_string(p_text);
		}
		return path;
	}
};

} // namespace vxscript_test
