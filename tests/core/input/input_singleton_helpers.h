#pragma once
// The fixture of the Input tests: an input map and an Input singleton for one test, with a
// dispatch callback that records every event it receives, in order.

#include "core/config/engine.h"
#include "core/input/input.h"
#include "tests/core/input/input_test_helpers.h"

#include <vector>

class InputTest : public testing::Test {
protected:
	static std::vector<Ref<InputEvent>> &dispatched() {
		static std::vector<Ref<InputEvent>> events;
		return events;
	}
	static void record_dispatch(const Ref<InputEvent> &p_event) { dispatched().push_back(p_event); }

	WithInputMap map;
	Input *input = nullptr;
	Engine *own_engine = nullptr; // The frame counters, when no engine exists yet.

	void SetUp() override {
		if (Engine::get_singleton() == nullptr) {
			own_engine = memnew(Engine);
		}
		dispatched().clear();
		input = memnew(Input);
		input->set_event_dispatch_callback(&record_dispatch);
	}
	void TearDown() override {
		memdelete(input);
		dispatched().clear();
		if (own_engine != nullptr) {
			memdelete(own_engine);
		}
	}

	// Applies events as they come, so that a test sees each one's effect at once.
	void make_immediate() {
		input->set_use_accumulated_input(false);
		input->set_agile_event_flushing(false);
	}
	void bind(const char *p_action, const Ref<InputEvent> &p_event) {
		if (!map->has_action(p_action)) {
			map->add_action(p_action);
		}
		map->action_add_event(p_action, p_event);
	}
};
