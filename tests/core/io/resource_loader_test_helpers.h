#pragma once
// The loader tests' own file format and project: a text format of one directive a line,
// read by TestFormatLoader, and a fixture that makes a temporary project folder, registers
// the loader and a worker pool, and leaves the loader's global state empty afterwards.
//
// A ".testres" file:
//   class <Name>        the class to make (TestLeafResource when absent)
//   value <n>           sets the "value" property
//   dep <path>          loads another file first; a holder keeps it in "items"
//   fail <code>         the load fails with that error code
//   progress <x>        reports progress x
//   gate                waits until the test opens the gate
//   watch <path>        as dep, and connects the dependency's "changed" to the change counter
//   emit                connects its own "changed" to a callable that loads probe.testres,
//                       then emits it
//   probe               has another thread take the thread-load lock, and waits for it

#include "core/io/file_access.h"
#include "core/io/resource_format_loader.h"
#include "core/io/resource_loader.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/os.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "tests/core/io/resource_test_helpers.h"
#include "tests/core/object/script_test_helpers.h"

#include "tests/test_host/empty_object_table.h"
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ResourceLoaderTestAccess {
public:
	static HashMap<String, ResourceLoader::ThreadLoadTask *> &tasks() { return ResourceLoader::thread_load_tasks; }
	static Ref<ResourceFormatLoader> loader_at(int32_t p_index) { return ResourceLoader::loaders[p_index]; }
	static float task_progress(const String &p_path) {
		ResourceLoader::ThreadLoadLock lock;
		return ResourceLoader::_get_task_progress(p_path);
	}
};

namespace resource_loader_test {

// What the loads did, in order, from every thread.
struct LoadLog {
	std::mutex mutex;
	std::vector<std::string> entries;

	void add(const std::string &p_entry) {
		std::lock_guard<std::mutex> lock(mutex);
		entries.push_back(p_entry);
	}
	std::vector<std::string> get() {
		std::lock_guard<std::mutex> lock(mutex);
		return entries;
	}
	int index_of(const std::string &p_entry) {
		std::lock_guard<std::mutex> lock(mutex);
		for (size_t i = 0; i < entries.size(); i++) {
			if (entries[i] == p_entry) {
				return int(i);
			}
		}
		return -1;
	}
};

inline LoadLog &load_log() {
	static LoadLog log;
	return log;
}

// Loads wait at "gate" until the test opens it.
struct Gate {
	std::mutex mutex;
	std::condition_variable condition;
	bool open = true;
	int waiting = 0;

	void close() {
		std::lock_guard<std::mutex> lock(mutex);
		open = false;
	}
	void pass() {
		std::unique_lock<std::mutex> lock(mutex);
		waiting++;
		condition.notify_all();
		condition.wait(lock, [this] { return open; });
		waiting--;
	}
	void wait_for_waiters(int p_count) {
		std::unique_lock<std::mutex> lock(mutex);
		condition.wait(lock, [&] { return waiting >= p_count; });
	}
	void release() {
		std::lock_guard<std::mutex> lock(mutex);
		open = true;
		condition.notify_all();
	}
};

inline Gate &gate() {
	static Gate g;
	return g;
}

// Counts "changed" emissions it is connected to, and can start a load from a callback.
class ChangeCounter : public Object {
	VXCLASS(ChangeCounter, Object);

public:
	std::atomic<int> count{ 0 };
	void bump() { count++; }
	void load_probe() {
		Ref<Resource> probe = ResourceLoader::load("res://probe.testres");
		load_log().add(probe.is_valid() ? "probe-loaded" : "probe-failed");
	}
	Callable bump_callable() { return Callable(memnew((CallableCustomMethodPointer<ChangeCounter, void>)(this, &ChangeCounter::bump))); }
	Callable probe_callable() { return Callable(memnew((CallableCustomMethodPointer<ChangeCounter, void>)(this, &ChangeCounter::load_probe))); }
};

inline ChangeCounter *&change_counter() {
	static ChangeCounter *counter = nullptr;
	return counter;
}

inline std::vector<std::string> split_lines(const String &p_text) {
	std::vector<std::string> lines;
	std::string line;
	for (char c : std::string(p_text.utf8().get_data())) {
		if (c == '\n') {
			lines.push_back(line);
			line.clear();
		} else if (c != '\r') {
			line += c;
		}
	}
	if (!line.empty()) {
		lines.push_back(line);
	}
	return lines;
}

inline std::string to_std(const String &p_text) {
	return p_text.utf8().get_data();
}

class TestFormatLoader : public ResourceFormatLoader {
	VXCLASS(TestFormatLoader, ResourceFormatLoader);

public:
	String extension = "testres";
	String name = "first"; // Tells loaders apart in the log.
	bool give_up = false;  // Recognizes files but never loads them.

