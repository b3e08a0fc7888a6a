// The DDS module's registration: one loader, kept alive here between initialise and
// uninitialise, appended to the resource loaders.

#include "modules/dds/register_types.h"

#include "core/io/resource_loader.h"
#include "modules/dds/texture_loader_dds.h"

namespace {

Ref<ResourceFormatDDS> resource_loader_dds;

} // namespace

void initialize_dds_module(ModuleInitializationLevel p_level) {
	if (p_level != MODULE_INITIALIZATION_LEVEL_SCENE) {
		return;
	}
	resource_loader_dds.instantiate();
	ResourceLoader::add_resource_format_loader(resource_loader_dds);
}

void uninitialize_dds_module(ModuleInitializationLevel p_level) {
	if (p_level != MODULE_INITIALIZATION_LEVEL_SCENE) {
		return;
	}
	ResourceLoader::remove_resource_format_loader(resource_loader_dds);
	resource_loader_dds.unref();
}
