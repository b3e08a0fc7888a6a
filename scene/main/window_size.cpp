// Window: size limits, content scaling and the transforms from the window's canvas to the
// screen.
//
// One size update (_apply_window_size) computes the effective limits, clamps the size,
// passes minimum, maximum and size on to the display server (or asks the embedder for a
// frame refresh), and ends in the content-scale update (_apply_content_scale). That one
// chooses, from the scale mode, the aspect rule and the stretch rule, the viewport's render
// size and 2D size override, the rectangle of the window the viewport is drawn into
// (letterboxed around the base resolution) and content_transform, which maps viewport
// pixels into that rectangle. All arithmetic follows 32-bit floats, with Vector2 to Vector2i
// truncating toward zero, so that the same inputs give the same pixels on every platform.

#include "core/config/engine.h"
#include "core/object/script_instance.h"
#include "scene/gui/control.h"
#include "scene/main/scene_tree.h"
#include "scene/main/window.h"
#include "scene/main/window_internal.h"
#include "servers/rendering_server.h"

#include <cmath>

namespace {

Vector2i window_size_renderer_limit() {
	RenderingServer *rs = RenderingServer::get_singleton();
	return rs != nullptr ? Vector2i(rs->get_maximum_viewport_size()) : Vector2i();
}

// Negative components become 0; a renderer limit, when there is one, caps the rest.
Vector2i window_size_clamp_limit(const Vector2i &p_value) {
	const Vector2i limit = window_size_renderer_limit();
	if (limit == Vector2i()) {
		return Vector2i(MAX(p_value.x, 0), MAX(p_value.y, 0));
	}
	return Vector2i(p_value.x < 0 ? 0 : MIN(p_value.x, limit.x), p_value.y < 0 ? 0 : MIN(p_value.y, limit.y));
}

Vector2i window_size_max(const Vector2i &p_a, const Vector2i &p_b) {
	return Vector2i(MAX(p_a.x, p_b.x), MAX(p_a.y, p_b.y));
}

Vector2i window_size_min(const Vector2i &p_a, const Vector2i &p_b) {
	return Vector2i(MIN(p_a.x, p_b.x), MIN(p_a.y, p_b.y));
}

// Half the gap between window and scaled content, rounded half away from zero.
int32_t window_size_margin(float p_window, float p_content) {
	return p_window > p_content ? int32_t(std::round((double(p_window) - double(p_content)) / 2.0)) : 0;
}

} // namespace

// --- Setters ---

void Window::set_size(const Vector2i &p_size) {
	size = p_size;
	_apply_window_size();
}

void Window::reset_size() {
	set_size(Vector2i());
}

void Window::set_position(const Vector2i &p_position) {
	position = p_position;
	_apply_position();
}

void Window::_apply_position() {
	if (embedder != nullptr) {
		embedder->_sub_window_update(this);
	} else if (window_id != DisplayServer::INVALID_WINDOW_ID && DisplayServer::get_singleton() != nullptr) {
		DisplayServer::get_singleton()->window_set_position(position, window_id);
	}
}

void Window::set_min_size(const Vector2i &p_min_size) {
	const Vector2i clamped = window_size_clamp_limit(p_min_size);
	if (clamped == min_size) {
		return;
	}
	min_size = clamped;
	_refresh_effective_max_size();
	_apply_window_size();
}

void Window::set_max_size(const Vector2i &p_max_size) {
	const Vector2i clamped = window_size_clamp_limit(p_max_size);
	if (clamped == max_size) {
		return;
	}
	max_size = clamped;
	_refresh_effective_max_size();
	_apply_window_size();
}

void Window::_refresh_effective_max_size() {
	// A maximum below the minimum switches the maximum off rather than failing.
	if ((max_size.x > 0 || max_size.y > 0) && max_size.x >= min_size.x && max_size.y >= min_size.y) {
		effective_max_size = max_size;
	} else {
		effective_max_size = window_size_renderer_limit();
	}
}

void Window::set_wrap_controls(bool p_enable) {
	wrap_controls = p_enable;
	if (is_inside_tree()) {
		_apply_window_size();
		child_controls_update_pending = false;
	}
}

void Window::child_controls_changed() {
	if (!is_inside_tree() || !visible || child_controls_update_pending) {
		return;
	}
	child_controls_update_pending = true;
	window_internal::call_deferred(this, &Window::_flush_child_controls_update);
}

