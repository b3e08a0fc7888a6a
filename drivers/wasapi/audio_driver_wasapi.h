#pragma once
// AudioDriverWASAPI: the engine's audio output (and capture) on Windows, through the Windows
// Audio Session API in shared mode. An audio thread of its own polls the render endpoint:
// it asks the audio server to mix one block of 32-bit integer samples, converts the block
// into the endpoint's mix format as room frees up (neutral/wasapi_sample_rules) and, while
// capture runs, reads the capture endpoint into the base's input ring. Output opens through
// IAudioClient3 when the system has it (one engine period near the wanted latency) and
// through IAudioClient otherwise (the whole endpoint buffer, with the system's resampler
// when the configured rate differs). The thread follows default-device changes, switches
// endpoints when the game asks, and re-opens an endpoint that was lost, about once a second
// while none is there.
//
// Threads: the game thread (init, start, finish, the device getters and setters,
// input_start, input_stop) and the audio thread share the endpoint records under the
// driver's recursive mutex, which is also the lock the audio server takes. The system's
// notification thread only sets the default-device flags, which are atomic.

#include "core/os/mutex.h"
#include "core/os/thread.h"
#include "core/templates/safe_refcount.h"
#include "servers/audio_server.h"

#include <windows.h>
// <windows.h> defines names that the engine's object model and input enums use.
#undef CONNECT_DEFERRED
#undef XBUTTON1
#undef XBUTTON2
#include <audioclient.h>
#include <mmdeviceapi.h>

class AudioDriverWASAPI : public AudioDriver {
	// One endpoint: the capture or the render side.
	struct AudioDeviceWASAPI {
		IAudioClient *audio_client = nullptr; // An IAudioClient3 when activated as one; null while closed.
		IAudioRenderClient *render_client = nullptr;
		IAudioCaptureClient *capture_client = nullptr;
		bool active = false; // The stream is started.
		WORD format_tag = 0; // 1 integer PCM, 3 float, once negotiated.
		WORD bits_per_sample = 0;
		uint32_t channels = 0;
		uint32_t frame_size = 0;
		String device_name = "Default"; // The endpoint in use.
		String new_device = "Default";	// The endpoint the game asked for.
	};

	// What the audio thread carries from one cycle to the next.
	struct ThreadCycleState {
		uint32_t left_frames = 0; // Frames of the mixed block not yet delivered.
		uint32_t buffer_idx = 0;  // Next sample of samples_in.
	};

	AudioDeviceWASAPI audio_input;
	AudioDeviceWASAPI audio_output;

	Mutex mutex;
	Thread thread;
	bool thread_started = false;

	Vector<int32_t> samples_in; // One mixing block, channels × buffer_frames samples.
	int32_t channels = 0;		// What the mixer produces: 2, 4, 6 or 8.
	int32_t mix_rate = 0;
	int32_t buffer_frames = 0; // Frames per mixing block.
	int32_t target_latency_ms = 0;
	float real_latency = 0.0f; // Seconds, as measured when the output opened.
	bool using_audio_client_3 = false;
	SafeFlag exit_thread;

	static void thread_func(void *p_udata);
	// One pass of the audio thread; true when it moved frames either way.
	bool thread_cycle(ThreadCycleState &r_state);
	void deliver_output(ThreadCycleState &r_state, uint32_t &r_written_frames);
	void follow_output_changes(ThreadCycleState &r_state);
	void read_capture(uint32_t &r_read_frames);
	void follow_capture_changes();

	Error audio_device_init(AudioDeviceWASAPI &p_device, bool p_input, bool p_reinit, bool p_no_audio_client_3 = false);
	Error audio_device_finish(AudioDeviceWASAPI &p_device);
	PackedStringArray audio_device_get_list(bool p_input);
	Error init_output_device(bool p_reinit = false);
	Error init_input_device(bool p_reinit = false);
	Error finish_output_device() { return audio_device_finish(audio_output); }
	Error finish_input_device() { return audio_device_finish(audio_input); }

	friend class AudioDriverWASAPITestAccess;

public:
	const char *get_name() const override { return "WASAPI"; }

	Error init() override;
	void start() override;
	int32_t get_mix_rate() const override { return mix_rate; }
	AudioServer::SpeakerMode get_speaker_mode() const override;
	float get_latency() override { return real_latency; }
	void lock() override { mutex.lock(); }
	void unlock() override { mutex.unlock(); }
	void finish() override;

	PackedStringArray get_output_device_list() override;
	String get_output_device() override;
	void set_output_device(const String &p_name) override;

	Error input_start() override;
	Error input_stop() override;

	PackedStringArray get_input_device_list() override;
	String get_input_device() override;
	void set_input_device(const String &p_name) override;

	// One sample in an endpoint's format and back; "WASAPI: Unknown format tag" for a tag
	// other than integer PCM and float.
	static void write_sample(WORD p_format_tag, int p_bits_per_sample, void *p_buffer, int p_index, int32_t p_sample);
	static int32_t read_sample(WORD p_format_tag, int p_bits_per_sample, const void *p_buffer, int p_index);

	AudioDriverWASAPI() = default;
	~AudioDriverWASAPI() override;
};