	Ref<Resource> load(const String &p_path, const String &p_original_path, Error *r_error, bool, std::atomic<float> *r_progress, CacheMode p_cache_mode) override {
		load_log().add(to_std(name) + ":begin:" + to_std(p_path) + (p_original_path != p_path ? "<" + to_std(p_original_path) : ""));
		if (give_up) {
			return Ref<Resource>();
		}
		Error err = OK;
		const String text = FileAccess::get_file_as_string(p_path, &err);
		if (err != OK) {
			if (r_error != nullptr) {
				*r_error = ERR_FILE_CANT_OPEN;
			}
			return Ref<Resource>();
		}
		String class_name = "TestLeafResource";
		std::vector<std::string> lines = split_lines(text);
		for (const std::string &line : lines) {
			if (line.rfind("class ", 0) == 0) {
				class_name = String::utf8(line.substr(6).c_str());
			}
		}
		Ref<Resource> res(Object::cast_to<Resource>(ClassDB::instantiate(class_name)));
		if (res.is_null()) {
			if (r_error != nullptr) {
				*r_error = ERR_CANT_CREATE;
			}
			return Ref<Resource>();
		}
		for (const std::string &line : lines) {
			const size_t space = line.find(' ');
			const std::string key = line.substr(0, space);
			const String arg = space == std::string::npos ? String() : String::utf8(line.substr(space + 1).c_str());
			if (key == "value") {
				res->set("value", arg.to_int());
			} else if (key == "dep" || key == "watch") {
				Error dep_error = OK;
				Ref<Resource> dep = ResourceLoader::load(arg, "", p_cache_mode, &dep_error);
				load_log().add("dep:" + to_std(arg) + ":" + std::to_string(int(dep_error)));
				if (dep.is_valid()) {
					Array items = res->get("items");
					items.push_back(Variant(dep.ptr()));
					res->set("items", items);
				}
				if (dep.is_valid() && key == "watch") {
					dep->connect_changed(change_counter()->bump_callable());
				}
			} else if (key == "fail") {
				if (r_error != nullptr) {
					*r_error = Error(arg.to_int());
				}
				return Ref<Resource>();
			} else if (key == "progress" && r_progress != nullptr) {
				*r_progress = float(arg.to_float());
			} else if (key == "gate") {
				gate().pass();
			} else if (key == "emit") {
				res->connect_changed(change_counter()->probe_callable());
				res->emit_changed();
			} else if (key == "probe") {
				std::thread other([] { ResourceLoader::is_shutting_down(); });
				other.join();
			}
		}
		load_log().add(to_std(name) + ":end:" + to_std(p_path));
		return res;
	}
	void get_recognized_extensions(List<String> *p_extensions) const override { p_extensions->push_back(extension); }
	bool handles_type(const String &p_type) const override { return ClassDB::is_parent_class(p_type, "Resource"); }
	String get_resource_type(const String &p_path) const override {
		if (!FileAccess::exists(p_path)) {
			return String();
		}
		for (const std::string &line : split_lines(FileAccess::get_file_as_string(p_path))) {
			if (line.rfind("class ", 0) == 0) {
				return String::utf8(line.substr(6).c_str());
			}
		}
		return "TestLeafResource";
	}
	void get_dependencies(const String &p_path, List<String> *p_dependencies, bool) override {
		for (const std::string &line : split_lines(FileAccess::get_file_as_string(p_path))) {
			if (line.rfind("dep ", 0) == 0) {
				p_dependencies->push_back(name + ":" + String::utf8(line.substr(4).c_str()));
			}
		}
	}
};

// Loads ".probescript" files as new ProbeScripts, each handed to `configure` first; counts
// the loads, so that a test can tell that nothing was loaded. A file named
// "broken.probescript" fails to load with ERR_FILE_CORRUPT.
class ProbeScriptFormatLoader : public ResourceFormatLoader {
	VXCLASS(ProbeScriptFormatLoader, ResourceFormatLoader);

public:
	std::function<void(script_test::ProbeScript *)> configure;
	std::atomic<int32_t> loads{ 0 };

