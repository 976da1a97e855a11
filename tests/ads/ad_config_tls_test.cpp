// The configuration request over HTTPS to a loopback TLS server: used when the certificate is
// trusted through "ad-config-ca-file", refused (and nothing changed) when it is not.
#include "AdTestSupport.h"

#include "engine/platform/LaunchOptions.h"
#include "engine/platform/SettingsStore.h"
#include "engine/platform/WallClock.h"

#include <gtest/gtest.h>

namespace {

// One settings singleton serves the tests and the ad layer alike, so values left by one test would
// reach the next; SetUp and TearDown both clear it.
ck::SettingsStore& store() {
    return ck::SettingsStore::instance();
}

/// A self-signed certificate made by the openssl tool: `san` is its subjectAltName.
struct Certificate {
    std::string cert, key;
};

// Runs openssl once and returns the paths of the two files it wrote. `name` must be unique within
// `dir`, or an earlier pair is overwritten, and the paths are good only as long as `dir` lives.
Certificate makeCertificate(const adtest::TempDir& dir, const std::string& name,
                            const std::string& san) {
    Certificate c{dir.file(name + ".crt"), dir.file(name + ".key")};
    // Every path is our own temporary one; nothing here comes from outside the test.
    std::string cmd =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
        "-subj /CN=ck-ads-test -addext 'subjectAltName=" +
        san + "' -keyout '" + c.key + "' -out '" + c.cert + "' >/dev/null 2>&1";
    // The command's output is discarded, so this exception is the only sign of a missing or
    // failing tool.
    if (std::system(cmd.c_str()) != 0)
        throw std::runtime_error("openssl could not make a certificate");
    return c;
}

class AdConfigTls : public ::testing::Test {
protected:
    // The old ad layer goes first and none is created here: start() or the test does that, once
    // the stored values, the clock and the launch options are in place.
    void SetUp() override {
        AdNetwork::destroyInstance();
        store().clear();
        store().open(dir.file("settings.json"));
        // 45 differs from the served 12, so a reply that was used and one that was refused leave
        // different values.
        store().setInt("AD_SHOW_COUNTER", 45);
        // On disk as well, because UntrustedPeersChangeNothing clears the store and opens this
        // same file again for each case.
        store().flush();
        ck::setWallClock([] { return int64_t(1'800'000'000); });
        server = std::make_unique<adtest::ConfigServer>(
            std::make_unique<httplib::SSLServer>(good.cert.c_str(), good.key.c_str()));
        server->answer(200, adtest::reply({{"adTimer", "12"},
                                           {"bannerAdSequence", adtest::entries({"STARTAPP"})}}));
        ck::LaunchOptions::instance().clear();
        ck::LaunchOptions::instance().set("ad-config-url", server->url("https"));
    }
    void TearDown() override {
        AdNetwork::destroyInstance();
        server.reset();
        ck::LaunchOptions::instance().clear();
        store().clear();
        ck::setWallClock({});
    }

    // Captures from before the instance is created until the request has settled, so the result is
    // the whole output and can be compared exactly.
    std::string start() {
        testing::internal::CaptureStdout();
        AdNetwork::getInstance();
        adtest::settle();
        return testing::internal::GetCapturedStdout();
    }

    adtest::TempDir dir;
    // Must stay below `dir`: members are initialised in declaration order, and this one writes its
    // files there.
    Certificate good = makeCertificate(dir, "good", "IP:127.0.0.1");
    std::unique_ptr<adtest::ConfigServer> server;
};

TEST_F(AdConfigTls, TrustedCertificateTheReplyIsUsed) {
    // A self-signed certificate is its own issuer, so the file the server presents also serves as
    // the CA file.
    ck::LaunchOptions::instance().set("ad-config-ca-file", good.cert);
    EXPECT_EQ(start(), "Succeeded\n");
    ASSERT_EQ(server->received().size(), 1u);
    EXPECT_EQ(AD_SHOW_COUNTER, 12);
    EXPECT_EQ(bannerAdSequence, adtest::Names{"STARTAPP"});
    EXPECT_EQ(store().getInt("AD_SHOW_COUNTER"), 12);
}

TEST_F(AdConfigTls, UntrustedPeersChangeNothing) {
    Certificate other = makeCertificate(dir, "other", "IP:127.0.0.1");
    Certificate wrongName = makeCertificate(dir, "wrong", "DNS:ads.example.org");
    struct Case {
        const char* name;
        std::string caFile; // empty: the system's trust store
        // Null keeps the server already running, which presents `good`; otherwise this one takes
        // its place.
        std::unique_ptr<httplib::Server> server;
    };
    // Each row fails for one reason. `other` carries the right address but was not used to sign
    // the peer's certificate; `wrongName` is trusted as its own issuer, yet names a DNS host while
    // the connection goes to 127.0.0.1.
    Case cases[] = {
        {"system_store_does_not_know_it", "", nullptr},
        {"another_self_signed_certificate", other.cert, nullptr},
        {"trusted_but_for_another_name", wrongName.cert,
         std::make_unique<httplib::SSLServer>(wrongName.cert.c_str(), wrongName.key.c_str())},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.server) {
            // The fixture's server is gone after this, so a row that relies on `good` has to come
            // before a row with its own server.
            server = std::make_unique<adtest::ConfigServer>(std::move(c.server));
            server->answer(200, adtest::reply({{"adTimer", "12"}}));
            ck::LaunchOptions::instance().set("ad-config-url", server->url("https"));
        }
        ck::LaunchOptions::instance().set("ad-config-ca-file", c.caFile);
        AdNetwork::destroyInstance();
        store().clear();
        store().open(dir.file("settings.json"));
        testing::internal::CaptureStdout();
        AdNetwork::getInstance();
        // Taken after creation, so anything the ad layer stores while starting is on both sides of
        // the comparison and only the effect of the request could differ.
        const auto before = store().values();
        adtest::settle();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed\n");
        EXPECT_EQ(store().values(), before);
        EXPECT_EQ(AD_SHOW_COUNTER, 45);
        EXPECT_EQ(bannerAdSequence, (adtest::Names{"APPLOVIN", "ADMOB"}));
        // Verification belongs to the TLS handshake, which ends before any HTTP is sent.
        EXPECT_TRUE(server->received().empty()) << "no request reaches an unverified peer";
    }
}

} // namespace
