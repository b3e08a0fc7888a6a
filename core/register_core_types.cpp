// The core registration. The order below is a contract: class records enter the class
// database from the bases down, resource formats join the loader and saver lists in the
// order they are asked, and teardown frees the objects in its own fixed order, the worker
// pool first and the name table last. Classes whose code does not exist yet keep their place
// in the order as a comment naming them.
//
// Every object made here is held by one reference of this file until
// unregister_core_classes; loaders and savers are shared with the resource loader's and
// saver's lists until they are removed from them.

#include "core/register_core_types.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/core_constants.h"
#include "core/core_string_names.h"
#include "core/input/input.h"
#include "core/input/input_event.h"
#include "core/input/input_map.h"
#include "core/input/shortcut.h"
#include "core/io/config_file.h"
#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/io/image.h"
#include "core/io/image_loader.h"
#include "core/io/json.h"
#include "core/io/json_resource_format.h"
#include "core/io/marshalls.h"
#include "core/io/missing_resource.h"
#include "core/io/packed_data_container.h"
#include "core/io/packet_peer.h"
#include "core/io/pck_packer.h"
#include "core/io/resource.h"
#include "core/io/resource_format_binary.h"
#include "core/io/resource_format_binary_saver.h"
#include "core/io/resource_format_loader.h"
#include "core/io/resource_importer.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/io/resource_uid.h"
#include "core/io/stream_peer.h"
#include "core/io/stream_peer_gzip.h"
#include "core/io/translation_loader_po.h"
#include "core/io/xml_parser.h"
#include "core/math/a_star.h"
#include "core/math/a_star_grid_2d.h"
#include "core/math/expression.h"
#include "core/math/random_number_generator.h"
#include "core/math/triangle_mesh.h"
#include "core/object/class_db.h"
#include "core/object/object_db.h"
#include "core/object/ref_counted.h"
#include "core/object/script.h"
#include "core/object/script_language.h"
#include "core/object/script_language_extension.h"
#include "core/object/undo_redo.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/main_loop.h"
#include "core/os/os.h"
#include "core/os/time.h"
#include "core/string/optimized_translation.h"
#include "core/string/string_name.h"
#include "core/string/translation.h"
#include "core/string/translation_domain.h"
#include "core/string/translation_server.h"
#include "core/variant/variant.h"

