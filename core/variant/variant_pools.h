#pragma once
// The three process-wide block pools of the math values too large for a Variant's payload:
// Transform2D and AABB (six floats), Basis and Transform3D (twelve), Projection (sixteen).
// Fixed-size blocks from pages of 4096 keep these values off the general allocator, and the
// free lists make taking and giving back a block constant-time; the block given back last
// is handed out first. Pages are never returned before exit.
//
// Each pool is a thread-safe PagedAllocator with its own spin lock, made on first use (so
// that a Variant built by a static initialiser finds it ready) and destroyed at static
// destruction, where it reports the blocks still in use and then keeps its pages.

#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/projection.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/templates/paged_allocator.h"
#include "core/variant/variant.h"

struct Variant::Pools {
	union BucketSmall {
		BucketSmall() {}
		~BucketSmall() {}
		Transform2D _transform2d;
		::AABB _aabb;
	};
	union BucketMedium {
		BucketMedium() {}
		~BucketMedium() {}
		Basis _basis;
		Transform3D _transform3d;
	};
	union BucketLarge {
		BucketLarge() {}
		~BucketLarge() {}
		Projection _projection;
	};

	static constexpr uint32_t PAGE_SIZE = 4096;

	static PagedAllocator<BucketSmall, true, PAGE_SIZE> &get_small();
	static PagedAllocator<BucketMedium, true, PAGE_SIZE> &get_medium();
	static PagedAllocator<BucketLarge, true, PAGE_SIZE> &get_large();
};
