// AudioDriverWASAPI: opening endpoints, the audio thread, and the device lists.
//
// COM interfaces are plain pointers released by hand; objects a function obtains for its
// own use are held by a small guard that releases them on every way out. The failed-call
// checks spell S_OK as its value, "hr != ((HRESULT)0L)", so that the reports read as the
// engine's users know them. HRESULTs appear in messages as "0x" and hexadecimal digits.

#include "drivers/wasapi/audio_driver_wasapi.h"

#include "core/config/engine.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "drivers/wasapi/neutral/wasapi_sample_rules.h"

#include <atomic>

using namespace wasapi_internal;

namespace {

// Property keys and format GUIDs, by their published values.
const PROPERTYKEY WASAPI_PKEY_FRIENDLY_NAME = { { 0xA45C254E, 0xDF1C, 0x4EFD, { 0x80, 0x20, 0x67, 0xD1, 0x46, 0xA8, 0x50, 0xE0 } }, 14 };
// Compared with the SubFormat of an extensible mix format, to reduce it to the plain PCM or float
// tag that the sample code understands.
const GUID WASAPI_SUBTYPE_PCM = { 0x00000001, 0x0000, 0x0010, { 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71 } };
const GUID WASAPI_SUBTYPE_IEEE_FLOAT = { 0x00000003, 0x0000, 0x0010, { 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71 } };
const CLSID WASAPI_CLSID_MM_DEVICE_ENUMERATOR = { 0xBCDE0395, 0xE52F, 0x467C, { 0x8E, 0x3D, 0xC4, 0x57, 0x92, 0x91, 0x69, 0x2E } };

// Releases a COM object the holder obtained, on every way out.
template <typename T>
class WasapiComRef {
public:
	// One owned reference, or null when nothing was obtained.
	T *object = nullptr;
	WasapiComRef() = default;
	~WasapiComRef() {
		if (object != nullptr) {
			object->Release();
		}
	}
	// A copy would hold the same pointer without a reference of its own, and the object would be
	// released twice.
	WasapiComRef(const WasapiComRef &) = delete;
	WasapiComRef &operator=(const WasapiComRef &) = delete;
	// Gives COM the raw slot to fill. Use it only while object is null: a pointer already held
	// would be overwritten without its Release.
	T **address() { return &object; }
	T *operator->() const { return object; }
};

// HRESULTs are signed and failures are negative, so the cast to 32 bits comes before the widening.
// E_FAIL prints as 80004005; without the cast its sign would fill the upper half with f digits.
String wasapi_hex(HRESULT p_result) {
	return String::num_uint64(uint32_t(p_result), 16);
}

// Set by the notification client on a thread of the system's choosing, then read and cleared by
// the audio thread in follow_output_changes and follow_capture_changes, hence atomic.
std::atomic<bool> default_output_device_changed{ false };
std::atomic<bool> default_input_device_changed{ false };
// Counted in audio-thread cycles; touched by the audio thread only.
int32_t output_reinit_countdown = 0;
int32_t input_reinit_countdown = 0;

// Hears the system's default-device changes; registered with the enumerator of the most
// recent endpoint opening.
class CMMNotificationClient : public IMMNotificationClient {
	// Starts at 1 for the creator's own reference, so balanced AddRef and Release calls from the
	// system bring it back to 1.
	std::atomic<LONG> reference_count{ 1 };

public:
	IMMDeviceEnumerator *enumerator = nullptr; // One counted reference.

	// Covers an exit at which the driver's finish has not already let go of the enumerator.
	virtual ~CMMNotificationClient() {
		if (enumerator != nullptr) {
			enumerator->Release();
			enumerator = nullptr;
		}
	}

	// By COM's rules the caller receives a counted reference, so AddRef comes before the pointer
	// is handed out, and an unknown interface leaves null in the result.
	HRESULT STDMETHODCALLTYPE QueryInterface(REFIID p_iid, void **r_object) override {
		if (p_iid == __uuidof(IUnknown) || p_iid == __uuidof(IMMNotificationClient)) {
			AddRef();
			*r_object = static_cast<IMMNotificationClient *>(this);
			return S_OK;
		}
		*r_object = nullptr;
		return E_NOINTERFACE;
	}
	ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++reference_count); }
	// The count is kept in a local because the member no longer exists once the object has deleted
	// itself.
	ULONG STDMETHODCALLTYPE Release() override {
		const LONG count = --reference_count;
		if (count == 0) {
			delete this;
		}
		return ULONG(count);
	}
	// Arrivals, removals and state changes need no action here: an output endpoint that disappears
	// shows up as AUDCLNT_E_DEVICE_INVALIDATED in deliver_output.
	HRESULT STDMETHODCALLTYPE OnDeviceStateChanged(LPCWSTR, DWORD) override { return S_OK; }
	HRESULT STDMETHODCALLTYPE OnDeviceAdded(LPCWSTR) override { return S_OK; }
	HRESULT STDMETHODCALLTYPE OnDeviceRemoved(LPCWSTR) override { return S_OK; }
	// The system reports a default change separately for each role. Only eConsole counts, because
	// audio_device_init asks for the default endpoint of that role. The callback just raises a
	// flag; closing and reopening are left to the audio thread, which does them under the driver's
	// mutex.
	HRESULT STDMETHODCALLTYPE OnDefaultDeviceChanged(EDataFlow p_flow, ERole p_role, LPCWSTR) override {
		if (p_role != eConsole) {
			return S_OK;
		}
		if (p_flow == eRender) {
			default_output_device_changed = true;
		} else if (p_flow == eCapture) {
			default_input_device_changed = true;
		}
		return S_OK;
	}
	HRESULT STDMETHODCALLTYPE OnPropertyValueChanged(LPCWSTR, const PROPERTYKEY) override { return S_OK; }
};

