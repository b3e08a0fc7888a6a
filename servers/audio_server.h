#pragma once
// The audio server's driver side: AudioDriver, the base every platform audio output derives
// from, and AudioDriverManager, the table of drivers compiled in (the dummy driver always
// last) from which start-up picks the one that starts, falling back driver by driver.
//
// The audio server itself (buses, players, mixing) is not built yet. Its one entry point
// that drivers reach, mixing a block, is a function the server installs with
// AudioDriver::set_server_mix_function; until then a mixed block is left as the driver
// passed it. AudioServer holds only the speaker modes the drivers report so far.
//
// Threads: a driver calls audio_server_process from its own thread while it holds its own
// lock; the last-mix fields are written there and read under the same lock. The input ring
// is written by the driver's thread only. The manager's table is changed at start-up only.

#include "core/os/error_list.h"
#include "core/string/ustring.h"
#include "core/templates/packed_arrays.h"
#include "core/templates/vector.h"

#include <atomic>
#include <cstdint>

class AudioServer {
public:
	enum SpeakerMode {
		SPEAKER_MODE_STEREO,
		SPEAKER_SURROUND_31,
		SPEAKER_SURROUND_51,
		SPEAKER_SURROUND_71,
	};
};

class AudioDriver {
	static AudioDriver *singleton;

	uint64_t last_mix_time_usec = 0; // OS ticks of the last mix request.
	uint64_t last_mix_frames = 0;	 // Frames that request covered.

public:
	// Mixes p_frames interleaved frames into p_buffer: the audio server's mixing, which it
	// installs when it starts.
	typedef void (*ServerMixFunction)(int32_t p_frames, int32_t *p_buffer);
	static void set_server_mix_function(ServerMixFunction p_function) { server_mix_function.store(p_function); }

	static AudioDriver *get_singleton() { return singleton; }
	static void set_singleton(AudioDriver *p_driver) { singleton = p_driver; }

	virtual const char *get_name() const = 0;
	virtual Error init() = 0;
	virtual void start() = 0;
	virtual int32_t get_mix_rate() const = 0;
	virtual int32_t get_input_mix_rate() const { return get_mix_rate(); }
	virtual AudioServer::SpeakerMode get_speaker_mode() const = 0;
	virtual float get_latency() { return 0.0f; } // Seconds.
	virtual void lock() = 0;
	virtual void unlock() = 0;
	virtual void finish() = 0;

	virtual PackedStringArray get_output_device_list();
	virtual String get_output_device();
	virtual void set_output_device(const String & /*p_name*/) {}
	virtual Error input_start() { return FAILED; }
	virtual Error input_stop() { return FAILED; }
	virtual PackedStringArray get_input_device_list();
	virtual String get_input_device();
	virtual void set_input_device(const String & /*p_name*/) {}

	uint64_t get_last_mix_time_usec() const { return last_mix_time_usec; }
	uint64_t get_last_mix_frames() const { return last_mix_frames; }
	// The recorded input: a ring of samples (left and right interleaved), its next write
	// position and how many of its samples hold data.
	const Vector<int32_t> &get_input_buffer() const { return input_buffer; }
	uint32_t get_input_position() const { return input_position; }
	uint32_t get_input_count() const { return input_count; }

	AudioDriver() = default;
	virtual ~AudioDriver() = default;

protected:
	Vector<int32_t> input_buffer;
	uint32_t input_position = 0;
	uint32_t input_count = 0;

	// The driver's one entry into mixing: records the request when p_update_mix_time is set,
	// then lets the server mix p_frames frames into p_buffer.
	void audio_server_process(int32_t p_frames, int32_t *p_buffer, bool p_update_mix_time = true);
	// Sizes the input ring for a capture buffer of p_driver_buffer_frames frames.
	void input_buffer_init(int32_t p_driver_buffer_frames);
	void input_buffer_write(int32_t p_sample);
	// The mix rate to open a device with: the project setting, 44100 when it is invalid.
	static int32_t _get_configured_mix_rate();

private:
	static std::atomic<ServerMixFunction> server_mix_function;
};

class AudioDriverManager {
	static constexpr int32_t MAX_DRIVERS = 10;
	static AudioDriver *drivers[MAX_DRIVERS];
	static int32_t driver_count;

public:
	// Adds a driver before the dummy, which stays last; a full table refuses it.
	static void add_driver(AudioDriver *p_driver);
	// Takes a driver out when its owner destroys it, so the table never holds a dangling
	// driver (the OS layer owns the platform's driver and may be made more than once).
	static void remove_driver(AudioDriver *p_driver);
	// Starts the driver at p_driver_index, or else the first in table order that starts,
	// and makes it the driver singleton. The dummy always starts.
	static void initialize(int32_t p_driver_index);
	static AudioDriver *get_driver(int32_t p_driver);
	static int32_t get_driver_count() { return driver_count; }
	// Puts the table back to the dummy alone: for shut-down and for the tests.
	static void reset();
};
