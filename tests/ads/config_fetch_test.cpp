// The configuration loader against a real HTTP server on the loopback interface.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "ads/AdsTestSupport.h"
#include "support/LocalHttpServer.h"

using adstest::AdsWorld;
using adstest::Letters;
using ::testing::HasSubstr;

namespace {

using Clock = std::chrono::steady_clock;

// The interstitial sequence is the marker that tells the two documents apart: "UUG" here, "IGI" in
// DefaultDoc. A test reads that one string to learn which document was applied, so the two must
// stay different.
std::string RemoteDoc() {
    nlohmann::json doc = adstest::BaseDoc();
    doc["AdsSequence"]["Interstitial_Sequence"] = "UUG";
    return doc.dump();
}

std::string DefaultDoc() {
    nlohmann::json doc = adstest::BaseDoc();
    doc["AdsSequence"]["Interstitial_Sequence"] = "IGI";
    return doc.dump();
}

class ConfigServer {
  public:
    std::string Url(const std::string& path) const { return server_.Url(path); }

    // Atomic because the handler adds to it on a server thread while the test reads it on its own.
    // Requests to /ads.json are counted; the other paths leave it alone.
    std::atomic<int> requests{0};

  private:
    void Routes(httplib::Server& s) {
        s.Get("/ads.json", [this](const httplib::Request&, httplib::Response& res) {
            ++requests;
            res.set_content(RemoteDoc(), "application/json");
        });
        s.Get("/missing",
              [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
        s.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content(RemoteDoc(),
                            "application/json");  // a body that comes with an error is not used
        });
        // Answers with a success status, so the fallback has to come from parsing the body and not
        // from the HTTP code.
        s.Get("/page", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html>Welcome</html>", "text/html");
        });
        // Still valid JSON, so it gets past the parser and is turned down for the section it
        // lacks.
        s.Get("/partial", [](const httplib::Request&, httplib::Response& res) {
            nlohmann::json doc = nlohmann::json::parse(RemoteDoc());
            doc.erase("ironSourceConfig");
            res.set_content(doc.dump(), "application/json");
        });
        s.Get("/cut", [](const httplib::Request&, httplib::Response& res) {
            const std::string body = RemoteDoc();
            // The full length is announced but half is sent. The first call has offset 0 and
            // writes size/2 bytes; the second has offset size/2 and returns false, which ends the
            // transfer short. The body is captured by value because the provider runs after this
            // handler has returned.
            res.set_content_provider(
                body.size(), "application/json",
                [body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                    if (offset > 0) return false;  // the connection drops mid-body
                    sink.write(body.data(), body.size() / 2);
                    return true;
                });
        });
        // The delay must stay above the 2900 ms that the slow-answer test measures.
        s.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(std::chrono::seconds(3));
            res.set_content(RemoteDoc(), "application/json");
        });
    }

    // Declared after the counter, so the counter exists before a handler can run and is destroyed
    // after the server has gone.
    testsupport::LocalHttpServer server_{[this](httplib::Server& s) { Routes(s); }};
};