	Ref<Resource> load(const String &p_path, const String &, Error *r_error, bool, std::atomic<float> *, CacheMode) override {
		loads++;
		if (p_path.get_file() == "broken.probescript") {
			if (r_error != nullptr) {
				*r_error = ERR_FILE_CORRUPT;
			}
			return Ref<Resource>();
		}
		Ref<script_test::ProbeScript> script;
		script.instantiate();
		if (configure) {
			configure(script.ptr());
		}
		if (r_error != nullptr) {
			*r_error = OK;
		}
		return script;
	}
	void get_recognized_extensions(List<String> *p_extensions) const override { p_extensions->push_back("probescript"); }
	bool handles_type(const String &p_type) const override { return p_type == "Script" || p_type == "ProbeScript"; }
	String get_resource_type(const String &p_path) const override { return p_path.ends_with(".probescript") ? "ProbeScript" : ""; }
};

// Project settings for the tests: the resource folder, and any value by name.
struct TestSettings {
	static std::filesystem::path &folder() {
		static std::filesystem::path value;
		return value;
	}
	static Dictionary &values() {
		static Dictionary v;
		return v;
	}
	static String resource_path() { return String::utf8(folder().generic_u8string().c_str()); }
	static String globalize(const String &p_path) {
		if (p_path.begins_with("res://")) {
			return resource_path().path_join(p_path.substr(6));
		}
		return p_path;
	}
	static bool has_setting(const String &p_name) { return values().has(p_name); }
	static Variant get_setting(const String &p_name) { return values().get(p_name, Variant()); }
};

class ResourceLoaderTest : public testing::Test {
protected:
	// The start-up's loaders and resource id map step aside: the tests own the loader list
	// and the id table.
	WithEmptyObjectTable core_objects_aside;
	OS::ProjectSettingsAccess saved_settings;
	WorkerThreadPool *pool = nullptr;
	Ref<TestFormatLoader> loader;
	ChangeCounter *counter = nullptr;

	void SetUp() override {
		saved_settings = OS::get_project_settings_access();
		TestSettings::folder() = std::filesystem::temp_directory_path() / ("vexon_loader_test_" + std::to_string(uintptr_t(this)));
		std::filesystem::create_directories(TestSettings::folder());
		TestSettings::values() = Dictionary();
		OS::ProjectSettingsAccess settings;
		settings.get_resource_path = &TestSettings::resource_path;
		settings.globalize_path = &TestSettings::globalize;
		settings.has_setting = &TestSettings::has_setting;
		settings.get_setting = &TestSettings::get_setting;
		OS::set_project_settings_access(settings);

		ClassDB::register_class<TestLeafResource>();
		ClassDB::register_class<TestHolderResource>();
		ClassDB::register_class<TestFormatLoader>();
		pool = memnew(WorkerThreadPool);
		pool->init(4);
		counter = memnew(ChangeCounter);
		change_counter() = counter;
		load_log().entries.clear();
		gate().release();
		loader.instantiate();
		ResourceLoader::add_resource_format_loader(loader);
	}
	void TearDown() override {
		gate().release();
		ResourceLoader::shutdown_threaded_loads();
		while (ResourceLoader::get_loader_count() > 0) {
			remove_loader_at(0);
		}
		ResourceLoader::clear_locale_remaps();
		ResourceLoader::clear_remapped_paths();
		ResourceLoader::set_locale_functions(nullptr, nullptr);
		pool->leave_script_languages();
		memdelete(pool);
		change_counter() = nullptr;
		memdelete(counter);
		OS::set_project_settings_access(saved_settings);
		std::error_code ec;
		std::filesystem::remove_all(TestSettings::folder(), ec);
	}
	static void remove_loader_at(int32_t p_index) {
		ResourceLoader::remove_resource_format_loader(ResourceLoaderTestAccess::loader_at(p_index));
	}
	void write(const std::string &p_name, const std::string &p_text) {
		const std::filesystem::path file = TestSettings::folder() / p_name;
		std::filesystem::create_directories(file.parent_path());
		std::ofstream out(file, std::ios::binary);
		out << p_text;
	}
};

} // namespace resource_loader_test
