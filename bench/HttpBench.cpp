// One keep-alive GET on 127.0.0.1: through the platform's client as the
// library uses it (a transaction per request on the engine's connection,
// the whole body delivered at the end), and through libcurl with one reused
// handle, against the same local server, for a small answer, a 25 KB one and
// a 200 KB one. real_time is the mean of one request, cpu_time the CPU the
// client's thread spent on it (the server runs on a thread of its own);
// p99_us the 99th percentile of the request times.
//
// Argument: the body size in bytes.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include "Connection.h"
#include "LocalHttpServer.h"
#include "Transaction.h"
#include "vuna/base/EventLoop.h"

namespace {

using Clock = std::chrono::steady_clock;

class Timings {
public:
    void Reserve(std::size_t count) { m_us.reserve(count); }
    void Add(Clock::time_point start)
    {
        m_us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    void Report(benchmark::State& state, std::size_t bodySize)
    {
        if (m_us.empty()) {
            return;
        }
        std::sort(m_us.begin(), m_us.end());
        state.counters["p99_us"] = m_us[std::min(m_us.size() - 1, m_us.size() * 99 / 100)];
        state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bodySize));
        state.SetLabel(std::to_string(bodySize) + " bytes");
    }

private:
    std::vector<double> m_us;
};

bench::LocalHttpServer& Server()
{
    static bench::LocalHttpServer server;
    return server;
}

// Collects what the transaction delivers, as the request engine does.
class Receiver : public Tavro::http::Transaction::Delegate {
public:
    void TransactionCompleted(Tavro::http::Transaction*) override { done = true; }
    void TransactionFailed(Tavro::http::Transaction*, const std::string& reason) override
    {
        failure = reason;
        done = true;
    }
    void TransactionDataReceived(Tavro::http::Transaction*, const std::string& data) override
    {
        bodySize = data.size();
    }

    bool done = false;
    std::size_t bodySize = 0;
    std::string failure;
};

// One request through the platform; false when it did not complete whole.
bool PlatformGet(Tavro::http::Connection& connection, const std::string& url, std::size_t expected)
{
    Receiver receiver;
    Tavro::util::RefPtr<Tavro::http::Transaction> transaction = connection.Open(url);
    transaction->SetDelegate(&receiver);
    transaction->Start(false);
    while (!receiver.done) {
        Osp::Base::Runtime::EventLoop::RunOne(1000);
    }
    return receiver.failure.empty() && receiver.bodySize == expected;
}

void BM_Http_Platform(benchmark::State& state)
{
    const std::size_t size = static_cast<std::size_t>(state.range(0));
    const std::string url = Server().Url("/bytes/" + std::to_string(size));
    Tavro::http::Connection connection;
    if (IsFailed(connection.Init(Server().Url("/"))) || !PlatformGet(connection, url, size)) {
        state.SkipWithError("the platform's client did not fetch the body");
        return;
    }
    Timings timings;
    timings.Reserve(static_cast<std::size_t>(state.max_iterations));
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        if (!PlatformGet(connection, url, size)) {
            state.SkipWithError("a request failed");
            return;
        }
        timings.Add(start);
    }
    timings.Report(state, size);
}

std::size_t AppendBody(char* data, std::size_t size, std::size_t count, void* body)
{
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}

bool CurlGet(CURL* curl, std::size_t expected)
{
    std::string body;
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    return curl_easy_perform(curl) == CURLE_OK && body.size() == expected;
}

void BM_Http_Curl(benchmark::State& state)
{
    const std::size_t size = static_cast<std::size_t>(state.range(0));
    const std::string url = Server().Url("/bytes/" + std::to_string(size));
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendBody);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    if (!CurlGet(curl, size)) {
        state.SkipWithError("libcurl did not fetch the body");
        curl_easy_cleanup(curl);
        return;
    }
    Timings timings;
    timings.Reserve(static_cast<std::size_t>(state.max_iterations));
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        if (!CurlGet(curl, size)) {
            state.SkipWithError("a request failed");
            break;
        }
        timings.Add(start);
    }
    curl_easy_cleanup(curl);
    timings.Report(state, size);
}

}  // namespace

BENCHMARK(BM_Http_Platform)->Arg(122)->Arg(25 << 10)->Arg(200 << 10)->ArgName("body")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Http_Curl)->Arg(122)->Arg(25 << 10)->Arg(200 << 10)->ArgName("body")->Unit(benchmark::kMicrosecond);