void Window::_flush_child_controls_update() {
	if (!child_controls_update_pending) {
		return;
	}
	_apply_window_size();
	child_controls_update_pending = false;
}

void Window::set_keep_title_visible(bool p_keep) {
	if (keep_title_visible == p_keep) {
		return;
	}
	keep_title_visible = p_keep;
	if (window_id != DisplayServer::INVALID_WINDOW_ID) {
		_apply_window_size();
	}
}

void Window::set_content_scale_size(const Vector2i &p_size) {
	ERR_FAIL_COND(p_size.x < 0);
	ERR_FAIL_COND(p_size.y < 0);
	content_scale_size = p_size;
	_apply_content_scale();
}

void Window::set_content_scale_mode(ContentScaleMode p_mode) {
	content_scale_mode = p_mode;
	_apply_content_scale();
}

void Window::set_content_scale_aspect(ContentScaleAspect p_aspect) {
	content_scale_aspect = p_aspect;
	_apply_content_scale();
}

void Window::set_content_scale_stretch(ContentScaleStretch p_stretch) {
	content_scale_stretch = p_stretch;
	_apply_content_scale();
}

void Window::set_content_scale_factor(float p_factor) {
	ERR_FAIL_COND(p_factor <= 0);
	content_scale_factor = p_factor;
	_apply_content_scale();
}

// --- Minimum sizes ---

Vector2 Window::_compute_contents_minimum_size() {
	Vector2i largest;
	for (int32_t i = 0; i < get_child_count(true); i++) {
		Control *control = Object::cast_to<Control>(get_child(i, true));
		if (control == nullptr) {
			continue;
		}
		// Control answers its combined minimum size through the class database until it
		// declares it itself.
		Callable::CallError error;
		bool has_method = false;
		const Variant minimum = control->call_if_has_method("get_combined_minimum_size", nullptr, 0, error, has_method);
		const Vector2i candidate = Vector2i(control->get_position()) + (has_method ? Vector2i(Vector2(minimum)) : Vector2i());
		largest = window_size_max(largest, candidate);
	}
	return Vector2(largest) * content_scale_factor;
}

Vector2 Window::get_contents_minimum_size() const {
	Window *self = const_cast<Window *>(this);
	// Only the script is asked: a class method of that name would lead back here.
	ScriptInstance *script = get_script_instance();
	if (script != nullptr && script->has_method(contents_min_size_script_hook.name)) {
		Callable::CallError error;
		const Variant result = script->callp(contents_min_size_script_hook.name, nullptr, 0, error);
		if (error.error == Callable::CallError::CALL_OK) {
			return Vector2(result);
		}
	}
	return self->_compute_contents_minimum_size();
}

Vector2 Window::get_effective_min_size() const {
	if (wrap_controls) {
		return Vector2(window_size_max(min_size, Vector2i(get_contents_minimum_size())));
	}
	return Vector2(min_size);
}

Vector2i Window::_clamp_to_size_limits(const Vector2i &p_size) const {
	Vector2i result = window_size_max(p_size, Vector2i(get_effective_min_size()));
	if (effective_max_size != Vector2i()) {
		result = window_size_min(result, effective_max_size);
	}
	return result;
}

// --- The size update ---

void Window::_apply_window_size() {
	Vector2i limit = Vector2i(get_effective_min_size());
	DisplayServer *ds = DisplayServer::get_singleton();
	const bool native = window_id != DisplayServer::INVALID_WINDOW_ID && ds != nullptr;
	if (embedder == nullptr && native && keep_title_visible) {
		limit = window_size_max(limit, Vector2i(ds->window_get_title_size(tr_title, window_id)));
	}
	size = window_size_max(size, limit);

	bool reset_first = false;
	if (effective_max_size != Vector2i()) {
		size = window_size_min(size, effective_max_size);
		if (limit.x > effective_max_size.x) {
			limit.x = effective_max_size.x;
			reset_first = true;
		}
		if (limit.y > effective_max_size.y) {
			limit.y = effective_max_size.y;
			reset_first = true;
		}
	}

	if (embedder != nullptr) {
		size = window_size_max(size, Vector2i(1, 1));
		embedder->_sub_window_update(this);
	} else if (native && !(window_id == DisplayServer::MAIN_WINDOW_ID && Engine::get_singleton() != nullptr && Engine::get_singleton()->is_embedded_in_editor())) {
		if (reset_first && wrap_controls) {
			// The old minimum may lie above the new maximum; the display server would refuse.
			ds->window_set_min_size(Size2i(), window_id);
		}
		ds->window_set_max_size(effective_max_size, window_id);
		ds->window_set_min_size(limit, window_id);
		ds->window_set_size(size, window_id);
	}
	_apply_content_scale();
}

