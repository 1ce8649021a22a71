#pragma once
// An HTTP server of one test's own on a free loopback port, answering on a thread of its own
// until it is destroyed. The routes are added before it listens, so no request meets a server
// without them.
#include <httplib.h>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

namespace testsupport {

class LocalHttpServer {
  public:
    using Routes = std::function<void(httplib::Server&)>;

    // `server` may be an httplib::SSLServer made with its certificate; the addresses then say
    // https.
    explicit LocalHttpServer(
        const Routes& routes,
        std::unique_ptr<httplib::Server> server = std::make_unique<httplib::Server>(),
        std::string scheme = "http")
        : server_(std::move(server)), scheme_(std::move(scheme)) {
        // One request per connection: a kept-alive connection would hold stop() for seconds.
        server_->set_keep_alive_max_count(1);
        routes(*server_);
        port_ = server_->bind_to_any_port("127.0.0.1");
        if (port_ <= 0) throw std::runtime_error("no loopback port to listen on");
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!server_->is_running() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!server_->is_running()) {
            Stop();
            throw std::runtime_error("the local HTTP server did not start");
        }
    }
    ~LocalHttpServer() { Stop(); }
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    int port() const { return port_; }
    // The address of a path on this server, such as "/ads.json".
    std::string Url(const std::string& path) const {
        return scheme_ + "://127.0.0.1:" + std::to_string(port_) + path;
    }

  private:
    void Stop() {
        server_->stop();
        if (thread_.joinable()) thread_.join();
    }

    std::unique_ptr<httplib::Server> server_;
    std::string scheme_;
    int port_ = 0;
    std::thread thread_;
};

}  // namespace testsupport
