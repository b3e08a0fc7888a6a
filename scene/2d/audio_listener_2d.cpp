// AudioListener2D: the current flag and its registration with the viewport.

#include "scene/2d/audio_listener_2d.h"

#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"
#include "scene/main/viewport.h"

namespace {
const StringName &audio_listener_2d_current_name() {
	static const StringName name("current");
	return name;
}
} // namespace

void AudioListener2D::make_current() {
	current = true;
	if (is_inside_tree() && get_viewport() != nullptr) {
		get_viewport()->set_current_audio_listener_2d(this);
	}
}

void AudioListener2D::clear_current() {
	current = false;
	if (is_inside_tree() && get_viewport() != nullptr) {
		get_viewport()->unregister_audio_listener_2d(this);
	}
}

bool AudioListener2D::is_current() const {
	// A tree whose root is no viewport has nobody to register with.
	if (!is_inside_tree() || get_viewport() == nullptr) {
		return current;
	}
	return get_viewport()->get_audio_listener_2d() == this;
}

void AudioListener2D::_notification(int32_t p_what) {
	if (p_what == NOTIFICATION_ENTER_TREE) {
		if (current) {
			make_current();
		}
	} else if (p_what == NOTIFICATION_EXIT_TREE) {
		// A listener that held the role takes it up again when it re-enters a tree; one that
		// had lost it to another does not.
		const bool was_current = is_current();
		current = false;
		if (was_current) {
			clear_current();
			current = true;
		}
	}
}

bool AudioListener2D::_set(const StringName &p_name, const Variant &p_value) {
	if (p_name != audio_listener_2d_current_name()) {
		return false;
	}
	if (bool(p_value)) {
		make_current();
	} else {
		clear_current();
	}
	return true;
}

bool AudioListener2D::_get(const StringName &p_name, Variant &r_ret) const {
	if (p_name != audio_listener_2d_current_name()) {
		return false;
	}
	r_ret = is_current();
	return true;
}

void AudioListener2D::_get_property_list(List<PropertyInfo> *p_list) const {
	p_list->push_back(PropertyInfo(Variant::BOOL, "current"));
}

void AudioListener2D::_bind_methods() {
	ClassDB::bind_method("make_current", &AudioListener2D::make_current);
	ClassDB::bind_method("clear_current", &AudioListener2D::clear_current);
	ClassDB::bind_method("is_current", &AudioListener2D::is_current);
}

AudioListener2D::AudioListener2D() {
	clip_children_hidden = true;
}
