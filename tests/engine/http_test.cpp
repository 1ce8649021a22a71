/*
 * Runs HttpClient against a real HTTP server on the loopback address and checks what each callback
 * is handed: status, body, error text, and whether it is called at all. A request starts with Get
 * and its callback runs during a later Poll, so every test has to keep polling until the callback
 * has stored its response. The shared fixture gives each test its own log, client and server, and
 * the server's routes supply slow, oversized, redirecting and failing answers. Further tests cover
 * cancelling, the loading and unloading of libcurl, and a TLS server with a self-signed
 * certificate, which needs a server of its own.
 */
#include "engine/Http.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "engine/Log.h"
#include "engine/backend/native/LoadedLibrary.h"
#include "support/LocalHttpServer.h"
#include "support/TempFolder.h"

namespace {

using namespace std::chrono_literals;
using engine::HttpClient;
using engine::HttpOptions;
using engine::HttpResponse;
using Clock = std::chrono::steady_clock;

// Polls the way the frame loop does until `done` holds, for at most 10 s.
template <class Done>
bool PollUntil(HttpClient& client, Done done) {
    // A steady clock keeps the limit at 10 s even if the system time is changed during the run.
    const auto deadline = Clock::now() + 10s;
    while (!done() && Clock::now() < deadline) {
        client.Poll();
        std::this_thread::sleep_for(2ms);
    }
    // The condition is asked once more after the loop, so an answer that came in the last poll
    // before the deadline still counts as a success.
    return done();
}

// Whether libcurl's code is mapped into this process.
bool CurlMapped() {
    // Each line of this Linux file describes one mapping and ends in the path of the mapped file,
    // if there is one. The slash in the searched text makes it match the start of a file or folder
    // name. If the file can't be opened, the loop reads nothing and the result is false.
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find("/libcurl") != std::string::npos) return true;
    return false;
}

// Environment variable set only in the child that RunAloneInAFreshProcess starts. The libcurl test
// looks for it to know that it is already the second run, which keeps it from starting further
// processes without end.
constexpr const char* kFreshProcess = "FLITTER_HTTP_TEST_FRESH";

// The running test alone in a new run of this program; its exit status.
int RunAloneInAFreshProcess() {
    // There is a current test only while a test is running, so this may be called from a test body
    // but not from set-up code outside one.
    const ::testing::TestInfo& test = *::testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter =
        std::string("--gtest_filter=") + test.test_suite_name() + "." + test.name();
    // Writes out what this process has buffered, so that it appears before anything the child
    // prints to the same output.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        setenv(kFreshProcess, "1", 1);
        // After the fork the child still runs this same program, so the link leads back to the
        // test binary wherever it was started from. execl returns only if it fails; _exit then
        // ends the child at once, without running the exit handlers copied from the parent.
        execl("/proc/self/exe", "/proc/self/exe", filter.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return -1;
    // A normal exit gives the program's own status, and death by a signal gives 128 plus its
    // number, so signal 11 becomes 139. With -1 for a failed fork or wait, a result of 0 can only
    // mean that the child ran and passed.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Gets a free port by binding to port 0, the value the zeroed address holds, which makes the
// kernel choose one. getsockname then reads the choice back, and ntohs turns it into host byte
// order for use in a URL.
int UnusedPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);  // nothing listens there now
    return ntohs(address.sin_port);
}

// GoogleTest builds a new fixture object for each test, so no request, route state or log entry
// carries over from one test to the next.
class HttpTest : public ::testing::Test {
  protected:
    void SetUp() override { log_.SetEcho(false); }

    std::string Url(const std::string& path) const { return server_.Url(path); }

    // Makes one request and polls until it is answered. If no answer comes within the limit, the
    // expectation fails with the URL and an empty response is returned, so the caller's own checks
    // go on without reading an empty optional.
    HttpResponse Fetch(const std::string& url, HttpOptions options = {}) {
        std::optional<HttpResponse> got;
        client_.Get(
            url, [&](const HttpResponse& r) { got = r; }, options);
        EXPECT_TRUE(PollUntil(client_, [&] { return got.has_value(); })) << url;
        return got.value_or(HttpResponse{});
    }

