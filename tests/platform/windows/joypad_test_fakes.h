/*
 * Tests fill device records and put pointers to them in the plugged list of the DirectInput fake.
 * Enumeration offers those records to the driver's callback, and creation finds one by its
 * instance GUID and wraps it in a device that reads its input from the record and writes its
 * counters back. The records are not owned, so they must outlive the devices, and their counters
 * can still be read after a device is gone. The XInput side keeps its state in one shared object,
 * which has to be reset between tests.
 */
#pragma once
// Recorded stand-ins for DirectInput and XInput, so that the joypad tests drive real device
// logic without controllers: a DirectInput that lists the devices a test gives it and makes
// fake devices with the objects and state the test recorded, and XInput functions that
// answer from a table of recorded pad states.

#ifndef DIRECTINPUT_VERSION
#define DIRECTINPUT_VERSION 0x0800
#endif
#include <windows.h>
#undef CONNECT_DEFERRED
#undef XBUTTON1
#undef XBUTTON2
#include <dinput.h>
#include <mmsystem.h>
#include <xinput.h>

#include <cstring>
#include <string>
#include <vector>

// One DirectInput device as a test records it.
struct FakeDInputDeviceRecord {
	// Its guidInstance is the key by which CreateDevice finds the record, so it must be unique
	// among the plugged ones.
	DIDEVICEINSTANCEA instance = {};
	std::vector<DIDEVICEOBJECTINSTANCEA> objects;
	DIJOYSTATE2 state = {};
	// Returned by each SetProperty call. A failure code here plays a device that refuses its
	// settings.
	HRESULT set_property_result = DI_OK;
	// What the driver did with the device.
	int created = 0;
	// Counts devices whose last reference went away, not single Release calls, so it equals
	// created when nothing leaked.
	int released = 0;
	int unacquired = 0;
	std::vector<DWORD> range_objects; // Objects whose range was set.
};

// Lives on the heap and starts with the one reference that its creator holds. It deletes itself
// when the last one is released, so it must not be made on the stack or deleted from outside.
class FakeDInputDevice : public IDirectInputDevice8A {
	FakeDInputDeviceRecord *record;
	LONG refs = 1;

public:
	explicit FakeDInputDevice(FakeDInputDeviceRecord *p_record) :
		record(p_record) {}
	virtual ~FakeDInputDevice() = default;

