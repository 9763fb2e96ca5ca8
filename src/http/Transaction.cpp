/*
 * Runs one HTTP request at a time over the connection's platform session and reports its outcome
 * to callbacks or a delegate. Transaction forwards every call to its Impl, which opens a platform
 * transaction, copies the request's URI, method, header fields and body into it and submits it,
 * then listens for the platform's read, abort and completion events. In incremental mode each
 * chunk read is passed on and dropped; otherwise the body accumulates and is passed on once at
 * completion, before the completion notification. Because notifications may start the work over,
 * cancel it or release it, a run counter and a held reference guard the code that runs after them.
 */
#include "Transaction.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <new>

#include <boost/format.hpp>

#include "vuna/base/ByteBuffer.h"
#include "vuna/base/String.h"
#include "vuna/base/StringUtil.h"
#include "vuna/net/HttpHeader.h"
#include "vuna/net/HttpRequest.h"
#include "vuna/net/HttpResponse.h"
#include "vuna/net/HttpTransaction.h"
#include "vuna/net/IHttpTransactionEventListener.h"
#include "vuna/system/SystemTime.h"

namespace Tavro { namespace http {

using Osp::Base::ByteBuffer;
using Osp::Base::String;
using Osp::Base::Utility::StringUtil;
using Osp::Net::Http::HttpHeader;
using Osp::Net::Http::HttpRequest;
using Osp::Net::Http::HttpResponse;
using Osp::Net::Http::HttpSession;
using Osp::Net::Http::HttpTransaction;
using Osp::Net::Http::NetHttpMethod;
using util::RefPtr;

namespace {

// A platform result code and the message TranslateErrorCode gives for it.
struct ErrorEntry {
    result code;
    const char* message;
};

// Known codes; a code listed twice would keep its first message, since emplace leaves an existing
// key.
const ErrorEntry ERROR_ARRAY[] = {
    {0xA0000775, "A specified input parameter is invalid."},
    {0xA00009C9, "Insufficient memory."},
    {0xA0000788, "Failed to read data."},
    {0xA0000BB9, "Attempt to connect timed out."},
    {0xA0000961, "Network is unavailable."},
    {0xA0000709, "The network cannot be reached from this host at this time."},
    {0xA0000B61, "An internal error occurred."},
    {0xA0000C1D, "An unknown error occurred."},
    {0xA0000964, "There was no response."},
    {0xA0000517, "The network connection has been reset."},
    {0xA000070A, "The HTTP user canceled."},
    {0xA0000C25, "The service is not allowed."},
    {0xA0000C27, "The UserAgent is not allowed."},
    {0xA0000AF4, "The network resource is unavailable."},
    {0xA00009C4, "The specified field name already exists."},
    {0xA0000784, "Invalid session handle."},
    {0xA0000787, "The transaction handle is invalid."},
    {0xA00009CA, "The submitted body size is out of range."},
    {0xA0000786, "This instance has not been constructed yet."},
};

std::map<result, std::string> BuildErrorMap()
{
    std::map<result, std::string> map;
    for (const ErrorEntry& entry : ERROR_ARRAY) {
        map.emplace(entry.code, entry.message);
    }
    return map;
}

// Built during static initialisation, before any transaction can translate a code.
const std::map<result, std::string> ERROR_MAP = BuildErrorMap();

// The code is printed as an unsigned number whatever the conversion says.
const char* const UNKNOWN_ERROR = "Error code %d";

// Turns a tick difference into the fetch time: 1500 ticks give 1.5.
const float MS_CONVERT = 0.001f;

// Request method index to the platform's method code.
const std::uint8_t HTTP_METHODS[8] = {0x40, 0x41, 0x42, 0x43, 0x44, 0x60, 0x61, 0x70};

// Messages that Fail reports when Start cannot set up the platform request.
const char* const CREATION_ERROR = "Transaction creation error";
const char* const LISTENER_ERROR = "Set transaction listener failed";
const char* const GET_REQUEST_ERROR = "Transaction GetRequest() failed";
const char* const SET_URI_ERROR = "Request SetURI() failed";
const char* const SET_METHOD_ERROR = "Request SetMethod() failed";

}  // namespace

// Listens to the platform transaction it opens and holds all of a Transaction's state, so the
// public class only forwards.
class Transaction::Impl : public Osp::Net::Http::IHttpTransactionEventListener {
public:
    Impl(Transaction* owner, Connection::Impl* session);
    ~Impl() override;
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    void OnTransactionReadyToRead(HttpSession& session, HttpTransaction& transaction, int availableBodyLen) override;
    void OnTransactionAborted(HttpSession& session, HttpTransaction& transaction, result r) override;
    void OnTransactionReadyToWrite(HttpSession& session, HttpTransaction& transaction,
                                   int recommendedChunkSize) override;
    void OnTransactionHeaderCompleted(HttpSession& session, HttpTransaction& transaction, int headerLen,
                                      bool authRequired) override;
    void OnTransactionCompleted(HttpSession& session, HttpTransaction& transaction) override;
    void OnTransactionCertVerificationRequiredN(HttpSession& session, HttpTransaction& transaction,
                                                String* pCert) override;
    void OnTransactionAuthRequired(HttpSession& session, HttpTransaction& transaction);

