#pragma once
// ComAutoreleaseRef: one COM interface pointer that is released when the holder goes or
// takes another. It is exactly one pointer wide, so an array of them can be filled by an
// interface call that writes an array of pointers (the font-file lists).

#include <cstddef>

template <typename T>
class ComAutoreleaseRef {
	T *reference = nullptr;

public:
	// For out-parameters: releases what is held and hands out the slot.
	T **address() {
		release();
		return &reference;
	}
	T *get() const { return reference; }
	T *operator->() const { return reference; }
	bool is_null() const { return reference == nullptr; }
	void release() {
		if (reference != nullptr) {
			reference->Release();
			reference = nullptr;
		}
	}

	ComAutoreleaseRef() = default;
	~ComAutoreleaseRef() { release(); }
	// A copy holds a reference of its own.
	ComAutoreleaseRef(const ComAutoreleaseRef &p_other) :
		reference(p_other.reference) {
		if (reference != nullptr) {
			reference->AddRef();
		}
	}
	ComAutoreleaseRef &operator=(const ComAutoreleaseRef &p_other) {
		if (this != &p_other) {
			if (p_other.reference != nullptr) {
				p_other.reference->AddRef();
			}
			release();
			reference = p_other.reference;
		}
		return *this;
	}
	ComAutoreleaseRef(ComAutoreleaseRef &&p_other) :
		reference(p_other.reference) { p_other.reference = nullptr; }
	ComAutoreleaseRef &operator=(ComAutoreleaseRef &&p_other) {
		if (this != &p_other) {
			release();
			reference = p_other.reference;
			p_other.reference = nullptr;
		}
		return *this;
	}
};
