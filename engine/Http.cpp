/*
 * Runs HTTP GET requests through libcurl's multi interface, driven by whoever calls Poll. Get only
 * stores a request under a new id; the next Poll starts it, advances the transfers, collects those
 * that ended and then runs their callbacks. A request that fails to start takes the same way out:
 * its id joins finished_, and its callback receives a response with an error. Callbacks therefore
 * never run inside Get or Cancel. The function table from Library is shared by all clients, while
 * the multi handle, the requests and the finished queue belong to one client.
 */
#include "engine/Http.h"

#include <curl/curl.h>

#include "engine/LoadedLibrary.h"
#include "engine/Log.h"

namespace engine {
namespace {

// The libcurl calls the client makes. The library, with the TLS stack and the rest it brings,
// is opened by the first request rather than at the program's start.
struct Curl {
    // The types come from curl.h, so calls through the table are checked against the real
    // declarations. Each pointer is null until Library binds it.
    decltype(&curl_global_init) global_init = nullptr;
    decltype(&curl_global_cleanup) global_cleanup = nullptr;
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&curl_easy_strerror) easy_strerror = nullptr;
    decltype(&curl_multi_init) multi_init = nullptr;
    decltype(&curl_multi_cleanup) multi_cleanup = nullptr;
    decltype(&curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&curl_multi_perform) multi_perform = nullptr;
    decltype(&curl_multi_poll) multi_poll = nullptr;
    decltype(&curl_multi_info_read) multi_info_read = nullptr;
    decltype(&curl_multi_strerror) multi_strerror = nullptr;
    std::string error;  // empty when the library is usable

    ~Curl() {
        // Library leaves error empty only after global_init succeeded, so cleanup is paired with a
        // successful init and doesn't go through an unbound pointer.
        if (error.empty()) global_cleanup();
    }
};

// Opened once for the run; curl_global_init is not thread-safe on every build, and a static's
// first use is.
const Curl& Library() {
    static const Curl curl = [] {
        // This static finishes construction before curl does, so it is destroyed after it, and
        // ~Curl can still call global_cleanup through the library.
        static LoadedLibrary library(FLITTER_CURL_LIBRARY);
        Curl c;
        library.Bind(c.global_init, "curl_global_init");
        library.Bind(c.global_cleanup, "curl_global_cleanup");
        library.Bind(c.easy_init, "curl_easy_init");
        library.Bind(c.easy_cleanup, "curl_easy_cleanup");
        library.Bind(c.easy_setopt, "curl_easy_setopt");
        library.Bind(c.easy_getinfo, "curl_easy_getinfo");
        library.Bind(c.easy_strerror, "curl_easy_strerror");
        library.Bind(c.multi_init, "curl_multi_init");
        library.Bind(c.multi_cleanup, "curl_multi_cleanup");
        library.Bind(c.multi_add_handle, "curl_multi_add_handle");
        library.Bind(c.multi_remove_handle, "curl_multi_remove_handle");
        library.Bind(c.multi_perform, "curl_multi_perform");
        library.Bind(c.multi_poll, "curl_multi_poll");
        library.Bind(c.multi_info_read, "curl_multi_info_read");
        library.Bind(c.multi_strerror, "curl_multi_strerror");
        // Checked once after all the bindings and before the first call through the table. A
        // failure is kept in error for the whole run; the library is not tried again.
        if (!library.ok())
            c.error = library.error();
        else if (c.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            c.error = "curl_global_init failed";
        return c;
    }();
    return curl;
}

struct EasyCleanup {
    // unique_ptr skips its deleter for null, so destroying a request that never got a handle
    // doesn't open the library.
    void operator()(CURL* easy) const { Library().easy_cleanup(easy); }
};

std::string TooLarge(std::size_t limit) {
    return "response body exceeds " + std::to_string(limit) + " bytes";
}

}  // namespace

// libcurl holds the address of this object and of its error buffer while the transfer lives, so a
// Request must stay in place. The unique_ptr in requests_ allows that: moving the pointer doesn't
// move the object.
struct HttpClient::Request {
    std::uint64_t id = 0;
    std::string url;
    bool started = false;  // handed to libcurl, at the first poll after Get
    std::unique_ptr<CURL, EasyCleanup> easy;
    Callback done;
    HttpOptions options;
    HttpResponse response;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    // Tells Finish that WriteBody itself stopped the transfer, which libcurl reports only as a
    // write error.
    bool tooLarge = false;
    // True while the easy handle is attached to multi_; it must then be removed before it is
    // cleaned up.
    bool inMulti = false;

