// The WASAPI driver: what Wine's endpoints give (Wine has none here, so init fails and the
// engine goes on with the dummy driver), and the audio thread's per-cycle work driven
// through recorded endpoints: fake audio, render and capture clients in the driver's
// endpoint records.

#include "drivers/wasapi/audio_driver_wasapi.h"

#include "core/os/midi_driver.h"
#include "platform/windows/os_windows.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/test_os.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <vector>

// The test's way into the driver's endpoint records and its audio-thread cycle.
class AudioDriverWASAPITestAccess {
public:
	AudioDriverWASAPI &driver;
	AudioDriverWASAPI::ThreadCycleState state;

	explicit AudioDriverWASAPITestAccess(AudioDriverWASAPI &p_driver) :
		driver(p_driver) {}
	void open_output(IAudioClient *p_client, IAudioRenderClient *p_render, uint32_t p_channels, WORD p_tag, WORD p_bits, int32_t p_block_frames) {
		driver.audio_output.audio_client = p_client;
		driver.audio_output.render_client = p_render;
		driver.audio_output.channels = p_channels;
		driver.audio_output.format_tag = p_tag;
		driver.audio_output.bits_per_sample = p_bits;
		driver.audio_output.active = true;
		bool supported = true;
		driver.channels = p_channels == 1 ? 2 : int32_t(p_channels);
		(void)supported;
		driver.buffer_frames = p_block_frames;
		driver.samples_in.resize(int64_t(p_block_frames) * driver.channels);
	}
	void open_input(IAudioClient *p_client, IAudioCaptureClient *p_capture, uint32_t p_channels, WORD p_tag, WORD p_bits) {
		driver.audio_input.audio_client = p_client;
		driver.audio_input.capture_client = p_capture;
		driver.audio_input.channels = p_channels;
		driver.audio_input.format_tag = p_tag;
		driver.audio_input.bits_per_sample = p_bits;
		driver.audio_input.active = true;
		driver.input_buffer_init(16);
	}
	bool cycle() { return driver.thread_cycle(state); }
	bool output_open() const { return driver.audio_output.audio_client != nullptr; }
	bool exit_requested() { return driver.exit_thread.is_set(); }
	const Vector<int32_t> &ring() const { return driver.get_input_buffer(); }
	uint32_t ring_count() const { return driver.get_input_count(); }
};

namespace {

// An audio client whose buffer has the room the test says; it counts Start and Stop.
class FakeAudioClient : public IAudioClient {
	LONG refs = 1;

public:
	UINT32 buffer_size = 0;
	UINT32 padding = 0;
	HRESULT padding_result = S_OK;
	int starts = 0;
	int stops = 0;
	bool *released = nullptr;

	virtual ~FakeAudioClient() = default;
	HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void **r_object) override {
		*r_object = nullptr;
		return E_NOINTERFACE;
	}
	ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++refs); }
	ULONG STDMETHODCALLTYPE Release() override {
		if (--refs == 0 && released != nullptr) {
			*released = true;
		}
		return ULONG(refs);
	}
	HRESULT STDMETHODCALLTYPE Initialize(AUDCLNT_SHAREMODE, DWORD, REFERENCE_TIME, REFERENCE_TIME, const WAVEFORMATEX *, LPCGUID) override { return E_NOTIMPL; }
	HRESULT STDMETHODCALLTYPE GetBufferSize(UINT32 *r_frames) override {
		*r_frames = buffer_size;
		return S_OK;
	}
	HRESULT STDMETHODCALLTYPE GetStreamLatency(REFERENCE_TIME *) override { return E_NOTIMPL; }
	HRESULT STDMETHODCALLTYPE GetCurrentPadding(UINT32 *r_padding) override {
		*r_padding = padding;
		return padding_result;
	}
	HRESULT STDMETHODCALLTYPE IsFormatSupported(AUDCLNT_SHAREMODE, const WAVEFORMATEX *, WAVEFORMATEX **) override { return E_NOTIMPL; }
	HRESULT STDMETHODCALLTYPE GetMixFormat(WAVEFORMATEX **) override { return E_NOTIMPL; }
	HRESULT STDMETHODCALLTYPE GetDevicePeriod(REFERENCE_TIME *, REFERENCE_TIME *) override { return E_NOTIMPL; }
	HRESULT STDMETHODCALLTYPE Start() override {
		starts++;
		return S_OK;
	}
	HRESULT STDMETHODCALLTYPE Stop() override {
		stops++;
		return S_OK;
	}
	HRESULT STDMETHODCALLTYPE Reset() override { return E_NOTIMPL; }
	HRESULT STDMETHODCALLTYPE SetEventHandle(HANDLE) override { return E_NOTIMPL; }
	HRESULT STDMETHODCALLTYPE GetService(REFIID, void **) override { return E_NOTIMPL; }
};

