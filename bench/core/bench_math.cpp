// The two hot paths of the 3D value types: composing transforms (every node's global
// transform, every bone of every skeleton, every frame) and inverting bases (camera
// and physics inverses). Measured against Eigen's fixed-size types when Eigen is
// installed, as a yardstick for what plain scalar code of the same precision reaches.

#include "core/math/random_pcg.h"
#include "core/math/transform_3d.h"

#include <benchmark/benchmark.h>

#include <vector>

#ifdef VEXON_BENCH_WITH_EIGEN
#include <Eigen/Dense>
#include <Eigen/Geometry>
#endif

namespace {

constexpr int COUNT = 1024;

// Runs p_op over every input per iteration, keeping the results alive.
template <typename In, typename Out, typename Op>
void run_over(benchmark::State &p_state, const std::vector<In> &p_inputs, Op p_op) {
	std::vector<Out> out(COUNT);
	for (auto _ : p_state) {
		for (int i = 0; i < COUNT; i++) {
			out[i] = p_op(p_inputs, i);
		}
		benchmark::DoNotOptimize(out.data());
		benchmark::ClobberMemory();
	}
	p_state.SetItemsProcessed(p_state.iterations() * COUNT);
}

std::vector<Transform3D> make_transforms() {
	RandomPCG rng(7);
	std::vector<Transform3D> transforms;
	for (int i = 0; i < COUNT; i++) {
		const Vector3 euler(rng.random(-3.0f, 3.0f), rng.random(-1.5f, 1.5f), rng.random(-3.0f, 3.0f));
		const Vector3 scale(rng.random(0.5f, 2.0f), rng.random(0.5f, 2.0f), rng.random(0.5f, 2.0f));
		Basis basis;
		basis.set_euler_scale(euler, scale);
		transforms.emplace_back(basis, Vector3(rng.random(-10.0f, 10.0f), rng.random(-10.0f, 10.0f), rng.random(-10.0f, 10.0f)));
	}
	return transforms;
}

void BM_Transform3D_Compose(benchmark::State &state) {
	run_over<Transform3D, Transform3D>(state, make_transforms(), [](const std::vector<Transform3D> &p_in, int p_i) { return p_in[p_i] * p_in[(p_i + 1) % COUNT]; });
}
BENCHMARK(BM_Transform3D_Compose);

void BM_Basis_Inverse(benchmark::State &state) {
	run_over<Transform3D, Basis>(state, make_transforms(), [](const std::vector<Transform3D> &p_in, int p_i) { return p_in[p_i].basis.inverse(); });
}
BENCHMARK(BM_Basis_Inverse);

void BM_Transform3D_AffineInverse(benchmark::State &state) {
	run_over<Transform3D, Transform3D>(state, make_transforms(), [](const std::vector<Transform3D> &p_in, int p_i) { return p_in[p_i].affine_inverse(); });
}
BENCHMARK(BM_Transform3D_AffineInverse);

#ifdef VEXON_BENCH_WITH_EIGEN

// The same values in Eigen's compact affine form (a 3x4 matrix, like Transform3D).
std::vector<Eigen::AffineCompact3f> make_eigen_transforms() {
	std::vector<Eigen::AffineCompact3f> result;
	for (const Transform3D &t : make_transforms()) {
		Eigen::AffineCompact3f e;
		for (int r = 0; r < 3; r++) {
			for (int c = 0; c < 3; c++) {
				e.matrix()(r, c) = t.basis.rows[r][c];
			}
			e.matrix()(r, 3) = t.origin[r];
		}
		result.push_back(e);
	}
	return result;
}

void BM_Eigen_AffineCompact3f_Compose(benchmark::State &state) {
	run_over<Eigen::AffineCompact3f, Eigen::AffineCompact3f>(state, make_eigen_transforms(), [](const std::vector<Eigen::AffineCompact3f> &p_in, int p_i) { return Eigen::AffineCompact3f(p_in[p_i] * p_in[(p_i + 1) % COUNT]); });
}
BENCHMARK(BM_Eigen_AffineCompact3f_Compose);

void BM_Eigen_Matrix3f_Inverse(benchmark::State &state) {
	std::vector<Eigen::Matrix3f> matrices;
	for (const Eigen::AffineCompact3f &t : make_eigen_transforms()) {
		matrices.push_back(t.linear());
	}
	run_over<Eigen::Matrix3f, Eigen::Matrix3f>(state, matrices, [](const std::vector<Eigen::Matrix3f> &p_in, int p_i) { return Eigen::Matrix3f(p_in[p_i].inverse()); });
}
BENCHMARK(BM_Eigen_Matrix3f_Inverse);

void BM_Eigen_AffineCompact3f_Inverse(benchmark::State &state) {
	run_over<Eigen::AffineCompact3f, Eigen::AffineCompact3f>(state, make_eigen_transforms(), [](const std::vector<Eigen::AffineCompact3f> &p_in, int p_i) { return Eigen::AffineCompact3f(p_in[p_i].inverse(Eigen::Affine)); });
}
BENCHMARK(BM_Eigen_AffineCompact3f_Inverse);

#endif

} // namespace