// The one process-wide client: static, so its count starts at 1 and never reaches 0.
CMMNotificationClient notif_client;

void wasapi_print_format(const char *p_prefix, const WAVEFORMATEX *p_format) {
	const String prefix = p_prefix;
	print_verbose(prefix + "wFormatTag = " + String::num_int64(p_format->wFormatTag));
	print_verbose(prefix + "nChannels = " + String::num_int64(p_format->nChannels));
	print_verbose(prefix + "nSamplesPerSec = " + String::num_int64(p_format->nSamplesPerSec));
	print_verbose(prefix + "nAvgBytesPerSec = " + String::num_int64(p_format->nAvgBytesPerSec));
	print_verbose(prefix + "nBlockAlign = " + String::num_int64(p_format->nBlockAlign));
	print_verbose(prefix + "wBitsPerSample = " + String::num_int64(p_format->wBitsPerSample));
	print_verbose(prefix + "cbSize = " + String::num_int64(p_format->cbSize));
}

} // namespace

// finish may already have run. Repeating it does no harm, since it tests thread_started and each
// pointer before acting.
AudioDriverWASAPI::~AudioDriverWASAPI() {
	finish();
}

// p_index counts samples, not frames or bytes. The namespace is spelled out because the member has
// the same name as the function it calls and would otherwise hide it.
void AudioDriverWASAPI::write_sample(WORD p_format_tag, int p_bits_per_sample, void *p_buffer, int p_index, int32_t p_sample) {
	if (!wasapi_internal::write_sample(p_format_tag, uint16_t(p_bits_per_sample), static_cast<uint8_t *>(p_buffer), uint32_t(p_index), p_sample)) {
		ERR_PRINT("WASAPI: Unknown format tag");
	}
}

// The sample starts at 0, so a format that cannot be read is reported and heard as silence.
int32_t AudioDriverWASAPI::read_sample(WORD p_format_tag, int p_bits_per_sample, const void *p_buffer, int p_index) {
	int32_t sample = 0;
	if (!wasapi_internal::read_sample(p_format_tag, uint16_t(p_bits_per_sample), static_cast<const uint8_t *>(p_buffer), uint32_t(p_index), sample)) {
		ERR_PRINT("WASAPI: Unknown format tag");
	}
	return sample;
}