// Accepts connections on the loopback interface and closes each one without an answer.
class HangUpServer {
  public:
    HangUpServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        // The port in addr is 0, so bind lets the kernel choose a free one; getsockname then
        // overwrites addr with the number chosen. The order matters: the port can be read back
        // once bind has succeeded.
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
            ::listen(fd_, 4) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            throw std::runtime_error("cannot listen on the loopback interface");
        port_ = ntohs(addr.sin_port);
        // Started last, when the socket is already listening and the port is known.
        thread_ = std::thread([this] {
            while (!stop_) {
                pollfd p{fd_, POLLIN, 0};
                // The 50 ms limit lets the loop look at stop_ again. A bare accept would block
                // with no client, and the destructor's join would never return.
                if (::poll(&p, 1, 50) <= 0) continue;
                const int client = ::accept(fd_, nullptr, nullptr);
                if (client < 0) continue;
                char buffer[1024];
                (void)!::recv(client, buffer, sizeof buffer, 0);
                // Counted before the close: the client learns of the hang-up from the close, so by
                // the time its failure is seen the count is already up.
                ++accepted;
                ::close(client);
            }
        });
    }
    ~HangUpServer() {
        // The flag goes first so that the join can end, and the socket is closed after the join
        // because the thread polls it until then.
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/ads.json"; }
    std::atomic<int> accepted{0};

  private:
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// A loopback port with nothing listening on it.
std::string RefusingUrl() {
    // Binding to port 0 reserves a free port, whose number is read before the socket is closed.
    // Since listen is never called on it, a connection to that number is refused.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), len);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/ads.json";
}

// An ads world with one loader in it. The address and the default document are set before the
// tests step a frame, so the loader's first frame already sees both.
struct LoaderWorld : AdsWorld {
    explicit LoaderWorld(const std::string& url) {
        loader = &world->CreateObject("StartingAds").AddComponent<StartingAds>();
        loader->JsonUrl = url;
        loader->DefaultConfig = DefaultDoc();
    }
    std::string Phase() const { return loader->StateJson()["phase"]; }
    // Steps frames, as the app does, until the fetch is over (real time bounded).
    bool RunUntilFetched(std::chrono::seconds limit = std::chrono::seconds(20)) {
        // The deadline is in real time because the HTTP exchange is, while the world's clock moves
        // by steps. The 2 ms sleep gives the server time to answer between frames.
        const auto deadline = Clock::now() + limit;
        while (Phase() != "done" && Clock::now() < deadline) {
            world->Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // One more frame after the fetch ends, before the caller looks at the manager. A fetch
        // still unfinished at the deadline gives false, hence the ASSERT_TRUE around the calls.
        world->Step();
        return Phase() == "done";
    }
    StartingAds* loader = nullptr;
};

TEST(AdsConfigFetch, ServedDocumentIsSharedWithTheManagerWhichStartsFromIt) {
    ConfigServer server;
    LoaderWorld w(server.Url("/ads.json"));
    EXPECT_EQ(StartingAds::Instance, w.loader);
    ASSERT_TRUE(w.RunUntilFetched());
    EXPECT_EQ(server.requests, 1);
    ASSERT_TRUE(w.loader->config);
    // Compares shared pointers, so it holds for one and the same record and not for two equal
    // copies.
    EXPECT_EQ(w.loader->config, w.ads->adsConfig);
    EXPECT_EQ(w.loader->StateJson()["applied"], "remote");
    EXPECT_EQ(Letters(w.ads->Intersitial_Sequence), "UUG");
    EXPECT_TRUE(w.HasAdapter('G') && w.HasAdapter('U') && w.HasAdapter('I'));
    w.Settle();
    EXPECT_EQ(Letters(w.ads->InterstitialAdsLoaded), "U");

    // The run's record is the manager's: a switch it turns off is off for the loader too.
    w.ads->adsConfig->AdsSequence.Open_Int = true;
    EXPECT_TRUE(w.loader->config->AdsSequence.Open_Int);
}

// The name becomes the test's suffix, so it must be letters, digits or underscores; logged is a
// piece of text that the world's log has to contain.
struct FallbackCase {
    const char* name;
    std::string path;
    std::string logged;
    friend void PrintTo(const FallbackCase& c, std::ostream* os) { *os << c.path; }
};

class AdsConfigFallback : public ::testing::TestWithParam<FallbackCase> {
  protected:
    // One server serves all the cases of the suite. Their paths keep no state in it, so the order
    // of the cases does not matter.
    static void SetUpTestSuite() { server_ = std::make_unique<ConfigServer>(); }
    static void TearDownTestSuite() { server_.reset(); }
    static inline std::unique_ptr<ConfigServer> server_;
};

TEST_P(AdsConfigFallback, AnythingButAUsableAnswerAppliesTheDefault) {
    const FallbackCase& c = GetParam();
    LoaderWorld w(server_->Url(c.path));
    ASSERT_TRUE(w.RunUntilFetched());
    ASSERT_TRUE(w.ads->adsConfig);
    EXPECT_EQ(w.ads->adsConfig, w.loader->config);
    // /broken and /partial send bodies that carry "UUG", so "IGI" here also proves that nothing of
    // a rejected answer was taken over.
    EXPECT_EQ(w.loader->config->AdsSequence.Interstitial_Sequence, "IGI");
    EXPECT_EQ(w.loader->StateJson()["applied"], "default");
    EXPECT_TRUE(w.world->log().Contains(c.logged)) << c.logged;
    EXPECT_EQ(Letters(w.ads->Intersitial_Sequence), "IGI");
}

// The cut body is matched without a status code, since what fails there is the transfer and not
// the HTTP answer.
INSTANTIATE_TEST_SUITE_P(
    Cases, AdsConfigFallback,
    ::testing::Values(FallbackCase{"NotFound", "/missing", "download failed (HTTP 404)"},
                      FallbackCase{"ServerError", "/broken", "download failed (HTTP 500)"},
                      FallbackCase{"NotJson", "/page", "rejected (not JSON"},
                      FallbackCase{"MissingSection", "/partial",
                                   "section 'ironSourceConfig' is missing"},
                      FallbackCase{"CutMidBody", "/cut", "download failed"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AdsConfigFetch, ConnectionDroppedRefusedOrNeverPossibleAppliesTheDefault) {
    HangUpServer hangUp;
    // An address left unset or of a scheme the client refuses fails like an unreachable host.
    for (const std::string& url :
         {hangUp.Url(), RefusingUrl(), std::string(), std::string("ftp://127.0.0.1/ads.json")}) {
        LoaderWorld w(url);
        ASSERT_TRUE(w.RunUntilFetched()) << url;
        ASSERT_TRUE(w.ads->adsConfig) << url;
        EXPECT_EQ(w.ads->adsConfig->AdsSequence.Interstitial_Sequence, "IGI") << url;
        EXPECT_TRUE(w.world->log().Contains("Ad configuration download failed")) << url;
    }
    // One of the four addresses leads to this server, so a count of 1 also shows that a dropped
    // connection is not tried again.
    EXPECT_EQ(hangUp.accepted, 1);
}

TEST(AdsConfigFetch, SlowAnswerIsWaitedForWhileFramesGoOn) {
    ConfigServer server;
    LoaderWorld w(server.Url("/slow"));
    const auto started = Clock::now();
    w.world->RunFrames(5);
    const std::uint64_t frames = w.world->time().frameCount;
    EXPECT_EQ(w.Phase(), "in flight");
    ASSERT_TRUE(w.RunUntilFetched());
    // The clock was started before the first frame, so the whole 3 s delay falls inside the span;
    // 100 ms are left as slack.
    EXPECT_GE(Clock::now() - started, std::chrono::milliseconds(2900));
    // With sleeps of 2 ms, 3 s leave room for at most about 1500 frames. A hundred is a low bound
    // that a slow machine still meets, while a fetch that blocked the loop would add just a few.
    EXPECT_GT(w.world->time().frameCount, frames + 100);  // the frame loop never blocked
    ASSERT_TRUE(w.ads->adsConfig);
    EXPECT_EQ(w.ads->adsConfig->AdsSequence.Interstitial_Sequence, "UUG");
}

TEST(AdsConfigFetch, NothingIsRequestedUntilTheDeviceIsOnline) {
    ConfigServer server;
    LoaderWorld w(server.Url("/ads.json"));
    w.SetOnline(false);
    for (int i = 0; i < 300; ++i) {
        w.world->Step();
        // Sleeps at frames 0, 30 and so on up to 270, ten times 5 ms, so that a request sent too
        // early has real time to reach the server before the count is read.
        if (i % 30 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(server.requests, 0);
    EXPECT_EQ(w.Phase(), "waiting for network");
    EXPECT_FALSE(w.ads->adsConfig);

    w.backend.SetReachability(engine::Reachability::ReachableViaCarrierDataNetwork);
    ASSERT_TRUE(w.RunUntilFetched());
    EXPECT_EQ(server.requests, 1);
    EXPECT_EQ(w.loader->StateJson()["applied"], "remote");
}

TEST(AdsConfigFetch, ASecondLoaderFromAReloadedSceneRemovesItselfAndNothingIsFetchedAgain) {
    ConfigServer server;
    // A plain AdsWorld, because here the loader must come from the scene for a reload to create
    // another one.
    AdsWorld w;
    w.world->RegisterScene("home", [&](engine::World& world) {
        auto& loader = world.CreateObject("StartingAds").AddComponent<StartingAds>();
        loader.JsonUrl = server.Url("/ads.json");
        loader.DefaultConfig = DefaultDoc();
    });
    w.world->LoadScene("home");
    StartingAds* first = StartingAds::Instance;
    ASSERT_NE(first, nullptr);
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (!first->config && Clock::now() < deadline) {
        w.world->Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(first->config);
    // Holding a reference keeps the record alive, so the later pointer comparisons cannot be
    // fooled by a new record at the same address.
    const std::shared_ptr<AdsConfig> record = first->config;

    w.world->LoadScene("home");
    w.world->LoadScene("home");
    // Gives the extra loaders frames in which to remove themselves, and a stray request time to
    // arrive.
    for (int i = 0; i < 60; ++i) {
        w.world->Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(StartingAds::Instance, first);
    EXPECT_EQ(first->config, record);
    EXPECT_EQ(w.ads->adsConfig, record);
    EXPECT_EQ(server.requests, 1);
    // Instance alone would not show leftovers: if the loaders of both reloads stayed, this count
    // would be 3.
    int loaders = 0;
    for (engine::GameObject* root : w.world->Roots())
        loaders += root->GetComponent<StartingAds>() != nullptr;
    EXPECT_EQ(loaders, 1);
}

}  // namespace