    // Handlers run on the server's threads, not on the test's, so one that sleeps delays its own
    // answer while the test goes on polling.
    static void Routes(httplib::Server& s) {
        s.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello world", "text/plain");
        });
        s.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("no such document", "text/plain");
        });
        s.Get("/broken", [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
        // The number in the path is the body length: /bytes/5 answers "bbbbb". set_content
        // announces that length in the headers, unlike the chunked route below.
        s.Get(R"(/bytes/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(std::string(std::stoul(req.matches[1]), 'b'),
                            "application/octet-stream");
        });
        // No length announced: only counting the bytes as they arrive can stop this one.
        s.Get(R"(/chunked/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            const std::size_t total = std::stoul(req.matches[1]);
            // The server calls the provider repeatedly until it reports the end. The count of
            // bytes sent lives inside the lambda, which is why it is mutable, and starts from zero
            // for each request because the provider is created anew each time.
            res.set_chunked_content_provider(
                "application/octet-stream",
                [total, sent = std::size_t{0}](std::size_t, httplib::DataSink& sink) mutable {
                    // For /chunked/10000 the pieces are 4096, 4096 and 1808 bytes; the next call
                    // finds nothing left and ends the body.
                    const std::size_t n = std::min<std::size_t>(4096, total - sent);
                    if (n == 0) {
                        sink.done();
                        return true;
                    }
                    const std::string piece(n, 'c');
                    sent += n;
                    // A write that fails, as when the client has hung up, returns false, which
                    // stops the provider before the whole total is sent.
                    return sink.write(piece.data(), piece.size());
                });
        });
        s.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(400ms);
            res.set_content("worth the wait", "text/plain");
        });
        // Sleeps longer than the one-second timeout the tests set, yet ends soon enough that the
        // server can shut down without a long wait.
        s.Get("/stall", [](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(1500ms);
            res.set_content("too late", "text/plain");
        });
        s.Get("/to-hello",
              [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hello"); });
        // Leads from an HTTP address to a local file, to show that a redirect can't take the
        // client to another protocol.
        s.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/hostname");
        });
    }

    // Members are built in this order, and the client takes the log in its constructor, so the log
    // has to be declared first.
    engine::Log log_;
    HttpClient client_{log_};
    testsupport::LocalHttpServer server_{Routes};
};

TEST_F(HttpTest, OutcomesByCase) {
    struct Case {
        std::string name, url;
        long status;
        bool ok;
        std::string body;       // checked when ok
        std::string errorPart;  // checked when not ok
    };
    // With no listener on the port, the connection is refused at once rather than running into a
    // timeout.
    const std::string refused = "http://127.0.0.1:" + std::to_string(UnusedPort()) + "/";
    // Status 0 stands for no HTTP answer at all, as with a refused connection. The redirect to a
    // file keeps 302, the status of the last answer that did arrive. The error parts leave out
    // their first letter so that they match whether or not the message begins with a capital.
    const Case cases[] = {
        {"200 with body", Url("/hello"), 200, true, "hello world", ""},
        {"redirect followed", Url("/to-hello"), 200, true, "hello world", ""},
        {"404", Url("/missing"), 404, false, "", "HTTP 404"},
        {"500", Url("/broken"), 500, false, "", "HTTP 500"},
        {"refused", refused, 0, false, "", "onnect"},
        {"not http", "file:///etc/hostname", 0, false, "", "rotocol"},
        {"redirect off http", Url("/to-file"), 302, false, "", "rotocol"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HttpResponse r = Fetch(c.url);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.ok(), c.ok);
        if (c.ok) {
            EXPECT_EQ(r.body, c.body);
            EXPECT_EQ(r.error, "");
        } else {
            EXPECT_NE(r.error.find(c.errorPart), std::string::npos) << r.error;
        }
    }
    // Failed requests must leave the count of pending ones just as successful ones do.
    EXPECT_EQ(client_.Pending(), 0u);
}

