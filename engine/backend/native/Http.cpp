#include "engine/Http.h"

#include <curl/curl.h>

#include <mutex>

#include "engine/Log.h"
#include "engine/backend/native/LoadedLibrary.h"

namespace engine {
namespace {

// The libcurl calls the client makes.
struct Curl {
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
};

}  // namespace

// The library, with the TLS stack and the rest it brings, is opened by the first request
// rather than at the program's start, and closed once no client has a request left: the game
// makes its one request at the start, and those pages are then the largest part of the
// program that nothing uses. Its global state is the process's, so there is one at a time.
struct HttpClient::Library : Curl {
    LoadedLibrary file{FLITTER_CURL_LIBRARY, LoadedLibrary::OnDestroy::Close};
    std::string error;  // empty when the library is usable

    Library() {
        file.Bind(global_init, "curl_global_init");
        file.Bind(global_cleanup, "curl_global_cleanup");
        file.Bind(easy_init, "curl_easy_init");
        file.Bind(easy_cleanup, "curl_easy_cleanup");
        file.Bind(easy_setopt, "curl_easy_setopt");
        file.Bind(easy_getinfo, "curl_easy_getinfo");
        file.Bind(easy_strerror, "curl_easy_strerror");
        file.Bind(multi_init, "curl_multi_init");
        file.Bind(multi_cleanup, "curl_multi_cleanup");
        file.Bind(multi_add_handle, "curl_multi_add_handle");
        file.Bind(multi_remove_handle, "curl_multi_remove_handle");
        file.Bind(multi_perform, "curl_multi_perform");
        file.Bind(multi_poll, "curl_multi_poll");
        file.Bind(multi_info_read, "curl_multi_info_read");
        file.Bind(multi_strerror, "curl_multi_strerror");
        const std::lock_guard lock(GlobalMutex());
        if (!file.ok())
            error = file.error();
        else if (global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            error = "curl_global_init failed";
    }
    ~Library() {
        const std::lock_guard lock(GlobalMutex());
        if (error.empty()) global_cleanup();
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    // The open library, or a newly opened one.
    static std::shared_ptr<const Library> Open() {
        static std::mutex mutex;
        static std::weak_ptr<const Library> current;
        static std::shared_ptr<const Library> unusable;  // not tried again in this run
        const std::lock_guard lock(mutex);
        if (std::shared_ptr<const Library> open = current.lock()) return open;
        auto opened = std::make_shared<const Library>();
        if (!opened->error.empty()) unusable = opened;
        current = opened;
        return opened;
    }
    // Keeps the library's code mapped for the rest of the run, however often it is closed.
    static void KeepMapped() { static const LoadedLibrary kept(FLITTER_CURL_LIBRARY); }

  private:
    // curl_global_init and curl_global_cleanup are not thread-safe on every build.
    static std::mutex& GlobalMutex() {
        static std::mutex mutex;
        return mutex;
    }
};

namespace {

std::string TooLarge(std::size_t limit) {
    return "response body exceeds " + std::to_string(limit) + " bytes";
}

}  // namespace

struct HttpClient::Request {
    std::uint64_t id = 0;
    std::string url;
    bool started = false;  // handed to libcurl, at the first poll after Get
    struct EasyCleanup {
        const Library* library;  // value-initialised (null) when the pointer is empty
        void operator()(CURL* easy) const { library->easy_cleanup(easy); }
    };
    std::unique_ptr<CURL, EasyCleanup> easy;
    Callback done;
    HttpOptions options;
    HttpResponse response;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    bool tooLarge = false;
    bool inMulti = false;

    static std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user) {
        auto& self = *static_cast<Request*>(user);
        const std::size_t bytes = size * count;
        if (bytes > self.options.maxBodyBytes - self.response.body.size()) {
            self.tooLarge = true;
            return 0;  // anything short of `bytes` aborts the transfer
        }
        self.response.body.append(data, bytes);
        return bytes;
    }

    CURLcode Configure() {
        CURL* h = easy.get();
        const auto set = easy.get_deleter().library->easy_setopt;
        CURLcode c = set(h, CURLOPT_URL, url.c_str());
        if (c == CURLE_OK) c = set(h, CURLOPT_PROTOCOLS_STR, "http,https");
        if (c == CURLE_OK) c = set(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        if (c == CURLE_OK) c = set(h, CURLOPT_FOLLOWLOCATION, 1L);
        if (c == CURLE_OK) c = set(h, CURLOPT_MAXREDIRS, 5L);
        if (c == CURLE_OK) c = set(h, CURLOPT_SSL_VERIFYPEER, 1L);
        if (c == CURLE_OK) c = set(h, CURLOPT_SSL_VERIFYHOST, 2L);
        if (c == CURLE_OK) c = set(h, CURLOPT_NOSIGNAL, 1L);
        if (c == CURLE_OK) c = set(h, CURLOPT_TIMEOUT, options.timeoutSeconds);
        if (c == CURLE_OK) c = set(h, CURLOPT_CONNECTTIMEOUT, options.connectTimeoutSeconds);
        if (c == CURLE_OK)
            c = set(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBodyBytes));
        if (c == CURLE_OK) c = set(h, CURLOPT_USERAGENT, "Flitter");
        if (c == CURLE_OK) c = set(h, CURLOPT_ERRORBUFFER, errorBuffer);
        if (c == CURLE_OK) c = set(h, CURLOPT_WRITEFUNCTION, &Request::WriteBody);
        if (c == CURLE_OK) c = set(h, CURLOPT_WRITEDATA, this);
        if (c == CURLE_OK) c = set(h, CURLOPT_PRIVATE, this);
        return c;
    }
};

void HttpClient::MultiCleanup::operator()(void* multi) const {
    library->multi_cleanup(multi);
}

// Nothing of libcurl is touched until a request is polled.
HttpClient::HttpClient(Log& log) : log_(log) {}

HttpClient::~HttpClient() {
    for (auto& [id, request] : requests_)
        if (request->inMulti) Abandon(*request);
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

void HttpClient::Start(Request& request) {
    request.started = true;
    if (!library_) library_ = Library::Open();
    const Library& curl = *library_;
    if (!curl.error.empty()) {
        if (!broken_)
            log_.Error("HTTP client: libcurl could not be loaded (" + curl.error +
                       "); every request will fail");
        broken_ = true;
        request.response.error = "libcurl could not be loaded";
        finished_.push_back(request.id);
        return;
    }
    if (!multi_ && !broken_) {
        multi_ = std::unique_ptr<void, MultiCleanup>(curl.multi_init(), MultiCleanup{&curl});
        if (!multi_) {
            broken_ = true;
            log_.Error("HTTP client: libcurl could not be initialised; every request will fail");
        }
    }
    if (multi_) request.easy = {curl.easy_init(), Request::EasyCleanup{&curl}};
    CURLcode setup = request.easy ? request.Configure() : CURLE_FAILED_INIT;
    if (setup == CURLE_OK && curl.multi_add_handle(multi_.get(), request.easy.get()) == CURLM_OK) {
        request.inMulti = true;
        return;
    }
    if (setup == CURLE_OK) setup = CURLE_FAILED_INIT;
    Finish(request, setup);
    finished_.push_back(request.id);
}

void HttpClient::Finish(Request& request, int result) {
    const Library& curl = *library_;
    const auto code = static_cast<CURLcode>(result);
    HttpResponse& response = request.response;
    if (request.easy)
        curl.easy_getinfo(request.easy.get(), CURLINFO_RESPONSE_CODE, &response.status);
    if (code == CURLE_OK) {
        if (response.status < 200 || response.status >= 300)
            response.error = "HTTP " + std::to_string(response.status);
        return;
    }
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
        const Library& curl = *library_;
        int running = 0;
        CURLMcode performed = curl.multi_perform(multi_.get(), &running);
        // Each transfer ends by its own timeouts at the latest, so this wait ends too.
        while (waitForAnswers_ && performed == CURLM_OK && running > 0) {
            performed = curl.multi_poll(multi_.get(), nullptr, 0, 1000, nullptr);
            if (performed == CURLM_OK) performed = curl.multi_perform(multi_.get(), &running);
        }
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
            request->inMulti = false;
            // A timeout may have cut the name lookup short, whose thread then runs on.
            if (result == CURLE_OPERATION_TIMEDOUT) Library::KeepMapped();
            Finish(*request, result);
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
        std::unique_ptr<Request> request = std::move(it->second);
        requests_.erase(it);
        request->easy.reset();  // before the callback, which may let the library go
        if (request->done) request->done(request->response);
    }
    LetGoWhenIdle();
}

void HttpClient::Abandon(Request& request) {
    library_->multi_remove_handle(multi_.get(), request.easy.get());
    request.inMulti = false;
    Library::KeepMapped();
}

void HttpClient::LetGoWhenIdle() {
    if (!requests_.empty() || !library_) return;
    multi_.reset();
    library_.reset();
}

void HttpClient::Cancel(std::uint64_t id) {
    const auto it = requests_.find(id);
    if (it == requests_.end()) return;
    if (it->second->inMulti) Abandon(*it->second);
    requests_.erase(it);
}

}  // namespace engine