namespace {

// What register_core_classes made, for unregister_core_classes to free.
struct CoreObjects {
	Time *time = nullptr;
	Ref<TranslationLoaderPO> translation_loader_po;
	Ref<ResourceFormatSaverBinary> resource_saver_binary;
	Ref<ResourceFormatLoaderBinary> resource_loader_binary;
	Ref<ResourceFormatImporter> resource_format_importer;
	Ref<ResourceFormatImporterSaver> resource_format_importer_saver;
	Ref<ResourceFormatLoaderImage> resource_loader_image;
	// The crypto saver and loader go here.
	Ref<ResourceFormatLoaderJSON> resource_loader_json;
	Ref<ResourceFormatSaverJSON> resource_saver_json;
	ResourceUID *resource_uid = nullptr;
	// The extension manager, the extension loader and the IP service go here, then the
	// script-facing core objects (Geometry2D, Geometry3D, ResourceLoader, ResourceSaver, OS,
	// Engine, ClassDB, Marshalls, EngineDebugger).
	WorkerThreadPool *worker_thread_pool = nullptr;
};

CoreObjects core_objects;
bool core_extensions_started = false;

void begin_measure(const char *p_what) {
	if (OS::get_singleton() != nullptr) {
		OS::get_singleton()->benchmark_begin_measure("Core", p_what);
	}
}

void end_measure(const char *p_what) {
	if (OS::get_singleton() != nullptr) {
		OS::get_singleton()->benchmark_end_measure("Core", p_what);
	}
}

// Classes 1 to 52 of the core order: the object model's roots, resources, input events,
// networking and crypto.
void register_core_classes_first() {
	ClassDB::register_class<Object>();
	ClassDB::register_abstract_class<Script>();
	ClassDB::register_abstract_class<ScriptLanguage>();
	ClassDB::register_class<ScriptExtension>(true);
	ClassDB::register_class<ScriptLanguageExtension>(true);
	ClassDB::register_class<RefCounted>();
	ClassDB::register_class<WeakRef>();
	ClassDB::register_class<Resource>();
	ClassDB::register_class<MissingResource>(true);
	ClassDB::register_class<Image>();
	ClassDB::register_class<Shortcut>();
	ClassDB::register_abstract_class<InputEvent>();
	ClassDB::register_abstract_class<InputEventWithModifiers>();
	ClassDB::register_abstract_class<InputEventFromWindow>();
	ClassDB::register_class<InputEventKey>();
	ClassDB::register_class<InputEventShortcut>();
	ClassDB::register_abstract_class<InputEventMouse>();
	ClassDB::register_class<InputEventMouseButton>();
	ClassDB::register_class<InputEventMouseMotion>();
	ClassDB::register_class<InputEventJoypadButton>();
	ClassDB::register_class<InputEventJoypadMotion>();
	ClassDB::register_class<InputEventScreenDrag>();
	ClassDB::register_class<InputEventScreenTouch>();
	ClassDB::register_class<InputEventAction>();
	ClassDB::register_abstract_class<InputEventGesture>();
	ClassDB::register_class<InputEventMagnifyGesture>();
	ClassDB::register_class<InputEventPanGesture>();
	ClassDB::register_class<InputEventMIDI>();
	// IP (abstract) goes here.
	ClassDB::register_abstract_class<StreamPeer>();
	ClassDB::register_class<StreamPeerExtension>();
	// StreamPeerBuffer goes here.
	ClassDB::register_class<StreamPeerGZIP>();
	// StreamPeerTCP and TCPServer go here.
	ClassDB::register_abstract_class<PacketPeer>();
	ClassDB::register_class<PacketPeerExtension>();
	// PacketPeerStream, PacketPeerUDP and UDPServer go here.
	ClassDB::register_abstract_class<WorkerThreadPool>();
	// HTTPClient (custom instance), HashingContext, AESContext, X509Certificate and
	// CryptoKey (custom instance), TLSOptions (abstract), HMACContext, Crypto, StreamPeerTLS,
	// PacketPeerDTLS and DTLSServer (custom instance) go here.
}

// Classes 53 to 83: the runtime services, files, formats and math classes.
void register_core_classes_second() {
	ClassDB::register_class<MainLoop>();
	ClassDB::register_class<Translation>();
	ClassDB::register_class<TranslationDomain>();
	ClassDB::register_class<OptimizedTranslation>();
	ClassDB::register_class<UndoRedo>();
	ClassDB::register_class<TriangleMesh>();
	ClassDB::register_class<ResourceFormatLoader>();
	ClassDB::register_class<ResourceFormatSaver>();
	ClassDB::register_abstract_class<FileAccess>();
	ClassDB::register_abstract_class<DirAccess>();
	// The script-facing Thread, Mutex and Semaphore go here.
	ClassDB::register_class<XMLParser>();
	ClassDB::register_class<JSON>();
	ClassDB::register_class<ConfigFile>();
	ClassDB::register_class<PCKPacker>();
	ClassDB::register_class<PackedDataContainer>();
	ClassDB::register_abstract_class<PackedDataContainerRef>();
	ClassDB::register_class<AStar3D>();
	ClassDB::register_class<AStar2D>();
	ClassDB::register_class<AStarGrid2D>();
	ClassDB::register_class<EncodedObjectAsID>();
	ClassDB::register_class<RandomNumberGenerator>();
	ClassDB::register_abstract_class<ImageFormatLoader>();
	ClassDB::register_class<ImageFormatLoaderExtension>();
	ClassDB::register_abstract_class<ResourceImporter>();
	// VXExtension, then VXExtensionManager (abstract) go here.
	ClassDB::register_abstract_class<ResourceUID>();
	// EngineProfiler goes here.
}

void add_native_structs() {
	ClassDB::register_native_struct("ObjectID", "uint64_t id = 0", sizeof(ObjectID));
	ClassDB::register_native_struct("AudioFrame", "float left;float right", 2 * sizeof(float));
	ClassDB::register_native_struct("ScriptLanguageExtensionProfilingInfo", "StringName signature;uint64_t call_count;uint64_t total_time;uint64_t self_time", 40);
}

void register_early_singleton_classes() {
	// The script-facing Engine goes here.
	ClassDB::register_class<ProjectSettings>();
	// The script-facing OS goes here.
	ClassDB::register_class<Time>();
}

void register_singleton_classes() {
	// IP (abstract), then the script-facing Geometry2D, Geometry3D, ResourceLoader,
	// ResourceSaver, ClassDB and Marshalls go here.
	ClassDB::register_class<TranslationServer>();
	ClassDB::register_abstract_class<Input>();
	ClassDB::register_class<InputMap>();
	ClassDB::register_class<Expression>();
	// The script-facing EngineDebugger goes here.
}

// Loaders and savers go to the back of their lists, so that the lists keep the order of
// creation.
template <typename T>
void add_loader(Ref<T> &r_loader) {
	r_loader.instantiate();
	ResourceLoader::add_resource_format_loader(r_loader, false);
}

template <typename T>
void add_saver(Ref<T> &r_saver) {
	r_saver.instantiate();
	ResourceSaver::add_resource_format_saver(r_saver, false);
}

// The reference is dropped also when the loader has left the list already (reported).
template <typename T>
void remove_loader(Ref<T> &r_loader) {
	if (r_loader.is_valid()) {
		ResourceLoader::remove_resource_format_loader(r_loader);
		r_loader.unref();
	}
}

template <typename T>
void remove_saver(Ref<T> &r_saver) {
	if (r_saver.is_valid()) {
		ResourceSaver::remove_resource_format_saver(r_saver);
		r_saver.unref();
	}
}

// The formats that start-up adds to the loader and saver lists, in their order; the crypto
// and JSON formats are added later, after the first class records.
void add_binary_and_import_formats() {
	add_saver(core_objects.resource_saver_binary);
	add_loader(core_objects.resource_loader_binary);
	add_loader(core_objects.resource_format_importer);
	add_saver(core_objects.resource_format_importer_saver);
}

void remove_binary_and_import_formats() {
	remove_saver(core_objects.resource_saver_binary);
	remove_loader(core_objects.resource_loader_binary);
	remove_loader(core_objects.resource_format_importer);
	remove_saver(core_objects.resource_format_importer_saver);
}

} // namespace

