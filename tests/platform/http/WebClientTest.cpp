/*
 * Runs WebClient against an HTTP server on the loopback address and checks what callers get to
 * see. A request is carried out away from the test's thread, its result goes into the queue of the
 * scene named in the call, and the completion runs when that scene steps. Tests therefore start a
 * request and then step, through StepUntil or Fetch, while WaitForHandOver stops between the two
 * stages. The /slow route holds its answer until the server's Release, which lets a test act while
 * a request is surely in flight.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <limits>
#include <stdexcept>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/engine/Scene.h"
#include "platform/http/WebClient.h"
#include "tests/platform/http/FormDecoding.h"
#include "tests/platform/http/LocalHttpServer.h"
#include "tests/platform/http/RefusingPort.h"

namespace gsd {
namespace {

using testing::FormFields;
using testing::LocalHttpServer;
using testing::RefusingPort;
using namespace std::chrono_literals;

// Guards against a hang only; the code under test answers long before.
constexpr auto HANG_GUARD = 30s;
constexpr float FRAME = 1.0f / 60.0f;

// Steps the scene until `done` holds; false if it never does.
bool StepUntil(Scene& scene, const std::function<bool()>& done) {
    // The steady clock is used because a change of the system time must neither cut the wait short
    // nor stretch it.
    const auto giveUp = std::chrono::steady_clock::now() + HANG_GUARD;
    while (std::chrono::steady_clock::now() < giveUp) {
        // Completions run inside Step, so the condition is checked after it. At least one frame
        // passes even when the condition held beforehand.
        scene.Step(FRAME);
        if (done()) return true;
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

// Waits, without stepping, until the worker has handed something to the scene's queue.
bool WaitForHandOver(Scene& scene) {
    const auto giveUp = std::chrono::steady_clock::now() + HANG_GUARD;
    // Polling the queue leaves its content in place, so a caller can look at the state where the
    // result is handed over but not yet delivered.
    while (scene.Queue().Empty()) {
        if (std::chrono::steady_clock::now() >= giveUp) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// The fields of an error report as it may really look, with every character that needs care.
std::vector<WebForm::Field> TrickyFields() {
    // The sending test and the /form route both read this list, so a field added here is checked
    // at both ends. The "plus" value matters because form decoding turns a bare '+' into a space:
    // it must travel as %2B. The "amp" value holds the two characters that separate fields and
    // names.
    return {
        {"a", "Grid Strike DuelsEn"},
        {"ms", "data-corrupted;\r\ndataLength: 6"},
        {"rec", "1.0|GameController|FireOnPosition|x§y§z"},
        {"amp", "a&b=c&&=="},
        {"sp", "  two  spaces  "},
        {"uni", "Ünïcødé 海戦 🚢"},
        {"plus", "1+1=2%"},
        {"empty", ""},
    };
}

// Sets up the server and one scene for each test. Members are destroyed in reverse order, so the
// scene goes before the server, and a client local to a test body goes before both.
class WebClientTest : public ::testing::Test {
protected:
    WebClientTest() {
        // The routes are all in place before Start, so no request can meet a half-built table.
        auto& routes = mServer.Routes();
        routes.Get("/hello", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("hello", "text/plain");
        });
        routes.Get("/fail", [](const httplib::Request&, httplib::Response& response) {
            response.status = 500;
            response.set_content("boom", "text/plain");
        });
        routes.Get("/missing", [](const httplib::Request&, httplib::Response& response) { response.status = 404; });
        routes.Get("/to-file", [](const httplib::Request&, httplib::Response& response) {
            // Sends the client to a scheme it must refuse even when a server it was allowed to ask
            // names it.
            response.set_redirect("file:///etc/passwd");
        });
        routes.Get("/to-hello", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("/hello");
        });
        routes.Get("/large", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(std::string(LARGE_BODY, 'x'), "text/plain");
        });
        // Answers 200 only when the form arrived exactly as sent: field order, names and values,
        // both by our own reading of the raw body and by the server library's parser.
        routes.Post("/form", [](const httplib::Request& request, httplib::Response& response) {
            // The first problem found is the one reported: the chain checks content type, then our
            // own decoding, and the loop after it compares only while no problem is noted.
            const std::vector<WebForm::Field> expected = TrickyFields();
            std::string problem;
            if (request.get_header_value("Content-Type") != "application/x-www-form-urlencoded")
                problem = "content type " + request.get_header_value("Content-Type");
            else if (FormFields(request.body) != expected)
                problem = "fields differ: " + request.body;
            for (const auto& [name, value] : expected)
                if (problem.empty() && request.get_param_value(name) != value) problem = "server parser differs on " + name;
            // The 422 makes the request fail for the client, and the body then tells which check
            // did not hold.
            response.status = problem.empty() ? 200 : 422;
            response.set_content(problem.empty() ? "fields match" : problem, "text/plain");
        });
        routes.Post("/echo", [](const httplib::Request& request, httplib::Response& response) {
            // Returns the content type on the first line and the body as received after it, so a
            // test can compare both in one string.
            response.set_content(request.get_header_value("Content-Type") + "\n" + request.body, "text/plain");
        });
        mServer.Hold("/slow");
        mServer.Start();
    }

    // 65536 bytes, four times the 16384 that LongLimit allows, so /large must be cut off by the
    // client.
    static constexpr std::size_t LARGE_BODY = 64 * 1024;

    LocalHttpServer mServer;
    Scene mScene;
};

// The time limit is long enough that tests not concerned with it should not meet it, while the
// body limit is small enough for /large to exceed.
WebClient::Options LongLimit() {
    WebClient::Options options;
    options.timeLimitSeconds = 30.0;
    options.maxBodyBytes = 16 * 1024;
    return options;
}

// Runs one GET to completion and returns what the completion saw.
WebResult Fetch(Scene& scene, WebClient& client, const std::string& url) {
    std::optional<WebResult> seen;
    // The handle has to live until the wait is over, since dropping it withdraws the request. That
    // is why it has a name although nothing reads it.
    WebRequest request = client.Get(url, scene.Queue(), [&](const WebResult& result) { seen = result; });
    // ASSERT_TRUE returns without a value and cannot be used in a function that returns one. After
    // a failure here the caller gets a default WebResult and goes on.
    EXPECT_TRUE(StepUntil(scene, [&] { return seen.has_value(); })) << "no answer from " << url;
    return seen.value_or(WebResult{});
}

TEST_F(WebClientTest, GetOutcomes) {
    struct Case {
        const char* label;
        std::string url;
        bool success;
        WebFailure failure;
        int status;
        std::string body;
        // A piece of text the error must contain. The empty string is found in any text, so rows
        // that expect success pass that check without a special case.
        std::string errorPart;
    };
    // Lives to the end of the test, which keeps the port bound but not listening for as long as
    // the table is run.
    const RefusingPort refusing;
    const std::string origin = "127.0.0.1:" + std::to_string(mServer.Port());
    // Failures after a response keep the status received: 302 for the refused redirect, 200 for
    // the oversized body. Where no response came the status is 0. The last address gives its
    // length, 19, because it holds a NUL: 17 characters up to the slash, then the NUL and the x.
    // Without the length the string would end at the slash and be a valid address.
    const std::vector<Case> cases = {
        {"ok", mServer.Url("/hello"), true, WebFailure::None, 200, "hello", ""},
        {"scheme in capitals", "HTTP://" + origin + "/hello", true, WebFailure::None, 200, "hello", ""},
        {"redirect followed", mServer.Url("/to-hello"), true, WebFailure::None, 200, "hello", ""},
        {"server error", mServer.Url("/fail"), false, WebFailure::HttpStatus, 500, "boom", "500"},
        {"not found", mServer.Url("/missing"), false, WebFailure::HttpStatus, 404, "", "404"},
        {"refused", refusing.Url(), false, WebFailure::Network, 0, "", "onnect"},
        {"redirect to a file", mServer.Url("/to-file"), false, WebFailure::Network, 302, "", "file"},
        {"answer too large", mServer.Url("/large"), false, WebFailure::BodyTooLarge, 200, "", "16384 bytes"},
        {"file scheme", "file:///etc/passwd", false, WebFailure::BadUrl, 0, "", "'file'"},
        {"ftp scheme", "ftp://" + origin + "/x", false, WebFailure::BadUrl, 0, "", "only http and https"},
        {"no scheme", origin + "/hello", false, WebFailure::BadUrl, 0, "", "URL"},
        {"empty", "", false, WebFailure::BadUrl, 0, "", "malformed URL"},
        {"embedded NUL", std::string("http://127.0.0.1/\0x", 19), false, WebFailure::BadUrl, 0, "", "NUL"},
    };
    WebClient client(LongLimit());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const WebResult result = Fetch(mScene, client, c.url);
        EXPECT_EQ(result.success, c.success);
        EXPECT_EQ(result.failure, c.failure);
        EXPECT_EQ(result.status, c.status);
        // For the other failures the body is left unchecked, so the table makes no promise about
        // what it holds.
        if (c.success || c.failure == WebFailure::HttpStatus) {
            EXPECT_EQ(result.body, c.body);
        }
        // Holds in both directions: a success carries no error text, and a failure must carry
        // some.
        EXPECT_EQ(result.error.empty(), c.success) << result.error;
        EXPECT_NE(result.error.find(c.errorPart), std::string::npos) << result.error;
    }
}

TEST_F(WebClientTest, PostsTheFormFieldsInOrderAndEncodedSoTheServerDecodesThemExactly) {
    WebClient client(LongLimit());
    WebForm form;
    // The structured binding copies each pair, so moving out of it is harmless and the list built
    // for this loop is the sole source of the form's fields.
    for (auto [name, value] : TrickyFields()) form.AddField(std::move(name), std::move(value));
    std::optional<WebResult> seen;
    WebRequest request = client.PostForm(mServer.Url("/form"), form, mScene.Queue(), [&](const WebResult& r) { seen = r; });
    ASSERT_TRUE(StepUntil(mScene, [&] { return seen.has_value(); }));
    EXPECT_TRUE(seen->success) << seen->status << " " << seen->body;
    EXPECT_EQ(seen->body, "fields match");
}

// The second request shows that the content type set for JSON does not stick to the client. The
// text holds '&', '%20' and non-ASCII characters, which would come back changed if it were encoded
// like a form.
TEST_F(WebClientTest, PostsJsonTextAsItIsAndAFormAfterItStillAsAForm) {
    WebClient client(LongLimit());
    const std::string json = R"({"requests":["?a=1&b=%20"],"text":"Ünïcødé \"quoted\""})";
    std::optional<WebResult> seen;
    WebRequest request =
        client.PostJson(mServer.Url("/echo"), json, mScene.Queue(), [&](const WebResult& r) { seen = r; });
    ASSERT_TRUE(StepUntil(mScene, [&] { return seen.has_value(); }));
    EXPECT_EQ(seen->body, "application/json\n" + json);

    WebForm form;
    form.AddField("a", "1");
    // Without this the wait below would end after its first step, with the JSON answer still in
    // place.
    seen.reset();
    request = client.PostForm(mServer.Url("/echo"), form, mScene.Queue(), [&](const WebResult& r) { seen = r; });
    ASSERT_TRUE(StepUntil(mScene, [&] { return seen.has_value(); }));
    EXPECT_EQ(seen->body, "application/x-www-form-urlencoded\na=1");
}

TEST_F(WebClientTest, ExceedingTheTimeLimitFails) {
    WebClient::Options options;
    // This test never calls Release, so the held request can end only through the limit. The limit
    // is also expected in the message as "0.2", without trailing zeros.
    options.timeLimitSeconds = 0.2;
    WebClient client(options);
    const WebResult result = Fetch(mScene, client, mServer.Url("/slow"));
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.failure, WebFailure::TimeLimit);
    EXPECT_NE(result.error.find("time limit of 0.2 s"), std::string::npos) << result.error;
}

TEST_F(WebClientTest, ResultArrivesOnlyWhenTheSceneStepsAndOnTheFrameThread) {
    WebClient client(LongLimit());
    int calls = 0;
    std::thread::id calledOn;
    WebRequest request = client.Get(mServer.Url("/hello"), mScene.Queue(), [&](const WebResult&) {
        ++calls;
        calledOn = std::this_thread::get_id();
    });
    // From here the result is waiting in the queue. The checks that follow show that neither the
    // completion nor the handle reacts before the scene steps.
    ASSERT_TRUE(WaitForHandOver(mScene));
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(request.IsDone());

    mScene.Step(FRAME);
    EXPECT_EQ(calls, 1);
    // Comparing with this thread's id shows that the completion ran inside Step and not on the
    // thread that did the transfer.
    EXPECT_EQ(calledOn, std::this_thread::get_id());
    ASSERT_TRUE(request.IsDone());
    EXPECT_EQ(request.Result().body, "hello");

    // A further step must not deliver the same result again.
    mScene.Step(FRAME);
    EXPECT_EQ(calls, 1);
}

// An address refused without a transfer takes the same path as an answer, so callers never have
// their completion run before the call has returned the handle.
TEST_F(WebClientTest, RefusedAddressIsAlsoReportedOnTheNextStepNotInsideTheCall) {
    WebClient client(LongLimit());
    int calls = 0;
    WebRequest request = client.Get("file:///etc/passwd", mScene.Queue(), [&](const WebResult&) { ++calls; });
    EXPECT_EQ(calls, 0);
    // One step with no wait before it is enough only because the refusal is already queued when
    // Get returns.
    mScene.Step(FRAME);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(request.Result().failure, WebFailure::BadUrl);
}

TEST_F(WebClientTest, EachSceneGetsItsOwnResults) {
    WebClient client(LongLimit());
    Scene other;
    std::optional<WebResult> here, there;
    // The two requests share a client but name different queues, so stepping mScene delivers the
    // first and stepping the other scene delivers the second.
    WebRequest a = client.Get(mServer.Url("/hello"), mScene.Queue(), [&](const WebResult& r) { here = r; });
    WebRequest b = client.Get(mServer.Url("/fail"), other.Queue(), [&](const WebResult& r) { there = r; });
    ASSERT_TRUE(StepUntil(mScene, [&] { return here.has_value(); }));
    ASSERT_TRUE(StepUntil(other, [&] { return there.has_value(); }));
    EXPECT_TRUE(here->success);
    EXPECT_EQ(there->status, 500);
}

TEST_F(WebClientTest, SlowRequestDoesNotHoldUpOthers) {
    WebClient client(LongLimit());
    bool slowAnswered = false;
    WebRequest slow = client.Get(mServer.Url("/slow"), mScene.Queue(), [&](const WebResult&) { slowAnswered = true; });
    // Makes sure the slow request has reached the server before the quick one starts; otherwise
    // the quick one might simply have come first.
    ASSERT_TRUE(mServer.WaitUntilHeld(1));
    // Fetch steps the same scene the slow request reports to, so a slow answer arriving too early
    // would show in the flag checked next.
    EXPECT_TRUE(Fetch(mScene, client, mServer.Url("/hello")).success);
    EXPECT_FALSE(slowAnswered);
    mServer.Release();
    EXPECT_TRUE(StepUntil(mScene, [&] { return slowAnswered; }));
}

TEST_F(WebClientTest, DestroyingTheClientWithARequestInFlightRunsNoCompletion) {
    auto client = std::make_unique<WebClient>(LongLimit());
    int calls = 0;
    WebRequest request = client->Get(mServer.Url("/slow"), mScene.Queue(), [&](const WebResult&) { ++calls; });
    // The client must be destroyed while the server holds the request, not before the request has
    // left.
    ASSERT_TRUE(mServer.WaitUntilHeld(1));

    client.reset();  // must not wait for the held answer
    mServer.Release();
    // These steps give a completion that was queued by mistake the chance to run and be counted.
    for (int i = 0; i < 5; ++i) mScene.Step(FRAME);

    EXPECT_EQ(calls, 0);
    // The handle outlives its client and must still be usable: it reports itself done, with
    // Cancelled as the reason, so code polling it does not wait forever.
    ASSERT_TRUE(request.IsDone());
    EXPECT_EQ(request.Result().failure, WebFailure::Cancelled);
}

TEST_F(WebClientTest, DestroyingTheClientWithAResultStillQueuedRunsNoCompletion) {
    auto client = std::make_unique<WebClient>(LongLimit());
    int calls = 0;
    WebRequest request = client->Get(mServer.Url("/hello"), mScene.Queue(), [&](const WebResult&) { ++calls; });
    // Here the transfer is over and its result is queued, a later stage than in the test before.
    // Destroying the client must still keep the completion from running, and the handle then shows
    // Cancelled, not the answer "hello".
    ASSERT_TRUE(WaitForHandOver(mScene));

    client.reset();
    mScene.Step(FRAME);

    EXPECT_EQ(calls, 0);
    EXPECT_EQ(request.Result().failure, WebFailure::Cancelled);
}

TEST_F(WebClientTest, DroppingTheHandleWithdrawsTheRequestAndTheClientCarriesOn) {
    WebClient client(LongLimit());
    int calls = 0;
    {
        // The block ends this handle's life while the server holds the request; dropping it is the
        // withdrawal under test.
        WebRequest request = client.Get(mServer.Url("/slow"), mScene.Queue(), [&](const WebResult&) { ++calls; });
        ASSERT_TRUE(mServer.WaitUntilHeld(1));
    }
    mServer.Release();
    // A second request that succeeds shows that the withdrawn one left the client working. The
    // steps inside Fetch and below would run the withdrawn completion if it were still queued.
    EXPECT_TRUE(Fetch(mScene, client, mServer.Url("/hello")).success);
    for (int i = 0; i < 5; ++i) mScene.Step(FRAME);
    EXPECT_EQ(calls, 0);
}

TEST_F(WebClientTest, CompletionMayDropItsOwnHandle) {
    WebClient client(LongLimit());
    std::string body;
    // Declared before the request is made, so that the completion can refer to the variable
    // holding its own handle.
    WebRequest request;
    request = client.Get(mServer.Url("/hello"), mScene.Queue(), [&](const WebResult& result) {
        // Replaces the handle while its completion is still running, so the client must not depend
        // on the handle until the call returns.
        request = WebRequest{};
        body = result.body;  // the result outlives the handle for the length of the call
    });
    ASSERT_TRUE(StepUntil(mScene, [&] { return !body.empty(); }));
    EXPECT_EQ(body, "hello");
}

// Waits for a request from a routine, as game code does.
class Prober : public Component {
public:
    // Takes the client by reference, so the client must still exist when the routine starts its
    // request.
    Prober(WebClient& client, std::string url) : mClient(client), mUrl(std::move(url)) {}
    std::optional<WebResult> result;
    int framesWaited = 0;

protected:
    void Start() override { StartRoutine(Probe()); }

private:
    // Passes no completion and asks the handle once a frame instead. The handle lives in the
    // routine, so destroying the routine in mid-wait drops the handle and withdraws the request.
    Routine Probe() {
        WebRequest request = mClient.Get(mUrl, GetScene().Queue());
        while (!request.IsDone()) {
            ++framesWaited;
            co_await NextFrame{};
        }
        result = request.Result();
    }

    WebClient& mClient;
    std::string mUrl;
};

TEST_F(WebClientTest, RoutineAwaitsARequest) {
    WebClient client(LongLimit());
    Prober& prober = mScene.AddComponent<Prober>(client, mServer.Url("/hello"));
    ASSERT_TRUE(StepUntil(mScene, [&] { return prober.result.has_value(); }));
    EXPECT_TRUE(prober.result->success);
    EXPECT_EQ(prober.result->body, "hello");
    // The handle becomes done only through a step of the scene, so the routine cannot find it done
    // in the frame it asked.
    EXPECT_GE(prober.framesWaited, 1);
}

TEST_F(WebClientTest, SceneDestroyedWhileItsRoutineWaitsLeavesTheClientSound) {
    WebClient client(LongLimit());
    auto scene = std::make_unique<Scene>();
    scene->AddComponent<Prober>(client, mServer.Url("/slow"));
    // This step starts the component and with it the request; without it the wait below would have
    // nothing to wait for.
    scene->Step(FRAME);
    ASSERT_TRUE(mServer.WaitUntilHeld(1));

    scene.reset();  // the routine's handle goes with it; the answer must not reach the dead queue
    mServer.Release();
    // Goes through the fixture's own scene, which shows that the client still works after one of
    // the queues it was given has gone.
    EXPECT_TRUE(Fetch(mScene, client, mServer.Url("/hello")).success);
}

TEST(WebClientOptionsTest, RefusesATimeLimitThatIsNotPositive) {
    // NaN is here because it compares false with everything: a check written as "seconds <= 0"
    // would let it through.
    for (const double seconds : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
        WebClient::Options options;
        options.timeLimitSeconds = seconds;
        EXPECT_THROW(WebClient client(options), std::invalid_argument) << seconds;
    }
}

TEST(WebFormTest, EncodesEachNameAndValueWithPercentEscapes) {
    WebForm form;
    form.AddField("s p", "a b");
    form.AddField("k", "x&y=z|§");
    form.AddField("safe", "AZaz09-._~");
    form.AddField("", "");
    // A space becomes %20 and not '+', and § becomes %C2%A7, its two UTF-8 bytes. Letters, digits
    // and - . _ ~ stay as they are. A field with empty name and value still leaves its '=', hence
    // the "&=" at the end, whereas a form without fields gives an empty string.
    EXPECT_EQ(form.Encoded(), "s%20p=a%20b&k=x%26y%3Dz%7C%C2%A7&safe=AZaz09-._~&=");
    EXPECT_EQ(WebForm{}.Encoded(), "");
}

}  // namespace
}  // namespace gsd
