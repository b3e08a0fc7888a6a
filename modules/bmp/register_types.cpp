// The BMP module's registration: one loader, kept alive here between initialise and
// uninitialise. The Image hook it installs stays set afterwards, since it holds no state.

#include "modules/bmp/register_types.h"

#include "modules/bmp/image_loader_bmp.h"

namespace {

Ref<ImageLoaderBMP> bmp_loader;

} // namespace

void initialize_bmp_module(ModuleInitializationLevel p_level) {
	if (p_level != MODULE_INITIALIZATION_LEVEL_SCENE) {
		return;
	}
	bmp_loader.instantiate();
	ImageLoader::add_format_loader(bmp_loader);
}

void uninitialize_bmp_module(ModuleInitializationLevel p_level) {
	if (p_level != MODULE_INITIALIZATION_LEVEL_SCENE) {
		return;
	}
	ImageLoader::remove_format_loader(bmp_loader);
	bmp_loader.unref();
}
