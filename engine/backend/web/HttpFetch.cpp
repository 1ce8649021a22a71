// HttpClient in the browser: emscripten's Fetch API (an XMLHttpRequest per transfer). Fetch
// reports on the browser's event loop, between frames; the callbacks only record the outcome
// and Poll hands it on, so the client behaves as the libcurl one does: never a callback inside
// Get, the same body cap, timeouts and error texts where the browser lets us tell them.
//
// Fetch 3.1.6 frees a transfer on emscripten_fetch_close without stopping its request, whose
// later events would then write into freed memory: a transfer still under way is aborted in
// the browser first, and only then closed.
#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>

#include <cctype>
#include <cstring>
#include <utility>

#include "engine/Http.h"
#include "engine/Log.h"

namespace engine {
namespace {

// clang-format off
EM_JS(int, flitter_fetch_available, (), {
    return typeof XMLHttpRequest !== 'undefined' ? 1 : 0;
});
EM_JS(void, flitter_fetch_abort, (unsigned id), {
    var xhr = Fetch.xhrs[id - 1];
    if (xhr) xhr.abort();
});
// clang-format on

std::string TooLarge(std::size_t limit) {
    return "response body exceeds " + std::to_string(limit) + " bytes";
}

// Relative addresses are the page's own; of the absolute ones only http and https.
bool AllowedScheme(const std::string& url) {
    const auto colon = url.find(':');
    const auto path = url.find_first_of("/?#");
    if (colon == std::string::npos || (path != std::string::npos && path < colon)) return true;
    std::string scheme = url.substr(0, colon);
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return scheme == "http" || scheme == "https";
}

}  // namespace

struct HttpClient::Request {
    std::uint64_t id = 0;
    Callback done;
    HttpOptions options;
    HttpResponse response;
    emscripten_fetch_t* fetch = nullptr;  // under way (null once closed)
    double startedMs = 0;
    bool headers = false;  // the server answered: the connect timeout no longer applies
    std::deque<std::uint64_t>* finished = nullptr;

    ~Request() { Close(); }

    void Close() {
        if (!fetch) return;
        emscripten_fetch_t* f = std::exchange(fetch, nullptr);
        f->userData = nullptr;  // what stopping and closing report is not heard
        if (f->readyState != 4) flitter_fetch_abort(f->id);
        emscripten_fetch_close(f);
    }

    void Fail(std::string why) {
        response.error = std::move(why);
        response.body.clear();  // a cut-off body is no body
        Close();
        finished->push_back(id);
    }

    static Request* Of(emscripten_fetch_t* f) { return static_cast<Request*>(f->userData); }

    static void OnSuccess(emscripten_fetch_t* f) {
        Request* self = Of(f);
        if (!self) return;
        self->response.status = f->status;
        if (f->numBytes > self->options.maxBodyBytes)
            return self->Fail(TooLarge(self->options.maxBodyBytes));
        self->response.body.assign(f->data, static_cast<std::size_t>(f->numBytes));
        self->Close();
        self->finished->push_back(self->id);
    }

    static void OnError(emscripten_fetch_t* f) {
        Request* self = Of(f);
        if (!self) return;
        self->response.status = f->status;
        if (f->status >= 100) {
            // The server answered with an error status: that is the outcome, as with libcurl.
            self->response.error = "HTTP " + std::to_string(f->status);
            self->response.body.clear();
            self->Close();
            self->finished->push_back(self->id);
            return;
        }
        self->response.status = 0;
        const double elapsed = (emscripten_get_now() - self->startedMs) / 1000;
        const long limit = self->options.timeoutSeconds;
        if (limit > 0 && elapsed >= static_cast<double>(limit) - 0.05)
            return self->Fail("timed out after " + std::to_string(limit) + " s");
        // The browser tells no more (a refused connection, a name that does not resolve and a
        // cross-origin refusal look the same to the page).
        self->Fail("the request failed (no response)");
    }

    static void OnProgress(emscripten_fetch_t* f) {
        Request* self = Of(f);
        if (!self) return;
        self->headers = true;
        const std::uint64_t limit = self->options.maxBodyBytes;
        if (f->dataOffset > limit || f->totalBytes > limit) self->Fail(TooLarge(limit));
    }

    static void OnReadyState(emscripten_fetch_t* f) {
        if (Request* self = Of(f); self && f->readyState >= 2) self->headers = true;
    }
};

// libcurl's multi handle has no counterpart here: the browser moves the transfers.
void HttpClient::MultiCleanup::operator()(void*) const {}

HttpClient::HttpClient(Log& log) : log_(log) {
    if (!flitter_fetch_available())
        log_.Warning(
            "HTTP client: this environment has no XMLHttpRequest; every request will fail");
}

HttpClient::~HttpClient() {
    requests_.clear();
}

std::uint64_t HttpClient::Get(std::string url, Callback done, HttpOptions options) {
    auto request = std::make_unique<Request>();
    const std::uint64_t id = nextId_++;
    request->id = id;
    request->done = std::move(done);
    request->options = options;
    request->finished = &finished_;
    Request& r = *request;
    requests_.emplace(id, std::move(request));
    if (!AllowedScheme(url)) {
        r.Fail("only http and https addresses are fetched: " + url);
        return id;
    }
    if (!flitter_fetch_available()) {
        r.Fail("HTTP is not available in this environment");
        return id;
    }
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs =
        options.timeoutSeconds > 0 ? static_cast<unsigned long>(options.timeoutSeconds) * 1000 : 0;
    attr.userData = &r;
    attr.onsuccess = &Request::OnSuccess;
    attr.onerror = &Request::OnError;
    attr.onprogress = &Request::OnProgress;
    attr.onreadystatechange = &Request::OnReadyState;
    r.startedMs = emscripten_get_now();
    r.fetch = emscripten_fetch(&attr, url.c_str());
    if (!r.fetch) r.Fail("the request could not be started");
    return id;
}

void HttpClient::Poll() {
    // The browser has no connect timeout of its own: a server that has not answered in time is
    // given up here.
    const double now = emscripten_get_now();
    for (auto& [id, request] : requests_) {
        Request& r = *request;
        const long limit = r.options.connectTimeoutSeconds;
        if (r.fetch && !r.headers && limit > 0 &&
            now - r.startedMs >= static_cast<double>(limit) * 1000)
            r.Fail("no connection within " + std::to_string(limit) + " s");
    }
    // One at a time, looked up again each time: a callback may cancel a later one, start new
    // ones or even poll again, and a callback that throws leaves the rest for the next Poll.
    while (!finished_.empty()) {
        const std::uint64_t id = finished_.front();
        finished_.pop_front();
        const auto it = requests_.find(id);
        if (it == requests_.end()) continue;
        std::unique_ptr<Request> request = std::move(it->second);
        requests_.erase(it);
        if (request->done) request->done(request->response);
    }
}

void HttpClient::Cancel(std::uint64_t id) {
    requests_.erase(id);  // the request's destructor stops its transfer
}

}  // namespace engine
