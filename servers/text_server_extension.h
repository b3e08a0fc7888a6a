/*
 * Gives each pure virtual operation of TextServer a body that does nothing: setters drop their
 * arguments, creators return an empty handle, and queries return zero, false, null, -1 or an empty
 * container. No state is kept, so the answers depend neither on earlier calls nor on the order of
 * calls. The answers fit together, so a caller that follows the counts and results never reaches a
 * null glyph pointer. Support data and cleanup keep the bodies they have in TextServer.
 */
#pragma once
// TextServerExtension: the text server that script and native-extension classes derive
// from. Its operations answer as an empty server would until a derived class overrides them;
// the forwarding to script implementations comes with the extension wrappers.

#include "servers/text_server.h"

// Can be instantiated as it stands, so a derived class overrides only what it supports. The bodies
// do not call each other, so operations that belong together, such as a glyph pointer and its
// count, must be overridden together.
class TextServerExtension : public TextServer {
	VXCLASS(TextServerExtension, TextServer);

public:
	// Must agree with get_features, whose 0 has no feature bit set; a derived class that overrides
	// one has to override the other.
	bool has_feature(Feature) const override { return false; }
	// Derived servers should give a name of their own, since the manager's find_interface returns
	// the first server whose name matches.
	String get_name() const override { return String(); }
	int64_t get_features() const override { return 0; }
	void free_rid(const RID &) override {}
	bool has(const RID &) override { return false; }
	// An empty handle tells the caller that no font was made; has() answers false for it, as for
	// any other handle.
	RID create_font() override { return RID(); }
	void font_set_fixed_size(const RID &, int64_t) override {}
	int64_t font_get_fixed_size(const RID &) const override { return 0; }
	void font_set_fixed_size_scale_mode(const RID &, FixedSizeScaleMode) override {}
	// The value 0 is FIXED_SIZE_SCALE_DISABLE, the first enumerator.
	FixedSizeScaleMode font_get_fixed_size_scale_mode(const RID &) const override { return FixedSizeScaleMode(0); }
	TypedArray<Vector2i> font_get_size_cache_list(const RID &) const override { return TypedArray<Vector2i>(); }
	void font_clear_size_cache(const RID &) override {}
	void font_remove_size_cache(const RID &, const Vector2i &) override {}
	void font_set_ascent(const RID &, int64_t, double) override {}
	// The metrics answer zero, so a caller that divides by one of them must check it first.
	double font_get_ascent(const RID &, int64_t) const override { return 0.0; }
	void font_set_descent(const RID &, int64_t, double) override {}
	double font_get_descent(const RID &, int64_t) const override { return 0.0; }
	void font_set_underline_position(const RID &, int64_t, double) override {}
	double font_get_underline_position(const RID &, int64_t) const override { return 0.0; }
	void font_set_underline_thickness(const RID &, int64_t, double) override {}
	double font_get_underline_thickness(const RID &, int64_t) const override { return 0.0; }
	void font_set_scale(const RID &, int64_t, double) override {}
	double font_get_scale(const RID &, int64_t) const override { return 0.0; }
	// With a count of 0, a loop over the textures ends before it asks for an image, which would be
	// a null reference.
	int64_t font_get_texture_count(const RID &, const Vector2i &) const override { return 0; }
	void font_clear_textures(const RID &, const Vector2i &) override {}
	void font_remove_texture(const RID &, const Vector2i &, int64_t) override {}
	void font_set_texture_image(const RID &, const Vector2i &, int64_t, const Ref<Image> &) override {}
	Ref<Image> font_get_texture_image(const RID &, const Vector2i &, int64_t) const override { return Ref<Image>(); }
	PackedInt32Array font_get_glyph_list(const RID &, const Vector2i &) const override { return PackedInt32Array(); }
	void font_clear_glyphs(const RID &, const Vector2i &) override {}
	void font_remove_glyph(const RID &, const Vector2i &, int64_t) override {}
	Vector2 font_get_glyph_advance(const RID &, int64_t, int64_t) const override { return Vector2(); }
	void font_set_glyph_advance(const RID &, int64_t, int64_t, const Vector2 &) override {}
	Vector2 font_get_glyph_offset(const RID &, const Vector2i &, int64_t) const override { return Vector2(); }
	void font_set_glyph_offset(const RID &, const Vector2i &, int64_t, const Vector2 &) override {}
	Vector2 font_get_glyph_size(const RID &, const Vector2i &, int64_t) const override { return Vector2(); }
	void font_set_glyph_size(const RID &, const Vector2i &, int64_t, const Vector2 &) override {}
	Rect2 font_get_glyph_uv_rect(const RID &, const Vector2i &, int64_t) const override { return Rect2(); }
	void font_set_glyph_uv_rect(const RID &, const Vector2i &, int64_t, const Rect2 &) override {}
	// Zero would also be a real index, so it does not show that the glyph has no texture; the
	// texture count of 0 does.
	int64_t font_get_glyph_texture_idx(const RID &, const Vector2i &, int64_t) const override { return 0; }
	void font_set_glyph_texture_idx(const RID &, const Vector2i &, int64_t, int64_t) override {}
	RID font_get_glyph_texture_rid(const RID &, const Vector2i &, int64_t) const override { return RID(); }
	Vector2 font_get_glyph_texture_size(const RID &, const Vector2i &, int64_t) const override { return Vector2(); }
	// Each character maps to glyph 0 and each glyph back to character 0, so neither answer proves
	// a match. font_has_char is the call that says a character is missing.
	int64_t font_get_glyph_index(const RID &, int64_t, int64_t, int64_t) const override { return 0; }
	int64_t font_get_char_from_glyph_index(const RID &, int64_t, int64_t) const override { return 0; }
	bool font_has_char(const RID &, int64_t) const override { return false; }
	String font_get_supported_chars(const RID &) const override { return String(); }
	PackedInt32Array font_get_supported_glyphs(const RID &) const override { return PackedInt32Array(); }
	void font_draw_glyph(const RID &, const RID &, int64_t, const Vector2 &, int64_t, const Color &, float) const override {}
	void font_draw_glyph_outline(const RID &, const RID &, int64_t, int64_t, const Vector2 &, int64_t, const Color &, float) const override {}
	// The defaults declared in TextServer are not repeated, so a call through this type must pass
	// both arguments.
	RID create_shaped_text(Direction, Orientation) override { return RID(); }
	void shaped_text_clear(const RID &) override {}
	int64_t shaped_get_span_count(const RID &) const override { return 0; }
	Variant shaped_get_span_meta(const RID &, int64_t) const override { return Variant(); }
	Variant shaped_get_span_embedded_object(const RID &, int64_t) const override { return Variant(); }
	void shaped_set_span_update_font(const RID &, int64_t, const TypedArray<RID> &, int64_t, const Dictionary &) override {}
	// False means that nothing was taken in. The span count above stays 0 to match, whatever was
	// passed.
	bool shaped_text_add_string(const RID &, const String &, const TypedArray<RID> &, int64_t, const Dictionary &, const String &, const Variant &) override { return false; }
	bool shaped_text_add_object(const RID &, const Variant &, const Size2 &, InlineAlignment, int64_t, double) override { return false; }
	bool shaped_text_resize_object(const RID &, const Variant &, const Size2 &, InlineAlignment, double) override { return false; }
	RID shaped_text_substr(const RID &, int64_t, int64_t) const override { return RID(); }
	RID shaped_text_get_parent(const RID &) const override { return RID(); }
	// Fails each time, and shaped_text_is_ready stays false with it, so a caller must stop at the
	// first failure: a loop that shapes again until the text is ready would not end.
	bool shaped_text_shape(const RID &) override { return false; }
	bool shaped_text_is_ready(const RID &) const override { return false; }
	// Null goes with the glyph count of 0: a loop up to the count does not touch the pointer.
	const Glyph *shaped_text_get_glyphs(const RID &) const override { return nullptr; }
	const Glyph *shaped_text_sort_logical(const RID &) override { return nullptr; }
	int64_t shaped_text_get_glyph_count(const RID &) const override { return 0; }
	// Start and end are both 0, an empty range rather than an invalid one.
	Vector2i shaped_text_get_range(const RID &) const override { return Vector2i(); }
	// -1 stands for no trim position, because 0 could be a real one. The ellipsis position below
	// follows the same rule.
	int64_t shaped_text_get_trim_pos(const RID &) const override { return -1; }
	int64_t shaped_text_get_ellipsis_pos(const RID &) const override { return -1; }
	const Glyph *shaped_text_get_ellipsis_glyphs(const RID &) const override { return nullptr; }
	// Unlike the plain glyph count this is -1, not 0, so test for a count above 0 rather than for
	// a nonzero one.
	int64_t shaped_text_get_ellipsis_glyph_count(const RID &) const override { return -1; }
	Array shaped_text_get_objects(const RID &) const override { return Array(); }
	Rect2 shaped_text_get_object_rect(const RID &, const Variant &) const override { return Rect2(); }
	Vector2i shaped_text_get_object_range(const RID &, const Variant &) const override { return Vector2i(); }
	// -1 means that no glyph belongs to the key; 0 would point to the first glyph.
	int64_t shaped_text_get_object_glyph(const RID &, const Variant &) const override { return -1; }
	// Zero in both directions, in step with the zero ascent, descent and width below, so a layout
	// gives this text no room.
	Size2 shaped_text_get_size(const RID &) const override { return Size2(); }
	double shaped_text_get_ascent(const RID &) const override { return 0.0; }
	double shaped_text_get_descent(const RID &) const override { return 0.0; }
	double shaped_text_get_width(const RID &) const override { return 0.0; }
	double shaped_text_get_underline_position(const RID &) const override { return 0.0; }
	double shaped_text_get_underline_thickness(const RID &) const override { return 0.0; }
};