    static std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user) {
        auto& self = *static_cast<Request*>(user);
        const std::size_t bytes = size * count;
        // The body never exceeds the limit, so the subtraction can't wrap, while adding the sizes
        // could. With a limit of 1000 and 900 bytes held, a chunk of 100 fits and one of 101
        // aborts.
        if (bytes > self.options.maxBodyBytes - self.response.body.size()) {
            self.tooLarge = true;
            return 0;  // anything short of `bytes` aborts the transfer
        }
        self.response.body.append(data, bytes);
        return bytes;
    }

    // Stops at the first option that fails and returns its code, so a transfer never starts with
    // part of its settings missing.
    CURLcode Configure() {
        CURL* h = easy.get();
        const auto set = Library().easy_setopt;
        CURLcode c = set(h, CURLOPT_URL, url.c_str());
        if (c == CURLE_OK) c = set(h, CURLOPT_PROTOCOLS_STR, "http,https");
        if (c == CURLE_OK) c = set(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        // easy_setopt is variadic and converts nothing: numeric options need a real long, hence
        // the L suffixes, and the size limit below needs a curl_off_t.
        if (c == CURLE_OK) c = set(h, CURLOPT_FOLLOWLOCATION, 1L);
        if (c == CURLE_OK) c = set(h, CURLOPT_MAXREDIRS, 5L);
        if (c == CURLE_OK) c = set(h, CURLOPT_SSL_VERIFYPEER, 1L);
        if (c == CURLE_OK) c = set(h, CURLOPT_SSL_VERIFYHOST, 2L);
        // Keeps libcurl from using signals for its timeouts, which would affect the whole process.
        if (c == CURLE_OK) c = set(h, CURLOPT_NOSIGNAL, 1L);
        if (c == CURLE_OK) c = set(h, CURLOPT_TIMEOUT, options.timeoutSeconds);
        if (c == CURLE_OK) c = set(h, CURLOPT_CONNECTTIMEOUT, options.connectTimeoutSeconds);
        // Refuses a body whose announced size is over the limit; WriteBody enforces the same limit
        // on the bytes that actually arrive.
        if (c == CURLE_OK)
            c = set(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBodyBytes));
        if (c == CURLE_OK) c = set(h, CURLOPT_USERAGENT, "Flitter");
        if (c == CURLE_OK) c = set(h, CURLOPT_ERRORBUFFER, errorBuffer);
        if (c == CURLE_OK) c = set(h, CURLOPT_WRITEFUNCTION, &Request::WriteBody);
        if (c == CURLE_OK) c = set(h, CURLOPT_WRITEDATA, this);
        // Lets Poll get from a finished easy handle back to its Request.
        if (c == CURLE_OK) c = set(h, CURLOPT_PRIVATE, this);
        return c;
    }
};

void HttpClient::MultiCleanup::operator()(void* multi) const {
    Library().multi_cleanup(multi);
}

// Nothing of libcurl is touched until a request is polled.
HttpClient::HttpClient(Log& log) : log_(log) {}

// Detaches the handles first, then destroys the requests, so each easy handle is cleaned up
// outside the multi handle and while that still exists. Callbacks still waiting are dropped
// without being run.
HttpClient::~HttpClient() {
    for (auto& [id, request] : requests_)
        if (request->inMulti) Library().multi_remove_handle(multi_.get(), request->easy.get());
    requests_.clear();
}

std::uint64_t HttpClient::Get(std::string url, Callback done, HttpOptions options) {
    auto request = std::make_unique<Request>();
    const std::uint64_t id = nextId_++;
    request->id = id;
    request->url = std::move(url);
    request->done = std::move(done);
    request->options = options;
    requests_.emplace(id, std::move(request));
    return id;
}

// Leaves the request either attached to multi_ or queued in finished_ with an error, so each
// started request can be delivered.
void HttpClient::Start(Request& request) {
    request.started = true;
    const Curl& curl = Library();
    if (!curl.error.empty()) {
        // broken_ limits the log to one message per client; each request still gets its own error.
        if (!broken_)
            log_.Error("HTTP client: libcurl could not be loaded (" + curl.error +
                       "); every request will fail");
        broken_ = true;
        request.response.error = "libcurl could not be loaded";
        finished_.push_back(request.id);
        return;
    }
    if (!multi_ && !broken_) {
        multi_.reset(curl.multi_init());
        if (!multi_) {
            broken_ = true;
            log_.Error("HTTP client: libcurl could not be initialised; every request will fail");
        }
    }
    // Without a multi handle easy stays null, and the next line turns that into CURLE_FAILED_INIT.
    if (multi_) request.easy.reset(curl.easy_init());
    CURLcode setup = request.easy ? request.Configure() : CURLE_FAILED_INIT;
    if (setup == CURLE_OK && curl.multi_add_handle(multi_.get(), request.easy.get()) == CURLM_OK) {
        request.inMulti = true;
        return;
    }
    // Here the options were set but adding the handle failed. Passing CURLE_OK on would make
    // Finish treat a transfer that never ran as an answered one.
    if (setup == CURLE_OK) setup = CURLE_FAILED_INIT;
    Finish(request, setup);
    finished_.push_back(request.id);
}

