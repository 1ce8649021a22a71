// A headless run answers the same however slowly the network answers: no game time passes
// while a request is in flight.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/driver/Driver.h"
#include "support/LocalHttpServer.h"
#include "tests/driver/driver_test_support.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// The shipped ad configuration with a rotation of its own, so a run shows whether it came.
std::string RemoteDoc() {
    const fs::path shipped = fs::path(__FILE__).parent_path() / "../../config/ads_default.json";
    json doc = json::parse(std::ifstream(shipped));
    doc["AdsSequence"]["Interstitial_Sequence"] = "UUG";
    return doc.dump();
}

// The same document at once and after a wait.
testsupport::LocalHttpServer::Routes ConfigRoutes() {
    return [doc = RemoteDoc()](httplib::Server& s) {
        s.Get("/fast.json", [doc](const httplib::Request&, httplib::Response& res) {
            res.set_content(doc, "application/json");
        });
        // Far longer than the whole run takes without a wait.
        s.Get("/slow.json", [doc](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            res.set_content(doc, "application/json");
        });
    };
}

// The answers of one run on a fresh data folder. The reminder's fire time follows the device
// clock, which starts at the real time, so it is left out.
std::vector<json> Answers(const std::string& name, const std::string& url) {
    drivertest::TempFolder folder("network-" + name);
    const fs::path settings = folder / "settings.json";
    std::ofstream(settings) << json{{"adConfigUrl", url}}.dump();
    driver::DriverOptions options;
    options.dataFolder = folder / "data";
    options.settings = settings;
    driver::Driver d(options);
    std::vector<json> answers;
    for (const char* command : {"wait 27", "state", "bot play 2 accept", "state", "events"}) {
        std::istringstream lines(d.Execute(command));
        for (std::string line; std::getline(lines, line);) {
            json answer = line.front() == '{' ? json::parse(line) : json(line);
            if (answer.contains("reminders"))
                for (json& reminder : answer["reminders"]["pending"]) reminder.erase("fireTime");
            answers.push_back(std::move(answer));
        }
    }
    return answers;
}

TEST(DriverNetwork, ASlowAnswerGivesTheSameRunAsAFastOne) {
    const testsupport::LocalHttpServer server(ConfigRoutes());
    const std::vector<json> fast = Answers("fast", server.Url("/fast.json"));
    const auto started = std::chrono::steady_clock::now();
    const std::vector<json> slow = Answers("slow", server.Url("/slow.json"));
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1400));
    ASSERT_EQ(fast.size(), slow.size());
    for (std::size_t i = 0; i < fast.size(); ++i) EXPECT_EQ(fast[i], slow[i]) << "answer " << i;
    // Both ran on the served rotation, not the built-in one.
    const std::string rotation = fast.at(1)["ads"]["Intersitial_Sequence"];
    EXPECT_EQ(std::count(rotation.begin(), rotation.end(), 'U'), 2) << rotation;
}

}  // namespace
