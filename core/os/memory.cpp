/*
 * Hands out heap blocks in three layouts: plain, padded with a 16-byte header, and over-aligned
 * with an offset word before the data. Callers only see the data pointer, so each release steps
 * back to the block's real start. A block must be released by the function and flag that match its
 * layout.
 */
#include "core/os/memory.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

// Constant-initialised, so it is valid before any static initialiser allocates.
static std::atomic<int64_t> live_allocations(0);

static_assert(Memory::PAD_ALIGN == 16, "padded blocks keep the heap's 16-byte data alignment");

void *operator new(size_t p_size, const char *p_description) {
	(void)p_description;
	return Memory::alloc_static(p_size, false);
}

void operator delete(void *p_memory, const char *p_description) {
	(void)p_description;
	Memory::free_static(p_memory, false);
}

static void write_data_size(uint8_t *p_block, size_t p_bytes) {
	*reinterpret_cast<uint64_t *>(p_block) = static_cast<uint64_t>(p_bytes);
}

// Writes only the size half of the header; the element count is left for the array helpers to fill
// in.
void *Memory::alloc_static(size_t p_bytes, bool p_pad_align) {
	void *mem = malloc(p_bytes + (p_pad_align ? PAD_ALIGN : 0));
	ERR_FAIL_NULL_V(mem, nullptr);

	live_allocations.fetch_add(1);

	if (p_pad_align) {
		uint8_t *block = static_cast<uint8_t *>(mem);
		write_data_size(block, p_bytes);
		return block + PAD_ALIGN;
	}
	return mem;
}

// Resizing leaves the live count alone, as one block stays one block; only the null and zero-size
// paths change it, through alloc_static and free_static.
void *Memory::realloc_static(void *p_memory, size_t p_bytes, bool p_pad_align) {
	if (p_memory == nullptr) {
		return alloc_static(p_bytes, p_pad_align);
	}

	if (p_pad_align) {
		uint8_t *block = static_cast<uint8_t *>(p_memory) - PAD_ALIGN;
		if (p_bytes == 0) {
			free_static(p_memory, true);
			return nullptr;
		}
		void *mem = realloc(block, p_bytes + PAD_ALIGN);
		// On failure the old block, header included, is left exactly as it was.
		ERR_FAIL_NULL_V(mem, nullptr);
		block = static_cast<uint8_t *>(mem);
		// The heap carried the old header along, so the size must be renewed while the element
		// count survives.
		write_data_size(block, p_bytes);
		return block + PAD_ALIGN;
	}

	if (p_bytes == 0) {
		// Shrinking to nothing releases the block; count it as freed so the live count stays true.
		free_static(p_memory, false);
		return nullptr;
	}
	void *mem = realloc(p_memory, p_bytes);
	ERR_FAIL_COND_V(mem == nullptr && p_bytes > 0, nullptr);
	return mem;
}

// Null is reported as an error here, whereas free_aligned accepts it quietly.
void Memory::free_static(void *p_ptr, bool p_pad_align) {
	ERR_FAIL_NULL(p_ptr);

	live_allocations.fetch_sub(1);

	uint8_t *block = static_cast<uint8_t *>(p_ptr);
	free(p_pad_align ? block - PAD_ALIGN : block);
}

void *Memory::alloc_aligned(size_t p_bytes, size_t p_alignment) {
	DEV_ASSERT(p_alignment != 0 && (p_alignment & (p_alignment - 1)) == 0);
	// Room for the 32-bit offset word plus alignment - 1 bytes of slack.
	void *mem = malloc(p_bytes + p_alignment + 3);
	if (mem == nullptr) {
		return nullptr;
	}
	const uintptr_t start = reinterpret_cast<uintptr_t>(mem);
	// With start 0x1000 and alignment 64, 0x1043 rounds down to 0x1040; the offset 64 is stored at
	// 0x103C.
	const uintptr_t aligned = (start + sizeof(uint32_t) + p_alignment - 1) & ~(uintptr_t(p_alignment) - 1);
	const uint32_t offset = static_cast<uint32_t>(aligned - start);
	memcpy(reinterpret_cast<void *>(aligned - sizeof(uint32_t)), &offset, sizeof(offset));
	return reinterpret_cast<void *>(aligned);
}

void Memory::free_aligned(void *p_memory) {
	if (p_memory == nullptr) {
		return;
	}
	uint32_t offset;
	memcpy(&offset, static_cast<uint8_t *>(p_memory) - sizeof(uint32_t), sizeof(offset));
	free(static_cast<uint8_t *>(p_memory) - offset);
}

int64_t Memory::get_alloc_count() {
	return live_allocations.load();
}