void register_core_classes() {
	begin_measure("Register Types");

	StringName::setup();
	core_objects.time = memnew(Time);
	fill_global_constants();
	Variant::register_types();
	CoreStringNames::create();

	add_loader(core_objects.translation_loader_po);
	add_binary_and_import_formats();
	add_loader(core_objects.resource_loader_image);

	register_core_classes_first();

	// The crypto saver and loader are created and appended here.
	add_loader(core_objects.resource_loader_json);
	add_saver(core_objects.resource_saver_json);

	register_core_classes_second();

	core_objects.resource_uid = memnew(ResourceUID);
	// The extension manager, the extension loader and the IP service are created here, then
	// the script-facing core objects.

	add_native_structs();
	core_objects.worker_thread_pool = memnew(WorkerThreadPool);

	end_measure("Register Types");
}

void register_core_class_records() {
	register_core_classes_first();
	register_core_classes_second();
	add_native_structs();
	register_early_singleton_classes();
	register_singleton_classes();
}

void define_core_settings() {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	ERR_FAIL_NULL_MSG(settings, "The core settings need the project settings: create ProjectSettings first.");
	settings->global_def_with_info(PropertyInfo(Variant::INT, "network/limits/tcp/connect_timeout_seconds", PROPERTY_HINT_RANGE, "1,1800,1"), 30);
	settings->global_def_with_info(PropertyInfo(Variant::INT, "network/limits/packet_peer_stream/max_buffer_po2", PROPERTY_HINT_RANGE, "8,64,1,or_greater"), 16, true);
	settings->global_def_with_info(PropertyInfo(Variant::STRING, "network/tls/certificate_bundle_override", PROPERTY_HINT_FILE, "*.crt"), String());
	settings->global_def("threading/worker_pool/max_threads", -1);
	settings->global_def("threading/worker_pool/low_priority_thread_ratio", 0.3);
}

