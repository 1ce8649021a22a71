#include "engine/Http.h"

#include <curl/curl.h>

#include "engine/Log.h"

namespace engine {
namespace {

// curl_global_init is not thread-safe on every build: the first client does it, once.
bool GlobalInit() {
    static const struct Global {
        CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT);
        ~Global() {
            if (code == CURLE_OK) curl_global_cleanup();
        }
    } global;
    return global.code == CURLE_OK;
}

struct EasyCleanup {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};

std::string TooLarge(std::size_t limit) {
    return "response body exceeds " + std::to_string(limit) + " bytes";
}

}  // namespace

struct HttpClient::Request {
    std::uint64_t id = 0;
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

    CURLcode Configure(const std::string& url) {
        CURL* h = easy.get();
        CURLcode c = curl_easy_setopt(h, CURLOPT_URL, url.c_str());
        if (c == CURLE_OK) c = curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
        if (c == CURLE_OK) c = curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        if (c == CURLE_OK) c = curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
        if (c == CURLE_OK) c = curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
        if (c == CURLE_OK) c = curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
        if (c == CURLE_OK) c = curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
        if (c == CURLE_OK) c = curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        if (c == CURLE_OK) c = curl_easy_setopt(h, CURLOPT_TIMEOUT, options.timeoutSeconds);
        if (c == CURLE_OK)
            c = curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, options.connectTimeoutSeconds);
        if (c == CURLE_OK)
            c = curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE,
                                 static_cast<curl_off_t>(options.maxBodyBytes));
        if (c == CURLE_OK) c = curl_easy_setopt(h, CURLOPT_USERAGENT, "Flitter");
        if (c == CURLE_OK) c = curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
        if (c == CURLE_OK) c = curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Request::WriteBody);
        if (c == CURLE_OK) c = curl_easy_setopt(h, CURLOPT_WRITEDATA, this);
        if (c == CURLE_OK) c = curl_easy_setopt(h, CURLOPT_PRIVATE, this);
        return c;
    }
};

void HttpClient::MultiCleanup::operator()(void* multi) const {
    curl_multi_cleanup(multi);
}

HttpClient::HttpClient(Log& log) : log_(log) {
    if (GlobalInit()) multi_.reset(curl_multi_init());
    if (!multi_)
        log_.Error("HTTP client: libcurl could not be initialised; every request will fail");
}

HttpClient::~HttpClient() {
    for (auto& [id, request] : requests_)
        if (request->inMulti) curl_multi_remove_handle(multi_.get(), request->easy.get());
    requests_.clear();
}

std::uint64_t HttpClient::Get(std::string url, Callback done, HttpOptions options) {
    auto request = std::make_unique<Request>();
    const std::uint64_t id = nextId_++;
    request->id = id;
    request->done = std::move(done);
    request->options = options;
    if (multi_) request->easy.reset(curl_easy_init());
    CURLcode setup = request->easy ? request->Configure(url) : CURLE_FAILED_INIT;
    if (setup == CURLE_OK && curl_multi_add_handle(multi_.get(), request->easy.get()) == CURLM_OK) {
        request->inMulti = true;
    } else {
        if (setup == CURLE_OK) setup = CURLE_FAILED_INIT;
        Finish(*request, setup);
        finished_.push_back(id);
    }
    requests_.emplace(id, std::move(request));
    return id;
}

void HttpClient::Finish(Request& request, int result) {
    const auto code = static_cast<CURLcode>(result);
    HttpResponse& response = request.response;
    if (request.easy)
        curl_easy_getinfo(request.easy.get(), CURLINFO_RESPONSE_CODE, &response.status);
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
        response.error = curl_easy_strerror(code);
    response.body.clear();  // a cut-off body is no body
}

void HttpClient::Poll() {
    if (multi_) {
        int running = 0;
        const CURLMcode performed = curl_multi_perform(multi_.get(), &running);
        if (performed != CURLM_OK)
            log_.Warning(std::string("HTTP client: ") + curl_multi_strerror(performed));
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi_.get(), &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            CURL* easy = message->easy_handle;
            const CURLcode result =
                message->data.result;  // the message dies with the removal below
            Request* request = nullptr;
            curl_easy_getinfo(easy, CURLINFO_PRIVATE, &request);
            curl_multi_remove_handle(multi_.get(), easy);
            if (!request) continue;
            request->inMulti = false;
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
        if (request->done) request->done(request->response);
    }
}

void HttpClient::Cancel(std::uint64_t id) {
    const auto it = requests_.find(id);
    if (it == requests_.end()) return;
    if (it->second->inMulti) curl_multi_remove_handle(multi_.get(), it->second->easy.get());
    requests_.erase(it);
}

}  // namespace engine
