// Signal emission and deferred calls against the call they end in.
//
// One emitter with one user signal connected to one bound virtual method,
// int64_t add(int64_t, int64_t), of a receiver: Object::emit_signalp with two prepared
// arguments, against the same member called directly through a pointer the compiler cannot
// see through. An emission looks the signal up, notes where its connections are (copying
// them only if a handler changes them), resolves the target's identifier and calls its bound
// method; the goal is at most 10x the direct call.
//
// Deferred calls: 64 calls queued on a queue of the benchmark's own (push_callp, arguments
// copied into the queue's pages) and flushed, reported per call, against 64 direct calls.
// The flush releases the queue lock around every message so that the message may queue
// more.
//
// Every benchmark counts calls as items: compare items per second.

#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/object/method_bind_templates.h"

#include <benchmark/benchmark.h>

namespace {

class SignalReceiver : public Object {
	VXCLASS(SignalReceiver, Object);

protected:
	static void _bind_methods() { ClassDB::bind_method("add", &SignalReceiver::add); }

public:
	int64_t total = 0;
	[[gnu::noinline]] virtual int64_t add(int64_t p_a, int64_t p_b) {
		total += p_a + p_b;
		return total;
	}
};

constexpr int DEFERRED_BATCH = 64;

void ensure_receiver_class() {
	static const bool ready = []() {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		SignalReceiver::initialize_class();
		return true;
	}();
	(void)ready;
}

void BM_SignalDirectVirtual(benchmark::State &state) {
	SignalReceiver receiver;
	SignalReceiver *target = &receiver;
	int64_t a = 1;
	for (auto _ : state) {
		benchmark::DoNotOptimize(target);
		benchmark::DoNotOptimize(a);
		benchmark::DoNotOptimize(target->add(a, 2));
	}
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SignalDirectVirtual);

void emit_to_one_method(benchmark::State &state) {
	ensure_receiver_class();
	Object *emitter = memnew(Object);
	SignalReceiver *receiver = memnew(SignalReceiver);
	const StringName signal("fired");
	emitter->add_user_signal(MethodInfo("fired"));
	emitter->connect(signal, Callable(receiver, "add"));
	const Variant a(int64_t(1));
	const Variant b(int64_t(2));
	const Variant *args[] = { &a, &b };
	Error result = OK;
	for (auto _ : state) {
		result = emitter->emit_signalp(signal, args, 2);
		benchmark::DoNotOptimize(result);
	}
	if (result != OK || receiver->total != 3 * int64_t(state.iterations())) {
		state.SkipWithError("the emission did not reach the receiver");
	}
	memdelete(emitter);
	memdelete(receiver);
	state.SetItemsProcessed(state.iterations());
}

void BM_SignalEmitOpen(benchmark::State &state) {
	emit_to_one_method(state);
}
BENCHMARK(BM_SignalEmitOpen);

void seal_signals_run(const benchmark::State &) {
	ensure_receiver_class();
	Object::initialize_class();
	ClassDB::seal();
}
void unseal_signals_run(const benchmark::State &) {
	ClassDB::unseal();
}
void BM_SignalEmitSealed(benchmark::State &state) {
	emit_to_one_method(state);
}
BENCHMARK(BM_SignalEmitSealed)->Setup(seal_signals_run)->Teardown(unseal_signals_run);

void BM_DeferredDirectVirtual(benchmark::State &state) {
	SignalReceiver receiver;
	SignalReceiver *target = &receiver;
	int64_t a = 1;
	for (auto _ : state) {
		for (int i = 0; i < DEFERRED_BATCH; i++) {
			benchmark::DoNotOptimize(target);
			benchmark::DoNotOptimize(a);
			benchmark::DoNotOptimize(target->add(a, 2));
		}
	}
	state.SetItemsProcessed(state.iterations() * DEFERRED_BATCH);
}
BENCHMARK(BM_DeferredDirectVirtual);

void deferred_calls(benchmark::State &state) {
	ensure_receiver_class();
	SignalReceiver *receiver = memnew(SignalReceiver);
	CallQueue queue;
	const StringName method("add");
	const Variant a(int64_t(1));
	const Variant b(int64_t(2));
	const Variant *args[] = { &a, &b };
	for (auto _ : state) {
		for (int i = 0; i < DEFERRED_BATCH; i++) {
			queue.push_callp(receiver, method, args, 2, true);
		}
		queue.flush();
	}
	if (receiver->total != 3 * int64_t(state.iterations()) * DEFERRED_BATCH) {
		state.SkipWithError("a deferred call did not run");
	}
	memdelete(receiver);
	state.SetItemsProcessed(state.iterations() * DEFERRED_BATCH);
}

void BM_DeferredFlushOpen(benchmark::State &state) {
	deferred_calls(state);
}
BENCHMARK(BM_DeferredFlushOpen);

void BM_DeferredFlushSealed(benchmark::State &state) {
	deferred_calls(state);
}
BENCHMARK(BM_DeferredFlushSealed)->Setup(seal_signals_run)->Teardown(unseal_signals_run);

} // namespace