	STDMETHOD_(HRESULT, QueryInterface)
	(REFIID, void **r_object) override {
		*r_object = nullptr;
		return E_NOINTERFACE;
	}
	STDMETHOD_(ULONG, AddRef)
	() override { return ULONG(++refs); }
	STDMETHOD_(ULONG, Release)
	() override {
		// The count is copied because the member is gone after delete this, and the return value
		// is still needed.
		const LONG left = --refs;
		if (left == 0) {
			record->released++;
			delete this;
		}
		return ULONG(left);
	}
	STDMETHOD(GetCapabilities)
	(LPDIDEVCAPS) override { return E_NOTIMPL; }
	STDMETHOD(EnumObjects)
	(LPDIENUMDEVICEOBJECTSCALLBACKA p_callback, LPVOID p_context, DWORD) override {
		// The flags argument is ignored: every recorded object is offered in order until the
		// callback answers something other than DIENUM_CONTINUE.
		for (const DIDEVICEOBJECTINSTANCEA &object : record->objects) {
			if (p_callback(&object, p_context) != DIENUM_CONTINUE) {
				break;
			}
		}
		return DI_OK;
	}
	STDMETHOD(GetProperty)
	(REFGUID, LPDIPROPHEADER) override { return E_NOTIMPL; }
	STDMETHOD(SetProperty)
	(REFGUID p_property, LPCDIPROPHEADER p_header) override {
		// Addresses are compared, not values: DirectInput's predefined properties are small
		// integers cast to GUID references, so reading through one would access invalid memory.
		if (&p_property == &DIPROP_RANGE) {
			// The cast works because DIPROPRANGE begins with the header that the caller passes.
			const DIPROPRANGE *range = reinterpret_cast<const DIPROPRANGE *>(p_header);
			// Only the range -32768 to 32768 is recorded. A call with 0 to 65535 would get the
			// same result code but leave no entry.
			if (range->lMin == -32768 && range->lMax == 32768) {
				record->range_objects.push_back(p_header->dwObj);
			}
		}
		return record->set_property_result;
	}
	STDMETHOD(Acquire)
	() override { return DI_OK; }
	STDMETHOD(Unacquire)
	() override {
		record->unacquired++;
		return DI_OK;
	}
	STDMETHOD(GetDeviceState)
	(DWORD p_size, LPVOID r_data) override {
		// Only the large joystick state is served. A caller that passes the size of the smaller
		// DIJOYSTATE gets an error and an untouched buffer.
		if (p_size != sizeof(DIJOYSTATE2)) {
			return E_INVALIDARG;
		}
		// Copied from the record at each call, so a test can change the state between two reads.
		memcpy(r_data, &record->state, sizeof(DIJOYSTATE2));
		return DI_OK;
	}
	STDMETHOD(GetDeviceData)
	(DWORD, LPDIDEVICEOBJECTDATA, LPDWORD, DWORD) override { return E_NOTIMPL; }
	STDMETHOD(SetDataFormat)
	(LPCDIDATAFORMAT) override { return DI_OK; }
	STDMETHOD(SetEventNotification)
	(HANDLE) override { return E_NOTIMPL; }
	STDMETHOD(SetCooperativeLevel)
	(HWND, DWORD) override { return DI_OK; }
	STDMETHOD(GetObjectInfo)
	(LPDIDEVICEOBJECTINSTANCEA, DWORD, DWORD) override { return E_NOTIMPL; }
	STDMETHOD(GetDeviceInfo)
	(LPDIDEVICEINSTANCEA) override { return E_NOTIMPL; }
	STDMETHOD(RunControlPanel)
	(HWND, DWORD) override { return E_NOTIMPL; }
	STDMETHOD(Initialize)
	(HINSTANCE, DWORD, REFGUID) override { return E_NOTIMPL; }
	STDMETHOD(CreateEffect)
	(REFGUID, LPCDIEFFECT, LPDIRECTINPUTEFFECT *, LPUNKNOWN) override { return E_NOTIMPL; }
	STDMETHOD(EnumEffects)
	(LPDIENUMEFFECTSCALLBACKA, LPVOID, DWORD) override { return E_NOTIMPL; }
	STDMETHOD(GetEffectInfo)
	(LPDIEFFECTINFOA, REFGUID) override { return E_NOTIMPL; }
	STDMETHOD(GetForceFeedbackState)
	(LPDWORD) override { return E_NOTIMPL; }
	STDMETHOD(SendForceFeedbackCommand)
	(DWORD) override { return E_NOTIMPL; }
	STDMETHOD(EnumCreatedEffectObjects)
	(LPDIENUMCREATEDEFFECTOBJECTSCALLBACK, LPVOID, DWORD) override { return E_NOTIMPL; }
	STDMETHOD(Escape)
	(LPDIEFFESCAPE) override { return E_NOTIMPL; }
	// DI_NOEFFECT is a success code: it says that the device needs no polling, so a SUCCEEDED
	// check passes.
	STDMETHOD(Poll)
	() override { return DI_NOEFFECT; }
	STDMETHOD(SendDeviceData)
	(DWORD, LPCDIDEVICEOBJECTDATA, LPDWORD, DWORD) override { return E_NOTIMPL; }
	STDMETHOD(EnumEffectsInFile)
	(LPCSTR, LPDIENUMEFFECTSINFILECALLBACK, LPVOID, DWORD) override { return E_NOTIMPL; }
	STDMETHOD(WriteEffectToFile)
	(LPCSTR, DWORD, LPDIFILEEFFECT, DWORD) override { return E_NOTIMPL; }
	STDMETHOD(BuildActionMap)
	(LPDIACTIONFORMATA, LPCSTR, DWORD) override { return E_NOTIMPL; }
	STDMETHOD(SetActionMap)
	(LPDIACTIONFORMATA, LPCSTR, DWORD) override { return E_NOTIMPL; }
	STDMETHOD(GetImageInfo)
	(LPDIDEVICEIMAGEINFOHEADERA) override { return E_NOTIMPL; }
};

// Lists the plugged-in records and makes fake devices of them.
class FakeDirectInput : public IDirectInput8A {
	LONG refs = 1;

public:
	// Taking a pointer out plays an unplugged device: it is no longer listed or created, while a
	// device made earlier goes on reading its record.
	std::vector<FakeDInputDeviceRecord *> plugged;
	virtual ~FakeDirectInput() = default;