// A render client that hands out a buffer of its own and keeps what was released.
class FakeRenderClient : public IAudioRenderClient {
	LONG refs = 1;

public:
	std::vector<uint8_t> buffer = std::vector<uint8_t>(4096);
	HRESULT get_result = S_OK;
	std::vector<UINT32> released_frames;

	virtual ~FakeRenderClient() = default;
	HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void **r_object) override {
		*r_object = nullptr;
		return E_NOINTERFACE;
	}
	ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++refs); }
	ULONG STDMETHODCALLTYPE Release() override { return ULONG(--refs); }
	HRESULT STDMETHODCALLTYPE GetBuffer(UINT32, BYTE **r_data) override {
		*r_data = get_result == S_OK ? buffer.data() : nullptr;
		return get_result;
	}
	HRESULT STDMETHODCALLTYPE ReleaseBuffer(UINT32 p_frames, DWORD) override {
		released_frames.push_back(p_frames);
		return S_OK;
	}
};

// A capture client with recorded packets, each handed out once.
class FakeCaptureClient : public IAudioCaptureClient {
	LONG refs = 1;

public:
	struct Packet {
		std::vector<uint8_t> data;
		UINT32 frames;
		DWORD flags;
	};
	std::vector<Packet> packets;
	size_t next = 0;

	virtual ~FakeCaptureClient() = default;
	HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void **r_object) override {
		*r_object = nullptr;
		return E_NOINTERFACE;
	}
	ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++refs); }
	ULONG STDMETHODCALLTYPE Release() override { return ULONG(--refs); }
	HRESULT STDMETHODCALLTYPE GetBuffer(BYTE **r_data, UINT32 *r_frames, DWORD *r_flags, UINT64 *, UINT64 *) override {
		*r_data = packets[next].data.data();
		*r_frames = packets[next].frames;
		*r_flags = packets[next].flags;
		return S_OK;
	}
	HRESULT STDMETHODCALLTYPE ReleaseBuffer(UINT32) override {
		next++;
		return S_OK;
	}
	HRESULT STDMETHODCALLTYPE GetNextPacketSize(UINT32 *r_frames) override {
		*r_frames = next < packets.size() ? packets[next].frames : 0;
		return S_OK;
	}
};

// The server's mixing for these tests: sample i of a block is (i + 1) << 16.
void wasapi_test_mix(int32_t p_frames, int32_t *p_buffer) {
	for (int32_t i = 0; i < p_frames * 2; i++) {
		p_buffer[i] = (i + 1) << 16;
	}
}

struct WithTestMixing {
	WithTestMixing() { AudioDriver::set_server_mix_function(&wasapi_test_mix); }
	~WithTestMixing() { AudioDriver::set_server_mix_function(nullptr); }
};

// COM on the calling thread, as the OS layer sets it up for the main thread.
struct WithCom {
	WithCom() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
	~WithCom() { CoUninitialize(); }
};

// Under Wine there is no endpoint unless the run set one up (a sound card that plays into
// nothing, which VEXON_TEST_AUDIO_ENDPOINT announces).
bool wine_has_no_audio_endpoint() {
	return getenv("VEXON_TEST_UNDER_WINE") != nullptr && getenv("VEXON_TEST_AUDIO_ENDPOINT") == nullptr;
}

