// The audio driver base and the driver table: the input ring, mixing through the server's
// function, the configured mix rate, and choosing the driver that starts.

#include "servers/audio_server.h"

#include "core/config/project_settings.h"
#include "tests/core/config/project_settings_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

namespace {

// A driver whose init answers as the test says, and which exposes the base's helpers.
class ScriptedAudioDriver : public AudioDriver {
public:
	const char *name;
	Error init_result;
	int32_t init_calls = 0;

	ScriptedAudioDriver(const char *p_name, Error p_init_result) :
		name(p_name), init_result(p_init_result) {}
	const char *get_name() const override { return name; }
	Error init() override {
		init_calls++;
		return init_result;
	}
	void start() override {}
	int32_t get_mix_rate() const override { return 48000; }
	AudioServer::SpeakerMode get_speaker_mode() const override { return AudioServer::SPEAKER_MODE_STEREO; }
	void lock() override {}
	void unlock() override {}
	void finish() override {}

	using AudioDriver::_get_configured_mix_rate;
	using AudioDriver::audio_server_process;
	using AudioDriver::input_buffer_init;
	using AudioDriver::input_buffer_write;
};

class AudioDriverManagerTest : public testing::Test {
protected:
	void SetUp() override { AudioDriverManager::reset(); }
	void TearDown() override {
		AudioDriverManager::reset();
		AudioDriver::set_singleton(nullptr);
	}
};

int32_t audio_test_mixed_frames = 0;
void audio_test_mix(int32_t p_frames, int32_t *p_buffer) {
	audio_test_mixed_frames = p_frames;
	p_buffer[0] = 7;
}

} // namespace

TEST(AudioDriver, TheInputRingWrapsAndCountsUpToItsSize) {
	ScriptedAudioDriver driver("Ring", OK);
	driver.input_buffer_init(2);
	ASSERT_EQ(driver.get_input_buffer().size(), 16);
	for (int32_t i = 0; i < 20; i++) {
		driver.input_buffer_write(i);
	}
	EXPECT_EQ(driver.get_input_position(), 4u);
	EXPECT_EQ(driver.get_input_count(), 16u);
	EXPECT_EQ(driver.get_input_buffer()[0], 16);
	EXPECT_EQ(driver.get_input_buffer()[15], 15);

	// A ring of no size stores nothing and says why.
	driver.input_buffer_init(0);
	ErrorCapture errors;
	driver.input_buffer_write(1);
	ASSERT_EQ(errors.count(), 1u);
	EXPECT_EQ(errors.last().error, "input_buffer_write: Invalid input_position=0 input_buffer.size()=0");
	EXPECT_EQ(errors.last().type, REPORT_WARNING);
}

TEST(AudioDriver, MixesThroughTheServerAndRecordsTheRequest) {
	ScriptedAudioDriver driver("Mix", OK);
	int32_t buffer[4] = {};
	driver.audio_server_process(2, buffer); // No server yet: the block stays as it was.
	EXPECT_EQ(buffer[0], 0);
	EXPECT_EQ(driver.get_last_mix_frames(), 2u);

	AudioDriver::set_server_mix_function(&audio_test_mix);
	driver.audio_server_process(3, buffer, false);
	AudioDriver::set_server_mix_function(nullptr);
	EXPECT_EQ(buffer[0], 7);
	EXPECT_EQ(audio_test_mixed_frames, 3);
	EXPECT_EQ(driver.get_last_mix_frames(), 2u); // Not updated on request.
}

TEST(AudioDriver, ConfiguredMixRateFallsBackFromInvalidValues) {
	WithProjectSettings settings;
	const char *const name = "audio/driver/mix_rate";
	// Without the setting: the default.
	EXPECT_EQ(ScriptedAudioDriver::_get_configured_mix_rate(), 44100);
	settings->set(name, 48000);
	EXPECT_EQ(ScriptedAudioDriver::_get_configured_mix_rate(), 48000);
	for (int32_t bad : { 0, -1 }) {
		settings->set(name, bad);
		ErrorCapture errors;
		EXPECT_EQ(ScriptedAudioDriver::_get_configured_mix_rate(), 44100);
		ASSERT_EQ(errors.count(), 1u);
		EXPECT_EQ(errors.last().error, "Invalid mix rate of " + std::to_string(bad) + ", consider reassigning setting 'audio/driver/mix_rate'. \nDefaulting mix rate to value 44100.");
	}
}