void Window::_apply_content_scale() {
	content_transform = Transform2D();
	if (content_scale_stretch == CONTENT_SCALE_STRETCH_INTEGER) {
		content_scale_factor = std::floor(content_scale_factor);
		if (content_scale_factor < 1.0f) {
			content_scale_factor = 1.0f;
		}
	}
	const float factor = content_scale_factor;

	Vector2i final_size;
	Vector2i size_2d_override;
	Rect2i screen_rect = Rect2i(Vector2i(), size);
	double oversampling = 1.0;
	const Vector2 window = Vector2(size);

	if (content_scale_mode == CONTENT_SCALE_MODE_DISABLED || content_scale_size.x == 0 || content_scale_size.y == 0) {
		final_size = size;
		size_2d_override = Vector2i(window / factor);
		oversampling = factor;
	} else {
		const Vector2 desired = Vector2(content_scale_size);
		const float desired_aspect = desired.x / desired.y;
		const float window_aspect = window.x / window.y;
		Vector2 viewport_size = desired;
		Vector2 screen_size = window;
		const bool same_aspect = desired_aspect == window_aspect || std::fabs(desired_aspect - window_aspect) < MAX(0.00001f, std::fabs(desired_aspect) * 0.00001f);
		if (content_scale_aspect != CONTENT_SCALE_ASPECT_IGNORE && !same_aspect) {
			if (window_aspect > desired_aspect) {
				if (content_scale_aspect == CONTENT_SCALE_ASPECT_KEEP_HEIGHT || content_scale_aspect == CONTENT_SCALE_ASPECT_EXPAND) {
					viewport_size = Vector2(desired.y * window_aspect, desired.y);
				} else if (content_scale_aspect == CONTENT_SCALE_ASPECT_KEEP || content_scale_aspect == CONTENT_SCALE_ASPECT_KEEP_WIDTH) {
					screen_size = Vector2(window.y * desired_aspect, window.y);
				}
			} else {
				if (content_scale_aspect == CONTENT_SCALE_ASPECT_KEEP_WIDTH || content_scale_aspect == CONTENT_SCALE_ASPECT_EXPAND) {
					viewport_size = Vector2(desired.x, desired.x / window_aspect);
				} else if (content_scale_aspect == CONTENT_SCALE_ASPECT_KEEP || content_scale_aspect == CONTENT_SCALE_ASPECT_KEEP_HEIGHT) {
					screen_size = Vector2(window.x, window.x / desired_aspect);
				}
			}
		}
		screen_size = Vector2(std::floor(screen_size.x), std::floor(screen_size.y));
		viewport_size = Vector2(std::floor(viewport_size.x), std::floor(viewport_size.y));

		if (content_scale_stretch == CONTENT_SCALE_STRETCH_INTEGER) {
			// A zero base dimension is excluded above, so the quotients are finite.
			const int32_t kx = int32_t(std::floor(screen_size.x / viewport_size.x));
			const int32_t ky = int32_t(std::floor(screen_size.y / viewport_size.y));
			const int32_t k = MAX(1, MIN(kx, ky));
			screen_size = viewport_size * float(k);
		}

		const Vector2i margin = Vector2i(window_size_margin(window.x, screen_size.x), window_size_margin(window.y, screen_size.y));
		if (content_scale_mode == CONTENT_SCALE_MODE_CANVAS_ITEMS) {
			final_size = Vector2i(screen_size);
			size_2d_override = Vector2i(viewport_size / factor);
			screen_rect = Rect2i(margin, Vector2i(screen_size));
			oversampling = double(screen_size.x / viewport_size.x * factor);
			content_transform.set_origin(Vector2(margin));
		} else if (content_scale_mode == CONTENT_SCALE_MODE_VIEWPORT) {
			const Vector2 scaled = viewport_size / factor;
			final_size = Vector2i(Vector2(std::floor(scaled.x), std::floor(scaled.y)));
			screen_rect = Rect2i(margin, Vector2i(screen_size));
			content_transform.set_origin(Vector2(margin));
			if (final_size.x != 0 && final_size.y != 0) {
				content_transform = content_transform * Transform2D().scaled(Vector2(float(screen_rect.size.x) / float(final_size.x), float(screen_rect.size.y) / float(final_size.y)));
			}
		} else {
			// An unknown mode keeps the defaults, which the viewport raises to its minimum.
			final_size = Vector2i();
		}
	}

	const bool allocated = is_inside_tree() && visible && (window_id != DisplayServer::INVALID_WINDOW_ID || embedder != nullptr);
	const bool changed = set_size_internal(final_size, size_2d_override, allocated);
	(void)changed; // The font oversampling that a size change refreshes waits for the text server.
	(void)oversampling;

	RenderingServer *rs = RenderingServer::get_singleton();
	if (rs != nullptr) {
		if (window_id != DisplayServer::INVALID_WINDOW_ID) {
			rs->viewport_attach_to_screen(get_viewport_rid(), Rect2(screen_rect), window_id);
		} else if (_find_embedder() == nullptr) {
			rs->viewport_attach_to_screen(get_viewport_rid(), Rect2(), DisplayServer::INVALID_WINDOW_ID);
		}
	}

	notification(NOTIFICATION_WM_SIZE_CHANGED);

	if (embedder != nullptr) {
		// Render at the resolution the embedder is shown at, so that scaled content stays sharp.
		const Vector2 embedder_scale = embedder->get_stretch_transform().get_scale();
		const float s = MIN(embedder_scale.x, embedder_scale.y);
		const Vector2 render = Vector2(std::ceil(float(final_size.x) * s), std::ceil(float(final_size.y) * s));
		if (rs != nullptr) {
			rs->viewport_set_global_canvas_transform(get_viewport_rid(), get_global_canvas_transform() * s * factor);
			rs->viewport_set_size(get_viewport_rid(), int32_t(render.x), int32_t(render.y));
		}
		embedder->_sub_window_update(this);
	}
}