void add_early_core_singletons() {
	Engine *engine = Engine::get_singleton();
	ERR_FAIL_NULL_MSG(engine, "The core singletons need the engine: create Engine first.");
	register_early_singleton_classes();
	// The script-facing Engine is added first, as "Engine".
	engine->add_singleton(Engine::Singleton("ProjectSettings", ProjectSettings::get_singleton()));
	// The script-facing OS is added here, as "OS".
	engine->add_singleton(Engine::Singleton("Time", Time::get_singleton()));
}

void add_core_singletons() {
	Engine *engine = Engine::get_singleton();
	ERR_FAIL_NULL_MSG(engine, "The core singletons need the engine: create Engine first.");
	begin_measure("Register Singletons");
	register_singleton_classes();
	// "IP" (with the class name "IP"), then the script-facing "Geometry2D", "Geometry3D",
	// "ResourceLoader", "ResourceSaver", "ClassDB" and "Marshalls" are added here.
	engine->add_singleton(Engine::Singleton("TranslationServer", TranslationServer::get_singleton()));
	if (Input::get_singleton() != nullptr) {
		engine->add_singleton(Engine::Singleton("Input", Input::get_singleton()));
	}
	if (InputMap::get_singleton() != nullptr) {
		engine->add_singleton(Engine::Singleton("InputMap", InputMap::get_singleton()));
	}
	// "EngineDebugger" and "VXExtensionManager" are added here.
	engine->add_singleton(Engine::Singleton("ResourceUID", ResourceUID::get_singleton()));
	engine->add_singleton(Engine::Singleton("WorkerThreadPool", core_objects.worker_thread_pool));
	end_measure("Register Singletons");
}

void start_core_extensions() {
	begin_measure("Register Extensions");
	// The extension interface is filled, and the project's extensions are loaded and
	// initialised at the core level, here once native extensions exist.
	core_extensions_started = true;
	end_measure("Register Extensions");
}

void stop_core_extensions() {
	begin_measure("Unregister Extensions");
	if (core_extensions_started) {
		// The extensions are deinitialised at the core level here.
	}
	// The extension interface is emptied here, also when the extensions never started.
	end_measure("Unregister Extensions");
}

void _free_core_objects() {
	if (core_objects.worker_thread_pool != nullptr) {
		memdelete(core_objects.worker_thread_pool);
		core_objects.worker_thread_pool = nullptr;
	}
	// The script-facing core objects (EngineDebugger, Marshalls, ClassDB, Engine, OS,
	// ResourceSaver, ResourceLoader, Geometry3D, Geometry2D) and the extension manager are
	// deleted here.
	if (core_objects.resource_uid != nullptr) {
		memdelete(core_objects.resource_uid);
		core_objects.resource_uid = nullptr;
	}
	// The IP service is deleted here.

	remove_loader(core_objects.resource_loader_image);
	remove_binary_and_import_formats();
	remove_loader(core_objects.translation_loader_po);
	// The crypto saver and loader are removed here.
	remove_saver(core_objects.resource_saver_json);
	remove_loader(core_objects.resource_loader_json);
	// The extension loader is removed here.

	ClassDB::cleanup_defaults();
	if (core_objects.time != nullptr) {
		memdelete(core_objects.time);
		core_objects.time = nullptr;
	}
}

void _create_core_objects() {
	core_objects.time = memnew(Time);
	add_loader(core_objects.translation_loader_po);
	add_binary_and_import_formats();
	add_loader(core_objects.resource_loader_image);
	add_loader(core_objects.resource_loader_json);
	add_saver(core_objects.resource_saver_json);
	core_objects.resource_uid = memnew(ResourceUID);
	core_objects.worker_thread_pool = memnew(WorkerThreadPool);
}

void unregister_core_classes() {
	begin_measure("Unregister Types");

	// Script instances an extension offered and no language took; the languages are
	// finished by now.
	ScriptExtensionInstances::clear();
	_free_core_objects();
	ObjectDB::cleanup();
	Variant::unregister_types();
	clear_global_constants();
	ResourceCache::clear();
	ClassDB::cleanup();
	CoreStringNames::free();
	StringName::shutdown();

	end_measure("Unregister Types");
}
