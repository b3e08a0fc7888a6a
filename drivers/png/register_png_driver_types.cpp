// The PNG driver's registration: one loader and one saver, kept alive here between
// register and unregister. The Image hooks they install stay set after unregistering,
// since the hooks hold no state.

#include "drivers/png/register_png_driver_types.h"

#include "drivers/png/image_loader_png.h"
#include "drivers/png/resource_saver_png.h"

namespace {

Ref<ImageLoaderPNG> image_loader_png;
Ref<ResourceSaverPNG> resource_saver_png;

} // namespace

void register_png_driver_types() {
	image_loader_png.instantiate();
	ImageLoader::add_format_loader(image_loader_png);

	resource_saver_png.instantiate();
	ResourceSaver::add_resource_format_saver(resource_saver_png);
}

void unregister_png_driver_types() {
	ImageLoader::remove_format_loader(image_loader_png);
	image_loader_png.unref();

	ResourceSaver::remove_resource_format_saver(resource_saver_png);
	resource_saver_png.unref();
}