std::atomic<int64_t> wasapi_mixed_frames{ 0 };
void wasapi_count_mix(int32_t p_frames, int32_t *) {
	wasapi_mixed_frames += p_frames;
}

// Waits up to two seconds for the audio thread to mix more than p_frames frames in total.
bool wasapi_mixed_beyond(int64_t p_frames) {
	for (int i = 0; i < 200 && wasapi_mixed_frames.load() <= p_frames; i++) {
		Sleep(10);
	}
	return wasapi_mixed_frames.load() > p_frames;
}

} // namespace

TEST(AudioDriverWASAPI, InitFailsWithoutAnEndpointAndTheEngineGoesOnWithTheDummy) {
	if (!wine_has_no_audio_endpoint()) {
		GTEST_SKIP() << "the machine's audio endpoints are unknown";
	}
	WithCom com;
	AudioDriverWASAPI driver;
	EXPECT_STREQ(driver.get_name(), "WASAPI");
	{
		ErrorCapture errors;
		EXPECT_EQ(driver.init(), ERR_CANT_OPEN);
		ASSERT_GE(errors.count(), 2u);
		EXPECT_EQ(errors.reports()[0].error, "Condition \"hr != ((HRESULT)0L)\" is true. Returning: ERR_CANT_OPEN");
		EXPECT_EQ(errors.last().error, "Condition \"err != OK\" is true. Returning: err");
		EXPECT_EQ(errors.last().message, "WASAPI: init_output_device error.");
	}

	AudioDriverManager::reset();
	AudioDriverManager::add_driver(&driver);
	{
		ErrorCapture errors;
		AudioDriverManager::initialize(0);
		EXPECT_STREQ(AudioDriver::get_singleton()->get_name(), "Dummy");
		EXPECT_EQ(errors.last().error, "All audio drivers failed, falling back to the dummy driver.");
	}
	AudioDriverManager::reset();
	AudioDriver::set_singleton(nullptr);

	// No active endpoint: the lists hold "Default" alone; shutting down a driver that never
	// started is harmless.
	EXPECT_EQ(driver.get_output_device_list(), PackedStringArray({ "Default" }));
	EXPECT_EQ(driver.get_input_device_list(), PackedStringArray({ "Default" }));
	driver.finish();
}

TEST(AudioDriverWASAPI, DeviceChoicesAreStoredForTheThreadAndCaptureStopsOnlyWhenRunning) {
	AudioDriverWASAPI driver;
	EXPECT_EQ(driver.get_output_device(), "Default");
	driver.set_output_device("Speakers Nobody Has");
	EXPECT_EQ(driver.get_output_device(), "Default"); // Applied by the audio thread.
	driver.set_input_device("Microphone");
	EXPECT_EQ(driver.get_input_device(), "Default");
	EXPECT_EQ(driver.input_stop(), FAILED);
	EXPECT_EQ(driver.get_speaker_mode(), AudioServer::SPEAKER_MODE_STEREO);
	EXPECT_EQ(driver.get_latency(), 0.0f);
}

TEST(AudioDriverWASAPI, DeliversMixedBlocksInTheEndpointFormatAsRoomFrees) {
	WithTestMixing mixing;
	AudioDriverWASAPI driver;
	AudioDriverWASAPITestAccess access(driver);
	FakeAudioClient client;
	FakeRenderClient render;
	client.buffer_size = 3;
	// A mono 16-bit endpoint: each device sample averages left and right.
	access.open_output(&client, &render, 1, 1, 16, 4);

	EXPECT_TRUE(access.cycle());
	ASSERT_EQ(render.released_frames, std::vector<UINT32>{ 3 });
	int16_t out[4];
	memcpy(out, render.buffer.data(), sizeof(out));
	EXPECT_EQ(out[0], 1); // (1 + 2) / 2, truncated.
	EXPECT_EQ(out[1], 3);
	EXPECT_EQ(out[2], 5);

	// The endpoint is full: nothing moves.
	client.padding = 3;
	EXPECT_FALSE(access.cycle());
	// Room again: the last frame of the block, then a fresh block.
	client.padding = 0;
	EXPECT_TRUE(access.cycle());
	EXPECT_EQ(render.released_frames.back(), 1u);
	memcpy(out, render.buffer.data(), 2);
	EXPECT_EQ(out[0], 7);
	EXPECT_TRUE(access.cycle());
	EXPECT_EQ(render.released_frames.back(), 3u);
	memcpy(out, render.buffer.data(), 2);
	EXPECT_EQ(out[0], 1);

	// The test owns the fakes: take them back before the driver releases them.
	access.open_output(nullptr, nullptr, 2, 1, 16, 4);
}