	STDMETHOD_(HRESULT, QueryInterface)
	(REFIID, void **r_object) override {
		*r_object = nullptr;
		return E_NOINTERFACE;
	}
	STDMETHOD_(ULONG, AddRef)
	() override { return ULONG(++refs); }
	// The test owns the object; the driver's release only counts.
	STDMETHOD_(ULONG, Release)
	() override { return ULONG(--refs); }
	STDMETHOD(CreateDevice)
	(REFGUID p_instance, LPDIRECTINPUTDEVICE8A *r_device, LPUNKNOWN) override {
		// A match hands the caller a new device with one reference to release. Without a match the
		// result is null with DIERR_DEVICENOTREG.
		for (FakeDInputDeviceRecord *record : plugged) {
			if (record->instance.guidInstance == p_instance) {
				record->created++;
				*r_device = new FakeDInputDevice(record);
				return DI_OK;
			}
		}
		*r_device = nullptr;
		return DIERR_DEVICENOTREG;
	}
	STDMETHOD(EnumDevices)
	(DWORD, LPDIENUMDEVICESCALLBACKA p_callback, LPVOID p_context, DWORD) override {
		// The loop walks a copy, so a callback that changes the plugged list cannot invalidate the
		// iteration.
		const std::vector<FakeDInputDeviceRecord *> listed = plugged;
		for (FakeDInputDeviceRecord *record : listed) {
			if (p_callback(&record->instance, p_context) != DIENUM_CONTINUE) {
				break;
			}
		}
		return DI_OK;
	}
	STDMETHOD(GetDeviceStatus)
	(REFGUID) override { return E_NOTIMPL; }
	STDMETHOD(RunControlPanel)
	(HWND, DWORD) override { return E_NOTIMPL; }
	STDMETHOD(Initialize)
	(HINSTANCE, DWORD) override { return E_NOTIMPL; }
	STDMETHOD(FindDevice)
	(REFGUID, LPCSTR, LPGUID) override { return E_NOTIMPL; }
	STDMETHOD(EnumDevicesBySemantics)
	(LPCSTR, LPDIACTIONFORMATA, LPDIENUMDEVICESBYSEMANTICSCBA, LPVOID, DWORD) override { return E_NOTIMPL; }
	STDMETHOD(ConfigureDevices)
	(LPDICONFIGUREDEVICESCALLBACK, LPDICONFIGUREDEVICESPARAMSA, DWORD, LPVOID) override { return E_NOTIMPL; }
	// Starts at 1, so 0 means that the driver gave back the reference it was handed and any it
	// added.
	LONG reference_count() const { return refs; }
};

// Recorded XInput pads: index 0 to 3; a pad that is not connected reads as such.
struct FakeXInput {
	// The XInput entry points are plain functions without a context argument, so they reach their
	// data through this single instance.
	static FakeXInput &get() {
		static FakeXInput pads;
		return pads;
	}
	bool connected[4] = {};
	XINPUT_STATE states[4] = {};
	std::vector<std::pair<DWORD, XINPUT_VIBRATION>> vibrations;
	WORD caps_vendor = 0;
	WORD caps_product = 0;

	// Assigning a fresh object clears the connections, states, recorded vibrations and ids
	// together, so a field added later is covered too.
	void reset() { *this = FakeXInput(); }

	static DWORD WINAPI get_state(DWORD p_index, XINPUT_STATE *r_state) {
		// The index is tested first, so connected[] is never read past its four entries.
		if (p_index >= 4 || !get().connected[p_index]) {
			return ERROR_DEVICE_NOT_CONNECTED;
		}
		*r_state = get().states[p_index];
		return ERROR_SUCCESS;
	}
	// Each request is recorded in call order and succeeds, even for a pad that is not connected.
	static DWORD WINAPI set_state(DWORD p_index, XINPUT_VIBRATION *p_vibration) {
		get().vibrations.emplace_back(p_index, *p_vibration);
		return ERROR_SUCCESS;
	}
	// Answers the same two ids for any joystick. The other fields keep what the caller had in
	// them.
	static MMRESULT WINAPI get_caps(UINT_PTR, LPJOYCAPSW r_caps, UINT) {
		r_caps->wMid = get().caps_vendor;
		r_caps->wPid = get().caps_product;
		return JOYERR_NOERROR;
	}
};

// A device instance with a product GUID of the PIDVID form (or another when p_pidvid is
// false) and the given instance number.
inline DIDEVICEINSTANCEA fake_dinput_instance(uint32_t p_instance_number, uint32_t p_product_data1, DWORD p_type, const char *p_name, bool p_pidvid = true) {
	DIDEVICEINSTANCEA instance = {};
	instance.dwSize = sizeof(instance);
	instance.guidInstance.Data1 = p_instance_number;
	instance.guidInstance.Data2 = 0x1234;
	instance.guidProduct.Data1 = p_product_data1;
	if (p_pidvid) {
		// Fills bytes 2 to 7 of the eight in Data4, without a terminator. Without the mark those
		// bytes stay zero.
		memcpy(&instance.guidProduct.Data4[2], "PIDVID", 6);
	}
	instance.dwDevType = p_type;
	// Copies at most one byte less than the array holds. The zeroed struct supplies the
	// terminator, so a longer name is cut but still ends properly.
	strncpy(instance.tszProductName, p_name, sizeof(instance.tszProductName) - 1);
	return instance;
}

// The offset, name and remaining fields stay zero, so code under test can tell objects apart only
// by their GUID and dwType.
inline DIDEVICEOBJECTINSTANCEA fake_dinput_object(const GUID &p_type, DWORD p_object_type) {
	DIDEVICEOBJECTINSTANCEA object = {};
	object.dwSize = sizeof(object);
	object.guidType = p_type;
	object.dwType = p_object_type;
	return object;
}
