// AStarGrid2D on a 512x512 grid with random obstacles, plain and with jumping, against a
// textbook A* written here over the same cells (std::priority_queue with lazy deletion,
// per-search arrays of costs): the same moves (eight directions, diagonals always
// allowed), the same Euclidean step costs and estimate, the same start and goal pairs.

#include "bench/bench_support.h"
#include "core/math/a_star_grid_2d.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <queue>
#include <random>
#include <vector>

namespace {

constexpr int GRID_SIZE = 512;

struct Scene {
	std::vector<uint8_t> solid; // GRID_SIZE * GRID_SIZE, row by row.
	std::vector<std::pair<Vector2i, Vector2i>> queries;

	Scene() {
		std::mt19937 rng(12);
		solid.assign(size_t(GRID_SIZE) * GRID_SIZE, 0);
		// Short wall segments, about a fifth of the cells.
		for (int wall = 0; wall < 14000; wall++) {
			const int x = int(rng() % GRID_SIZE);
			const int y = int(rng() % GRID_SIZE);
			const bool horizontal = rng() % 2 == 0;
			for (int i = 0; i < 4; i++) {
				const int wx = horizontal ? x + i : x;
				const int wy = horizontal ? y : y + i;
				if (wx < GRID_SIZE && wy < GRID_SIZE) {
					solid[size_t(wy) * GRID_SIZE + wx] = 1;
				}
			}
		}
		const Vector2i corners[] = { Vector2i(2, 2), Vector2i(509, 509), Vector2i(509, 2), Vector2i(2, 509), Vector2i(256, 10), Vector2i(256, 500) };
		for (const Vector2i &c : corners) {
			solid[size_t(c.y) * GRID_SIZE + c.x] = 0;
		}
		queries = { { corners[0], corners[1] }, { corners[2], corners[3] }, { corners[4], corners[5] } };
	}
};

const Scene &scene() {
	static const Scene instance;
	return instance;
}

Ref<AStarGrid2D> make_grid(bool p_jumping) {
	// The grid's callback names and path arrays need the name table and the Variant types.
	bench_ensure_variant_types();
	Ref<AStarGrid2D> grid(memnew(AStarGrid2D));
	grid->set_region(Rect2i(0, 0, GRID_SIZE, GRID_SIZE));
	grid->update();
	for (int y = 0; y < GRID_SIZE; y++) {
		for (int x = 0; x < GRID_SIZE; x++) {
			if (scene().solid[size_t(y) * GRID_SIZE + x]) {
				grid->set_point_solid(Vector2i(x, y));
			}
		}
	}
	grid->set_jumping_enabled(p_jumping);
	return grid;
}

// The peer: A* over the flat solid array; answers the path's cell count (0: none).
size_t plain_a_star(const std::vector<uint8_t> &p_solid, Vector2i p_from, Vector2i p_to) {
	const int n = GRID_SIZE * GRID_SIZE;
	std::vector<float> cost(size_t(n), INFINITY);
	std::vector<int> came_from(size_t(n), -1);
	std::vector<uint8_t> closed(size_t(n), 0);
	auto estimate = [&](int p_x, int p_y) {
		const float dx = float(std::abs(p_to.x - p_x));
		const float dy = float(std::abs(p_to.y - p_y));
		return std::sqrt(dx * dx + dy * dy);
	};
	using Entry = std::pair<float, int>;
	std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
	const int start = p_from.y * GRID_SIZE + p_from.x;
	const int goal = p_to.y * GRID_SIZE + p_to.x;
	cost[size_t(start)] = 0;
	open.push({ estimate(p_from.x, p_from.y), start });
	const float diagonal = std::sqrt(2.0f);
	while (!open.empty()) {
		const int current = open.top().second;
		open.pop();
		if (closed[size_t(current)]) {
			continue;
		}
		if (current == goal) {
			size_t length = 1;
			for (int c = goal; c != start; c = came_from[size_t(c)]) {
				length++;
			}
			return length;
		}
		closed[size_t(current)] = 1;
		const int x = current % GRID_SIZE;
		const int y = current / GRID_SIZE;
		for (int dy = -1; dy <= 1; dy++) {
			for (int dx = -1; dx <= 1; dx++) {
				const int nx = x + dx;
				const int ny = y + dy;
				if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= GRID_SIZE || ny >= GRID_SIZE) {
					continue;
				}
				const int next = ny * GRID_SIZE + nx;
				if (p_solid[size_t(next)] || closed[size_t(next)]) {
					continue;
				}
				const float tentative = cost[size_t(current)] + (dx != 0 && dy != 0 ? diagonal : 1.0f);
				if (tentative < cost[size_t(next)]) {
					cost[size_t(next)] = tentative;
					came_from[size_t(next)] = current;
					open.push({ tentative + estimate(nx, ny), next });
				}
			}
		}
	}
	return 0;
}

void run_grid(benchmark::State &p_state, bool p_jumping) {
	Ref<AStarGrid2D> grid = make_grid(p_jumping);
	size_t found = 0;
	for (auto _ : p_state) {
		for (const auto &query : scene().queries) {
			const TypedArray<Vector2i> path = grid->get_id_path(query.first, query.second);
			found += path.is_empty() ? 0 : 1;
			benchmark::DoNotOptimize(path);
		}
	}
	p_state.counters["found"] = double(found) / double(p_state.iterations());
}

void BM_AStarGrid2D_Plain(benchmark::State &p_state) {
	run_grid(p_state, false);
}
BENCHMARK(BM_AStarGrid2D_Plain)->Unit(benchmark::kMillisecond);

void BM_AStarGrid2D_Jumping(benchmark::State &p_state) {
	run_grid(p_state, true);
}
BENCHMARK(BM_AStarGrid2D_Jumping)->Unit(benchmark::kMillisecond);

void BM_AStarGrid2D_PeerPlainAStar(benchmark::State &p_state) {
	size_t found = 0;
	for (auto _ : p_state) {
		for (const auto &query : scene().queries) {
			const size_t length = plain_a_star(scene().solid, query.first, query.second);
			found += length > 0 ? 1 : 0;
			benchmark::DoNotOptimize(length);
		}
	}
	p_state.counters["found"] = double(found) / double(p_state.iterations());
}
BENCHMARK(BM_AStarGrid2D_PeerPlainAStar)->Unit(benchmark::kMillisecond);

} // namespace
