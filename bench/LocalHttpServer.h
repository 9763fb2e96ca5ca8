#pragma once
// A keep-alive HTTP/1.1 server on 127.0.0.1 for the client benchmarks, on a
// thread of its own so that a blocking client (libcurl) and the platform's
// event loop can both talk to it. "GET /bytes/N" answers 200 with N bytes
// (Content-Length); a target holding a text given to Serve answers with its
// body; anything else answers 200 with "ok". Answers are made once per
// target, so the server's own work stays small and equal for every client.

#include <memory>
#include <string>

namespace bench {

class LocalHttpServer {
public:
    LocalHttpServer();   // listening once constructed
    ~LocalHttpServer();  // stops the thread and closes every connection
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    // Targets holding marker (e.g. "a=endusercheckin") are answered with
    // body; the first marker given that a target holds decides. Call it
    // before such a target is first asked for (its answer is kept then).
    void Serve(const std::string& marker, const std::string& body);

    int GetPort() const;
    // "http://127.0.0.1:PORT" + path.
    std::string Url(const std::string& path) const;
    // The body the server sends for /bytes/size.
    static std::string Body(std::size_t size);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace bench
