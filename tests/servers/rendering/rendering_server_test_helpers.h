#pragma once
// Fixtures for the rendering server's tests: a server in either thread model over the dummy
// renderer and the stand-in renderers, whose shared log records what the renderers were
// asked; a renderer whose utilities report fixed timestamps; and an object whose methods
// become callables that remember the thread they ran on.

#include "core/object/callable_method_pointer.h"
#include "core/object/message_queue.h"
#include "core/object/method_bind.h"
#include "core/os/thread.h"
#include "servers/rendering/dummy/rasterizer_dummy.h"
#include "servers/rendering/dummy/renderer_stand_in_log.h"
#include "servers/rendering/rendering_server_default.h"
#include "tests/core/config/project_settings_test_helpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

namespace rendering_server_test {

// Utilities that report a fixed set of timestamps each frame, as a GPU renderer would. They
// are built over no storages of their own: freeing and kinds go to the dummy renderer's own
// utilities.
class TimestampUtilities : public RendererDummy::Utilities {
	template <typename T = RendererDummy::Utilities>
	explicit TimestampUtilities(std::true_type) :
		T() {}
	template <typename T = RendererDummy::Utilities>
	explicit TimestampUtilities(std::false_type) :
		T(nullptr, nullptr, nullptr, nullptr) {}

public:
	TimestampUtilities() :
		TimestampUtilities(std::is_default_constructible<RendererDummy::Utilities>()) {}
	RendererUtilities *dummy = nullptr;
	bool free(RID p_rid) override { return dummy != nullptr && dummy->free(p_rid); }
	InstanceType get_base_type(RID p_rid) const override { return dummy != nullptr ? dummy->get_base_type(p_rid) : RS::INSTANCE_NONE; }

	struct Stamp {
		const char *name;
		uint64_t cpu;
		uint64_t gpu;
	};
	std::vector<Stamp> stamps;
	uint64_t frame = 0;

	uint32_t get_captured_timestamps_count() const override { return uint32_t(stamps.size()); }
	uint64_t get_captured_timestamps_frame() const override { return frame; }
	uint64_t get_captured_timestamp_gpu_time(uint32_t p_index) const override { return stamps[p_index].gpu; }
	uint64_t get_captured_timestamp_cpu_time(uint32_t p_index) const override { return stamps[p_index].cpu; }
	String get_captured_timestamp_name(uint32_t p_index) const override { return String(stamps[p_index].name); }
	bool has_os_feature(const String &p_feature) const override { return p_feature == "s3tc"; }
	Size2i get_maximum_viewport_size() const override { return Size2i(16384, 16384); }
};

// The dummy renderer with timestamping utilities; it records the boot image it is given.
class TestCompositor : public RasterizerDummy {
public:
	TimestampUtilities timestamps;
	static inline TestCompositor *last = nullptr;

	TimestampUtilities *get_utilities() override { return &timestamps; }
	void set_boot_image(const Ref<Image> &p_image, const Color &p_color, bool p_scale, bool p_use_filter) override {
		RendererStandInLog::get_shared().record("compositor:set_boot_image", p_image, p_color, p_scale, p_use_filter);
	}
	static RendererCompositor *create() {
		last = memnew(TestCompositor);
		return last;
	}
	TestCompositor() {
		timestamps.frame = 7;
		timestamps.dummy = RasterizerDummy::get_utilities();
	}
};

// The server under test, in the thread model given, with the log recording from the start.
class ServerFixture {
	WithProjectSettings settings;

public:
	RenderingServerDefault *server = nullptr;

