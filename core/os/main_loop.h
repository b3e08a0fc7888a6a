#pragma once
// MainLoop: the object the program's frame loop drives. The frame loop initialises it once
// before the first frame, runs each fixed-rate physics step and each frame through it until
// one of the two process operations answers true, and finalises it once after the last
// frame. The scene tree derives from it and overrides every operation; a plain MainLoop
// hands each operation to script code or to a native-extension class derived from it,
// through four overridable callbacks ("_initialize", "_physics_process", "_process",
// "_finalize").
//
// A callback asks the attached script instance first; when the script does not implement
// it, the extension class's implementation runs, looked up once per callback and object on
// its first run and cached (a missing one is remembered too, so it is not asked for again).
// With neither, nothing runs and the process operations answer false.
//
// The class also names the application-level notifications that the platform layer and the
// servers deliver to the main loop.
//
// Threads: a main loop belongs to the main thread, which runs every operation.

#include "core/object/object.h"

class MainLoop : public Object {
	VXCLASS(MainLoop, Object);

	// One script-overridable callback: its name and the extension class's implementation,
	// looked up on the first run.
	struct Callback {
		StringName name;
		bool looked_up = false;				// The extension class was asked on this object.
		void *extension_function = nullptr; // What it answered: null for no implementation.

		explicit Callback(const char *p_name) :
			name(p_name) {}
	};

	Callback initialize_callback{ "_initialize" };
	Callback physics_process_callback{ "_physics_process" };
	Callback process_callback{ "_process" };
	Callback finalize_callback{ "_finalize" };

	// Runs a callback: the script instance, else the extension class's implementation. True
	// when one of them ran it; a process callback's answer goes to r_result (when given).
	bool _run_callback(Callback &p_callback, const double *p_step, bool *r_result);

protected:
	// Registers the notification constants and the "on_request_permissions_result" signal.
	static void _bind_methods();

public:
	enum {
		NOTIFICATION_OS_MEMORY_WARNING = 2009,
		NOTIFICATION_TRANSLATION_CHANGED = 2010,
		NOTIFICATION_WM_ABOUT = 2011,
		NOTIFICATION_CRASH = 2012,
		NOTIFICATION_OS_IME_UPDATE = 2013,
		NOTIFICATION_APPLICATION_RESUMED = 2014,
		NOTIFICATION_APPLICATION_PAUSED = 2015,
		NOTIFICATION_APPLICATION_FOCUS_IN = 2016,
		NOTIFICATION_APPLICATION_FOCUS_OUT = 2017,
		NOTIFICATION_TEXT_SERVER_CHANGED = 2018,
	};

	// Runs "_initialize", once before the first frame. Hides Object::initialize, the class
	// initialisation step, which object creation still reaches through Object.
	virtual void initialize();
	// Called before each physics step; nothing here.
	virtual void prepare_physics_step() {}
	// Runs "_physics_process" with the step's length in seconds; true asks the frame loop to
	// stop.
	virtual bool physics_process(double p_time);
	// Called after each physics step; nothing here.
	virtual void end_physics_step() {}
	// Runs "_process" with the frame's length in seconds; true asks the frame loop to stop.
	virtual bool process(double p_time);
	// Runs "_finalize", once after the last frame, then takes the script off the main loop.
	virtual void finalize();

	MainLoop() {}
};