TEST_F(AudioDriverManagerTest, KeepsTheDummyLastAndRefusesAFullTable) {
	EXPECT_EQ(AudioDriverManager::get_driver_count(), 1);
	EXPECT_STREQ(AudioDriverManager::get_driver(0)->get_name(), "Dummy");
	ScriptedAudioDriver a("A", OK), b("B", OK);
	AudioDriverManager::add_driver(&a);
	AudioDriverManager::add_driver(&b);
	EXPECT_EQ(AudioDriverManager::get_driver(0), &a);
	EXPECT_EQ(AudioDriverManager::get_driver(1), &b);
	EXPECT_STREQ(AudioDriverManager::get_driver(2)->get_name(), "Dummy");

	ErrorCapture errors;
	EXPECT_EQ(AudioDriverManager::get_driver(3), nullptr);
	EXPECT_EQ(errors.count(), 1u);
	for (int32_t i = 0; i < 7; i++) {
		AudioDriverManager::add_driver(&a);
	}
	EXPECT_EQ(AudioDriverManager::get_driver_count(), 10);
	AudioDriverManager::add_driver(&b);
	EXPECT_EQ(AudioDriverManager::get_driver_count(), 10);
	EXPECT_EQ(errors.last().error, "Condition \"driver_count >= MAX_DRIVERS\" is true.");

	// A destroyed driver's owner takes it out; the dummy stays last.
	AudioDriverManager::remove_driver(&b);
	EXPECT_EQ(AudioDriverManager::get_driver_count(), 9);
	EXPECT_EQ(AudioDriverManager::get_driver(7), &a);
	EXPECT_STREQ(AudioDriverManager::get_driver(8)->get_name(), "Dummy");
}

TEST_F(AudioDriverManagerTest, StartsTheRequestedDriverOrTheFirstThatStarts) {
	ScriptedAudioDriver failing("Failing", ERR_CANT_OPEN), working("Working", OK);
	AudioDriverManager::add_driver(&failing);
	AudioDriverManager::add_driver(&working);
	ErrorCapture errors;
	AudioDriverManager::initialize(1);
	EXPECT_EQ(AudioDriver::get_singleton(), &working);
	// An index past the table is no request: the first that starts wins.
	AudioDriverManager::initialize(5);
	EXPECT_EQ(AudioDriver::get_singleton(), &working);
	EXPECT_EQ(failing.init_calls, 1);
	EXPECT_EQ(errors.count(), 0u);
}

TEST_F(AudioDriverManagerTest, FallsBackToTheDummyWithOneWarning) {
	ScriptedAudioDriver failing("Failing", ERR_CANT_OPEN);
	AudioDriverManager::add_driver(&failing);
	ErrorCapture errors;
	AudioDriverManager::initialize(0);
	EXPECT_STREQ(AudioDriver::get_singleton()->get_name(), "Dummy");
	EXPECT_EQ(failing.init_calls, 1); // Tried once, not again in the search.
	ASSERT_EQ(errors.count(), 1u);
	EXPECT_EQ(errors.last().error, "All audio drivers failed, falling back to the dummy driver.");

	// Asking for the dummy itself gives no warning; nor does a table of the dummy alone.
	errors.clear();
	AudioDriverManager::initialize(1);
	AudioDriverManager::reset();
	AudioDriverManager::initialize(3);
	EXPECT_STREQ(AudioDriver::get_singleton()->get_name(), "Dummy");
	EXPECT_GT(AudioDriver::get_singleton()->get_mix_rate(), 0);
	EXPECT_EQ(errors.count(), 0u);
}
