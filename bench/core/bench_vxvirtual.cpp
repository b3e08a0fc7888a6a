// One call of an operation that a native extension supplies, once its override has been
// looked up: the routine should cost the script check, a test of the cached override and
// one indirect call. Compared with the same answer from an ordinary C++ override.

#include "core/io/stream_peer.h"

#include <benchmark/benchmark.h>

namespace {

ObjectVXExtension::OverrideFunction bench_lookup(void *, const StringName *, uint32_t) {
	return [](void *, const void *const *, void *r_ret) { *static_cast<int64_t *>(r_ret) = 64; };
}

ObjectVXExtension bench_record = [] {
	ObjectVXExtension record;
	record.lookup_virtual_hashed = &bench_lookup;
	return record;
}();

bool bench_resolve(const Object *, VXExtensionBinding &r_binding) {
	r_binding.record = &bench_record;
	return true;
}

// Objects intern names: the table stays up for the whole run.
void ensure_names() {
	if (!StringName::is_configured()) {
		StringName::setup();
	}
}

class NativePeer : public StreamPeer {
	VXCLASS(NativePeer, StreamPeer);

public:
	Error put_data(const uint8_t *, int32_t) override { return OK; }
	Error put_partial_data(const uint8_t *, int32_t, int32_t &) override { return OK; }
	Error get_data(uint8_t *, int32_t) override { return OK; }
	Error get_partial_data(uint8_t *, int32_t, int32_t &) override { return OK; }
	int32_t get_available_bytes() const override { return 64; }
};

void BM_ExtensionVirtualCall(benchmark::State &p_state) {
	ensure_names();
	vx_set_extension_resolver(&bench_resolve);
	Ref<StreamPeerExtension> peer;
	peer.instantiate();
	StreamPeer *base = peer.ptr();
	for (auto _ : p_state) {
		benchmark::DoNotOptimize(base->get_available_bytes());
	}
	vx_set_extension_resolver(nullptr);
}
BENCHMARK(BM_ExtensionVirtualCall);

void BM_NativeVirtualCall(benchmark::State &p_state) {
	ensure_names();
	Ref<NativePeer> peer;
	peer.instantiate();
	StreamPeer *base = peer.ptr();
	for (auto _ : p_state) {
		benchmark::DoNotOptimize(base->get_available_bytes());
	}
}
BENCHMARK(BM_NativeVirtualCall);

} // namespace
