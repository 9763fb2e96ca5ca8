#include "vuna/net/HttpResponse.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <utility>

namespace Osp { namespace Net { namespace Http {

void HttpResponse::PutBody(std::unique_ptr<byte[]> bytes, std::size_t size)
{
    if (size == 0) {
        return;
    }
    if (m_pendingSize == 0) {
        m_pending = std::move(bytes);
        m_pendingSize = size;
        m_pendingCapacity = size;
        return;
    }
    PutChunk(reinterpret_cast<const char*>(bytes.get()), size);
}

void HttpResponse::PutChunk(const char* bytes, std::size_t size)
{
    if (size == 0) {
        return;
    }
    if (m_pendingCapacity - m_pendingSize < size) {
        // Grown geometrically: a receiver that reads nothing until the end
        // costs one copy of the body, not one per piece.
        const std::size_t capacity = std::max(m_pendingSize + size, m_pendingCapacity * 2);
        std::unique_ptr<byte[]> larger(new byte[capacity]);
        if (m_pendingSize > 0) {
            std::memcpy(larger.get(), m_pending.get(), m_pendingSize);
        }
        m_pending = std::move(larger);
        m_pendingCapacity = capacity;
    }
    std::memcpy(m_pending.get() + m_pendingSize, bytes, size);
    m_pendingSize += size;
}

Osp::Base::ByteBuffer* HttpResponse::ReadBodyN()
{
    if (m_pendingSize == 0) {
        SetLastResult(E_INVALID_STATE);
        return nullptr;
    }
    // The body cap keeps the pending bytes far below what an int can count.
    if (m_pendingSize > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        SetLastResult(E_OUT_OF_RANGE);
        return nullptr;
    }
    std::unique_ptr<Osp::Base::ByteBuffer> buffer(new (std::nothrow) Osp::Base::ByteBuffer());
    // The buffer takes the pending array over: no copy, no zero-fill.
    if (!buffer || IsFailed(buffer->Construct(std::move(m_pending), static_cast<int>(m_pendingSize)))) {
        SetLastResult(E_OUT_OF_MEMORY);
        return nullptr;
    }
    m_pendingSize = 0;
    m_pendingCapacity = 0;
    SetLastResult(E_SUCCESS);
    return buffer.release();
}

}}}  // namespace Osp::Net::Http
