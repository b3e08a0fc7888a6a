// The WebP module's registration: one loader and one saver, kept alive here between
// initialise and uninitialise. The Image hooks they install stay set afterwards, since the
// hooks hold no state.

#include "modules/webp/register_types.h"

#include "modules/webp/image_loader_webp.h"
#include "modules/webp/resource_saver_webp.h"

namespace {

Ref<ImageLoaderWebP> webp_loader;
Ref<ResourceSaverWebP> webp_saver;

} // namespace

void initialize_webp_module(ModuleInitializationLevel p_level) {
	if (p_level != MODULE_INITIALIZATION_LEVEL_SCENE) {
		return;
	}
	webp_loader.instantiate();
	ImageLoader::add_format_loader(webp_loader);

	webp_saver.instantiate();
	ResourceSaver::add_resource_format_saver(webp_saver);
}

void uninitialize_webp_module(ModuleInitializationLevel p_level) {
	if (p_level != MODULE_INITIALIZATION_LEVEL_SCENE) {
		return;
	}
	ImageLoader::remove_format_loader(webp_loader);
	webp_loader.unref();

	ResourceSaver::remove_resource_format_saver(webp_saver);
	webp_saver.unref();
}
