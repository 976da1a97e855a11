// The real executable, headless: against tools/ad-config-server it stores the served
// configuration; with --demo-ads its trace shows the banner squeeze and an interstitial.
#include "AdTestSupport.h"
#include "support/ChildProcess.h"
#include "support/Files.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

using nlohmann::json;

namespace {

// CK_BINARY_DIR has to be defined by the build as a string; both executables are looked up
// directly below it.
const std::string kBinaryDir = CK_BINARY_DIR;

/// tools/ad-config-server, started as a child process and stopped with it.
class ConfigServerProcess {
public:
    // Starts the server and blocks until it has printed its first line. Port 0 lets the system
    // pick a free port, so that line is the only way to learn the URL.
    explicit ConfigServerProcess(const std::string& configFile) {
        const std::string exe = kBinaryDir + "/ad-config-server";
        // Checked up front so that an unbuilt tool gives a clear message instead of a failed read
        // later.
        if (::access(exe.c_str(), X_OK) != 0)
            throw std::runtime_error(exe + " is missing: build ad-config-server");
        int out[2];
        // Close-on-exec keeps both pipe ends out of other programs; the child gets the write end
        // only through passFds, as its standard output.
        if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        testsupport::ChildSpec spec;
        spec.args = {exe, "--config", configFile, "--port", "0"};
        spec.passFds = {{out[1], STDOUT_FILENO}};
        // After the start the parent gives up its own write end. While that stayed open, a child
        // that died silently would never cause an end of file, and fgets would wait forever.
        m_server = testsupport::ChildProcess(spec);
        ::close(out[1]);
        // The first line names the URL.
        FILE* in = ::fdopen(out[0], "r");
        char line[256] = {};
        if (!in || !std::fgets(line, sizeof line, in))
            throw std::runtime_error("ad-config-server printed nothing");
        // Also closes out[0], which the stream took over in fdopen.
        std::fclose(in);
        std::string text = line;
        auto at = text.find("http://");
        if (at == std::string::npos) throw std::runtime_error("unexpected first line: " + text);
        m_url = text.substr(at);
        // The URL is later put inside single quotes in a shell command, where a trailing line
        // break would become part of the argument.
        while (!m_url.empty() && (m_url.back() == '\n' || m_url.back() == '\r'))
            m_url.pop_back();
    }
    // Asks the server to end, then waits for it, so no child outlives the test.
    ~ConfigServerProcess() {
        m_server.signal(SIGTERM);
        m_server.wait();
    }
    const std::string& url() const { return m_url; }

private:
    testsupport::ChildProcess m_server;
    std::string m_url;
};

/// Runs build/cupcake-kitchen --headless with `args`; returns its exit code.
int runGame(const std::string& args, const adtest::TempDir& dir) {
    // `args` goes to the shell as it is, so callers quote their own paths and URLs. Both output
    // streams land in out.txt, which the tests print when a run fails.
    std::string cmd = "'" + kBinaryDir + "/cupcake-kitchen' --headless " + args + " >'" +
                      dir.file("out.txt") + "' 2>&1";
    int status = std::system(cmd.c_str());
    // std::system returns a wait status, not an exit code: on Linux an exit code of 1 arrives as
    // 256. -1 stands for any end other than a normal exit.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Expects one JSON document per line and skips empty lines. A missing file gives an empty list,
// and a line that does not parse is kept as a discarded value instead of throwing here.
std::vector<json> readTrace(const std::string& path) {
    std::vector<json> events;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) events.push_back(json::parse(line, nullptr, false));
    return events;
}

using testsupport::readFile;

TEST(AdHeadless, StoresTheConfigurationServedByTheTool) {
    adtest::TempDir dir;
    {
        // The inner scope closes the file, and so flushes it, before the server is started on it.
        std::ofstream config(dir.file("ads.json"));
        config << adtest::reply({{"adTimer", "45"},
                                 {"bannerAdSequence", adtest::entries({"ADMOB", "STARTAPP"})},
                                 {"intertialAdSequence", adtest::entries({"STARTAPP"})},
                                 {"rewardedAdSequence", adtest::entries({"ADMOB"})}});
    }
    ConfigServerProcess server(dir.file("ads.json"));
    // The run ends by itself through --quit-after, and --data-dir puts settings.json into the
    // temporary directory, where it is read back below.
    int code = runGame("--ad-config-url '" + server.url() + "' --quit-after 2 --data-dir '" +
                           dir.file("data") + "'",
                       dir);
    ASSERT_EQ(code, 0) << readFile(dir.file("out.txt"));
    std::string out = readFile(dir.file("out.txt"));
    EXPECT_NE(out.find("Succeeded"), std::string::npos) << out;

    // Parsing does not throw, so a missing or broken file shows up as a non-object in the next
    // check.
    json settings = json::parse(readFile(dir.file("data/settings.json")), nullptr, false);
    ASSERT_TRUE(settings.is_object());
    // Each setting is an object with its content under "value". An unknown key gives null, which
    // fails the comparison instead of being inserted.
    auto value = [&](const char* key) {
        return settings.contains(key) ? settings[key]["value"] : json();
    };
    EXPECT_EQ(value("AD_SHOW_COUNTER"), 45);
    // A stored list is a counter plus entries numbered from 1: two names give _counter 2, _1 and
    // _2.
    EXPECT_EQ(value("bannerAdSequence_counter"), 2);
    EXPECT_EQ(value("bannerAdSequence_1"), "ADMOB");
    EXPECT_EQ(value("bannerAdSequence_2"), "STARTAPP");
    EXPECT_EQ(value("intertialAdSequence_counter"), 1);
    EXPECT_EQ(value("intertialAdSequence_1"), "STARTAPP");
    // The served key is "rewardedAdSequence", but the stored one begins with "rewardAdSequence".
    EXPECT_EQ(value("rewardAdSequence_counter"), 1);
    EXPECT_EQ(value("rewardAdSequence_1"), "ADMOB");
}

TEST(AdHeadless, DemoAdsSqueezeTheViewAndShowAnInterstitialInLevel1) {
    adtest::TempDir dir;
    adtest::ConfigServer service; // answers 500: the built-in configuration stays
    {
        std::ofstream replay(dir.file("demo.txt"));
        // The script waits for scenes by name and then some time more, so that the banner and its
        // animation are done before a snapshot. The first tap leads from the main screen to
        // level_1, the second closes the full-screen ad, and "quit" lets runGame return.
        replay << "until-scene Main_Screen\n"
                  "wait 2.5\n"
                  "snapshot main\n"
                  "down 562 107\n"
                  "up 562 107\n"
                  "until-scene level_1\n"
                  "wait 1.5\n"
                  "snapshot level\n"
                  "down 100 500\n"
                  "up 100 500\n"
                  "wait 0.1\n"
                  "snapshot closed\n"
                  "quit\n";
    }
    int code = runGame("--demo-ads --ad-config-url '" + service.url() + "' --replay '" +
                           dir.file("demo.txt") + "' --trace '" + dir.file("trace.jsonl") + "'",
                       dir);
    ASSERT_EQ(code, 0) << readFile(dir.file("out.txt"));
    auto trace = readTrace(dir.file("trace.jsonl"));

    bool squeezed = false, levelEntered = false, interstitial = false;
    std::map<std::string, json> snapshots;
    for (const json& e : trace) {
        std::string ev = e.value("ev", "");
        // Only a ratio below 1.0 counts, so storing the unsqueezed 1.0 does not pass as a squeeze.
        if (ev == "setting" && e.value("key", "") == "AdScaleRatio" && e["value"].is_number() &&
            e["value"].get<double>() < 1.0)
            squeezed = true;
        if (ev == "scene" && e.value("name", "") == "level_1") levelEntered = true;
        // Depends on the trace being in time order: an ad shown before the level was entered does
        // not count.
        if (ev == "ad" && levelEntered && e.value("call", "") == "show") interstitial = true;
        if (ev == "snapshot") snapshots[e.value("label", "")] = e["nodes"];
    }
    EXPECT_TRUE(squeezed) << "the demo banner lowers AdScaleRatio";
    EXPECT_TRUE(interstitial) << "an interstitial is shown once Level 1 asks for one";

    // The first node of a snapshot is taken as its root. A label that was never traced gives null,
    // which the ASSERT below catches for "main".
    auto root = [&](const char* label) -> json {
        const json& nodes = snapshots[label];
        return nodes.is_array() && !nodes.empty() ? nodes[0] : nodes;
    };
    // Looks at direct children only and answers null when none has the name.
    auto child = [](const json& node, const std::string& name) -> json {
        for (const json& c : node.value("children", json::array()))
            if (c.value("name", "") == name) return c;
        return json();
    };
    ASSERT_FALSE(root("main").is_null());
    // A banner 64 high on a view 640 high leaves 1 - 64/640 = 0.9. The default of 1.0 makes a node
    // without "scaleY" fail the check.
    EXPECT_NEAR(root("main").value("scaleY", 1.0), 1.0 - 64.0 / 640.0, 1e-4);
    EXPECT_FALSE(child(root("main"), "demoAdBanner").is_null());
    EXPECT_NEAR(root("level").value("scaleY", 1.0), 0.9, 1e-4) << "the next scene starts squeezed";
    EXPECT_FALSE(child(root("level"), "demoAdBanner").is_null())
        << "the banner follows into the next scene";
    EXPECT_FALSE(child(root("level"), "demoAdFull").is_null());
    // Null here means that the ad is gone, not that the snapshot is: without a "closed" snapshot
    // the root would be null, and value() throws on that.
    EXPECT_TRUE(child(root("closed"), "demoAdFull").is_null()) << "a tap closes the test ad";
}

} // namespace
