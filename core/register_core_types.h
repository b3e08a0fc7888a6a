#pragma once
// The core layer's start-up and shutdown: the class registrations, tables, settings and
// singletons every other layer stands on, in one fixed order, and their undoing. Start-up
// calls, in this order: register_core_classes (right after creating Engine), then, once
// ProjectSettings exists, define_core_settings; after the project's settings are loaded,
// add_early_core_singletons and start_core_extensions; once the servers exist,
// add_core_singletons. Shutdown calls stop_core_extensions, then, after Engine is freed,
// unregister_core_classes.
//
// Threads: main thread only, before other threads start and after they have stopped.

// Sets up the name table, the global constants and the Variant tables, registers the core
// classes, creates the core resource formats and service objects (Time, the resource id
// map, the worker pool, whose threads start later from the settings) and adds the native
// structures. Once per run, first of all registrations.
void register_core_classes();
// The class registrations of register_core_classes and of the two singleton stages alone,
// in their order, with the native structures: for a new class-database lifetime after
// ClassDB::cleanup (the tests start one per test).
void register_core_class_records();
// Defines the project settings the core owns (network limits, TLS, worker pool), with their
// defaults and editor hints, on the ProjectSettings singleton.
void define_core_settings();
// Engine, ProjectSettings, OS and Time, reachable by name before extensions initialise.
void add_early_core_singletons();
// The other core singletons, once the servers exist.
void add_core_singletons();
// Loads the project's native extensions and initialises them at the core level.
void start_core_extensions();
// Deinitialises the extensions at the core level, if they were started.
void stop_core_extensions();
// The objects register_core_classes made (Time, the resource formats, the resource id map,
// the worker pool), freed and made again in the same order: for code that needs the object
// table empty for a while (tests of ObjectDB's own cleanup).
void _free_core_objects();
void _create_core_objects();
// Frees everything register_core_classes made and tears the core tables down, the name
// table last. Once per run.
void unregister_core_classes();