// Finds the endpoint, activates an audio client, settles the format, initializes the stream and
// fetches its render or capture service, in the order WASAPI demands. A failure can leave p_device
// partly filled, so callers follow it with the matching finish function. The calling thread needs
// COM initialized. p_reinit silences the failures expected while a device is away;
// p_no_audio_client_3 forces the plain IAudioClient path.
Error AudioDriverWASAPI::audio_device_init(AudioDeviceWASAPI &p_device, bool p_input, bool p_reinit, bool p_no_audio_client_3) {
	// The fallback further down calls this function again and relies on this step: a client can be
	// initialized only once, so the second attempt must activate a new one.
	audio_device_finish(p_device);

	WasapiComRef<IMMDeviceEnumerator> enumerator;
	HRESULT hr = CoCreateInstance(WASAPI_CLSID_MM_DEVICE_ENUMERATOR, nullptr, CLSCTX_ALL, __uuidof(IMMDeviceEnumerator), reinterpret_cast<void **>(enumerator.address()));
	ERR_FAIL_COND_V(hr != ((HRESULT)0L), ERR_CANT_OPEN);

	const EDataFlow flow = p_input ? eCapture : eRender;
	WasapiComRef<IMMDevice> output_device;
	// "Default" is a reserved name, the same one audio_device_get_list puts first. Any other name
	// is looked up among the active endpoints by friendly name, and the first match wins.
	if (p_device.device_name == "Default") {
		hr = enumerator->GetDefaultAudioEndpoint(flow, eConsole, output_device.address());
	} else {
		WasapiComRef<IMMDeviceCollection> devices;
		hr = enumerator->EnumAudioEndpoints(flow, DEVICE_STATE_ACTIVE, devices.address());
		ERR_FAIL_COND_V(hr != ((HRESULT)0L), ERR_CANT_OPEN);
		UINT count = 0;
		hr = devices->GetCount(&count);
		ERR_FAIL_COND_V(hr != ((HRESULT)0L), ERR_CANT_OPEN);

		LPWSTR device_id = nullptr;
		for (UINT i = 0; i < count; i++) {
			WasapiComRef<IMMDevice> item;
			hr = devices->Item(i, item.address());
			ERR_BREAK_MSG(hr != ((HRESULT)0L), "Cannot get devices item.");
			WasapiComRef<IPropertyStore> properties;
			hr = item->OpenPropertyStore(STGM_READ, properties.address());
			ERR_BREAK_MSG(hr != ((HRESULT)0L), "Cannot open property store.");
			PROPVARIANT name;
			PropVariantInit(&name);
			hr = properties->GetValue(WASAPI_PKEY_FRIENDLY_NAME, &name);
			ERR_BREAK_MSG(hr != ((HRESULT)0L), "Cannot get value.");
			// The comparison is made before PropVariantClear, which frees the string that name
			// points to.
			const bool matches = name.vt == VT_LPWSTR && name.pwszVal != nullptr &&
					String::utf16(reinterpret_cast<const char16_t *>(name.pwszVal)) == p_device.device_name;
			PropVariantClear(&name);
			if (matches) {
				// The ID outlives the item, which its guard releases at the end of this pass. The
				// string is COM task memory and is freed after GetDevice has used it.
				hr = item->GetId(&device_id);
				ERR_BREAK_MSG(hr != ((HRESULT)0L), "Cannot get device ID string.");
				break;
			}
		}
		if (device_id != nullptr) {
			hr = enumerator->GetDevice(device_id, output_device.address());
			CoTaskMemFree(device_id);
		}
		// A named device that is unplugged or cannot be opened falls back to the default endpoint.
		// The new result replaces hr, so an error inside the loop does not by itself fail the
		// opening.
		if (output_device.object == nullptr) {
			hr = enumerator->GetDefaultAudioEndpoint(flow, eConsole, output_device.address());
		}
	}
	if (p_reinit) {
		// A re-open attempt fails quietly; the thread tries again later.
		if (hr != S_OK) {
			return ERR_CANT_OPEN;
		}
	} else {
		ERR_FAIL_COND_V(hr != ((HRESULT)0L), ERR_CANT_OPEN);
	}

	// The client is registered with one enumerator at a time. The old registration is removed
	// before its enumerator is released, and opening either output or input moves the client to
	// the new enumerator.
	if (notif_client.enumerator != nullptr) {
		notif_client.enumerator->UnregisterEndpointNotificationCallback(&notif_client);
		notif_client.enumerator->Release();
		notif_client.enumerator = nullptr;
	}
	hr = enumerator->RegisterEndpointNotificationCallback(&notif_client);
	if (hr == S_OK) {
		// The local guard will release its own reference on return, so the client takes a second
		// one. A failed registration is not fatal: playback works, but default-device changes go
		// unnoticed.
		notif_client.enumerator = enumerator.object;
		notif_client.enumerator->AddRef();
	} else {
		ERR_PRINT("WASAPI: RegisterEndpointNotificationCallback error");
	}

	// Only output tries IAudioClient3, whose shared streams can run with a shorter engine period;
	// capture goes straight to IAudioClient.
	using_audio_client_3 = !p_input && !p_no_audio_client_3;
	if (using_audio_client_3) {
		// IAudioClient3 derives from IAudioClient, so the same field holds either one, and
		// using_audio_client_3 tells whether the casts back to IAudioClient3 below are valid.
		hr = output_device->Activate(__uuidof(IAudioClient3), CLSCTX_ALL, nullptr, reinterpret_cast<void **>(&p_device.audio_client));
		if (hr != S_OK) {
			p_device.audio_client = nullptr;
			using_audio_client_3 = false;
			print_verbose("WASAPI: Couldn't activate output_device with IAudioClient3 interface, falling back to IAudioClient interface");
		} else {
			print_verbose("WASAPI: Activated output_device using IAudioClient3 interface");
		}
	}
	// Also reached when the IAudioClient3 activation above has just failed and cleared the flag.
	if (!using_audio_client_3) {
		hr = output_device->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr, reinterpret_cast<void **>(&p_device.audio_client));
	}
	if (p_reinit) {
		if (hr != S_OK) {
			return ERR_CANT_OPEN;
		}
	} else {
		ERR_FAIL_COND_V(hr != ((HRESULT)0L), ERR_CANT_OPEN);
	}

	// Client properties take effect only if they are set before the stream is initialized.
	if (using_audio_client_3) {
		AudioClientProperties properties = {};
		properties.cbSize = 12; // The first form of the record, which every version reads.
		properties.bIsOffload = FALSE;
		properties.eCategory = AudioCategory_GameEffects;
		hr = static_cast<IAudioClient3 *>(p_device.audio_client)->SetClientProperties(&properties);
		ERR_FAIL_COND_V_MSG(hr != ((HRESULT)0L), ERR_CANT_OPEN, "WASAPI: SetClientProperties failed with error 0x" + wasapi_hex(hr) + ".");
	}

	WAVEFORMATEX *format = nullptr;
	// COM allocates the format, and this function owns it until the CoTaskMemFree on each later
	// way out.
	hr = p_device.audio_client->GetMixFormat(&format);
	ERR_FAIL_COND_V(hr != ((HRESULT)0L), ERR_CANT_OPEN);
	wasapi_print_format("WASAPI: ", format);

	WAVEFORMATEX *closest = nullptr;
	hr = p_device.audio_client->IsFormatSupported(AUDCLNT_SHAREMODE_SHARED, format, &closest);
	if (hr == S_FALSE) {
		WARN_PRINT("WASAPI: Mix format is not supported by the output_device");
		if (closest != nullptr) {
			wasapi_print_format("WASAPI: closest->", closest);
			WARN_PRINT("WASAPI: Using closest match instead");
			// Ownership moves from closest to format. Clearing closest keeps the check below from
			// freeing the block now in use.
			CoTaskMemFree(format);
			format = closest;
			closest = nullptr;
		}
	}
	if (closest != nullptr) {
		CoTaskMemFree(closest);
	}

	// These fields describe the endpoint's own layout, which can have more or fewer channels than
	// the mixer. For 32-bit stereo, frame_size is 32 / 8 * 2 = 8 bytes.
	p_device.channels = format->nChannels;
	p_device.format_tag = format->wFormatTag;
	p_device.bits_per_sample = format->wBitsPerSample;
	p_device.frame_size = (p_device.bits_per_sample / 8) * p_device.channels;
	// The real encoding of an extensible format is in its SubFormat, which lies past the basic
	// header. The cbSize test makes sure those extra bytes are present before the cast is used.
	if (p_device.format_tag == WAVE_FORMAT_EXTENSIBLE && format->cbSize >= sizeof(WAVEFORMATEXTENSIBLE) - sizeof(WAVEFORMATEX)) {
		const WAVEFORMATEXTENSIBLE *extensible = reinterpret_cast<const WAVEFORMATEXTENSIBLE *>(format);
		if (extensible->SubFormat == WASAPI_SUBTYPE_PCM) {
			p_device.format_tag = FORMAT_TAG_PCM;
		} else if (extensible->SubFormat == WASAPI_SUBTYPE_IEEE_FLOAT) {
			p_device.format_tag = FORMAT_TAG_IEEE_FLOAT;
		}
	}
	// An extensible format with another SubFormat still carries the extensible tag here and is
	// turned away too, so the sample code meets only PCM and float tags.
	if (p_device.format_tag != FORMAT_TAG_PCM && p_device.format_tag != FORMAT_TAG_IEEE_FLOAT) {
		ERR_PRINT("WASAPI: Format not supported");
		CoTaskMemFree(format);
		ERR_FAIL_V(ERR_CANT_OPEN);
	}

	if (using_audio_client_3) {
		IAudioClient3 *client3 = static_cast<IAudioClient3 *>(p_device.audio_client);
		// This path does not resample: the engine takes over the endpoint's rate, replacing the
		// configured one.
		mix_rate = int32_t(format->nSamplesPerSec);
		print_verbose("WASAPI: mix_rate = " + String::num_int64(mix_rate));

		UINT32 default_period = 0, fundamental = 0, min_period = 0, max_period = 0;
		const char *failed_step = nullptr;
		hr = client3->GetSharedModeEnginePeriod(format, &default_period, &fundamental, &min_period, &max_period);
		if (hr != S_OK) {
			failed_step = "GetSharedModeEnginePeriod";
		} else {
			const uint32_t period = choose_period_frames(target_latency_ms, mix_rate, fundamental, min_period, max_period);
			print_verbose("WASAPI: fundamental_period_frames = " + String::num_uint64(fundamental));
			print_verbose("WASAPI: min_period_frames = " + String::num_uint64(min_period));
			print_verbose("WASAPI: max_period_frames = " + String::num_uint64(max_period));
			print_verbose("WASAPI: selected a period frame size of " + String::num_uint64(period));
			// Each mixed block is exactly one engine period long.
			buffer_frames = int32_t(period);
			hr = client3->InitializeSharedAudioStream(0, period, format, nullptr);
			if (hr != S_OK) {
				failed_step = "InitializeSharedAudioStream";
			} else {
				WAVEFORMATEX *current_format = nullptr;
				UINT32 current_period = 0;
				hr = client3->GetCurrentSharedModeEnginePeriod(&current_format, &current_period);
				if (hr != S_OK) {
					failed_step = "GetCurrentSharedModeEnginePeriod";
				} else {
					// The period actually in force gives the latency in seconds: 480 frames at
					// 48000 Hz are 0.01.
					real_latency = float(current_period) / float(current_format->nSamplesPerSec);
					CoTaskMemFree(current_format);
				}
			}
		}
		if (failed_step != nullptr) {
			print_verbose(String("WASAPI: ") + failed_step + " failed with error 0x" + wasapi_hex(hr) + ", falling back to IAudioClient.");
			CoTaskMemFree(format);
			// The last argument rules out IAudioClient3, so this recursion goes one level deep at
			// most. mix_rate keeps the endpoint rate taken above.
			return audio_device_init(p_device, p_input, p_reinit, true);
		}
	} else {
		DWORD stream_flags = 0;
		// The engine keeps its configured rate, and the format is rewritten to match. The byte
		// rate must agree with the new rate or the format is inconsistent: 32-bit stereo at 44100
		// Hz gives 4 * 2 * 44100 = 352800 bytes per second.
		if (DWORD(mix_rate) != format->nSamplesPerSec) {
			// The system resamples to the endpoint's rate.
			stream_flags |= AUDCLNT_STREAMFLAGS_RATEADJUST;
			format->nSamplesPerSec = DWORD(mix_rate);
			format->nAvgBytesPerSec = format->wBitsPerSample / 8 * format->nChannels * DWORD(mix_rate);
		}
		// Durations are in units of 100 ns, so capture asks for a one-second buffer, while 0
		// leaves the output size to the system.
		hr = p_device.audio_client->Initialize(AUDCLNT_SHAREMODE_SHARED, stream_flags, p_input ? 10000000 : 0, 0, format, nullptr);
		if (hr != S_OK) {
			CoTaskMemFree(format);
			if (p_reinit) {
				print_verbose("WASAPI: Initialize failed with error 0x" + wasapi_hex(hr) + ".");
				return ERR_CANT_OPEN;
			}
			ERR_FAIL_V_MSG(ERR_CANT_OPEN, "WASAPI: Initialize failed with error 0x" + wasapi_hex(hr) + ".");
		}
		UINT32 max_frames = 0;
		hr = p_device.audio_client->GetBufferSize(&max_frames);
		if (hr != S_OK) {
			CoTaskMemFree(format);
			ERR_FAIL_V(ERR_CANT_OPEN);
		}
		// Only output may change buffer_frames, since it sets the size of the mixer's block. A
		// capture opening must leave it alone.
		if (!p_input) {
			buffer_frames = int32_t(max_frames);
			REFERENCE_TIME latency = 0;
			if (p_device.audio_client->GetStreamLatency(&latency) == S_OK) {
				// The latency comes in 100 ns units: 100000 becomes 0.01 seconds.
				real_latency = float(latency) / 10000000.0f;
			}
		}
	}

	// Services can be obtained only from an initialized client, so this step comes last.
	if (p_input) {
		hr = p_device.audio_client->GetService(__uuidof(IAudioCaptureClient), reinterpret_cast<void **>(&p_device.capture_client));
	} else {
		hr = p_device.audio_client->GetService(__uuidof(IAudioRenderClient), reinterpret_cast<void **>(&p_device.render_client));
	}
	// Freed before the result is looked at, so success and failure both release it.
	CoTaskMemFree(format);
	if (hr != S_OK) {
		ERR_FAIL_V(ERR_CANT_OPEN);
	}
	return OK;
}

