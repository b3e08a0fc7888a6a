/*
 * Defines what a text server must answer and keeps the registry of servers. A text passes through
 * in steps: create_font and create_shaped_text give handles, strings and objects are added to the
 * shaped text, shaped_text_shape works it out, and the glyph, range and size queries read the
 * result. free_rid ends a handle of either kind. The operations are nearly all pure virtual, so
 * the behaviour lies in the derived servers. The manager shares its servers by reference count, so
 * one that a caller still holds outlives the manager.
 */
#pragma once
// The text server interface: fonts, glyphs and shaped text behind one reference-counted
// object, so that an engine with full shaping and a dummy that supports nothing stand behind
// the same calls. Fonts and shaped texts are handles (RID) that the server hands out.
// TextServerManager holds the interfaces that exist and the primary one the engine uses.
//
// Threads: the manager is changed from the main thread only.

#include "core/io/image.h"
#include "core/math/color.h"
#include "core/math/rect2.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/object/ref_counted.h"
#include "core/templates/rid.h"
#include "core/templates/vector.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/typed_array.h"

class TextServer : public RefCounted {
	VXCLASS(TextServer, RefCounted);

public:
	// One bit per feature, so that get_features can return a set in one integer: simple layout
	// with shaping is 1 | 8 = 9. A new feature needs the next free bit, not the next number.
	enum Feature {
		FEATURE_SIMPLE_LAYOUT = 1 << 0,
		FEATURE_BIDI_LAYOUT = 1 << 1,
		FEATURE_VERTICAL_LAYOUT = 1 << 2,
		FEATURE_SHAPING = 1 << 3,
		FEATURE_KASHIDA_JUSTIFICATION = 1 << 4,
		FEATURE_BREAK_ITERATORS = 1 << 5,
		FEATURE_FONT_BITMAP = 1 << 6,
		FEATURE_FONT_DYNAMIC = 1 << 7,
		FEATURE_FONT_MSDF = 1 << 8,
		FEATURE_FONT_SYSTEM = 1 << 9,
		FEATURE_FONT_VARIABLE = 1 << 10,
		FEATURE_CONTEXT_SENSITIVE_CASE_CONVERSION = 1 << 11,
		FEATURE_USE_SUPPORT_DATA = 1 << 12,
		FEATURE_UNICODE_IDENTIFIERS = 1 << 13,
		FEATURE_UNICODE_SECURITY = 1 << 14,
	};
	enum Direction {
		DIRECTION_AUTO,
		DIRECTION_LTR,
		DIRECTION_RTL,
		DIRECTION_INHERITED,
	};
	enum Orientation {
		ORIENTATION_HORIZONTAL,
		ORIENTATION_VERTICAL,
	};
	// DISABLE must stay first: TextServerExtension answers with the value 0 and means this one.
	enum FixedSizeScaleMode {
		FIXED_SIZE_SCALE_DISABLE,
		FIXED_SIZE_SCALE_INTEGER_ONLY,
		FIXED_SIZE_SCALE_ENABLED,
	};
	// The values are neither consecutive nor single bits, so they cannot index a table or be
	// combined like Feature: 5 | 3 is 7, which names no alignment here.
	enum InlineAlignment {
		INLINE_ALIGNMENT_TOP = 0,
		INLINE_ALIGNMENT_CENTER = 5,
		INLINE_ALIGNMENT_BASELINE = 3,
		INLINE_ALIGNMENT_BOTTOM = 14,
	};

	// One glyph of a shaped text.
	struct Glyph {
		// The two form a half-open range: start 4 and end 6 cover characters 4 and 5, and end -
		// start is the length. A glyph not filled in has -1 in both.
		int start = -1; // First character of the cluster.
		int end = -1;	// Past its last character.
		uint8_t count = 0;
		uint8_t repeat = 1;
		uint16_t flags = 0;
		float x_off = 0.0f;
		float y_off = 0.0f;
		float advance = 0.0f;
		RID font_rid;
		int font_size = 0;
		int32_t index = 0;
	};

	// These two have bodies, so a server without support data need not override them; the false
	// from loading then means that nothing was loaded.
	virtual String get_support_data_filename() const { return String(); }
	virtual bool load_support_data(const String & /*p_filename*/) { return false; }
	// Before shutdown, while the rest of the engine still exists.
	virtual void cleanup() {}