    void Init(const RefPtr<Request>& request);
    void Start(bool incremental);
    void Cancel();
    void DetachSession();

    // The Transaction that owns this object; passed to every notification and held by a reference
    // while they run.
    Transaction* m_pOwner;
    Connection::Impl* m_pSession;  // not owned; null once the session is gone
    // Used for each notification whose callback is empty.
    Delegate* m_pDelegate = nullptr;
    RefPtr<Request> m_pRequest;
    std::unique_ptr<HttpTransaction> m_pTransaction;  // unique_ptr: Cancel hands it to CloseTransaction
    CompletionCallback m_completionCallback;
    FailureCallback m_failureCallback;
    DataCallback m_dataCallback;
    // Holds the whole body in normal mode; in incremental mode it is emptied after each read.
    std::string m_responseBody;
    // Holds a formatted unknown code, so the reference TranslateErrorCode returns lasts until the
    // next unknown code.
    std::string m_errorText;
    std::int64_t m_startTicks = 0;
    // Set at completion or abort: the ticks since the submit, scaled by MS_CONVERT.
    float m_fetchTime = 0.0f;
    bool m_bIncremental = false;

private:
    // Bumped by every Start, so that code resuming after a notification can
    // tell whether the receiver started over or tore the work down.
    unsigned m_runId = 0;

