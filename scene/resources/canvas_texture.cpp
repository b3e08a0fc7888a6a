// CanvasTexture: every setter stores, sends its one server operation and announces the
// change; an unchanged value sends nothing. The size, alpha and image queries answer for the
// diffuse texture (a 1 × 1 opaque-less texture without one).

#include "scene/resources/canvas_texture.h"

#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"
#include "scene/main/canvas_item_enum_casts.h"
#include "servers/rendering_server.h"

namespace {
// Turns an unset texture into an empty RID, so assigning no texture clears the channel on the
// server by the same call that fills it.
RID canvas_texture_channel_rid(const Ref<Texture2D> &p_texture) {
	return p_texture.is_valid() ? p_texture->get_rid() : RID();
}
} // namespace

// Only the RID goes to the server, while the Ref stored here keeps the texture itself alive for as
// long as the channel uses it. The member and the server are both updated before the change is
// announced, so a listener that reads back sees the new state.
void CanvasTexture::set_diffuse_texture(const Ref<Texture2D> &p_diffuse) {
	// The cast succeeds for every CanvasTexture, not just this one, so no canvas texture can
	// become a channel of another and nesting or cycles cannot arise. A refused call leaves the
	// current texture in place.
	ERR_FAIL_COND_MSG(Object::cast_to<CanvasTexture>(p_diffuse.ptr()) != nullptr, "Can't self-assign a CanvasTexture");
	// Compares which texture is referenced, not its pixels: assigning the same object again after
	// editing it sends nothing.
	if (diffuse_texture == p_diffuse) {
		return;
	}
	diffuse_texture = p_diffuse;
	RenderingServer::get_singleton()->canvas_texture_set_channel(canvas_texture, RenderingServer::CANVAS_TEXTURE_CHANNEL_DIFFUSE, canvas_texture_channel_rid(diffuse_texture));
	emit_changed();
}

void CanvasTexture::set_normal_texture(const Ref<Texture2D> &p_normal) {
	ERR_FAIL_COND_MSG(Object::cast_to<CanvasTexture>(p_normal.ptr()) != nullptr, "Can't self-assign a CanvasTexture");
	if (normal_texture == p_normal) {
		return;
	}
	normal_texture = p_normal;
	RenderingServer::get_singleton()->canvas_texture_set_channel(canvas_texture, RenderingServer::CANVAS_TEXTURE_CHANNEL_NORMAL, canvas_texture_channel_rid(normal_texture));
	emit_changed();
}

void CanvasTexture::set_specular_texture(const Ref<Texture2D> &p_specular) {
	ERR_FAIL_COND_MSG(Object::cast_to<CanvasTexture>(p_specular.ptr()) != nullptr, "Can't self-assign a CanvasTexture");
	if (specular_texture == p_specular) {
		return;
	}
	specular_texture = p_specular;
	RenderingServer::get_singleton()->canvas_texture_set_channel(canvas_texture, RenderingServer::CANVAS_TEXTURE_CHANNEL_SPECULAR, canvas_texture_channel_rid(specular_texture));
	emit_changed();
}

// Color and shininess travel in one server operation, so a change to either sends the stored value
// of the other along with it.
void CanvasTexture::set_specular_color(const Color &p_color) {
	if (specular_color == p_color) {
		return;
	}
	specular_color = p_color;
	RenderingServer::get_singleton()->canvas_texture_set_shading_parameters(canvas_texture, specular_color, specular_shininess);
	emit_changed();
}

// The value is stored as given. The 0 to 1 range in the property hint below guides the editor and
// does not clamp calls from code.
void CanvasTexture::set_specular_shininess(float p_shininess) {
	if (specular_shininess == p_shininess) {
		return;
	}
	specular_shininess = p_shininess;
	RenderingServer::get_singleton()->canvas_texture_set_shading_parameters(canvas_texture, specular_color, specular_shininess);
	emit_changed();
}

void CanvasTexture::set_texture_filter(CanvasItem::TextureFilter p_filter) {
	// The server knows only its own values: anything else is refused, not forwarded.
	ERR_FAIL_INDEX(p_filter, CanvasItem::TEXTURE_FILTER_MAX);
	if (texture_filter == p_filter) {
		return;
	}
	texture_filter = p_filter;
	// The cast carries the number over unchanged, so both enums must list their filters in the
	// same order; the repeat setter relies on the same match.
	RenderingServer::get_singleton()->canvas_texture_set_texture_filter(canvas_texture, RenderingServer::CanvasItemTextureFilter(texture_filter));
	emit_changed();
}

void CanvasTexture::set_texture_repeat(CanvasItem::TextureRepeat p_repeat) {
	ERR_FAIL_INDEX(p_repeat, CanvasItem::TEXTURE_REPEAT_MAX);
	if (texture_repeat == p_repeat) {
		return;
	}
	texture_repeat = p_repeat;
	RenderingServer::get_singleton()->canvas_texture_set_texture_repeat(canvas_texture, RenderingServer::CanvasItemTextureRepeat(texture_repeat));
	emit_changed();
}

// The fallback of 1 keeps the size non-zero when there is no diffuse texture, even if a normal or
// specular texture is set.
int32_t CanvasTexture::get_width() const {
	return diffuse_texture.is_valid() ? diffuse_texture->get_width() : 1;
}

