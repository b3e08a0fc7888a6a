// The Windows joypad driver against recorded devices: XInput pads from recorded states,
// DirectInput devices through a fake DirectInput with recorded objects and states, and the
// real system's (Wine has no controllers) for the empty enumeration.

#include "platform/windows/joypad_windows.h"

#include "core/input/input.h"
#include "tests/core/input/input_singleton_helpers.h"
#include "tests/platform/windows/joypad_test_fakes.h"

namespace {

const char *const JOYPAD_TEST_DINPUT_GUID = "030000004c050000c405000000000000";

class JoypadWindowsTest : public InputTest {
protected:
	HWND window = nullptr;
	FakeDirectInput dinput;

	void SetUp() override {
		InputTest::SetUp();
		make_immediate();
		// Raw reports, so that the tests see the driver's numbers and not a mapping's.
		input->remove_joy_mapping("__XINPUT_DEVICE__");
		input->remove_joy_mapping(JOYPAD_TEST_DINPUT_GUID);
		FakeXInput::get().reset();
	}

	bool is_connected(int32_t p_id) {
		const TypedArray<int32_t> ids = input->get_connected_joypads();
		for (int32_t i = 0; i < ids.size(); i++) {
			if (int32_t(ids[i]) == p_id) {
				return true;
			}
		}
		return false;
	}

	JoypadWindows *make_driver() {
		dinput.AddRef(); // The driver adopts one reference.
		JoypadWindows *driver = memnew(JoypadWindows(&window, &dinput));
		driver->set_xinput_functions(&FakeXInput::get_state, &FakeXInput::set_state, &FakeXInput::get_caps);
		driver->probe_joypads();
		return driver;
	}
};

} // namespace

TEST_F(JoypadWindowsTest, FindsNoControllerOnAMachineWithout) {
	ErrorCapture errors;
	JoypadWindows *driver = memnew(JoypadWindows(&window));
	driver->process_joypads();
	EXPECT_EQ(input->get_connected_joypads().size(), 0);
	EXPECT_EQ(driver->get_dinput_pad_count(), 0);
	memdelete(driver);
	EXPECT_EQ(errors.count(), 0u);
}

TEST_F(JoypadWindowsTest, ProbingWithoutDirectInputReportsAndFindsNothing) {
	ErrorCapture errors;
	JoypadWindows *driver = memnew(JoypadWindows(&window, nullptr));
	FakeXInput::get().connected[0] = true;
	driver->set_xinput_functions(&FakeXInput::get_state, nullptr, nullptr);
	driver->probe_joypads();
	ASSERT_EQ(errors.count(), 1u);
	EXPECT_EQ(errors.last().error, "Parameter \"dinput\" is null.");
	EXPECT_EQ(errors.last().message, "DirectInput not initialized. Rebooting your PC may solve this issue.");
	EXPECT_EQ(input->get_connected_joypads().size(), 0);
	memdelete(driver);
}

