#pragma once
// RingBuffer: a fixed-capacity FIFO of trivially copyable elements for producer/consumer
// buffering on one thread (stream peers hold produced bytes in one until they are read).
//
// The capacity is a power of two, so positions wrap with a mask; one slot stays free to tell
// full from empty, so a buffer of capacity 2^k holds at most 2^k - 1 elements. Reads and
// writes copy as many elements as there are (or as fit) and say how many.
//
// Threads: none of its own; the owner serialises access.

#include "core/os/error_list.h"
#include "core/templates/vector.h"
#include "core/typedefs.h"

#include <cstdint>
#include <cstring>

template <typename T>
class RingBuffer {
	Vector<T> data;
	uint32_t read_pos = 0;
	uint32_t write_pos = 0;
	uint32_t mask = 0;

	uint32_t _capacity() const { return mask + 1; }

public:
	// Capacity 2^p_power; drops what is held. Powers above 30 are refused.
	Error resize(int32_t p_power) {
		if (p_power < 0 || p_power > 30) {
			return ERR_INVALID_PARAMETER;
		}
		const Error err = data.resize(int64_t(1) << p_power);
		if (err != OK) {
			return err;
		}
		mask = (uint32_t(1) << p_power) - 1;
		clear();
		return OK;
	}
	void clear() { read_pos = write_pos = 0; }

	int32_t size() const { return data.is_empty() ? 0 : int32_t(_capacity()); }
	int32_t data_left() const { return data.is_empty() ? 0 : int32_t((write_pos - read_pos) & mask); }
	int32_t space_left() const { return data.is_empty() ? 0 : int32_t(mask - data_left()); }

	int32_t write(const T *p_src, int32_t p_count) {
		const int32_t count = p_count < space_left() ? p_count : space_left();
		T *slots = data.ptrw();
		for (int32_t done = 0; done < count;) {
			const uint32_t run = MIN(uint32_t(count - done), _capacity() - write_pos);
			memcpy(slots + write_pos, p_src + done, run * sizeof(T));
			write_pos = (write_pos + run) & mask;
			done += int32_t(run);
		}
		return count;
	}

	int32_t read(T *p_dst, int32_t p_count) {
		const int32_t count = p_count < data_left() ? p_count : data_left();
		const T *slots = data.ptr();
		for (int32_t done = 0; done < count;) {
			const uint32_t run = MIN(uint32_t(count - done), _capacity() - read_pos);
			memcpy(p_dst + done, slots + read_pos, run * sizeof(T));
			read_pos = (read_pos + run) & mask;
			done += int32_t(run);
		}
		return count;
	}
};