int32_t CanvasTexture::get_height() const {
	return diffuse_texture.is_valid() ? diffuse_texture->get_height() : 1;
}

// Without a diffuse texture both this and has_alpha answer false, so false here does not imply
// that the texture has alpha.
bool CanvasTexture::is_pixel_opaque(int32_t p_x, int32_t p_y) const {
	return diffuse_texture.is_valid() && diffuse_texture->is_pixel_opaque(p_x, p_y);
}

bool CanvasTexture::has_alpha() const {
	return diffuse_texture.is_valid() && diffuse_texture->has_alpha();
}

// Callers must be ready for an empty Ref, which is the answer when no diffuse texture is set.
Ref<Image> CanvasTexture::get_image() const {
	return diffuse_texture.is_valid() ? diffuse_texture->get_image() : Ref<Image>();
}

void CanvasTexture::_bind_methods() {
	const StringName canvas_texture_class = get_class_static();
	ClassDB::bind_method("set_diffuse_texture", &CanvasTexture::set_diffuse_texture);
	ClassDB::bind_method("get_diffuse_texture", &CanvasTexture::get_diffuse_texture);
	ClassDB::bind_method("set_normal_texture", &CanvasTexture::set_normal_texture);
	ClassDB::bind_method("get_normal_texture", &CanvasTexture::get_normal_texture);
	ClassDB::bind_method("set_specular_texture", &CanvasTexture::set_specular_texture);
	ClassDB::bind_method("get_specular_texture", &CanvasTexture::get_specular_texture);
	ClassDB::bind_method("set_specular_color", &CanvasTexture::set_specular_color);
	ClassDB::bind_method("get_specular_color", &CanvasTexture::get_specular_color);
	ClassDB::bind_method("set_specular_shininess", &CanvasTexture::set_specular_shininess);
	ClassDB::bind_method("get_specular_shininess", &CanvasTexture::get_specular_shininess);
	ClassDB::bind_method("set_texture_filter", &CanvasTexture::set_texture_filter);
	ClassDB::bind_method("get_texture_filter", &CanvasTexture::get_texture_filter);
	ClassDB::bind_method("set_texture_repeat", &CanvasTexture::set_texture_repeat);
	ClassDB::bind_method("get_texture_repeat", &CanvasTexture::get_texture_repeat);

	// Builds the accessor names from the property name: "specular_color" gives
	// "set_specular_color" and "get_specular_color". A property added here therefore needs methods
	// bound above under exactly those names.
	const auto property = [&](Variant::Type p_type, const char *p_name, PropertyHint p_hint, const char *p_hint_string) {
		ClassDB::add_property(canvas_texture_class, PropertyInfo(p_type, p_name, p_hint, p_hint_string, PROPERTY_USAGE_DEFAULT), String("set_") + p_name, String("get_") + p_name);
	};
	// Each group is added just before its properties, and their names start with its prefix; keep
	// both when adding or moving a property.
	ClassDB::add_property_group(canvas_texture_class, "Diffuse", "diffuse_");
	property(Variant::OBJECT, "diffuse_texture", PROPERTY_HINT_RESOURCE_TYPE, "Texture2D");
	ClassDB::add_property_group(canvas_texture_class, "NormalMap", "normal_");
	property(Variant::OBJECT, "normal_texture", PROPERTY_HINT_RESOURCE_TYPE, "Texture2D");
	ClassDB::add_property_group(canvas_texture_class, "Specular", "specular_");
	property(Variant::OBJECT, "specular_texture", PROPERTY_HINT_RESOURCE_TYPE, "Texture2D");
	property(Variant::COLOR, "specular_color", PROPERTY_HINT_COLOR_NO_ALPHA, "");
	property(Variant::FLOAT, "specular_shininess", PROPERTY_HINT_RANGE, "0,1,0.01");
	ClassDB::add_property_group(canvas_texture_class, "Texture", "texture_");
	// The entries stand for the values 0, 1, 2 and so on, so their order must follow the enum:
	// picking "Linear" passes 2 to the setter. The repeat list below works alike, with "Mirror" as
	// 3.
	property(Variant::INT, "texture_filter", PROPERTY_HINT_ENUM, "Inherit,Nearest,Linear,Nearest Mipmap,Linear Mipmap,Nearest Mipmap Anisotropic,Linear Mipmap Anisotropic");
	property(Variant::INT, "texture_repeat", PROPERTY_HINT_ENUM, "Inherit,Disabled,Enabled,Mirror");
}

CanvasTexture::CanvasTexture() {
	// Without a rendering server the object is still created, but its RID stays unset, and the
	// destructor then has nothing to free.
	if (RenderingServer::get_singleton() != nullptr) {
		canvas_texture = RenderingServer::get_singleton()->canvas_texture_create();
	}
}

CanvasTexture::~CanvasTexture() {
	if (canvas_texture.is_valid()) {
		if (RenderingServer::get_singleton() == nullptr) {
			// A server that has gone before this object is reported, not fatal: the references
			// below are still released.
			ERR_PRINT("Parameter \"RenderingServer::get_singleton()\" is null.");
		} else {
			RenderingServer::get_singleton()->free_rid(canvas_texture);
		}
	}
	// The channels are released only after the server's canvas texture is freed, so it never
	// refers to a texture that dropping the last reference here has destroyed.
	specular_texture.unref();
	normal_texture.unref();
	diffuse_texture.unref();
}