TEST_F(JoypadWindowsTest, XInputPadsConnectReportTheirStateAndDisconnect) {
	FakeXInput &pads = FakeXInput::get();
	pads.connected[1] = true;
	pads.caps_vendor = 0x045E;
	pads.caps_product = 0x028E;
	// DirectInput lists the pad as a known XInput product: its name goes to the XInput path.
	FakeDInputDeviceRecord listed;
	listed.instance = fake_dinput_instance(7, 0x028E045E, DI8DEVTYPE_GAMEPAD, "Controller (XBOX 360 For Windows)");
	dinput.plugged.push_back(&listed);

	JoypadWindows *driver = make_driver();
	EXPECT_EQ(listed.created, 0);
	// The first probe asks index 0 with the listed name (not connected); index 1 is found by
	// the probe of every index, without a name.
	ASSERT_TRUE(is_connected(0));
	EXPECT_EQ(input->get_joy_guid(0), "__XINPUT_DEVICE__");
	const Dictionary info = input->get_joy_info(0);
	EXPECT_EQ(int32_t(info["xinput_index"]), 1);
	EXPECT_EQ(String(info["vendor_id"]), "1118");
	EXPECT_EQ(String(info["product_id"]), "654");

	XINPUT_STATE &state = pads.states[1];
	state.dwPacketNumber = 1;
	state.Gamepad.wButtons = 0x1000 | 0x8000; // A and Y: bits 12 and 15.
	state.Gamepad.sThumbLX = 32767;
	state.Gamepad.sThumbLY = 32767;
	state.Gamepad.sThumbRX = -9;
	state.Gamepad.sThumbRY = -32768;
	state.Gamepad.bLeftTrigger = 255;
	state.Gamepad.bRightTrigger = 9;
	driver->process_joypads();
	EXPECT_TRUE(input->is_joy_button_pressed(0, JoyButton(12)));
	EXPECT_TRUE(input->is_joy_button_pressed(0, JoyButton(15)));
	EXPECT_FALSE(input->is_joy_button_pressed(0, JoyButton(0)));
	EXPECT_FLOAT_EQ(input->get_joy_axis(0, JoyAxis(0)), 1.0f);
	EXPECT_FLOAT_EQ(input->get_joy_axis(0, JoyAxis(1)), -1.0f);
	EXPECT_FLOAT_EQ(input->get_joy_axis(0, JoyAxis(2)), 0.0f);
	EXPECT_FLOAT_EQ(input->get_joy_axis(0, JoyAxis(3)), 1.0f);
	EXPECT_FLOAT_EQ(input->get_joy_axis(0, JoyAxis(4)), 1.0f);
	EXPECT_FLOAT_EQ(input->get_joy_axis(0, JoyAxis(5)), -1.0f);

	// The same packet number again: the state is not read into events.
	state.Gamepad.wButtons = 0;
	driver->process_joypads();
	EXPECT_TRUE(input->is_joy_button_pressed(0, JoyButton(12)));
	state.dwPacketNumber = 2;
	driver->process_joypads();
	EXPECT_FALSE(input->is_joy_button_pressed(0, JoyButton(12)));

	pads.connected[1] = false;
	driver->probe_joypads();
	EXPECT_FALSE(is_connected(0));
	memdelete(driver);
}

TEST_F(JoypadWindowsTest, XInputVibrationStartsAndStopsByRequest) {
	FakeXInput &pads = FakeXInput::get();
	pads.connected[0] = true;
	JoypadWindows *driver = make_driver();
	ASSERT_TRUE(is_connected(0));

	input->start_joy_vibration(0, 0.5f, 1.0f);
	driver->process_joypads();
	ASSERT_EQ(pads.vibrations.size(), 1u);
	EXPECT_EQ(pads.vibrations[0].second.wLeftMotorSpeed, 65535);
	EXPECT_EQ(pads.vibrations[0].second.wRightMotorSpeed, 32767);
	driver->process_joypads();
	EXPECT_EQ(pads.vibrations.size(), 1u); // No new request, no end: nothing sent.

	Sleep(2); // The stop request needs a newer tick than the start.
	input->stop_joy_vibration(0);
	driver->process_joypads();
	ASSERT_EQ(pads.vibrations.size(), 2u);
	EXPECT_EQ(pads.vibrations[1].second.wLeftMotorSpeed, 0);
	EXPECT_EQ(pads.vibrations[1].second.wRightMotorSpeed, 0);
	memdelete(driver);
}