// Opens the output and sizes the mixing block for it. The block changes size here, so this must
// not run while another thread is mixing: init calls it before the audio thread exists, and later
// calls come from that thread itself.
Error AudioDriverWASAPI::init_output_device(bool p_reinit) {
	const Error err = audio_device_init(audio_output, false, p_reinit);
	if (err != OK) {
		// Leaves nothing half open.
		if (finish_output_device() != OK) {
			ERR_PRINT("WASAPI: finish_output_device error after failed output audio_device_init");
		}
		return err;
	}

	bool supported = true;
	// The mixer's channel count may differ from the endpoint's; convert_frames bridges the two
	// when a block is delivered.
	channels = mixer_channels_for(audio_output.channels, supported);
	if (!supported) {
		WARN_PRINT("WASAPI: Unsupported number of channels: " + String::num_int64(audio_output.channels));
	}
	// Holds one block of interleaved samples: 480 frames of 2 channels take 960 entries.
	samples_in.resize(int64_t(buffer_frames) * channels);
	input_position = 0;
	input_count = 0;
	print_verbose("WASAPI: detected " + String::num_int64(audio_output.channels) + " channels");
	// With 480 frames at 48000 Hz this reports 480 * 1000 / 48000 = 10 ms. The test avoids a
	// division by zero.
	print_verbose("WASAPI: audio buffer frames: " + String::num_int64(buffer_frames) + " calculated latency: " +
			String::num_int64(mix_rate > 0 ? int64_t(buffer_frames) * 1000 / mix_rate : 0) + "ms");
	return OK;
}

