#pragma once
// RendererStandInLog: what the stand-in renderers were asked, in order. The stand-ins stand
// where the real canvas, viewport and scene renderers will (which do not exist yet), so that
// scene nodes and the rendering server itself can be tested against the exact calls they
// make: a test switches recording on, runs its script of calls, and compares the log with
// the calls it expects.
//
// One entry is the name of the renderer operation and its arguments as Variants, in the
// order the renderers ran them (the server thread's order, which is the order of the calls
// on the server). Arguments without a Variant form (a list to fill, a packed surface) are
// recorded as nil; enums as their numbers.
//
// Threads: one mutex guards the entries; `recording` is atomic, so a stand-in that is not
// recording never takes the lock. Allocations of RIDs run on the calling thread and are
// not recorded, since only their initialisation is ordered with the other calls.

#include "core/os/mutex.h"
#include "core/string/ustring.h"
#include "core/templates/local_vector.h"
#include "core/variant/array.h"
#include "core/variant/variant.h"

#include <atomic>
#include <type_traits>

class RendererStandInLog {
public:
	struct Entry {
		String name;
		Array arguments;
	};

private:
	mutable Mutex mutex;
	LocalVector<Entry> entries;
	std::atomic<bool> recording{ false };

	template <typename T>
	static Variant _argument(const T &p_value) {
		if constexpr (std::is_pointer_v<T>) {
			return Variant();
		} else if constexpr (std::is_enum_v<T>) {
			return Variant(int64_t(p_value));
		} else if constexpr (std::is_constructible_v<Variant, const T &>) {
			return Variant(p_value);
		} else {
			return Variant();
		}
	}

	void _append(const char *p_name, Array &&p_arguments);

public:
	// The log the default stand-ins share.
	static RendererStandInLog &get_shared();

	void set_recording(bool p_recording) { recording.store(p_recording); }
	bool is_recording() const { return recording.load(); }

	template <typename... Args>
	void record(const char *p_name, const Args &...p_args) {
		if (!recording.load(std::memory_order_relaxed)) {
			return;
		}
		Array arguments;
		(arguments.push_back(_argument(p_args)), ...);
		_append(p_name, std::move(arguments));
	}

	// Hands the entries over and empties the log.
	LocalVector<Entry> take();
	void clear();
	// Every entry as one line "name(argument, ...)", for messages and quick comparisons.
	static String to_text(const LocalVector<Entry> &p_entries);
};
