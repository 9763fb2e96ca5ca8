#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "vuna/base/ByteBuffer.h"
#include "vuna/net/HttpHeader.h"

namespace Osp { namespace Net { namespace Http {

// The response of a transaction; it belongs to the transaction and is filled
// as the response arrives.
class HttpResponse {
public:
    HttpResponse() = default;
    HttpResponse(const HttpResponse&) = delete;
    HttpResponse& operator=(const HttpResponse&) = delete;

    int GetHttpStatusCode() const { return m_statusCode; }  // 0 before the head arrives
    const std::string& GetStatusText() const { return m_statusText; }
    HttpHeader* GetHeader() { return &m_header; }
    // The body bytes received since the last read, in a new buffer the caller
    // deletes (position 0, limit = their count). Null with E_INVALID_STATE
    // when nothing is waiting.
    Osp::Base::ByteBuffer* ReadBodyN();

    // For the transport.
    void SetStatus(int code, const std::string& text)
    {
        m_statusCode = code;
        m_statusText = text;
    }
    // The first size bytes of an array the transport read body bytes into.
    // With nothing pending the array itself becomes the pending bytes (no
    // copy); otherwise its bytes are added after them. Throws std::bad_alloc.
    void PutBody(std::unique_ptr<byte[]> bytes, std::size_t size);
    void PutChunk(const std::string& bytes) { PutChunk(bytes.data(), bytes.size()); }
    void PutChunk(const char* bytes, std::size_t size);
    std::size_t GetPendingSize() const { return m_pendingSize; }

private:
    int m_statusCode = 0;
    std::string m_statusText;
    HttpHeader m_header;
    // The pending bytes; ReadBodyN hands the array itself over.
    std::unique_ptr<byte[]> m_pending;
    std::size_t m_pendingSize = 0;
    std::size_t m_pendingCapacity = 0;
};

}}}  // namespace Osp::Net::Http
