// The boot splash: a picture over a background colour that the rendering server shows while
// the rest of start-up runs. The project names the picture; without one (or when it does not
// load) the engine's own splash is shown, drawn here in code: a plain emblem on the
// background, never scaled and always filtered. The background applies to the splash only:
// the game's viewports get the project's default clear colour afterwards.

#include "core/config/project_settings.h"
#include "core/io/image.h"
#include "core/io/image_loader.h"
#include "core/io/resource_uid.h"
#include "main/main_state.h"
#include "servers/rendering_server.h"

#include <cstring>

namespace {

// The engine's splash: 800 x 600, transparent but for a ring and a bar in the middle, so
// that the background colour shows around them.
Ref<Image> make_built_in_splash() {
	constexpr int32_t width = 800;
	constexpr int32_t height = 600;
	static const uint8_t ink[4] = { 222, 227, 235, 255 };
	static const uint8_t accent[4] = { 89, 158, 242, 255 };
	Vector<uint8_t> pixels;
	pixels.resize(int64_t(width) * height * 4);
	uint8_t *write = pixels.ptrw();
	memset(write, 0, size_t(pixels.size()));
	for (int32_t y = 0; y < height; y++) {
		for (int32_t x = 0; x < width; x++) {
			const int32_t dx = x - width / 2;
			const int32_t dy = y - height / 2 + 30;
			const int32_t distance_squared = dx * dx + dy * dy;
			const uint8_t *colour = nullptr;
			if (distance_squared >= 90 * 90 && distance_squared <= 110 * 110) {
				colour = ink;
			} else if (y >= height / 2 + 120 && y < height / 2 + 128 && dx >= -110 && dx < 110) {
				colour = accent;
			}
			if (colour != nullptr) {
				memcpy(write + (int64_t(y) * width + x) * 4, colour, 4);
			}
		}
	}
	return Image::create_from_data(width, height, false, Image::FORMAT_RGBA8, pixels);
}

} // namespace

void main_internal::setup_boot_logo() {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	const bool show_logo = settings->global_def("application/boot_splash/show_image", true, false, false, true);
	const bool fullsize = settings->global_def("application/boot_splash/fullsize", true, false, false, true);
	const bool use_filter = settings->global_def("application/boot_splash/use_filter", true, false, false, true);
	String boot_logo_path = settings->global_def_with_info(PropertyInfo(Variant::STRING, "application/boot_splash/image", PROPERTY_HINT_FILE, "*.png"), "", false, false, true);

	if (boot_logo_path.begins_with("uid://")) {
		const ResourceUID *uids = ResourceUID::get_singleton();
		const ResourceUID::ID id = uids != nullptr ? uids->text_to_id(boot_logo_path) : ResourceUID::INVALID_ID;
		boot_logo_path = uids != nullptr && uids->has_id(id) ? uids->get_id_path(id).strip_edges() : String();
	}

	Ref<Image> boot_logo;
	if (!show_logo) {
		boot_logo = Image::create_empty(1, 1, false, Image::FORMAT_RGBA8);
		boot_logo->set_pixel(0, 0, Color(0, 0, 0, 0));
	} else if (!boot_logo_path.is_empty()) {
		boot_logo.instantiate();
		const Error load_error = ImageLoader::load_image(boot_logo_path, boot_logo);
		if (load_error != OK) {
			const String reason = boot_logo_path.ends_with(".png") ? String() : String("The only supported format is PNG.");
			ERR_PRINT("Non-existing or invalid boot splash at '" + boot_logo_path + "'. " + reason + " Loading default splash.");
			boot_logo.unref();
		}
	}

	RenderingServer *rendering = RenderingServer::get_singleton();
	const Color background = settings->get_setting_with_override("application/boot_splash/bg_color");
	if (boot_logo.is_valid()) {
		rendering->set_boot_image(boot_logo, background, fullsize, use_filter);
	} else {
		rendering->set_default_clear_color(background);
		rendering->set_boot_image(make_built_in_splash(), background, false, true);
	}
	rendering->set_default_clear_color(settings->get_setting_with_override("rendering/environment/defaults/default_clear_color"));
}