Error AudioDriverWASAPI::init_input_device(bool p_reinit) {
	const Error err = audio_device_init(audio_input, true, p_reinit);
	if (err != OK) {
		if (finish_input_device() != OK) {
			ERR_PRINT("WASAPI: finish_input_device error after failed input audio_device_init");
		}
		return err;
	}
	UINT32 max_frames = 0;
	const HRESULT hr = audio_input.audio_client->GetBufferSize(&max_frames);
	ERR_FAIL_COND_V(hr != ((HRESULT)0L), ERR_CANT_OPEN);
	// The capture store is sized from the frames the endpoint itself can hold.
	input_buffer_init(int32_t(max_frames));
	return OK;
}

// Stops a running stream, then drops the client and its services, nulling each pointer. A second
// call finds nothing to do. The null audio_client left behind is what the follow functions take as
// the sign to reopen.
Error AudioDriverWASAPI::audio_device_finish(AudioDeviceWASAPI &p_device) {
	if (p_device.active) {
		if (p_device.audio_client != nullptr) {
			p_device.audio_client->Stop();
		}
		p_device.active = false;
	}
	if (p_device.audio_client != nullptr) {
		p_device.audio_client->Release();
		p_device.audio_client = nullptr;
	}
	if (p_device.render_client != nullptr) {
		p_device.render_client->Release();
		p_device.render_client = nullptr;
	}
	if (p_device.capture_client != nullptr) {
		p_device.capture_client->Release();
		p_device.capture_client = nullptr;
	}
	return OK;
}

