// The JPEG module's registration: one loader, kept alive here between initialise and
// uninitialise. The Image hooks it installs stay set afterwards, since they hold no state.

#include "modules/jpg/register_types.h"

#include "modules/jpg/image_loader_jpegd.h"

namespace {

Ref<ImageLoaderJPG> jpg_loader;

} // namespace

void initialize_jpg_module(ModuleInitializationLevel p_level) {
	if (p_level != MODULE_INITIALIZATION_LEVEL_SCENE) {
		return;
	}
	jpg_loader.instantiate();
	ImageLoader::add_format_loader(jpg_loader);
}

void uninitialize_jpg_module(ModuleInitializationLevel p_level) {
	if (p_level != MODULE_INITIALIZATION_LEVEL_SCENE) {
		return;
	}
	ImageLoader::remove_format_loader(jpg_loader);
	jpg_loader.unref();
}