	// From here on the operations are pure virtual. One added here also needs an override in
	// TextServerExtension, or that class and those relying on its defaults can no longer be
	// instantiated.
	virtual bool has_feature(Feature p_feature) const = 0;
	virtual String get_name() const = 0;
	virtual int64_t get_features() const = 0;
	virtual void free_rid(const RID &p_rid) = 0;
	// Not const, though it only asks, so it cannot be called through a pointer to a const server.
	virtual bool has(const RID &p_rid) = 0;
	virtual RID create_font() = 0;
	virtual void font_set_fixed_size(const RID &p_font_rid, int64_t p_fixed_size) = 0;
	virtual int64_t font_get_fixed_size(const RID &p_font_rid) const = 0;
	virtual void font_set_fixed_size_scale_mode(const RID &p_font_rid, FixedSizeScaleMode p_fixed_size_scale) = 0;
	virtual FixedSizeScaleMode font_get_fixed_size_scale_mode(const RID &p_font_rid) const = 0;
	// Sizes come in two forms: cache, texture and most glyph calls take a Vector2i as listed here,
	// while the metrics, the glyph advance and the character lookups take a single integer.
	virtual TypedArray<Vector2i> font_get_size_cache_list(const RID &p_font_rid) const = 0;
	virtual void font_clear_size_cache(const RID &p_font_rid) = 0;
	virtual void font_remove_size_cache(const RID &p_font_rid, const Vector2i &p_size) = 0;
	virtual void font_set_ascent(const RID &p_font_rid, int64_t p_size, double p_ascent) = 0;
	virtual double font_get_ascent(const RID &p_font_rid, int64_t p_size) const = 0;
	virtual void font_set_descent(const RID &p_font_rid, int64_t p_size, double p_descent) = 0;
	virtual double font_get_descent(const RID &p_font_rid, int64_t p_size) const = 0;
	virtual void font_set_underline_position(const RID &p_font_rid, int64_t p_size, double p_underline_position) = 0;
	virtual double font_get_underline_position(const RID &p_font_rid, int64_t p_size) const = 0;
	virtual void font_set_underline_thickness(const RID &p_font_rid, int64_t p_size, double p_underline_thickness) = 0;
	virtual double font_get_underline_thickness(const RID &p_font_rid, int64_t p_size) const = 0;
	virtual void font_set_scale(const RID &p_font_rid, int64_t p_size, double p_scale) = 0;
	virtual double font_get_scale(const RID &p_font_rid, int64_t p_size) const = 0;
	virtual int64_t font_get_texture_count(const RID &p_font_rid, const Vector2i &p_size) const = 0;
	virtual void font_clear_textures(const RID &p_font_rid, const Vector2i &p_size) = 0;
	virtual void font_remove_texture(const RID &p_font_rid, const Vector2i &p_size, int64_t p_texture_index) = 0;
	virtual void font_set_texture_image(const RID &p_font_rid, const Vector2i &p_size, int64_t p_texture_index, const Ref<Image> &p_image) = 0;
	// May be a null reference, as TextServerExtension answers, so check it before use.
	virtual Ref<Image> font_get_texture_image(const RID &p_font_rid, const Vector2i &p_size, int64_t p_texture_index) const = 0;
	virtual PackedInt32Array font_get_glyph_list(const RID &p_font_rid, const Vector2i &p_size) const = 0;
	virtual void font_clear_glyphs(const RID &p_font_rid, const Vector2i &p_size) = 0;
	virtual void font_remove_glyph(const RID &p_font_rid, const Vector2i &p_size, int64_t p_glyph) = 0;
	virtual Vector2 font_get_glyph_advance(const RID &p_font_rid, int64_t p_size, int64_t p_glyph) const = 0;
	virtual void font_set_glyph_advance(const RID &p_font_rid, int64_t p_size, int64_t p_glyph, const Vector2 &p_advance) = 0;
	virtual Vector2 font_get_glyph_offset(const RID &p_font_rid, const Vector2i &p_size, int64_t p_glyph) const = 0;
	virtual void font_set_glyph_offset(const RID &p_font_rid, const Vector2i &p_size, int64_t p_glyph, const Vector2 &p_offset) = 0;
	virtual Vector2 font_get_glyph_size(const RID &p_font_rid, const Vector2i &p_size, int64_t p_glyph) const = 0;
	virtual void font_set_glyph_size(const RID &p_font_rid, const Vector2i &p_size, int64_t p_glyph, const Vector2 &p_gl_size) = 0;
	virtual Rect2 font_get_glyph_uv_rect(const RID &p_font_rid, const Vector2i &p_size, int64_t p_glyph) const = 0;
	virtual void font_set_glyph_uv_rect(const RID &p_font_rid, const Vector2i &p_size, int64_t p_glyph, const Rect2 &p_uv_rect) = 0;
	// Read together with the UV rectangle: the index picks one of the font's textures for that
	// size, the rectangle the part of it that holds the glyph.
	virtual int64_t font_get_glyph_texture_idx(const RID &p_font_rid, const Vector2i &p_size, int64_t p_glyph) const = 0;
	virtual void font_set_glyph_texture_idx(const RID &p_font_rid, const Vector2i &p_size, int64_t p_glyph, int64_t p_texture_idx) = 0;
	virtual RID font_get_glyph_texture_rid(const RID &p_font_rid, const Vector2i &p_size, int64_t p_glyph) const = 0;
	virtual Vector2 font_get_glyph_texture_size(const RID &p_font_rid, const Vector2i &p_size, int64_t p_glyph) const = 0;
	// The variation selector takes part in the lookup, but the reverse call below returns a
	// character alone, so going there and back can lose it.
	virtual int64_t font_get_glyph_index(const RID &p_font_rid, int64_t p_size, int64_t p_char, int64_t p_variation_selector) const = 0;
	virtual int64_t font_get_char_from_glyph_index(const RID &p_font_rid, int64_t p_size, int64_t p_glyph_index) const = 0;
	virtual bool font_has_char(const RID &p_font_rid, int64_t p_char) const = 0;
	virtual String font_get_supported_chars(const RID &p_font_rid) const = 0;
	virtual PackedInt32Array font_get_supported_glyphs(const RID &p_font_rid) const = 0;
	// Font and canvas are both RIDs, so swapping them still compiles. The outline call puts its
	// extra size straight after p_size, where two integers can be swapped just as quietly.
	virtual void font_draw_glyph(const RID &p_font, const RID &p_canvas, int64_t p_size, const Vector2 &p_pos, int64_t p_index, const Color &p_color, float p_oversampling) const = 0;
	virtual void font_draw_glyph_outline(const RID &p_font, const RID &p_canvas, int64_t p_size, int64_t p_outline_size, const Vector2 &p_pos, int64_t p_index, const Color &p_color, float p_oversampling) const = 0;
	// Default arguments follow the static type of the caller's pointer, not the object: they apply
	// through TextServer, but the overrides in TextServerExtension repeat none of them.
	virtual RID create_shaped_text(Direction p_direction = DIRECTION_AUTO, Orientation p_orientation = ORIENTATION_HORIZONTAL) = 0;
	virtual void shaped_text_clear(const RID &p_shaped) = 0;
	virtual int64_t shaped_get_span_count(const RID &p_shaped) const = 0;
	virtual Variant shaped_get_span_meta(const RID &p_shaped, int64_t p_index) const = 0;
	virtual Variant shaped_get_span_embedded_object(const RID &p_shaped, int64_t p_index) const = 0;
	// Changes the fonts, size and features of a span already added; its text, language and meta
	// value are not among the arguments.
	virtual void shaped_set_span_update_font(const RID &p_shaped, int64_t p_index, const TypedArray<RID> &p_fonts, int64_t p_size, const Dictionary &p_opentype_features) = 0;
	// A refused string shows only in the result, so a caller that ignores false goes on to shape a
	// text without it.
	virtual bool shaped_text_add_string(const RID &p_shaped, const String &p_text, const TypedArray<RID> &p_fonts, int64_t p_size, const Dictionary &p_opentype_features = Dictionary(), const String &p_language = String(), const Variant &p_meta = Variant()) = 0;
	// The key names the object in the later resize, rectangle, range and glyph calls, so it should
	// be unique within the text. By default the object counts as one character.
	virtual bool shaped_text_add_object(const RID &p_shaped, const Variant &p_key, const Size2 &p_size, InlineAlignment p_inline_align = INLINE_ALIGNMENT_CENTER, int64_t p_length = 1, double p_baseline = 0.0) = 0;
	// Has no length argument, so the fifth one is already the baseline: a 1 meant as the length,
	// as in the call above, would quietly become a baseline of 1.0.
	virtual bool shaped_text_resize_object(const RID &p_shaped, const Variant &p_key, const Size2 &p_size, InlineAlignment p_inline_align = INLINE_ALIGNMENT_CENTER, double p_baseline = 0.0) = 0;
	// Takes a start and a length, not a start and an end as in Glyph: characters 4 and 5 are asked
	// for with 4 and 2. The result is a handle of its own.
	virtual RID shaped_text_substr(const RID &p_shaped, int64_t p_start, int64_t p_length) const = 0;
	virtual RID shaped_text_get_parent(const RID &p_shaped) const = 0;
	virtual bool shaped_text_shape(const RID &p_shaped) = 0;
	virtual bool shaped_text_is_ready(const RID &p_shaped) const = 0;
	// A bare pointer without an end mark: read exactly shaped_text_get_glyph_count entries. It may
	// be null when that count is 0, and the caller does not own the array.
	virtual const Glyph *shaped_text_get_glyphs(const RID &p_shaped) const = 0;
	// Not const, unlike the plain glyph query, so a server reached through a const pointer cannot
	// give this order.
	virtual const Glyph *shaped_text_sort_logical(const RID &p_shaped) = 0;
	virtual int64_t shaped_text_get_glyph_count(const RID &p_shaped) const = 0;
	virtual Vector2i shaped_text_get_range(const RID &p_shaped) const = 0;
	virtual int64_t shaped_text_get_trim_pos(const RID &p_shaped) const = 0;
	virtual int64_t shaped_text_get_ellipsis_pos(const RID &p_shaped) const = 0;
	virtual const Glyph *shaped_text_get_ellipsis_glyphs(const RID &p_shaped) const = 0;
	// Signed, and can be negative: TextServerExtension answers -1. Compare it as a signed number,
	// since a cast to an unsigned type would make it huge.
	virtual int64_t shaped_text_get_ellipsis_glyph_count(const RID &p_shaped) const = 0;
	virtual Array shaped_text_get_objects(const RID &p_shaped) const = 0;
	virtual Rect2 shaped_text_get_object_rect(const RID &p_shaped, const Variant &p_key) const = 0;
	virtual Vector2i shaped_text_get_object_range(const RID &p_shaped, const Variant &p_key) const = 0;
	virtual int64_t shaped_text_get_object_glyph(const RID &p_shaped, const Variant &p_key) const = 0;
	virtual Size2 shaped_text_get_size(const RID &p_shaped) const = 0;
	virtual double shaped_text_get_ascent(const RID &p_shaped) const = 0;
	virtual double shaped_text_get_descent(const RID &p_shaped) const = 0;
	virtual double shaped_text_get_width(const RID &p_shaped) const = 0;
	virtual double shaped_text_get_underline_position(const RID &p_shaped) const = 0;
	virtual double shaped_text_get_underline_thickness(const RID &p_shaped) const = 0;
};

class TextServerManager : public Object {
	VXCLASS(TextServerManager, Object);

	// Does not own the manager. It is null before one is constructed and after the current one is
	// destroyed; nothing here creates one on demand.
	static TextServerManager *singleton;
	// In order of addition, without duplicates or null references. Entries leave only in the
	// destructor, so an index stays good for the manager's lifetime, and a search by name finds
	// the earliest match.
	Vector<Ref<TextServer>> interfaces;
	// Null until set. The setter neither adds the server to the list nor looks for it there, so
	// registering it is a separate call.
	Ref<TextServer> primary_interface;

public:
	static TextServerManager *get_singleton() { return singleton; }

	void add_interface(const Ref<TextServer> &p_interface);
	int get_interface_count() const { return interfaces.size(); }
	Ref<TextServer> get_interface(int p_index) const;
	Ref<TextServer> find_interface(const String &p_name) const;
	void set_primary_interface(const Ref<TextServer> &p_primary_interface);
	// Returns a counted reference, so the server stays alive for the caller even if another one
	// becomes primary meanwhile.
	Ref<TextServer> get_primary_interface() const { return primary_interface; }

	TextServerManager();
	~TextServerManager() override;
};
