/*
 * A byte buffer with a read/write position, a limit and a fixed capacity, kept as 0 <= position <=
 * limit <= capacity by the checked setters. The relative reads and writes (GetArray, SetArray, and
 * GetByte and SetByte without an index) work at the position and advance it. The indexed forms
 * leave the position alone and stop at the limit. Filling, then Flip, then reading is the usual
 * order, and Clear starts over without erasing bytes.
 */
#include "vuna/base/ByteBuffer.h"
#include "base/LastResult.h"

#include <cstring>
#include <new>
#include <utility>

namespace Osp { namespace Base {

result ByteBuffer::Construct(int capacity)
{
    if (m_constructed) {
        return Recorded(E_INVALID_STATE);
    }
    if (capacity < 0) {
        return Recorded(E_INVALID_ARG);
    }
    // The trailing () zero-fills the new bytes.
    m_bytes.reset(new (std::nothrow) byte[static_cast<std::size_t>(capacity)]());
    if (!m_bytes) {
        return Recorded(E_OUT_OF_MEMORY);
    }
    m_constructed = true;
    m_capacity = capacity;
    m_position = 0;
    m_limit = capacity;
    return Recorded(E_SUCCESS);
}

// Takes over the given array, whose length capacity must give.
result ByteBuffer::Construct(std::unique_ptr<byte[]> bytes, int capacity)
{
    if (m_constructed) {
        return Recorded(E_INVALID_STATE);
    }
    if (!bytes || capacity < 0) {
        return Recorded(E_INVALID_ARG);
    }
    m_bytes = std::move(bytes);
    m_constructed = true;
    m_capacity = capacity;
    m_position = 0;
    m_limit = capacity;
    return Recorded(E_SUCCESS);
}

result ByteBuffer::SetArray(const byte* source, int index, int length)
{
    if (!m_constructed) {
        return Recorded(E_INVALID_STATE);
    }
    if (source == nullptr || index < 0 || length < 0) {
        return Recorded(E_INVALID_ARG);
    }
    // A copy longer than what remains fails whole: nothing is copied and the position stays.
    if (length > GetRemaining()) {
        return Recorded(E_OUT_OF_RANGE);
    }
    if (length > 0) {
        std::memcpy(m_bytes.get() + m_position, source + index, static_cast<std::size_t>(length));
    }
    m_position += length;
    return Recorded(E_SUCCESS);
}

result ByteBuffer::GetArray(byte* dest, int index, int length)
{
    if (!m_constructed) {
        return Recorded(E_INVALID_STATE);
    }
    if (dest == nullptr || index < 0 || length < 0) {
        return Recorded(E_INVALID_ARG);
    }
    if (length > GetRemaining()) {
        return Recorded(E_OUT_OF_RANGE);
    }
    if (length > 0) {
        std::memcpy(dest + index, m_bytes.get() + m_position, static_cast<std::size_t>(length));
    }
    m_position += length;
    return Recorded(E_SUCCESS);
}

result ByteBuffer::SetByte(byte value)
{
    if (!m_constructed) {
        return Recorded(E_INVALID_STATE);
    }
    if (!HasRemaining()) {
        return Recorded(E_OUT_OF_RANGE);
    }
    m_bytes[static_cast<std::size_t>(m_position++)] = value;
    return Recorded(E_SUCCESS);
}

result ByteBuffer::GetByte(byte& value)
{
    if (!m_constructed) {
        return Recorded(E_INVALID_STATE);
    }
    if (!HasRemaining()) {
        return Recorded(E_OUT_OF_RANGE);
    }
    value = m_bytes[static_cast<std::size_t>(m_position++)];
    return Recorded(E_SUCCESS);
}

result ByteBuffer::SetByte(int index, byte value)
{
    if (!m_constructed) {
        return Recorded(E_INVALID_STATE);
    }
    // Indexed access is bounded by the limit, not the capacity, and does not move the position.
    if (index < 0 || index >= m_limit) {
        return Recorded(E_OUT_OF_RANGE);
    }
    m_bytes[static_cast<std::size_t>(index)] = value;
    return Recorded(E_SUCCESS);
}

result ByteBuffer::GetByte(int index, byte& value) const
{
    if (!m_constructed) {
        return Recorded(E_INVALID_STATE);
    }
    if (index < 0 || index >= m_limit) {
        return Recorded(E_OUT_OF_RANGE);
    }
    value = m_bytes[static_cast<std::size_t>(index)];
    return Recorded(E_SUCCESS);
}

void ByteBuffer::Flip()
{
    // After 3 bytes are written from position 0, Flip gives limit 3 and position 0, so reads
    // return exactly those 3.
    m_limit = m_position;
    m_position = 0;
}

void ByteBuffer::Clear()
{
    // The bytes stay as they were; only the position and limit reset.
    m_position = 0;
    m_limit = GetCapacity();
}

int ByteBuffer::GetCapacity() const
{
    return m_capacity;
}

result ByteBuffer::SetPosition(int position)
{
    if (!m_constructed) {
        return Recorded(E_INVALID_STATE);
    }
    // A position equal to the limit is allowed.
    if (position < 0 || position > m_limit) {
        return Recorded(E_OUT_OF_RANGE);
    }
    m_position = position;
    return Recorded(E_SUCCESS);
}

result ByteBuffer::SetLimit(int limit)
{
    if (!m_constructed) {
        return Recorded(E_INVALID_STATE);
    }
    if (limit < 0 || limit > GetCapacity()) {
        return Recorded(E_OUT_OF_RANGE);
    }
    m_limit = limit;
    // The position follows a shrinking limit: at position 8, SetLimit(5) leaves it at 5.
    if (m_position > m_limit) {
        m_position = m_limit;
    }
    return Recorded(E_SUCCESS);
}

const byte* ByteBuffer::GetPointer() const
{
    // Null before Construct; the bytes run to the capacity, whatever the position and limit are.
    return m_constructed ? m_bytes.get() : nullptr;
}

byte* ByteBuffer::GetPointer()
{
    return m_constructed ? m_bytes.get() : nullptr;
}

}}  // namespace Osp::Base
