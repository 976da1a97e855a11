// The recording host: what it has is what a test gives it, and every call is traced.
#include "bridge/RecordingHost.h"

#include "engine/platform/Trace.h"

#include <gtest/gtest.h>

using ck::HostActivity;
using ck::RecordingHost;

namespace {

// Checks RecordingHost through the process-wide HostActivity instance and through the trace it
// writes. The fixture empties the shared trace and starts collecting before each test, then stops,
// empties it again and sets the instance to null, which selects the default host. One test covers
// which methods exist and what they answer; the other compares the trace with the host's own call
// list, which must agree.
class RecordingHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        ck::Trace::instance().clearEvents();
        ck::Trace::instance().setCollecting(true);
    }
    void TearDown() override {
        ck::Trace::instance().setCollecting(false);
        ck::Trace::instance().clearEvents();
        HostActivity::setInstance(nullptr);
    }
};

TEST_F(RecordingHostTest, IsTheDefaultAndHasNothingUntilToldSo) {
    HostActivity::setInstance(nullptr);
    auto* host = dynamic_cast<RecordingHost*>(&HostActivity::instance());
    ASSERT_NE(host, nullptr);
    for (const ck::HostMethod& m : ck::kHostMethods)
        EXPECT_FALSE(host->hasMethod(m.name, m.signature)) << m.name;
    // A method nobody added answers false and does not fail the call.
    EXPECT_FALSE(host->callBool("isConnected"));

    host->addAllMethods(true);
    for (const ck::HostMethod& m : ck::kHostMethods)
        EXPECT_TRUE(host->hasMethod(m.name, m.signature)) << m.name;
    EXPECT_TRUE(host->callBool("showStartAppFullAd"));
    // Adding the same name and signature again replaces the answer: true from addAllMethods
    // becomes false.
    host->addMethod("showStartAppFullAd", "()Z", false);
    EXPECT_FALSE(host->callBool("showStartAppFullAd"));
}

TEST_F(RecordingHostTest, TracesEveryCallFoundOrNot) {
    RecordingHost& host = RecordingHost::install();
    EXPECT_EQ(&HostActivity::instance(), &host);
    host.addMethod("showExitPop", "()V");
    host.callVoid("showExitPop");
    host.callVoid("showLoadingBar");
    host.callVoidWithString("sharePhoto", "/tmp/Saved_Image.png");
    host.callBool("isConnected");

    std::vector<nlohmann::json> events;
    // The trace is shared by the process, so events of other kinds are left out before counting.
    for (auto& e : ck::Trace::instance().events())
        if (e.value("ev", "") == "host") events.push_back(e);
    ASSERT_EQ(events.size(), 4u);
    const char* expected[][3] = {{"showExitPop", "()V", ""},
                                 {"showLoadingBar", "()V", ""},
                                 {"sharePhoto", "(Ljava/lang/String;)V", "/tmp/Saved_Image.png"},
                                 {"isConnected", "()Z", ""}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(events[i].value("method", ""), expected[i][0]);
        EXPECT_EQ(events[i].value("signature", ""), expected[i][1]);
        EXPECT_EQ(events[i].value("arg", ""), expected[i][2]);
    }
    auto calls = host.calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_TRUE(calls[0].found);
    EXPECT_FALSE(calls[1].found);
    // Calls are counted even when not found: sharePhoto was not added here, yet its count is 1.
    EXPECT_EQ(host.callCount("sharePhoto"), 1);
}

} // namespace
