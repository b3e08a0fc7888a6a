#pragma once
// The project settings that start-up phase one registers, and the choice of the rendering
// method and driver from the command line and the project.
//
// A registration gives the setting its default, type and hint, so that it exists (with the
// project's value, its feature variants and the override files) by the time it is read; it
// returns the current value. The display server reads the driver fallback settings and the
// device list when it creates its rendering context.

#include "core/os/error_list.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"

struct AngleDeviceEntry {
	const char *vendor;
	const char *name;
};
extern const AngleDeviceEntry ANGLE_FORCED_DEVICES[];
extern const int ANGLE_FORCED_DEVICE_COUNT;

// The settings of phase one, by the step that registers them, in registration order.
void define_flush_stdout_settings();
void define_physics_and_frame_rate_settings();
void define_low_processor_settings();
void define_delta_smoothing_setting();
void define_debug_stdout_settings();
void define_debugger_limit_settings();
void define_file_logging_settings();
// The driver, fallback and method settings with the device list.
void define_rendering_settings();
void define_display_and_thread_settings();
void define_display_driver_settings();
void define_audio_driver_setting(const String &p_default_driver);
void define_window_settings();
void define_audio_latency_settings();
void define_frame_delay_setting();
void define_mobile_and_xr_settings();

// Checks a method and a driver from the command line and fills what is missing; the display
// servers' rendering drivers (one list per registered server) are what a driver may be.
// p_print receives the message of a failure. ERR_INVALID_PARAMETER on an unknown method,
// driver or combination.
Error check_rendering_selection(String &r_method, String &r_driver, const Vector<Vector<String>> &p_display_drivers, void (*p_print)(const String &));
// The whole step: registers the rendering settings, checks the command line's choice, takes
// the rest from the project, and lowers the driver name.
Error resolve_rendering_selection(String &r_method, String &r_driver, void (*p_print)(const String &));
