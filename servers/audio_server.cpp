// AudioDriver's shared bookkeeping and AudioDriverManager's table. The dummy driver is a
// static object so that the table holds it from program start, before anything registers.

#include "servers/audio_server.h"

#include "core/config/project_settings.h"
#include "core/object/property_info.h"
#include "core/os/os.h"
#include "core/variant/vformat.h"
#include "servers/audio/audio_driver_dummy.h"

// Keeps the table of audio drivers and the bookkeeping a driver shares with its base class.
// Start-up registers drivers with add_driver, then initialize tries them and makes the one whose
// init succeeds the singleton. A running driver calls audio_server_process for output and feeds
// recorded samples through input_buffer_write, which needs input_buffer_init first. Drivers are
// held by plain pointer, so a driver has to be taken out with remove_driver before it is
// destroyed.
AudioDriver *AudioDriver::singleton = nullptr;
std::atomic<AudioDriver::ServerMixFunction> AudioDriver::server_mix_function{ nullptr };

namespace {
AudioDriverDummy audio_driver_dummy;
} // namespace

// The time is stamped before mixing, so it marks when the block was requested, not when it was
// finished.
void AudioDriver::audio_server_process(int32_t p_frames, int32_t *p_buffer, bool p_update_mix_time) {
	if (p_update_mix_time) {
		last_mix_frames = uint64_t(p_frames);
		last_mix_time_usec = OS::get_singleton()->get_ticks_usec();
	}
	// Loaded once into a local, so the null test and the call use the same pointer even if another
	// thread installs a function in between.
	const ServerMixFunction mix = server_mix_function.load();
	if (mix != nullptr) {
		mix(p_frames, p_buffer);
	}
}

void AudioDriver::input_buffer_init(int32_t p_driver_buffer_frames) {
	// Eight samples per frame: four periods of stereo input.
	input_buffer.resize(int64_t(p_driver_buffer_frames) * 8);
	// Both restart with the new size: a position kept from a larger ring could lie past the end,
	// where input_buffer_write refuses samples.
	input_position = 0;
	input_count = 0;
}

// With 512 driver frames the ring holds 4096 samples: the write at 4095 wraps the position to 0,
// and from then on the count stays 4096 while new samples replace the oldest.
void AudioDriver::input_buffer_write(int32_t p_sample) {
	if (int64_t(input_position) < input_buffer.size()) {
		input_buffer.write[input_position++] = p_sample;
		if (int64_t(input_position) >= input_buffer.size()) {
			input_position = 0;
		}
		if (int64_t(input_count) < input_buffer.size()) {
			input_count++;
		}
	} else {
		// Also reached while the ring is still empty, since position 0 is not below size 0; the
		// sample is dropped.
		WARN_PRINT("input_buffer_write: Invalid input_position=" + uitos(input_position) + " input_buffer.size()=" + String::num_int64(input_buffer.size()));
	}
}

int32_t AudioDriver::_get_configured_mix_rate() {
	const StringName setting_name = "audio/driver/mix_rate";
	int32_t mix_rate = 44100;
	Variant value;
	if (ProjectSettings::get_singleton() != nullptr && ProjectSettings::get_singleton()->resolve_setting(setting_name, value)) {
		mix_rate = int32_t(value);
	}
	// Catches zero as well as negatives, so the 0 registered as the web default would end up as
	// 44100.
	if (mix_rate < 1) {
		WARN_PRINT(vformat("Invalid mix rate of %d, consider reassigning setting '%s'. \nDefaulting mix rate to value %d.", mix_rate, setting_name, 44100));
		mix_rate = 44100;
	}
	return mix_rate;
}

PackedStringArray AudioDriver::get_output_device_list() {
	PackedStringArray list;
	list.push_back("Default");
	return list;
}

String AudioDriver::get_output_device() {
	return "Default";
}

PackedStringArray AudioDriver::get_input_device_list() {
	PackedStringArray list;
	list.push_back("Default");
	return list;
}

String AudioDriver::get_input_device() {
	return "Default";
}

AudioDriver *AudioDriverManager::drivers[MAX_DRIVERS] = { &audio_driver_dummy };
int32_t AudioDriverManager::driver_count = 1;

// The new driver takes the dummy's slot and the dummy moves up one: [dummy] becomes [A, dummy],
// then [A, B, dummy]. Ten slots thus leave room for nine others.
void AudioDriverManager::add_driver(AudioDriver *p_driver) {
	ERR_FAIL_COND(driver_count >= MAX_DRIVERS);
	drivers[driver_count - 1] = p_driver;
	drivers[driver_count] = &audio_driver_dummy;
	driver_count++;
}

void AudioDriverManager::remove_driver(AudioDriver *p_driver) {
	// Stops short of the last slot, so the dummy cannot be removed.
	for (int32_t i = 0; i < driver_count - 1; i++) {
		if (drivers[i] == p_driver) {
			for (int32_t j = i; j < driver_count - 1; j++) {
				drivers[j] = drivers[j + 1];
			}
			driver_count--;
			drivers[driver_count] = nullptr;
			break;
		}
	}
	// Outside the loop, so the singleton is dropped even when the driver was not in the table.
	if (AudioDriver::get_singleton() == p_driver) {
		AudioDriver::set_singleton(nullptr);
	}
}

AudioDriver *AudioDriverManager::get_driver(int32_t p_driver) {
	ERR_FAIL_INDEX_V(p_driver, driver_count, nullptr);
	return drivers[p_driver];
}

void AudioDriverManager::reset() {
	for (int32_t i = 0; i < MAX_DRIVERS; i++) {
		drivers[i] = nullptr;
	}
	drivers[0] = &audio_driver_dummy;
	driver_count = 1;
	if (AudioDriver::get_singleton() != &audio_driver_dummy) {
		AudioDriver::set_singleton(nullptr);
	}
}

void AudioDriverManager::initialize(int32_t p_driver_index) {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	if (settings != nullptr) {
		settings->global_def("audio/driver/enable_input", false, true);
		settings->global_def_with_info(PropertyInfo(Variant::INT, "audio/driver/mix_rate", PROPERTY_HINT_RANGE, "11025,192000,1,or_greater,suffix:Hz"), 44100, true);
		settings->global_def_with_info(PropertyInfo(Variant::INT, "audio/driver/mix_rate.web", PROPERTY_HINT_RANGE, "0,192000,1,or_greater,suffix:Hz"), 0, true);
	}

	int32_t chosen = -1;
	// The range test comes first, so an index such as -1 skips straight to the table-order search.
	if (p_driver_index >= 0 && p_driver_index < driver_count && drivers[p_driver_index]->init() == OK) {
		chosen = p_driver_index;
	}
	for (int32_t i = 0; chosen == -1 && i < driver_count; i++) {
		// The requested driver has already failed, so it is not tried twice: with index 1 of
		// three, the order is 1, 0, 2.
		if (i != p_driver_index && drivers[i]->init() == OK) {
			chosen = i;
		}
	}
	// The dummy, last in the table, always starts.
	DEV_ASSERT(chosen != -1);
	AudioDriver::set_singleton(drivers[chosen]);
	// Silent when the dummy is the sole entry or was itself requested, as neither case is a
	// failure.
	if (driver_count > 1 && String(drivers[chosen]->get_name()) == "Dummy" && chosen != p_driver_index) {
		WARN_PRINT("All audio drivers failed, falling back to the dummy driver.");
	}
}
