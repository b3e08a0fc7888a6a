#pragma once
// The text server that supports nothing: start-up adds it as the first interface, so that a
// text server always exists, even when no real one was built or the project asks for none.
// Every query answers empty ("no text here"), never with an error.

#include "servers/text_server_extension.h"

class TextServerDummy : public TextServerExtension {
	VXCLASS(TextServerDummy, TextServerExtension);

public:
	String get_name() const override { return "Dummy"; }
	bool has_feature(Feature) const override { return false; }
	int64_t get_features() const override { return 0; }
	void free_rid(const RID &) override {}
	bool has(const RID &) override { return false; }

	RID create_font() override { return RID(); }
	double font_get_ascent(const RID &, int64_t) const override { return 0.0; }
	bool font_has_char(const RID &, int64_t) const override { return false; }

	RID create_shaped_text() override { return RID(); }
	bool shaped_text_add_string(const RID &, const String &, const Vector<RID> &, int64_t) override { return false; }
	bool shaped_text_shape(const RID &) override { return false; }
	bool shaped_text_is_ready(const RID &) const override { return false; }
	Vector2 shaped_text_get_size(const RID &) const override { return Vector2(); }
	double shaped_text_get_width(const RID &) const override { return 0.0; }
	int64_t shaped_text_get_trim_pos(const RID &) const override { return -1; }
	int64_t shaped_text_get_ellipsis_pos(const RID &) const override { return -1; }
};
