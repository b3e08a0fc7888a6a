#pragma once
// AudioDriverDummy: the driver that always starts, last in the driver table, so that the
// engine runs without any audio device. It mixes nothing yet: the mixing thread comes with
// the audio server.

#include "core/os/mutex.h"
#include "servers/audio_server.h"

class AudioDriverDummy : public AudioDriver {
	Mutex mutex;
	int32_t mix_rate = -1; // -1 until init, which then reads the configured rate.

public:
	const char *get_name() const override { return "Dummy"; }
	Error init() override;
	void start() override {}
	int32_t get_mix_rate() const override { return mix_rate; }
	AudioServer::SpeakerMode get_speaker_mode() const override { return AudioServer::SPEAKER_MODE_STEREO; }
	void lock() override { mutex.lock(); }
	void unlock() override { mutex.unlock(); }
	void finish() override {}
};
