#pragma once
// A fixed-capacity byte array with a position and a limit, used to hand raw
// bytes (UTF-8 text, image data, HTTP bodies) between the platform and apps.

#include <cstdint>
#include <memory>

#include "vuna/base/Object.h"
#include "vuna/base/Result.h"

typedef std::uint8_t byte;

namespace Osp { namespace Base {

class ByteBuffer : public Object {
public:
    ByteBuffer() = default;
    ~ByteBuffer() override = default;
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;

    // Allocates capacity bytes (all zero); position 0, limit = capacity.
    // A negative capacity gives E_INVALID_ARG; a second Construct E_INVALID_STATE.
    result Construct(int capacity);
    // Platform-internal: takes over an array that already holds capacity
    // bytes (a response body read straight into it) instead of allocating
    // and copying; position 0, limit = capacity. E_INVALID_ARG for a null
    // array or a negative capacity, E_INVALID_STATE when constructed already.
    result Construct(std::unique_ptr<byte[]> bytes, int capacity);

    // Copies length bytes from source[index..] into the buffer at its position
    // and advances the position; E_OUT_OF_RANGE when more bytes are given than
    // remain between position and limit, E_INVALID_ARG for a null source.
    result SetArray(const byte* source, int index, int length);
    // Copies length bytes from the buffer at its position into dest[index..]
    // and advances the position; E_OUT_OF_RANGE when fewer bytes remain.
    result GetArray(byte* dest, int index, int length);

    result SetByte(byte value);             // relative put
    result GetByte(byte& value);            // relative get
    result SetByte(int index, byte value);  // absolute put, index < limit
    result GetByte(int index, byte& value) const;

    // Limit = position, position = 0: switches from filling to reading.
    void Flip();
    void Clear();  // position 0, limit = capacity

    int GetCapacity() const;
    int GetPosition() const { return m_position; }
    int GetLimit() const { return m_limit; }
    int GetRemaining() const { return m_limit - m_position; }
    bool HasRemaining() const { return m_position < m_limit; }
    result SetPosition(int position);  // 0..limit
    result SetLimit(int limit);        // 0..capacity; position is cut to the limit

    // The whole backing array (capacity bytes); null before Construct.
    const byte* GetPointer() const;
    byte* GetPointer();

private:
    std::unique_ptr<byte[]> m_bytes;
    int m_capacity = 0;
    bool m_constructed = false;
    int m_position = 0;
    int m_limit = 0;
};

}}  // namespace Osp::Base