// The output is opened before the thread starts, so no lock is needed yet. The exit flag is
// cleared first, because one left set by an earlier finish would end the new thread at once.
Error AudioDriverWASAPI::init() {
	mix_rate = _get_configured_mix_rate();
	target_latency_ms = Engine::get_singleton() != nullptr ? Engine::get_singleton()->get_audio_output_latency() : 15;
	exit_thread.clear();

	const Error err = init_output_device();
	ERR_FAIL_COND_V_MSG(err != OK, err, "WASAPI: init_output_device error.");

	Thread::Settings settings;
	settings.priority = Thread::PRIORITY_NORMAL;
	// The thread runs from here on, before start is called. Until then audio_output.active is
	// false and its blocks are silent.
	thread.start(&AudioDriverWASAPI::thread_func, this, settings);
	thread_started = true;
	return OK;
}

// Called from outside and also by follow_output_changes, which already holds the mutex, so the
// mutex has to allow its owner to lock it again.
void AudioDriverWASAPI::start() {
	MutexLock lock(mutex);
	if (audio_output.audio_client != nullptr) {
		const HRESULT hr = audio_output.audio_client->Start();
		if (hr != S_OK) {
			ERR_PRINT("WASAPI: Start failed");
		} else {
			audio_output.active = true;
		}
	}
}

void AudioDriverWASAPI::finish() {
	// The thread is told to stop and waited for before the mutex is taken. Waiting with the mutex
	// held would deadlock, as each cycle of the thread needs it.
	exit_thread.set();
	if (thread_started) {
		thread.wait_to_finish();
		thread_started = false;
	}
	MutexLock lock(mutex);
	finish_input_device();
	finish_output_device();
	// The notification client outlives the driver (it is static): it lets go of the system's
	// enumerator now, while COM is still up, rather than at program exit.
	if (notif_client.enumerator != nullptr) {
		notif_client.enumerator->UnregisterEndpointNotificationCallback(&notif_client);
		notif_client.enumerator->Release();
		notif_client.enumerator = nullptr;
	}
}

AudioServer::SpeakerMode AudioDriverWASAPI::get_speaker_mode() const {
	return speaker_mode_for(channels);
}

// Lists "Default" and then the friendly names of the active endpoints. If the enumeration cannot
// be set up the result is empty, without even "Default"; an error partway through keeps the names
// gathered so far. Names may repeat, as nothing here removes duplicates.
PackedStringArray AudioDriverWASAPI::audio_device_get_list(bool p_input) {
	PackedStringArray list;
	list.push_back("Default");

	WasapiComRef<IMMDeviceEnumerator> enumerator;
	HRESULT hr = CoCreateInstance(WASAPI_CLSID_MM_DEVICE_ENUMERATOR, nullptr, CLSCTX_ALL, __uuidof(IMMDeviceEnumerator), reinterpret_cast<void **>(enumerator.address()));
	ERR_FAIL_COND_V(hr != ((HRESULT)0L), PackedStringArray());
	WasapiComRef<IMMDeviceCollection> devices;
	hr = enumerator->EnumAudioEndpoints(p_input ? eCapture : eRender, DEVICE_STATE_ACTIVE, devices.address());
	ERR_FAIL_COND_V(hr != ((HRESULT)0L), PackedStringArray());
	UINT count = 0;
	hr = devices->GetCount(&count);
	ERR_FAIL_COND_V(hr != ((HRESULT)0L), PackedStringArray());

	for (UINT i = 0; i < count; i++) {
		WasapiComRef<IMMDevice> item;
		hr = devices->Item(i, item.address());
		ERR_BREAK(hr != ((HRESULT)0L));
		WasapiComRef<IPropertyStore> properties;
		hr = item->OpenPropertyStore(STGM_READ, properties.address());
		ERR_BREAK(hr != ((HRESULT)0L));
		PROPVARIANT name;
		PropVariantInit(&name);
		hr = properties->GetValue(WASAPI_PKEY_FRIENDLY_NAME, &name);
		ERR_BREAK(hr != ((HRESULT)0L));
		// An endpoint without a text name is left out of the list.
		if (name.vt == VT_LPWSTR && name.pwszVal != nullptr) {
			list.push_back(String::utf16(reinterpret_cast<const char16_t *>(name.pwszVal)));
		}
		PropVariantClear(&name);
	}
	return list;
}

PackedStringArray AudioDriverWASAPI::get_output_device_list() {
	return audio_device_get_list(false);
}

String AudioDriverWASAPI::get_output_device() {
	MutexLock lock(mutex);
	return audio_output.device_name;
}

// Only records the wish. The audio thread compares new_device with device_name in its next cycle
// and does the switch, so get_output_device returns the old name until then.
void AudioDriverWASAPI::set_output_device(const String &p_name) {
	MutexLock lock(mutex);
	audio_output.new_device = p_name;
}

PackedStringArray AudioDriverWASAPI::get_input_device_list() {
	return audio_device_get_list(true);
}

String AudioDriverWASAPI::get_input_device() {
	MutexLock lock(mutex);
	return audio_input.device_name;
}

// The name is taken up by follow_capture_changes, which runs only while capture is active. A name
// set before input_start is therefore applied in the first cycle after it.
void AudioDriverWASAPI::set_input_device(const String &p_name) {
	MutexLock lock(mutex);
	audio_input.new_device = p_name;
}