    // False once a later Start began, or once the platform transaction was cancelled, aborted,
    // completed or detached.
    bool IsCurrentRun(unsigned runId) const { return runId == m_runId && m_pTransaction; }
    // Events of a platform transaction this object no longer holds are ignored.
    bool IsOwn(const HttpTransaction& transaction) const { return &transaction == m_pTransaction.get(); }
    bool BuildRequest(HttpRequest& platformRequest, unsigned runId);
    void AddHeaderFields(HttpRequest& platformRequest, const Request& request, unsigned runId);
    void WriteBody(HttpRequest& platformRequest, const std::string& body);
    const std::string& TranslateErrorCode(result code);
    void SetFetchTime();
    void Fail(const std::string& message);
    void NotifyData(const std::string& data);
    void NotifyCompleted();
};

// Registers the owner, so a session that goes first can detach it.
Transaction::Impl::Impl(Transaction* owner, Connection::Impl* session) : m_pOwner(owner), m_pSession(session)
{
    if (m_pSession != nullptr) {
        m_pSession->Attach(*m_pOwner);
    }
}

Transaction::Impl::~Impl()
{
    // Deleting the platform transaction cancels its I/O: nothing it still
    // had under way can reach this object.
    m_pTransaction.reset();
    // A session torn down already nulled this pointer and dropped the entry itself.
    if (m_pSession != nullptr) {
        m_pSession->Detach(*m_pOwner);
    }
}

// Resets the results and timing but keeps the callbacks, the delegate and the incremental flag.
void Transaction::Impl::Init(const RefPtr<Request>& request)
{
    m_pRequest = request;
    m_responseBody.clear();
    m_errorText.clear();
    m_startTicks = 0;
    m_fetchTime = 0.0f;
}

void Transaction::Impl::Start(bool incremental)
{
    // A failure notification may drop the caller's last reference while the
    // steps below still run.
    RefPtr<Transaction> protect(m_pOwner);
    m_bIncremental = incremental;
    // Any notification from here on whose receiver calls Start makes this run's id stale.
    const unsigned runId = ++m_runId;

    // Deletes the previous run's platform transaction first; without a session nothing opens and
    // the creation error is reported.
    m_pTransaction.reset(m_pSession != nullptr ? m_pSession->OpenTransactionN() : nullptr);
    if (!m_pTransaction) {
        Fail(CREATION_ERROR);
        return;
    }
    if (IsFailed(m_pTransaction->AddHttpTransactionListener(*this))) {
        Fail(LISTENER_ERROR);
        return;
    }
    HttpRequest* pPlatformRequest = m_pTransaction->GetRequest();
    if (pPlatformRequest == nullptr) {
        Fail(GET_REQUEST_ERROR);
        return;
    }
    // BuildRequest reports its own failures; it also returns false when a notification it sent
    // cancelled or restarted the work.
    if (!BuildRequest(*pPlatformRequest, runId)) {
        return;
    }

    long long ticks = 0;
    Osp::System::SystemTime::GetTicks(ticks);
    // Taken just before Submit, so the fetch time covers the exchange only.
    m_startTicks = ticks;

    const result r = m_pTransaction->Submit();
    if (IsFailed(r)) {
        Fail(TranslateErrorCode(r));
    }
}

// False when the request must not be submitted.
bool Transaction::Impl::BuildRequest(HttpRequest& platformRequest, unsigned runId)
{
    // Held: a failure notification may hand this transaction another request.
    const RefPtr<Request> request(m_pRequest);
    static const std::string NO_URI;
    // A transaction without a request still tries an empty URI.
    const std::string& uri = request ? request->GetUri() : NO_URI;
    String platformUri;
    if (IsFailed(StringUtil::Utf8ToString(uri, platformUri)) || IsFailed(platformRequest.SetUri(platformUri))) {
        Fail(SET_URI_ERROR);
        return false;
    }

    // Without a request the method is GET; the index must fall inside the eight-entry table, so 8
    // or more fails.
    const std::uint8_t method = request ? request->GetMethod() : std::uint8_t{Request::METHOD_GET};
    if (method >= sizeof(HTTP_METHODS) ||
        IsFailed(platformRequest.SetMethod(static_cast<NetHttpMethod>(HTTP_METHODS[method])))) {
        Fail(SET_METHOD_ERROR);
        return false;
    }
    // Without a request there are no header fields or body to add.
    if (!request) {
        return true;
    }

    AddHeaderFields(platformRequest, *request, runId);
    // A failed header field was reported, and its receiver may have cancelled or started over.
    if (!IsCurrentRun(runId)) {
        return false;
    }
    // An empty body is never written.
    if (!request->GetBody().empty()) {
        WriteBody(platformRequest, request->GetBody());
        if (!IsCurrentRun(runId)) {
            return false;
        }
    }
    return true;
}

void Transaction::Impl::AddHeaderFields(HttpRequest& platformRequest, const Request& request, unsigned runId)
{
    HttpHeader* pHeader = platformRequest.GetHeader();
    for (const Request::HeaderMap::value_type& field : request.GetHeaders()) {
        String name;
        String value;
        // A name or value that is not valid UTF-8 is reported as E_INVALID_ARG; the remaining
        // fields are still added.
        result r = E_INVALID_ARG;
        if (!IsFailed(StringUtil::Utf8ToString(field.first, name)) &&
            !IsFailed(StringUtil::Utf8ToString(field.second, value))) {
            r = pHeader->AddField(name, value);
        }
        if (IsFailed(r)) {
            Fail(TranslateErrorCode(r));
            // The receiver may have cancelled or started over: the header
            // object then belongs to a platform transaction that is gone.
            if (!IsCurrentRun(runId)) {
                return;
            }
        }
    }
}

void Transaction::Impl::WriteBody(HttpRequest& platformRequest, const std::string& body)
{
    result r = E_BODY_SIZE_OUT_OF_RANGE;
    // The buffer takes an int length, so a larger body is reported as E_BODY_SIZE_OUT_OF_RANGE.
    if (body.size() <= static_cast<std::size_t>(INT_MAX)) {
        const int length = static_cast<int>(body.size());
        ByteBuffer buffer;
        r = buffer.Construct(length);
        if (!IsFailed(r)) {
            r = buffer.SetArray(reinterpret_cast<const byte*>(body.data()), 0, length);
        }
        if (!IsFailed(r)) {
            // Flip sets the limit to the bytes written and the position to 0, so the whole body is
            // sent.
            buffer.Flip();
            r = platformRequest.WriteBody(buffer);
        }
    }
    if (IsFailed(r)) {
        Fail(TranslateErrorCode(r));
    }
}

// Cancel sends no notification of its own; once the platform transaction is released, its later
// events fail IsOwn.
void Transaction::Impl::Cancel()
{
    if (!m_pTransaction) {
        return;
    }
    if (m_pSession == nullptr) {
        // With the session gone only the platform object is left to delete.
        m_pTransaction.reset();
        return;
    }
    m_pSession->CancelTransaction(*m_pTransaction);
    // Closing deletes the platform transaction: it must not be deleted here too.
    HttpTransaction* pTransaction = m_pTransaction.release();
    m_pSession->CloseTransaction(*pTransaction);
}

// Called while the session is destroyed: the platform transaction goes while the session still
// exists, and a later Start reports the creation error.
void Transaction::Impl::DetachSession()
{
    m_pTransaction.reset();
    m_pSession = nullptr;
}

void Transaction::Impl::OnTransactionReadyToRead(HttpSession& /*session*/, HttpTransaction& transaction,
                                                 int availableBodyLen)
{
    if (!IsOwn(transaction)) {
        return;
    }
    HttpResponse* pResponse = transaction.GetResponse();
    if (pResponse == nullptr) {
        return;
    }
    // ReadBodyN hands the bytes over at position 0 already.
    const std::unique_ptr<ByteBuffer> pBuffer(pResponse->ReadBodyN());
    if (pBuffer && availableBodyLen > 0) {
        // Appends no more than the buffer holds, even if the platform announced more.
        const int count = std::min(availableBodyLen, pBuffer->GetLimit());
        m_responseBody.append(reinterpret_cast<const char*>(pBuffer->GetPointer()), static_cast<std::size_t>(count));
    }
    // Each chunk goes to the receiver at once and is dropped, so the body never grows.
    if (m_bIncremental) {
        RefPtr<Transaction> protect(m_pOwner);
        NotifyData(m_responseBody);
        m_responseBody.clear();
    }
}

void Transaction::Impl::OnTransactionAborted(HttpSession& /*session*/, HttpTransaction& transaction, result r)
{
    if (!IsOwn(transaction)) {
        return;
    }
    RefPtr<Transaction> protect(m_pOwner);
    // Released before the failure is reported, so the receiver may Start again inside it.
    m_pTransaction.reset();
    SetFetchTime();
    Fail(TranslateErrorCode(r));
}

// Writing is not used: the whole body is written before Submit.
void Transaction::Impl::OnTransactionReadyToWrite(HttpSession& /*session*/, HttpTransaction& /*transaction*/,
                                                  int /*recommendedChunkSize*/)
{}

void Transaction::Impl::OnTransactionHeaderCompleted(HttpSession& /*session*/, HttpTransaction& /*transaction*/,
                                                     int /*headerLen*/, bool /*authRequired*/)
{}

void Transaction::Impl::OnTransactionCompleted(HttpSession& /*session*/, HttpTransaction& transaction)
{
    if (!IsOwn(transaction)) {
        return;
    }
    RefPtr<Transaction> protect(m_pOwner);
    // Taken before the data notification, whose receiver may Start again.
    const unsigned runId = m_runId;
    m_pTransaction.reset();
    SetFetchTime();
    // In normal mode the whole body comes in one data notification just before completion; in
    // incremental mode only the completion is sent here.
    if (!m_bIncremental) {
        NotifyData(m_responseBody);
        // A receiver that started over inside the data notification gets
        // the completion of its new run, not of this one.
        if (runId != m_runId) {
            return;
        }
    }
    NotifyCompleted();
}

void Transaction::Impl::OnTransactionCertVerificationRequiredN(HttpSession& /*session*/,
                                                               HttpTransaction& /*transaction*/, String* pCert)
{
    // The abort that follows reports the failure; the certificate is ours to free.
    delete pCert;
}

void Transaction::Impl::OnTransactionAuthRequired(HttpSession& /*session*/, HttpTransaction& /*transaction*/) {}

// Known codes give their fixed message; any other is formatted into m_errorText.
const std::string& Transaction::Impl::TranslateErrorCode(result code)
{
    const std::map<result, std::string>::const_iterator found = ERROR_MAP.find(code);
    if (found != ERROR_MAP.end()) {
        return found->second;
    }
    try {
        // %d with an unsigned argument prints it unsigned: 0xA0000001 is 2684354561.
        m_errorText = boost::str(boost::format(UNKNOWN_ERROR) % static_cast<std::uint32_t>(code));
    } catch (const std::exception&) {
        // Formatting failed, so the message carries no number.
        m_errorText = "Error code";
    }
    return m_errorText;
}

void Transaction::Impl::SetFetchTime()
{
    long long now = 0;
    Osp::System::SystemTime::GetTicks(now);
    // Ticks are compared in their low 32 bits, as a signed difference.
    const std::int32_t elapsed =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(now) - static_cast<std::uint32_t>(m_startTicks));
    // Start 0xFFFFFF00 and now 0x00000100 give 512 ticks across the wrap, a fetch time of 0.512.
    m_fetchTime = static_cast<float>(elapsed) * MS_CONVERT;
}

// A set callback wins over the delegate; with neither the notification is lost. NotifyData and
// NotifyCompleted choose the same way.
void Transaction::Impl::Fail(const std::string& message)
{
    if (m_failureCallback) {
        m_failureCallback(m_pOwner, message);
    } else if (m_pDelegate != nullptr) {
        m_pDelegate->TransactionFailed(m_pOwner, message);
    }
}

void Transaction::Impl::NotifyData(const std::string& data)
{
    if (m_dataCallback) {
        m_dataCallback(m_pOwner, data);
    } else if (m_pDelegate != nullptr) {
        m_pDelegate->TransactionDataReceived(m_pOwner, data);
    }
}

void Transaction::Impl::NotifyCompleted()
{
    if (m_completionCallback) {
        m_completionCallback(m_pOwner);
    } else if (m_pDelegate != nullptr) {
        m_pDelegate->TransactionCompleted(m_pOwner);
    }
}

// A null connection leaves the transaction without a session, so Start reports the creation error.
Transaction::Transaction(Connection* connection)
    : m_pImpl(new Impl(this, connection != nullptr ? connection->GetSession() : nullptr))
{}

// Deleting the Impl deletes the platform transaction and detaches from the session.
Transaction::~Transaction() = default;

void Transaction::Init(const RefPtr<Request>& request)
{
    m_pImpl->Init(request);
}

void Transaction::SetDelegate(Delegate* delegate)
{
    m_pImpl->m_pDelegate = delegate;
}

void Transaction::Start(bool incremental)
{
    m_pImpl->Start(incremental);
}

void Transaction::Cancel()
{
    m_pImpl->Cancel();
}

void Transaction::SetCompletionCB(const CompletionCallback& callback)
{
    m_pImpl->m_completionCallback = callback;
}

void Transaction::SetFailureCB(const FailureCallback& callback)
{
    m_pImpl->m_failureCallback = callback;
}

void Transaction::SetDataCB(const DataCallback& callback)
{
    m_pImpl->m_dataCallback = callback;
}

// Lets the receiver take or clear the accumulated body.
std::string& Transaction::GetResponseBody()
{
    return m_pImpl->m_responseBody;
}

const std::string& Transaction::GetResponseBody() const
{
    return m_pImpl->m_responseBody;
}

// Zero until a completion or abort after the last Init.
float Transaction::GetFetchTime() const
{
    return m_pImpl->m_fetchTime;
}

const RefPtr<Request>& Transaction::GetRequest() const
{
    return m_pImpl->m_pRequest;
}

void Transaction::DetachSession()
{
    m_pImpl->DetachSession();
}

}}  // namespace Tavro::http
