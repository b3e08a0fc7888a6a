// The TGA module's registration: one loader, kept alive here between initialise and
// uninitialise. The Image hook it installs stays set afterwards, since it holds no state.

#include "modules/tga/register_types.h"

#include "modules/tga/image_loader_tga.h"

namespace {

Ref<ImageLoaderTGA> tga_loader;

} // namespace

void initialize_tga_module(ModuleInitializationLevel p_level) {
	if (p_level != MODULE_INITIALIZATION_LEVEL_SCENE) {
		return;
	}
	tga_loader.instantiate();
	ImageLoader::add_format_loader(tga_loader);
}

void uninitialize_tga_module(ModuleInitializationLevel p_level) {
	if (p_level != MODULE_INITIALIZATION_LEVEL_SCENE) {
		return;
	}
	ImageLoader::remove_format_loader(tga_loader);
	tga_loader.unref();
}
