#include "vuna/net/HttpResponse.h"

#include <limits>
#include <memory>
#include <new>

namespace Osp { namespace Net { namespace Http {

Osp::Base::ByteBuffer* HttpResponse::ReadBodyN()
{
    if (m_pending.empty()) {
        SetLastResult(E_INVALID_STATE);
        return nullptr;
    }
    // The body cap keeps the pending bytes far below what an int can count.
    if (m_pending.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        SetLastResult(E_OUT_OF_RANGE);
        return nullptr;
    }
    const int size = static_cast<int>(m_pending.size());
    std::unique_ptr<Osp::Base::ByteBuffer> buffer(new (std::nothrow) Osp::Base::ByteBuffer());
    if (!buffer || IsFailed(buffer->Construct(size)) ||
        IsFailed(buffer->SetArray(reinterpret_cast<const byte*>(m_pending.data()), 0, size))) {
        SetLastResult(E_OUT_OF_MEMORY);
        return nullptr;
    }
    buffer->Flip();
    m_pending.clear();
    SetLastResult(E_SUCCESS);
    return buffer.release();
}

}}}  // namespace Osp::Net::Http