TEST(AudioDriverWASAPI, ClosesALostEndpointAndStopsOnlyOnABufferError) {
	WithTestMixing mixing;
	AudioDriverWASAPI driver;
	AudioDriverWASAPITestAccess access(driver);
	FakeAudioClient client;
	FakeRenderClient render;
	bool released = false;
	client.released = &released;
	client.buffer_size = 8;
	client.AddRef();
	render.AddRef();
	access.open_output(&client, &render, 2, 3, 32, 4);
	client.padding_result = AUDCLNT_E_DEVICE_INVALIDATED;
	{
		ErrorCapture errors;
		access.cycle();
		ASSERT_GE(errors.count(), 1u);
		EXPECT_EQ(errors.reports()[0].error, "WASAPI: Current output_device invalidated, closing output_device");
		EXPECT_EQ(errors.reports()[0].type, REPORT_WARNING);
	}
	EXPECT_EQ(client.stops, 1);
	EXPECT_FALSE(access.exit_requested());
	if (wine_has_no_audio_endpoint()) {
		// The re-open found nothing, silently; the record stays closed.
		EXPECT_FALSE(access.output_open());
	}
	driver.finish();

	AudioDriverWASAPI failing;
	AudioDriverWASAPITestAccess failing_access(failing);
	FakeAudioClient client2;
	FakeRenderClient render2;
	client2.buffer_size = 8;
	render2.get_result = E_OUTOFMEMORY;
	failing_access.open_output(&client2, &render2, 2, 1, 16, 4);
	{
		ErrorCapture errors;
		failing_access.cycle();
		EXPECT_EQ(errors.reports()[0].error, "WASAPI: Get buffer error");
	}
	EXPECT_TRUE(failing_access.exit_requested());
	failing_access.open_output(nullptr, nullptr, 2, 1, 16, 4);
}

TEST(AudioDriverWASAPI, CapturesPacketsIntoTheInputRing) {
	AudioDriverWASAPI driver;
	AudioDriverWASAPITestAccess access(driver);
	FakeAudioClient client;
	FakeCaptureClient capture;
	const int16_t stereo[4] = { 100, -100, 200, -200 };
	FakeCaptureClient::Packet loud{ std::vector<uint8_t>(8), 2, 0 };
	memcpy(loud.data.data(), stereo, 8);
	FakeCaptureClient::Packet silent{ std::vector<uint8_t>(8, 0x55), 1, AUDCLNT_BUFFERFLAGS_SILENT };
	capture.packets = { loud, silent };
	access.open_input(&client, &capture, 2, 1, 16);

	EXPECT_TRUE(access.cycle());
	ASSERT_EQ(access.ring_count(), 6u);
	EXPECT_EQ(access.ring()[0], 100 << 16);
	EXPECT_EQ(access.ring()[1], -(100 << 16));
	EXPECT_EQ(access.ring()[3], -(200 << 16));
	EXPECT_EQ(access.ring()[4], 0);
	EXPECT_EQ(access.ring()[5], 0);

	// An endpoint with three channels gives silence and says why.
	FakeCaptureClient odd;
	odd.packets = { { std::vector<uint8_t>(6), 1, 0 } };
	access.open_input(&client, &odd, 3, 1, 16);
	{
		ErrorCapture errors;
		access.cycle();
		EXPECT_EQ(errors.last().error, "WASAPI: unsupported channel count in microphone!");
	}
	EXPECT_EQ(access.ring_count(), 2u);
	EXPECT_EQ(driver.input_stop(), OK);
	EXPECT_EQ(client.stops, 1);
	access.open_input(nullptr, nullptr, 2, 1, 16);
}