// --- Sizes with the frame ---

Vector2i Window::get_position_with_decorations() const {
	DisplayServer *ds = DisplayServer::get_singleton();
	if (window_id != DisplayServer::INVALID_WINDOW_ID && ds != nullptr) {
		return ds->window_get_position_with_decorations(window_id);
	}
	if (visible && _find_embedder() != nullptr && !get_flag(FLAG_BORDERLESS) && theme_hooks.frame_offset != nullptr) {
		return position - theme_hooks.frame_offset(this);
	}
	return position;
}

Vector2i Window::get_size_with_decorations() const {
	DisplayServer *ds = DisplayServer::get_singleton();
	if (window_id != DisplayServer::INVALID_WINDOW_ID && ds != nullptr) {
		return ds->window_get_size_with_decorations(window_id);
	}
	if (visible && _find_embedder() != nullptr && !get_flag(FLAG_BORDERLESS) && theme_hooks.frame_minimum_size != nullptr) {
		return size + theme_hooks.frame_minimum_size(this);
	}
	return size;
}

// --- Transforms ---

Transform2D Window::get_final_transform() const {
	return content_transform * get_stretch_transform() * get_global_canvas_transform();
}

Transform2D Window::get_screen_transform_internal(bool p_absolute_position) const {
	Transform2D embedder_transform;
	if (Viewport *found = _find_embedder()) {
		embedder_transform.set_origin(Vector2(position));
		embedder_transform = found->get_screen_transform_internal(p_absolute_position) * embedder_transform;
	} else if (p_absolute_position) {
		embedder_transform.set_origin(Vector2(position));
	}
	return embedder_transform * get_final_transform();
}

Transform2D Window::get_popup_anchor_transform() const {
	if (is_embedding_subwindows()) {
		return Transform2D();
	}
	Transform2D popup_base;
	popup_base.set_origin(Vector2(position));
	popup_base = popup_base * get_final_transform();
	if (Viewport *found = _find_embedder()) {
		return found->get_popup_anchor_transform() * popup_base;
	}
	return popup_base;
}

Viewport *Window::get_container_root_viewport() const {
	if (Viewport *found = _find_embedder()) {
		return found->get_container_root_viewport();
	}
	if (is_inside_tree()) {
		// The tree's root window; a tree whose root is no viewport leaves the window itself.
		if (Viewport *root = Object::cast_to<Viewport>(get_tree()->get_root())) {
			return root;
		}
	}
	return const_cast<Window *>(this);
}