TEST_F(HttpTest, BodyCapIsExactAndFailsLongerBodies) {
    HttpOptions capped;
    capped.maxBodyBytes = 10000;
    // One route announces its length and the other doesn't, so the cap has to hold both for a
    // length known beforehand and for one found only by counting.
    for (const std::string kind : {"/bytes/", "/chunked/"}) {
        SCOPED_TRACE(kind);
        const HttpResponse atCap = Fetch(Url(kind + "10000"), capped);
        EXPECT_TRUE(atCap.ok()) << atCap.error;
        EXPECT_EQ(atCap.body.size(), 10000u);

        // One byte over the cap fails the whole request: the body comes back empty, not cut to the
        // first 10000 bytes.
        const HttpResponse over = Fetch(Url(kind + "10001"), capped);
        EXPECT_FALSE(over.ok());
        EXPECT_EQ(over.error, "response body exceeds 10000 bytes");
        EXPECT_TRUE(over.body.empty());

        const HttpResponse farOver = Fetch(Url(kind + "3000000"), capped);
        EXPECT_EQ(farOver.error, "response body exceeds 10000 bytes");
    }
}

TEST_F(HttpTest, SlowResponseArrivesThroughNonBlockingPolls) {
    std::optional<HttpResponse> got;
    bool calledInsideGet = false;
    client_.Get(Url("/slow"), [&](const HttpResponse& r) { got = r; });
    // Read straight after Get and before the first poll, so it would catch a callback that ran
    // inside Get.
    calledInsideGet = got.has_value();
    EXPECT_EQ(client_.Pending(), 1u);

    int polls = 0;
    auto longestPoll = Clock::duration::zero();
    // Polls in a loop of its own, not through PollUntil, because it has to count the polls and
    // time each one.
    const auto deadline = Clock::now() + 10s;
    while (!got && Clock::now() < deadline) {
        const auto start = Clock::now();
        client_.Poll();
        longestPoll = std::max(longestPoll, Clock::now() - start);
        ++polls;
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_FALSE(calledInsideGet);
    ASSERT_TRUE(got.has_value());
    EXPECT_TRUE(got->ok()) << got->error;
    EXPECT_EQ(got->body, "worth the wait");
    EXPECT_GT(polls, 10);           // the 400 ms wait spanned many frames
    EXPECT_LT(longestPoll, 200ms);  // and no Poll sat through it
    EXPECT_EQ(client_.Pending(), 0u);
}

// Waiting for answers, each request made before a poll has its answer at that poll, however
// slow; one that outlasts its timeout still ends the wait with its failure.
TEST_F(HttpTest, WaitingForAnswersTheFirstPollAfterARequestHasItsAnswer) {
    client_.WaitForAnswers(true);
    std::optional<HttpResponse> slow, stalled, hello;
    HttpOptions quick;
    // Shorter than the 1500 ms that /stall sleeps, and longer than the 400 ms of /slow, so exactly
    // one of the two requests below fails.
    quick.timeoutSeconds = 1;
    client_.Get(Url("/slow"), [&](const HttpResponse& r) { slow = r; });
    client_.Get(
        Url("/stall"), [&](const HttpResponse& r) { stalled = r; }, quick);
    // This single poll has to last until both are settled: about 400 ms for the slow answer and
    // about one second for the timeout.
    client_.Poll();
    ASSERT_TRUE(slow && stalled);
    EXPECT_EQ(slow->body, "worth the wait");
    EXPECT_NE(stalled->error.find("timed out"), std::string::npos) << stalled->error;
    EXPECT_EQ(client_.Pending(), 0u);
    // A request made by a callback is answered at the next poll.
    client_.Get(Url("/hello"), [&](const HttpResponse& r) {
        hello = r;
        client_.Get(Url("/slow"), [&](const HttpResponse& r) { slow = r; });
    });
    // Clears the answer from the first part, so that a value found later can only come from the
    // request made inside the callback.
    slow.reset();
    client_.Poll();
    ASSERT_TRUE(hello);
    EXPECT_TRUE(hello->ok()) << hello->error;
    // The poll that ran the first callback must return without waiting for the request that the
    // callback made.
    EXPECT_FALSE(slow);
    client_.Poll();
    EXPECT_TRUE(slow && slow->ok());
}

TEST_F(HttpTest, TimeoutEndsARequestThatTakesTooLong) {
    HttpOptions quick;
    quick.timeoutSeconds = 1;
    const HttpResponse r = Fetch(Url("/stall"), quick);
    EXPECT_FALSE(r.ok());
    // The handler sleeps before it answers, so no status line had arrived when the time ran out.
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.error.find("timed out"), std::string::npos) << r.error;
}