TEST_F(JoypadWindowsTest, DirectInputDevicesOpenReportAndCloseWithTheirIds) {
	// An XInput pad takes id 0 first, so the DirectInput device plugged later gets id 1.
	FakeXInput::get().connected[0] = true;
	JoypadWindows *driver = make_driver();
	FakeDInputDeviceRecord pad;
	pad.instance = fake_dinput_instance(1, 0x05C4054C, DI8DEVTYPE_GAMEPAD | (1 << 8), "Controller (Wireless Pad)");
	// X, Y and a slider but no Z, plus a button: axes 0 (X), 1 (Y), 2 (slider).
	pad.objects.push_back(fake_dinput_object(GUID_Slider, DIDFT_ABSAXIS | DIDFT_MAKEINSTANCE(2)));
	pad.objects.push_back(fake_dinput_object(GUID_XAxis, DIDFT_ABSAXIS | DIDFT_MAKEINSTANCE(0)));
	pad.objects.push_back(fake_dinput_object(GUID_Button, DIDFT_PSHBUTTON | DIDFT_MAKEINSTANCE(0)));
	pad.objects.push_back(fake_dinput_object(GUID_YAxis, DIDFT_ABSAXIS | DIDFT_MAKEINSTANCE(1)));
	dinput.plugged.push_back(&pad);
	driver->probe_joypads();
	EXPECT_EQ(pad.created, 1);
	EXPECT_EQ(pad.range_objects.size(), 3u);
	EXPECT_EQ(driver->get_dinput_pad_count(), 1);
	ASSERT_TRUE(is_connected(1));
	EXPECT_EQ(input->get_joy_guid(1), JOYPAD_TEST_DINPUT_GUID);
	EXPECT_EQ(input->get_joy_name(1), "Wireless Pad");
	EXPECT_EQ(String(input->get_joy_info(1)["vendor_id"]), "1356");
	EXPECT_EQ(String(input->get_joy_info(1)["product_id"]), "1476");

	pad.state.lX = 32768;
	pad.state.lY = 9;
	pad.state.lZ = 32768; // Not an axis of this device.
	pad.state.rglSlider[0] = -32768;
	pad.state.rgdwPOV[0] = 4500;
	pad.state.rgbButtons[3] = 0x80;
	pad.state.rgbButtons[4] = 0x7F; // Bit 7 alone counts.
	driver->process_joypads();
	EXPECT_FLOAT_EQ(input->get_joy_axis(1, JoyAxis(0)), 1.0f);
	EXPECT_FLOAT_EQ(input->get_joy_axis(1, JoyAxis(1)), 0.0f);
	EXPECT_FLOAT_EQ(input->get_joy_axis(1, JoyAxis(2)), -1.0f);
	EXPECT_TRUE(input->is_joy_button_pressed(1, JoyButton(3)));
	EXPECT_FALSE(input->is_joy_button_pressed(1, JoyButton(4)));
	EXPECT_TRUE(input->is_joy_button_pressed(1, JoyButton::DPAD_UP));
	EXPECT_TRUE(input->is_joy_button_pressed(1, JoyButton::DPAD_RIGHT));

	// A second probe confirms the device without opening it again.
	driver->probe_joypads();
	EXPECT_EQ(pad.created, 1);
	EXPECT_TRUE(is_connected(1));

	// Unplugged: the next probe closes it, though its id is above the DirectInput count.
	dinput.plugged.clear();
	driver->probe_joypads();
	EXPECT_FALSE(is_connected(1));
	EXPECT_TRUE(is_connected(0));
	EXPECT_EQ(pad.unacquired, 1);
	EXPECT_EQ(pad.released, 1);
	EXPECT_EQ(driver->get_dinput_pad_count(), 0);
	memdelete(driver);
	EXPECT_EQ(dinput.reference_count(), 1);
}

TEST_F(JoypadWindowsTest, LeavesOutUnsupportedAndUnrecognisedDevices) {
	FakeDInputDeviceRecord flight;
	flight.instance = fake_dinput_instance(1, 0x12341234, DI8DEVTYPE_FLIGHT, "Flight Stick");
	FakeDInputDeviceRecord unknown;
	unknown.instance = fake_dinput_instance(2, 0x12341234, DI8DEVTYPE_JOYSTICK, "No Ids", false);
	dinput.plugged.push_back(&flight);
	dinput.plugged.push_back(&unknown);

	ErrorCapture errors;
	JoypadWindows *driver = make_driver();
	EXPECT_EQ(flight.created, 0);
	EXPECT_EQ(unknown.created, 1);
	EXPECT_EQ(unknown.released, 1);
	ASSERT_EQ(errors.count(), 1u);
	EXPECT_EQ(errors.last().error, "Condition \"memcmp(&guid.Data4[2], \"PIDVID\", 6)\" is true. Returning: false");
	EXPECT_EQ(errors.last().message, "DirectInput device not recognized.");
	EXPECT_EQ(input->get_connected_joypads().size(), 0);
	memdelete(driver);
}

TEST_F(JoypadWindowsTest, DropsAnAxisWhosePropertiesFail) {
	FakeDInputDeviceRecord pad;
	pad.instance = fake_dinput_instance(1, 0x05C4054C, DI8DEVTYPE_JOYSTICK, "Stick");
	pad.objects.push_back(fake_dinput_object(GUID_XAxis, DIDFT_ABSAXIS));
	pad.set_property_result = DIERR_UNSUPPORTED;
	dinput.plugged.push_back(&pad);
	JoypadWindows *driver = make_driver();
	ASSERT_TRUE(is_connected(0));
	pad.state.lX = 32768;
	driver->process_joypads();
	EXPECT_FLOAT_EQ(input->get_joy_axis(0, JoyAxis(0)), 0.0f);
	memdelete(driver);
}
