#pragma once
// Fixtures for the tests of the project settings: a fresh store for one test (only one may
// exist at a time), the fields that project setup would set, project files written by the
// engine's own saver, and guards that set the executable path and the working folder for a
// test and put them back afterwards.

#include "core/config/project_settings.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/os/os.h"
#include "tests/core/io/dir_access_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

// Runs the "settings_changed" emissions that writes queued on the main message queue, so
// that no call into a store outlives it and later tests find the queue empty.
inline void flush_settings_changes() {
	CallQueue *queue = MessageQueue::get_main_singleton();
	if (queue != nullptr) {
		queue->flush();
	}
}

class ProjectSettingsTestAccess {
public:
	static void set_resource_folder(ProjectSettings *p_settings, const String &p_folder) { p_settings->resource_folder = p_folder; }
};

// The store exists for the guard's lifetime; the class is registered so that scripts' calls
// reach its bindings. Its change announcements go to a queue of the guard's own, so that
// none is left in the main queue for a later test to run after the store is gone.
class WithProjectSettings {
	CallQueue changes;
	CallQueue *previous_queue;
	ProjectSettings *settings;

public:
	WithProjectSettings() :
		previous_queue(MessageQueue::get_singleton() == MessageQueue::get_main_singleton() ? nullptr : MessageQueue::get_singleton()) {
		MessageQueue::set_thread_call_queue(&changes);
		ClassDB::register_abstract_class<ProjectSettings>();
		settings = memnew(ProjectSettings);
	}
	~WithProjectSettings() {
		memdelete(settings);
		changes.clear();
		MessageQueue::set_thread_call_queue(previous_queue);
	}
	// Runs the announcements queued since the last flush.
	void flush_changes() { changes.flush(); }
	WithProjectSettings(const WithProjectSettings &) = delete;
	WithProjectSettings &operator=(const WithProjectSettings &) = delete;

	ProjectSettings *operator->() const { return settings; }
	ProjectSettings *get() const { return settings; }
};

namespace project_settings_test_helpers {

inline std::string ps_std(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

// Whether any captured report carries the text, as its message or, for a report without
// one (ERR_PRINT), as its error.
inline bool has_report(const ErrorCapture &p_errors, const String &p_text) {
	const std::string text = ps_std(p_text);
	for (const CapturedReport &report : p_errors.reports()) {
		if (report.message == text || (report.message.empty() && report.error == text)) {
			return true;
		}
	}
	return false;
}

// One settings store at a time; reset() ends it so that the next can start.
class SettingsSlot {
	std::unique_ptr<ProjectSettings> settings;

public:
	ProjectSettings &fresh() {
		reset();
		settings = std::make_unique<ProjectSettings>();
		return *settings;
	}
	ProjectSettings &operator*() { return *settings; }
	ProjectSettings *operator->() { return settings.get(); }
	void reset() {
		flush_settings_changes();
		settings.reset();
	}
	~SettingsSlot() { reset(); }
};

// Writes a project file of the given custom values with the saver under test. The store must
// be the only one alive; what it holds is not written.
inline void write_project(ProjectSettings &p_settings, const String &p_path, const HashMap<String, Variant> &p_values,
		const Vector<String> &p_features = Vector<String>()) {
	ASSERT_EQ(p_settings.save_custom(p_path, p_values, p_features, false), OK) << ps_std(p_path);
}

// Sets the OS layer's executable path for one scope.
class WithExecutablePath {
	String previous = OS::get_singleton()->get_executable_path();

public:
	explicit WithExecutablePath(const String &p_path) {
		OS::get_singleton()->set_cmdline(p_path.utf8().get_data(), List<String>(), List<String>());
	}
	~WithExecutablePath() {
		OS::get_singleton()->set_cmdline(previous.utf8().get_data(), List<String>(), List<String>());
	}
	WithExecutablePath(const WithExecutablePath &) = delete;
	WithExecutablePath &operator=(const WithExecutablePath &) = delete;
};

// Makes a folder the process's working folder for one scope.
class WithWorkingFolder {
	std::filesystem::path previous = std::filesystem::current_path();

public:
	explicit WithWorkingFolder(const String &p_folder) { std::filesystem::current_path(test_fs_path(p_folder)); }
	~WithWorkingFolder() { std::filesystem::current_path(previous); }
	WithWorkingFolder(const WithWorkingFolder &) = delete;
	WithWorkingFolder &operator=(const WithWorkingFolder &) = delete;
};

} // namespace project_settings_test_helpers