// Each start opens the endpoint afresh, since init_input_device releases whatever an earlier
// capture left open.
Error AudioDriverWASAPI::input_start() {
	MutexLock lock(mutex);
	const Error err = init_input_device();
	if (err != OK) {
		ERR_PRINT("WASAPI: init_input_device error");
		return err;
	}
	if (audio_input.audio_client == nullptr) {
		return FAILED;
	}
	audio_input.audio_client->Start();
	audio_input.active = true;
	return OK;
}

// Stops the stream but keeps the client, which is released at the next opening or by finish.
// Returns FAILED when no capture was running.
Error AudioDriverWASAPI::input_stop() {
	MutexLock lock(mutex);
	if (audio_input.active) {
		audio_input.audio_client->Stop();
		audio_input.active = false;
		return OK;
	}
	return FAILED;
}

// COM is set up for each thread separately, and this thread needs it because its cycles reopen
// endpoints. The cycle state lives on this stack, so no other thread touches it.
void AudioDriverWASAPI::thread_func(void *p_udata) {
	AudioDriverWASAPI *driver = static_cast<AudioDriverWASAPI *>(p_udata);
	CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
	ThreadCycleState state;
	while (!driver->exit_thread.is_set()) {
		if (!driver->thread_cycle(state)) {
			// Nothing moved: wait a little rather than spin.
			OS::get_singleton()->delay_usec(1000);
		}
	}
	CoUninitialize();
}

// One pass: mix a block if the last one is used up, deliver what fits, follow device changes, then
// read the capture. Returns true if any frames moved, and the caller sleeps otherwise.
bool AudioDriverWASAPI::thread_cycle(ThreadCycleState &r_state) {
	uint32_t written_frames = 0;
	uint32_t read_frames = 0;

	if (r_state.left_frames == 0) {
		// This lock ends with the block and the mutex is taken again below, which leaves other
		// threads a chance to get in between mixing and delivery.
		MutexLock lock(mutex);
		if (audio_output.active) {
			audio_server_process(buffer_frames, samples_in.ptrw());
		} else {
			for (int64_t i = 0; i < samples_in.size(); i++) {
				samples_in.write[i] = 0;
			}
		}
		// The two counters use different units: left_frames counts frames, buffer_idx counts
		// samples in samples_in.
		r_state.left_frames = uint32_t(buffer_frames);
		r_state.buffer_idx = 0;
	}

	MutexLock lock(mutex);
	deliver_output(r_state, written_frames);
	follow_output_changes(r_state);
	if (audio_input.active) {
		read_capture(read_frames);
		follow_capture_changes();
	}
	return written_frames > 0 || read_frames > 0;
}

// Copies as much of the mixed block as the endpoint has room for; the rest waits for later cycles.
// Needs the mutex held. It may close the device, and follow_output_changes, called next, then
// reopens it.
void AudioDriverWASAPI::deliver_output(ThreadCycleState &r_state, uint32_t &r_written_frames) {
	if (r_state.left_frames == 0 || audio_output.audio_client == nullptr) {
		return;
	}
	UINT32 max_frames = 0;
	if (audio_output.audio_client->GetBufferSize(&max_frames) != S_OK) {
		ERR_PRINT("WASAPI: GetBufferSize error");
	}
	UINT32 padding = 0;
	const HRESULT padding_result = audio_output.audio_client->GetCurrentPadding(&padding);
	if (padding_result == AUDCLNT_E_DEVICE_INVALIDATED) {
		WARN_PRINT("WASAPI: Current output_device invalidated, closing output_device");
		if (finish_output_device() != OK) {
			ERR_PRINT("WASAPI: finish_output_device error");
		}
		return;
	}
	if (padding_result != S_OK) {
		ERR_PRINT("WASAPI: GetCurrentPadding error");
		return;
	}

	// Padding is what the endpoint has queued but not yet played. With 1056 frames of capacity and
	// 576 queued there is room for 480; if 200 remain of the block, 200 are written. When
	// GetBufferSize fails, max_frames is still 0 and nothing is written.
	const uint32_t room = max_frames > padding ? max_frames - padding : 0;
	const uint32_t write_frames = MIN(room, r_state.left_frames);
	if (write_frames == 0) {
		return;
	}
	BYTE *buffer = nullptr;
	const HRESULT hr = audio_output.render_client->GetBuffer(write_frames, &buffer);
	if (hr == S_OK) {
		// Never read past the mixed block, whatever the counts say.
		const uint32_t samples_left = uint32_t(samples_in.size()) - MIN(r_state.buffer_idx, uint32_t(samples_in.size()));
		const uint32_t frames = channels > 0 ? MIN(write_frames, samples_left / uint32_t(channels)) : 0;
		if (!convert_frames(samples_in.ptr() + r_state.buffer_idx, channels, frames, buffer, audio_output.channels,
					audio_output.format_tag, audio_output.bits_per_sample)) {
			ERR_PRINT("WASAPI: Unknown format tag");
		}
		// 200 stereo frames move the position by 400 samples.
		r_state.buffer_idx += frames * uint32_t(channels);
		// Each successful GetBuffer must be matched by a ReleaseBuffer before the next one, so
		// this runs even when the conversion failed.
		if (audio_output.render_client->ReleaseBuffer(write_frames, 0) != S_OK) {
			ERR_PRINT("WASAPI: Release buffer error");
		}
		r_state.left_frames -= write_frames;
		r_written_frames = write_frames;
	} else if (hr == AUDCLNT_E_DEVICE_INVALIDATED) {
		if (finish_output_device() == OK) {
			// The rest of the block is dropped, since the endpoint opened next may have another
			// channel count or block size.
			r_state.left_frames = 0;
		} else {
			ERR_PRINT("WASAPI: finish_output_device error");
		}
	} else {
		ERR_PRINT("WASAPI: Get buffer error");
		// Any other failure is taken as final: the flag ends the audio thread after this cycle.
		exit_thread.set();
	}
}

