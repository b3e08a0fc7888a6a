#pragma once
// The one door through which start-up reaches the modules. Each module is a folder below
// modules/ with a register_types.h that declares initialize_<name>_module and
// uninitialize_<name>_module; the build generates the body of these two functions from the
// modules that are switched on (VEXON_MODULE_<NAME>), so no engine file names a module and
// leaving one out of a build is a configure option.

enum ModuleInitializationLevel {
	MODULE_INITIALIZATION_LEVEL_CORE = 0,
	MODULE_INITIALIZATION_LEVEL_SERVERS = 1,
	MODULE_INITIALIZATION_LEVEL_SCENE = 2,
	MODULE_INITIALIZATION_LEVEL_EDITOR = 3,
};

// Calls every enabled module's initialise function with p_level, modules in alphabetical
// order of their folder names. Start-up calls it with the core level, then the servers
// level, then the scene level once the scene classes are registered.
void initialize_modules(ModuleInitializationLevel p_level);
// The same in the same order with the uninitialise functions; shut-down calls it with the
// levels in reverse.
void uninitialize_modules(ModuleInitializationLevel p_level);
