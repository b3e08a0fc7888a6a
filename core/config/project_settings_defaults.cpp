// The settings that belong to the core, defined by the store's constructor.

#include "core/config/project_settings.h"

void ProjectSettings::_register_core_defaults() {
	add_hidden_prefix("input/");
}