// Fills in the response only; the caller queues the id, and Poll delivers it.
void HttpClient::Finish(Request& request, int result) {
    const Curl& curl = Library();
    const auto code = static_cast<CURLcode>(result);
    HttpResponse& response = request.response;
    if (request.easy)
        curl.easy_getinfo(request.easy.get(), CURLINFO_RESPONSE_CODE, &response.status);
    if (code == CURLE_OK) {
        // A status outside 200 to 299 is an error, but the body is kept: a 404 gives "HTTP 404"
        // along with the page the server sent.
        if (response.status < 200 || response.status >= 300)
            response.error = "HTTP " + std::to_string(response.status);
        return;
    }
    // The size limit is tested first, because an abort by WriteBody may also leave libcurl's own,
    // less telling message in the buffer.
    if (request.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
        response.error = TooLarge(request.options.maxBodyBytes);
    else if (request.errorBuffer[0] != '\0')
        response.error = request.errorBuffer;
    else
        response.error = curl.easy_strerror(code);
    response.body.clear();  // a cut-off body is no body
}

void HttpClient::Poll() {
    // Requests made since the last poll go to libcurl now, in the order they were made.
    for (auto& [id, request] : requests_)
        if (!request->started) Start(*request);
    if (multi_) {
        const Curl& curl = Library();
        int running = 0;
        CURLMcode performed = curl.multi_perform(multi_.get(), &running);
        // Each transfer ends by its own timeouts at the latest, so this wait ends too.
        while (waitForAnswers_ && performed == CURLM_OK && running > 0) {
            // Sleeps until a socket is active or one second has passed. Without waitForAnswers_
            // the loop is skipped, and a Poll does one non-blocking round of work.
            performed = curl.multi_poll(multi_.get(), nullptr, 0, 1000, nullptr);
            if (performed == CURLM_OK) performed = curl.multi_perform(multi_.get(), &running);
        }
        // Only logged: transfers that have already ended are still collected below.
        if (performed != CURLM_OK)
            log_.Warning(std::string("HTTP client: ") + curl.multi_strerror(performed));
        int left = 0;
        while (CURLMsg* message = curl.multi_info_read(multi_.get(), &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            CURL* easy = message->easy_handle;
            const CURLcode result =
                message->data.result;  // the message dies with the removal below
            Request* request = nullptr;
            curl.easy_getinfo(easy, CURLINFO_PRIVATE, &request);
            curl.multi_remove_handle(multi_.get(), easy);
            if (!request) continue;
            // Keeps Cancel and the destructor from removing the handle a second time.
            request->inMulti = false;
            Finish(*request, result);
            // Only the id is queued, so callbacks run after libcurl's messages have been read, and
            // a request cancelled in between is simply not found.
            finished_.push_back(request->id);
        }
    }
    // One at a time, looked up again each time: a callback may cancel a later one, start new
    // ones or even poll again, and a callback that throws leaves the rest for the next Poll.
    while (!finished_.empty()) {
        const std::uint64_t id = finished_.front();
        finished_.pop_front();
        const auto it = requests_.find(id);
        if (it == requests_.end()) continue;
        // Taken out of the map before the callback runs, so the callback may change requests_
        // freely, and a throw can't cause a second delivery. The response lives until this round
        // of the loop ends.
        std::unique_ptr<Request> request = std::move(it->second);
        requests_.erase(it);
        if (request->done) request->done(request->response);
    }
}

// Drops the request without running its callback; an unknown or already delivered id does nothing.
// An id still in finished_ may stay there, since Poll skips ids it can't find.
void HttpClient::Cancel(std::uint64_t id) {
    const auto it = requests_.find(id);
    if (it == requests_.end()) return;
    if (it->second->inMulti) Library().multi_remove_handle(multi_.get(), it->second->easy.get());
    requests_.erase(it);
}

}  // namespace engine
