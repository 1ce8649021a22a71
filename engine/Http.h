#pragma once
// HTTP GET on libcurl's multi interface (in the browser: its Fetch, backend/web/HttpFetch.cpp),
// driven by the frame loop: Get queues a transfer, Poll moves every transfer on without blocking
// and runs the callbacks of finished ones on the calling thread. No threads of our own. TLS peer
// and host verification stay on; only http and https are allowed, redirects included. libcurl
// itself is loaded by the first poll with a request to make, so a start that has none yet does not
// pay for it, and let go (with the TLS stack it brought) once no request is left, until the next
// one.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace engine {

class Log;

struct HttpOptions {
    std::size_t maxBodyBytes = 4u << 20;  // a longer body fails the request
    long timeoutSeconds = 30;             // whole transfer; 0 = no limit
    long connectTimeoutSeconds = 10;      // 0 = curl's default
};

struct HttpResponse {
    long status = 0;  // 0 when no response arrived
    std::string body;
    std::string error;  // empty on success; "HTTP 404" for an error status; else what failed
    bool ok() const { return error.empty() && status >= 200 && status < 300; }
};

class HttpClient {
  public:
    using Callback = std::function<void(const HttpResponse&)>;

    explicit HttpClient(Log& log);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Never calls `done` from inside Get: even a request that fails at once reports on a Poll.
    std::uint64_t Get(std::string url, Callback done, HttpOptions options = {});
    // Callbacks may call Get and Cancel; a request cancelled before its callback ran never reports.
    void Poll();
    // When on, each Poll blocks until every request made before it has its answer (each within
    // its own timeouts), so an answer reaches the poll after its request however slow the
    // network is: a run driven frame by frame then gives the same answers on any network.
    void WaitForAnswers(bool on) { waitForAnswers_ = on; }
    void Cancel(std::uint64_t id);
    std::size_t Pending() const { return requests_.size(); }

  private:
    struct Request;
    struct Library;  // libcurl while it is open (none in the browser)
    struct MultiCleanup {
        const Library* library;  // value-initialised (null) when the pointer is empty
        void operator()(void* multi) const;
    };

    void Start(Request& request);
    void Finish(Request& request, int result);
    // A transfer left before its end may leave libcurl a resolver thread that runs on: the
    // library then stays open for the run.
    void Abandon(Request& request);
    void LetGoWhenIdle();

    Log& log_;
    std::shared_ptr<const Library> library_;     // held while requests are made
    std::unique_ptr<void, MultiCleanup> multi_;  // CURLM (none in the browser)
    bool broken_ = false;                        // told once: libcurl cannot be used in this run
    bool waitForAnswers_ = false;
    std::uint64_t nextId_ = 1;
    std::map<std::uint64_t, std::unique_ptr<Request>> requests_;
    std::deque<std::uint64_t> finished_;  // done, callback not yet run
};

}  // namespace engine
