#pragma once
// The text server interface: fonts, shaping and line breaking behind one reference-counted
// object, so that an engine with full shaping and a dummy that supports nothing can stand
// behind the same calls. TextServerManager holds the interfaces that exist and the primary
// one the engine uses. Only the part of the interface that start-up, shutdown and the dummy
// server need exists so far; the text servers grow it.
//
// Threads: the manager is changed from the main thread only.

#include "core/math/vector2.h"
#include "core/object/ref_counted.h"
#include "core/templates/rid.h"
#include "core/templates/vector.h"

class TextServer : public RefCounted {
	VXCLASS(TextServer, RefCounted);

public:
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

	virtual bool has_feature(Feature p_feature) const = 0;
	virtual String get_name() const = 0;
	virtual int64_t get_features() const = 0;
	virtual void free_rid(const RID &p_rid) = 0;
	virtual bool has(const RID &p_rid) = 0;
	virtual String get_support_data_filename() const { return String(); }
	virtual bool load_support_data(const String & /*p_filename*/) { return false; }

	// --- Fonts ---
	virtual RID create_font() = 0;
	virtual double font_get_ascent(const RID &p_font_rid, int64_t p_size) const = 0;
	virtual bool font_has_char(const RID &p_font_rid, int64_t p_char) const = 0;

	// --- Shaped text ---
	virtual RID create_shaped_text() = 0;
	virtual bool shaped_text_add_string(const RID &p_shaped, const String &p_text, const Vector<RID> &p_fonts, int64_t p_size) = 0;
	virtual bool shaped_text_shape(const RID &p_shaped) = 0;
	virtual bool shaped_text_is_ready(const RID &p_shaped) const = 0;
	virtual Vector2 shaped_text_get_size(const RID &p_shaped) const = 0;
	virtual double shaped_text_get_width(const RID &p_shaped) const = 0;
	virtual int64_t shaped_text_get_trim_pos(const RID &p_shaped) const = 0;
	virtual int64_t shaped_text_get_ellipsis_pos(const RID &p_shaped) const = 0;

	// Before shutdown, while the rest of the engine still exists.
	virtual void cleanup() {}
};

class TextServerManager : public Object {
	VXCLASS(TextServerManager, Object);

	static TextServerManager *singleton;
	Vector<Ref<TextServer>> interfaces;
	Ref<TextServer> primary_interface;

public:
	static TextServerManager *get_singleton() { return singleton; }

	void add_interface(const Ref<TextServer> &p_interface);
	int get_interface_count() const { return interfaces.size(); }
	Ref<TextServer> get_interface(int p_index) const;
	Ref<TextServer> find_interface(const String &p_name) const;
	void set_primary_interface(const Ref<TextServer> &p_primary_interface);
	Ref<TextServer> get_primary_interface() const { return primary_interface; }

	TextServerManager();
	~TextServerManager() override;
};