TEST_F(HttpTest, CancelledRequestsNeverReportAndCallbacksMayReenter) {
    int slowCalls = 0, firstCalls = 0, chainedCalls = 0, raceCalls = 0;
    const std::uint64_t slow = client_.Get(Url("/slow"), [&](const HttpResponse&) { ++slowCalls; });
    std::optional<HttpResponse> chained;
    client_.Get(Url("/hello"), [&](const HttpResponse&) {
        ++firstCalls;
        client_.Cancel(slow);  // from inside a callback
        client_.Get(Url("/bytes/5"), [&](const HttpResponse& r) {
            ++chainedCalls;
            chained = r;
        });
    });
    EXPECT_TRUE(PollUntil(client_, [&] { return chained.has_value(); }));
    EXPECT_EQ(chained->body, "bbbbb");

    // Two that finish together: whichever reports first cancels the other, even when both are
    // already collected in the same Poll.
    std::uint64_t a = 0, b = 0;
    // Both ids are captured by reference because b is not yet known when the first callback is
    // created. Callbacks run only during Poll, so both ids are set before either is used.
    a = client_.Get(Url("/hello"), [&](const HttpResponse&) {
        ++raceCalls;
        client_.Cancel(b);
    });
    b = client_.Get(Url("/hello"), [&](const HttpResponse&) {
        ++raceCalls;
        client_.Cancel(a);
    });
    // Long gaps between polls let both transfers move in step and end in the same Poll.
    for (int i = 0; i < 200 && client_.Pending() > 0; ++i) {
        client_.Poll();
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(client_.Pending(), 0u);

    std::this_thread::sleep_for(500ms);  // past the slow one's answer
    // Gives a cancelled request several more chances to report wrongly before the counts are
    // checked.
    for (int i = 0; i < 20; ++i) client_.Poll();
    EXPECT_EQ(slowCalls, 0);
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(chainedCalls, 1);
    EXPECT_EQ(raceCalls, 1);
    EXPECT_EQ(client_.Pending(), 0u);

    // A client destroyed with requests in flight reports nothing and leaks nothing.
    int lateCalls = 0;
    {
        // The single poll gets the transfer going, and the end of the block then destroys the
        // client long before the 400 ms answer is due. The counter is declared outside the block
        // so that it can still be read afterwards.
        HttpClient shortLived(log_);
        shortLived.Get(Url("/slow"), [&](const HttpResponse&) { ++lateCalls; });
        shortLived.Poll();
    }
    EXPECT_EQ(lateCalls, 0);
}

TEST_F(HttpTest, LibcurlIsLetGoWhileNoRequestIsLeftAndOpenedAgainForTheNext) {
    // Where libraries are not closed, the requests still run through each opening and closing.
    const bool closes = engine::LoadedLibrary::kCloses;
    if (closes && CurlMapped()) {
        // An earlier test in this process kept libcurl for the rest of the run (a dropped
        // transfer may leave it a thread): the same test again in a process of its own.
        ASSERT_EQ(std::getenv(kFreshProcess), nullptr) << "libcurl is mapped in a fresh process";
        // The child repeats this test with libcurl not yet mapped, and its exit status of 0 stands
        // for all the checks below.
        EXPECT_EQ(RunAloneInAFreshProcess(), 0);
        return;
    }
    // Compares the mapping with what is expected only where libraries are really closed; elsewhere
    // it checks nothing.
    auto expectMapped = [&](bool mapped) {
        if (closes) {
            EXPECT_EQ(CurlMapped(), mapped);
        }
    };
    EXPECT_EQ(Fetch(Url("/hello")).body, "hello world");
    // Fetch stops polling as soon as the answer is there, so the library has to be closed by the
    // end of the very poll that delivered it.
    expectMapped(false);

    // Held while one is in flight, though another has ended; opened again for the next.
    std::optional<HttpResponse> slow, quick;
    client_.Get(Url("/slow"), [&](const HttpResponse& r) { slow = r; });
    client_.Get(Url("/hello"), [&](const HttpResponse& r) { quick = r; });
    EXPECT_TRUE(PollUntil(client_, [&] { return quick.has_value(); }));
    // Makes sure the slow request is still under way; otherwise the check below would say nothing
    // about holding the library for it.
    EXPECT_FALSE(slow.has_value());
    expectMapped(true);
    EXPECT_TRUE(PollUntil(client_, [&] { return slow.has_value(); }));
    EXPECT_EQ(slow->body, "worth the wait");
    expectMapped(false);

    // A callback that makes the next request keeps it open for that one.
    std::optional<HttpResponse> chained;
    client_.Get(Url("/hello"), [&](const HttpResponse&) {
        client_.Get(Url("/bytes/3"), [&](const HttpResponse& r) { chained = r; });
    });
    EXPECT_TRUE(PollUntil(client_, [&] { return chained.has_value(); }));
    EXPECT_EQ(chained->body, "bbb");
    expectMapped(false);

    // A transfer dropped before its end may leave libcurl a thread: its code stays mapped.
    const std::uint64_t dropped = client_.Get(Url("/slow"), [](const HttpResponse&) {});
    // Starts the transfer, so that the cancel drops one already under way and not one that is
    // merely waiting.
    client_.Poll();
    client_.Cancel(dropped);
    client_.Poll();
    expectMapped(true);
    // Requests still work with the library left mapped. This part has to come last, since the
    // earlier checks that libcurl is gone could not hold after it.
    EXPECT_EQ(Fetch(Url("/hello")).body, "hello world");
}

TEST(HttpTls, SelfSignedServerIsRefused) {
    if (std::system("command -v openssl >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "openssl is not installed";
    const testsupport::TempFolder dir("tls");
    const std::string cert = dir / "cert.pem", key = dir / "key.pem";
    // Makes a key and a certificate signed with that same key, so no certificate authority stands
    // behind it. The certificate is valid for one day, which is enough for the run.
    const std::string make =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout '" + key +
        "' -out '" + cert + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(make.c_str()), 0);

    auto tls = std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str());
    ASSERT_TRUE(tls->is_valid());
    std::optional<HttpResponse> got;
    {
        // Declared before the client, so the client is destroyed first and the server is still
        // there while it goes. The response is kept outside the block and can be checked after
        // both are gone.
        const testsupport::LocalHttpServer server(
            [](httplib::Server& s) {
                s.Get("/", [](const httplib::Request&, httplib::Response& res) {
                    res.set_content("secret", "text/plain");
                });
            },
            std::move(tls), "https");
        engine::Log log;
        log.SetEcho(false);
        HttpClient client(log);
        client.Get(server.Url("/"), [&](const HttpResponse& r) { got = r; });
        EXPECT_TRUE(PollUntil(client, [&] { return got.has_value(); }));
    }

    ASSERT_TRUE(got.has_value());
    EXPECT_FALSE(got->ok());
    // The handshake fails before any HTTP is exchanged, so there is no status, and the handler's
    // text must not reach the body.
    EXPECT_EQ(got->status, 0);
    EXPECT_TRUE(got->body.empty());
    EXPECT_NE(got->error.find("certificate"), std::string::npos) << got->error;
}

}  // namespace