// Closes the output when its device should change, then reopens it if it is closed for whatever
// reason, an invalidated device included. Runs on the audio thread with the mutex held.
void AudioDriverWASAPI::follow_output_changes(ThreadCycleState &r_state) {
	// The flag is consumed only while "Default" is followed. A change that arrives while a named
	// device is in use stays pending.
	if (audio_output.device_name == "Default" && default_output_device_changed) {
		if (finish_output_device() != OK) {
			ERR_PRINT("WASAPI: finish_output_device error");
		}
		default_output_device_changed = false;
	}
	if (audio_output.device_name != audio_output.new_device) {
		audio_output.device_name = audio_output.new_device;
		if (finish_output_device() != OK) {
			ERR_PRINT("WASAPI: finish_output_device error");
		}
	}
	if (audio_output.audio_client == nullptr) {
		if (output_reinit_countdown > 0) {
			output_reinit_countdown--;
		} else if (init_output_device(true) == OK) {
			start();
		} else {
			// Opening is slow and likely to fail again at once, so 1000 cycles pass before the
			// next try. With nothing to write and no capture, each cycle sleeps 1000 microseconds,
			// which makes the pause about a second or longer.
			output_reinit_countdown = 1000;
		}
		// samples_in may have been resized, so the old position no longer fits it; the next cycle
		// mixes a new block.
		r_state.left_frames = 0;
		r_state.buffer_idx = 0;
	}
}

// Drains every packet waiting in the endpoint into the capture store as stereo pairs, adding the
// frames to r_read_frames. An error ends the loop, and the next cycle tries again.
void AudioDriverWASAPI::read_capture(uint32_t &r_read_frames) {
	UINT32 packet_length = 0;
	HRESULT hr = audio_input.capture_client->GetNextPacketSize(&packet_length);
	while (hr == S_OK && packet_length > 0) {
		BYTE *data = nullptr;
		UINT32 frame_count = 0;
		DWORD flags = 0;
		hr = audio_input.capture_client->GetBuffer(&data, &frame_count, &flags, nullptr, nullptr);
		ERR_BREAK(hr != ((HRESULT)0L));
		for (UINT32 frame = 0; frame < frame_count; frame++) {
			int32_t left = 0;
			int32_t right = 0;
			// The data of a packet flagged silent is to be ignored. Zeros are still written for
			// its frames, so the recording keeps its timing.
			if ((flags & AUDCLNT_BUFFERFLAGS_SILENT) == 0) {
				if (audio_input.channels == 2) {
					// Samples are interleaved, so frame 3 is at indexes 6 and 7.
					left = read_sample(audio_input.format_tag, audio_input.bits_per_sample, data, int(frame * 2));
					right = read_sample(audio_input.format_tag, audio_input.bits_per_sample, data, int(frame * 2 + 1));
				} else if (audio_input.channels == 1) {
					// A mono microphone is copied to both sides, because the store takes two
					// samples for each frame.
					left = right = read_sample(audio_input.format_tag, audio_input.bits_per_sample, data, int(frame));
				} else {
					ERR_PRINT("WASAPI: unsupported channel count in microphone!");
				}
			}
			input_buffer_write(left);
			input_buffer_write(right);
		}
		r_read_frames += frame_count;
		// The packet must be given back before the size of the next one is asked for.
		hr = audio_input.capture_client->ReleaseBuffer(frame_count);
		ERR_BREAK(hr != ((HRESULT)0L));
		hr = audio_input.capture_client->GetNextPacketSize(&packet_length);
		ERR_BREAK(hr != ((HRESULT)0L));
	}
}

// The capture counterpart of follow_output_changes, with its own flag and countdown.
void AudioDriverWASAPI::follow_capture_changes() {
	if (audio_input.device_name == "Default" && default_input_device_changed) {
		if (finish_input_device() != OK) {
			ERR_PRINT("WASAPI: finish_input_device error");
		}
		default_input_device_changed = false;
	}
	if (audio_input.device_name != audio_input.new_device) {
		audio_input.device_name = audio_input.new_device;
		if (finish_input_device() != OK) {
			ERR_PRINT("WASAPI: finish_input_device error");
		}
	}
	if (audio_input.audio_client == nullptr) {
		if (input_reinit_countdown > 0) {
			input_reinit_countdown--;
		} else if (init_input_device(true) == OK) {
			// input_start takes the mutex that this thread already holds, and marks the capture
			// active again.
			input_start();
		} else {
			input_reinit_countdown = 1000;
		}
	}
}