	explicit ServerFixture(bool p_create_thread) {
		RendererCompositor::set_create_func(&TestCompositor::create, false);
		RendererStandInLog::get_shared().clear();
		RendererStandInLog::get_shared().set_recording(true);
		server = memnew(RenderingServerDefault(p_create_thread));
		server->init();
	}
	~ServerFixture() {
		if (server != nullptr) {
			server->finish();
			memdelete(server);
		}
		// Deferred post-draw steps of a render thread die with the queue's next flush.
		MessageQueue::get_main_singleton()->flush();
		RendererStandInLog::get_shared().set_recording(false);
		RendererStandInLog::get_shared().clear();
	}
	// Everything queued has run, the main thread's deferred calls included.
	void settle() {
		server->sync();
		MessageQueue::get_main_singleton()->flush();
	}
	ServerFixture(const ServerFixture &) = delete;
	ServerFixture &operator=(const ServerFixture &) = delete;
};

// The log as text, each RID replaced by its order of first appearance, so that two runs
// (whose RIDs differ) compare equal when they made the same calls on the same objects.
inline std::string normalized_log(const LocalVector<RendererStandInLog::Entry> &p_entries) {
	std::map<uint64_t, int> numbers;
	std::string text;
	for (const RendererStandInLog::Entry &entry : p_entries) {
		text += std::string(entry.name.utf8().get_data()) + "(";
		for (int64_t i = 0; i < entry.arguments.size(); i++) {
			const Variant &argument = entry.arguments[i];
			text += i > 0 ? ", " : "";
			if (argument.get_type() == Variant::RID) {
				const uint64_t id = RID(argument).get_id();
				if (id == 0) {
					text += "rid-null";
					continue;
				}
				auto found = numbers.emplace(id, int(numbers.size()) + 1).first;
				text += "rid" + std::to_string(found->second);
			} else {
				text += argument.stringify().utf8().get_data();
			}
		}
		text += ")\n";
	}
	return text;
}

// The frame signals for tests to connect to, where the script bindings did not declare them.
inline void declare_frame_signals(Object *p_server) {
	for (const char *name : { "frame_pre_draw", "frame_post_draw" }) {
		if (!p_server->has_signal(name)) {
			p_server->add_user_signal(MethodInfo(name));
		}
	}
}

inline std::string take_log() {
	return normalized_log(RendererStandInLog::get_shared().take());
}

// Makes callables that record the thread they ran on and can fail or chain on purpose.
class CallProbe : public Object {
	VXCLASS(CallProbe, Object);

public:
	std::vector<std::string> calls;
	std::atomic<uint64_t> last_thread{ 0 };
	RenderingServer *server = nullptr;

	void first() { calls.push_back("first"); }
	void second() { calls.push_back("second"); }
	void chained() { calls.push_back("chained"); }
	// Requests another frame-drawn callback while the callbacks run.
	void requester() {
		calls.push_back("requester");
		server->request_frame_drawn_callback(callable(&CallProbe::chained));
	}
	void on_pre_draw() {
		calls.push_back("pre_draw");
		server->gi_set_use_half_resolution(true); // A counted call the frame still wipes.
	}
	void on_post_draw() { calls.push_back("post_draw"); }
	void note_thread() { last_thread.store(Thread::get_caller_id()); }
	// On the render thread, a call on the render thread runs before the request returns.
	void call_nested() {
		note_thread();
		server->call_on_render_thread(callable(&CallProbe::first));
		calls.push_back(calls.size() == 1 ? "nested ran at once" : "nested deferred");
	}

	Callable callable(void (CallProbe::*p_method)()) {
		return Callable(memnew((CallableCustomMethodPointer<CallProbe, void>)(this, p_method)));
	}
};

// Checks that a bound method's trailing defaults are p_defaults, in order, type and value.
inline void expect_bind_defaults(const MethodBind *p_bind, const std::vector<Variant> &p_defaults) {
	ASSERT_NE(p_bind, nullptr);
	ASSERT_EQ(p_bind->get_default_argument_count(), int(p_defaults.size()));
	const int first = p_bind->get_argument_count() - int(p_defaults.size());
	for (size_t i = 0; i < p_defaults.size(); i++) {
		const Variant value = p_bind->get_default_argument(first + int(i));
		EXPECT_EQ(value.get_type(), p_defaults[i].get_type()) << "default " << i;
		EXPECT_EQ(value, p_defaults[i]) << "default " << i;
	}
}

} // namespace rendering_server_test