TEST(AudioDriverWASAPI, TheOSLayerRegistersItsDriverAheadOfTheDummy) {
	AudioDriverManager::reset();
	{
		WithoutOS no_test_os;
		OS_Windows os(nullptr);
		ASSERT_EQ(AudioDriverManager::get_driver_count(), 2);
		EXPECT_STREQ(AudioDriverManager::get_driver(0)->get_name(), "WASAPI");
		EXPECT_STREQ(AudioDriverManager::get_driver(1)->get_name(), "Dummy");
		EXPECT_NE(MIDIDriver::get_singleton(), nullptr);
		os.set_logger(nullptr);
	}
	EXPECT_EQ(AudioDriverManager::get_driver_count(), 1);
	EXPECT_EQ(MIDIDriver::get_singleton(), nullptr);
}

TEST(AudioDriverWASAPI, OpensAnEndpointMixesAndFollowsDeviceChoices) {
	if (getenv("VEXON_TEST_AUDIO_ENDPOINT") == nullptr) {
		GTEST_SKIP() << "no audio endpoint was set up for this run";
	}
	WithCom com;
	AudioDriver::set_server_mix_function(&wasapi_count_mix);
	AudioDriverWASAPI driver;
	ASSERT_EQ(driver.init(), OK);
	EXPECT_GT(driver.get_mix_rate(), 0);
	EXPECT_GT(driver.get_latency(), 0.0f);
	const AudioServer::SpeakerMode mode = driver.get_speaker_mode();
	EXPECT_TRUE(mode == AudioServer::SPEAKER_MODE_STEREO || mode == AudioServer::SPEAKER_SURROUND_31 ||
			mode == AudioServer::SPEAKER_SURROUND_51 || mode == AudioServer::SPEAKER_SURROUND_71);

	// Nothing is mixed until the stream starts.
	Sleep(50);
	EXPECT_EQ(wasapi_mixed_frames.load(), 0);
	driver.start();
	ASSERT_TRUE(wasapi_mixed_beyond(0));

	const PackedStringArray outputs = driver.get_output_device_list();
	ASSERT_GE(outputs.size(), 2);
	EXPECT_EQ(outputs[0], "Default");

	// A name no endpoint has: the thread closes the endpoint, finds nothing by that name and
	// opens the default one; the driver reports the name it was given.
	driver.set_output_device("Speakers Nobody Has");
	for (int i = 0; i < 200 && driver.get_output_device() != "Speakers Nobody Has"; i++) {
		Sleep(10);
	}
	EXPECT_EQ(driver.get_output_device(), "Speakers Nobody Has");
	EXPECT_TRUE(wasapi_mixed_beyond(wasapi_mixed_frames.load()));
	// An endpoint by its name.
	driver.set_output_device(outputs[1]);
	for (int i = 0; i < 200 && driver.get_output_device() != outputs[1]; i++) {
		Sleep(10);
	}
	EXPECT_EQ(driver.get_output_device(), outputs[1]);
	EXPECT_TRUE(wasapi_mixed_beyond(wasapi_mixed_frames.load()));

	// Capture, where the endpoint records too: starting twice restarts it.
	if (driver.input_start() == OK) {
		EXPECT_EQ(driver.input_start(), OK);
		EXPECT_EQ(driver.input_stop(), OK);
	}
	EXPECT_EQ(driver.input_stop(), FAILED);

	driver.finish();
	AudioDriver::set_server_mix_function(nullptr);
	const int64_t after_finish = wasapi_mixed_frames.load();
	Sleep(50);
	EXPECT_EQ(wasapi_mixed_frames.load(), after_finish);
}
