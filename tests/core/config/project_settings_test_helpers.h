#pragma once
// A fresh ProjectSettings for one test, and the fields that project setup would set.

#include "core/config/project_settings.h"
#include "core/object/class_db.h"

class ProjectSettingsTestAccess {
public:
	static void set_resource_folder(ProjectSettings *p_settings, const String &p_folder) { p_settings->resource_folder = p_folder; }
};

// The store exists for the guard's lifetime; the class is registered so that scripts' calls
// reach its bindings.
class WithProjectSettings {
	ProjectSettings *settings;

public:
	WithProjectSettings() {
		ClassDB::register_abstract_class<ProjectSettings>();
		settings = memnew(ProjectSettings);
	}
	~WithProjectSettings() { memdelete(settings); }
	WithProjectSettings(const WithProjectSettings &) = delete;
	WithProjectSettings &operator=(const WithProjectSettings &) = delete;

	ProjectSettings *operator->() const { return settings; }
	ProjectSettings *get() const { return settings; }
};
