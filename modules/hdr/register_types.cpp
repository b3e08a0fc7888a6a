// The HDR module's registration: one loader, kept alive here between initialise and
// uninitialise.

#include "modules/hdr/register_types.h"

#include "modules/hdr/image_loader_hdr.h"

namespace {

Ref<ImageLoaderHDR> hdr_loader;

} // namespace

void initialize_hdr_module(ModuleInitializationLevel p_level) {
	if (p_level != MODULE_INITIALIZATION_LEVEL_SCENE) {
		return;
	}
	hdr_loader.instantiate();
	ImageLoader::add_format_loader(hdr_loader);
}

void uninitialize_hdr_module(ModuleInitializationLevel p_level) {
	if (p_level != MODULE_INITIALIZATION_LEVEL_SCENE) {
		return;
	}
	ImageLoader::remove_format_loader(hdr_loader);
	hdr_loader.unref();
}
