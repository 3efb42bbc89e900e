// OSC remote control: the address space with replies caught on a loopback
// port, listings in bundles, identity, the port search, malformed input, a
// real UDP round trip and the replay of the fuzzer's seed corpus.
#include "CodecOSCPacket.h"
#include "OscLoopback.h"
#include "TestEffect.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace
{
using juce::OSCMessage;
using juce::String;

// Non-finite floats used as an index, a value and a port in the malformed cases. Each is expected
// to leave the effect unchanged and get no reply.
constexpr float qnan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// A message gives its address pattern and a bundle gives the literal "#bundle", so the
// expected-reply columns of the case tables can name either kind of packet with one string.
String addressOf (const juce::OSCBundle::Element& e)
{
    return e.isMessage() ? e.getMessage().getAddressPattern().toString() : String ("#bundle");
}

// True when the port is held by some socket (a bind without reuse fails).
bool isPortTaken (int port)
{
    // The probe is a local that closes on return, so the check itself never leaves the port held.
    juce::DatagramSocket probe (false);
    // Reuse is switched off before the bind. A socket that allows reuse could otherwise bind
    // beside a holder that also allows it, and the port would wrongly be reported as free.
    probe.setEnablePortReuse (false);
    return ! probe.bindToPort (port);
}

bool inSearchRange (int port)
{
    // The range is half-open: with base B and count N, B is inside and B + N is not. The test
    // comments below give 1123 as the base the search starts from.
    return port >= CodecOSC::defaultBasePort && port < CodecOSC::defaultBasePort + CodecOSC::portSearchCount;
}

// Holds every piece of effect state an OSC message could change: parameter values, the set
// counter, the current parameter, the stored reply target, the identity and the highlight flag.
// Equal snapshots from before and after a delivery show that the message changed nothing.
struct Snapshot
{
    std::vector<float> values;
    int setCount;
    int currentParameter;
    String remoteHost;
    int remotePort;
    String uuid;
    bool highlight;

    // Atomic members are read with load(). The host, port and uuid are plain reads, and every
    // delivery in these tests runs on the calling thread before the snapshot is taken.
    explicit Snapshot (TestEffect& e)
        : setCount (e.setCount.load()),
          currentParameter (e.currentParameter.load()),
          remoteHost (e.remoteHost),
          remotePort (e.remotePort),
          uuid (e.uuid),
          highlight (e.oscHighlight.load())
    {
        // The vector is sized by e.n, so snapshots of effects with different parameter counts
        // never compare equal.
        for (int i = 0; i < e.n; ++i)
            values.push_back (e.values[(size_t) i].load());
    }

    // setCount takes part in the comparison, so a message that writes a parameter back with its
    // old value still makes the snapshots differ.
    bool operator== (const Snapshot& o) const
    {
        return values == o.values && setCount == o.setCount && currentParameter == o.currentParameter
            && remoteHost == o.remoteHost && remotePort == o.remotePort && uuid == o.uuid && highlight == o.highlight;
    }
};

class OscTest : public ::testing::Test
{
public:
    // Indices run from 0 to 15, so 16 is the first index out of range in the malformed cases.
    static constexpr int numParameters = 16;

    // A message naming the capture as the reply target, plus extra arguments.
    template <typename... Extra>
    OSCMessage toCapture (const char* address, Extra... extra)
    {
        // The host goes first and the port second, as a float, matching the order and types the
        // handlers read for a reply target. Extra arguments are then appended, each wrapped in
        // OSCArgument, so int, float and String values become int32, float32 and string tags.
        OSCMessage m (address);
        m.addString (osc_loopback::host);
        m.addFloat32 ((float) capture.port);
        (m.addArgument (juce::OSCArgument (extra)), ...);
        return m;
    }

    // Calls the effect's receiver callback directly on the test thread, so handling is finished
    // when this returns. Replies still travel over UDP to the capture.
    void deliver (const OSCMessage& m) { effect.oscMessageReceived (m); }

    // Stores the capture as target through an answered isAlive, then forgets the answer.
    void storeCaptureAsTarget()
    {
        // isAlive both stores the target and answers. Waiting for that answer before clearing
        // keeps it from arriving late and being taken for the reply to the next request.
        deliver (toCapture ("/VoktTools/isAlive"));
        ASSERT_TRUE (capture.waitForPackets (1));
        capture.clear();
    }

    // Replies keep their order on loopback: a request answered now must give
    // the first packet, or something was sent before it.
    void expectNoReplySoFar()
    {
        // The flag is forced on only so the probe gets answered even in tests that switched OSC
        // off, then set back before any later delivery. The probe also re-stores the capture as
        // the target, which resets any host or port the test stored.
        const bool wasOn = effect.oscOn;
        effect.oscOn = true;
        deliver (toCapture ("/VoktTools/isAlive"));
        effect.oscOn = wasOn;
        // Only the front packet is checked. The wait may return as soon as one packet is there, so
        // later packets are not reliably present yet.
        ASSERT_TRUE (capture.waitForPackets (1));
        const auto packets = capture.packets();
        EXPECT_EQ (addressOf (packets.front()), "/VoktTools/alive") << "an unexpected reply was sent";
        capture.clear();
    }

    const OSCMessage& firstReply()
    {
        // Calling this twice without clear() returns the same first packet both times, because the
        // capture keeps everything until it is cleared.
        EXPECT_TRUE (capture.waitForPackets (1));
        // The returned reference points into this member vector, so it stays valid until the next
        // call. A local copy would die on return.
        replies = capture.packets();
        if (replies.empty() || ! replies.front().isMessage())
        {
            ADD_FAILURE() << "no reply message";
            static const OSCMessage none ("/none");
            // The placeholder is static so the function never returns a dangling reference after
            // the failure has been recorded.
            return none;
        }
        return replies.front().getMessage();
    }

    // The fixture is rebuilt for each test, so each test starts with a fresh effect and a capture
    // on a new port the OS chose.
    TestEffect effect { numParameters, false };
    ReplyCapture capture;
    std::vector<juce::OSCBundle::Element> replies;
};
} // namespace

//==============================================================================
TEST_F (OscTest, EveryAddressIsAnsweredOrActsAsDescribed)
{
    // message takes the fixture because toCapture needs the capture's port, which is known only at
    // run time. replyArguments is checked only when the reply is a message, since bundles are
    // matched by "#bundle" alone.
    struct Case
    {
        std::function<OSCMessage (OscTest&)> message;
        const char* reply;  // nullptr: none
        int replyArguments;
        std::function<void (TestEffect&)> check;
    };
    // Read before the loop so the sameUUID case compares against the identity from before that
    // case. The isSameUUID case reads t.effect.uuid only when its message is built.
    const String oldUuid = effect.uuid;
    const Case cases[] = {
        { [] (OscTest& t) { return t.toCapture ("/VoktTools/isAlive"); }, "/VoktTools/alive", 5, nullptr },
        { [] (OscTest& t) { return t.toCapture ("/VoktTools/getPluginInfos"); }, "/VoktTools/sendPluginInfos", 6, nullptr },
        { [] (OscTest& t) { return t.toCapture ("/VoktTools/getAllParameters"); }, "#bundle", 0, nullptr },
        { [] (OscTest& t) { return t.toCapture ("/VoktTools/getAllParametersValues"); }, "#bundle", 0, nullptr },
        { [] (OscTest&) { return OSCMessage ("/VoktTools/updateParameterValue", 12.0f, 0.25f); }, nullptr, 0,
          [] (TestEffect& e) { EXPECT_FLOAT_EQ (e.values[12].load(), 0.25f); EXPECT_EQ (e.currentParameter.load(), 12); } },
        { [] (OscTest& t) { return t.toCapture ("/VoktTools/getParameterValues", 1); }, "/VoktTools/sendParameterValues", 5, nullptr },
        { [] (OscTest&) { return OSCMessage ("/VoktTools/updateParameter7", 0.75f); }, nullptr, 0,
          [] (TestEffect& e) { EXPECT_FLOAT_EQ (e.values[7].load(), 0.75f); EXPECT_EQ (e.currentParameter.load(), 7); } },
        { [] (OscTest&) { return OSCMessage ("/VoktTools/getParameterValue", 1.0f); }, "/VoktTools/sendParameterValue", 1, nullptr },
        { [] (OscTest&) { return OSCMessage ("/VoktTools/getParameterText", 1.0f); }, "/VoktTools/sendParameterText", 1, nullptr },
        { [] (OscTest&) { return OSCMessage ("/VoktTools/getParameterName", 1.0f); }, "/VoktTools/sendParameterName", 1, nullptr },
        { [] (OscTest& t) { return t.toCapture ("/VoktTools/isSameUUID", t.effect.uuid); }, "/VoktTools/sameUUID", 0, nullptr },
        { [] (OscTest&) { return OSCMessage ("/VoktTools/sameUUID"); }, nullptr, 0,
          [oldUuid] (TestEffect& e) { EXPECT_NE (e.uuid, oldUuid); EXPECT_EQ (e.uuid.length(), 32); } },
        { [] (OscTest&) { return OSCMessage ("/VoktTools/identify"); }, nullptr, 0,
          [] (TestEffect& e) { EXPECT_TRUE (e.oscHighlight.load()); } },
    };

    // Stored once up front: requests that carry no host and port, such as getParameterValue, reply
    // to the stored target.
    storeCaptureAsTarget();
    for (const auto& c : cases)
    {
        const auto m = c.message (*this);
        SCOPED_TRACE (m.getAddressPattern().toString().toStdString());
        deliver (m);
        if (c.reply != nullptr)
        {
            ASSERT_TRUE (capture.waitForPackets (1));
            const auto packets = capture.packets();
            EXPECT_EQ (addressOf (packets.front()), c.reply);
            if (packets.front().isMessage())
            {
                EXPECT_EQ (packets.front().getMessage().size(), c.replyArguments);
            }
            capture.clear();
        }
        else
        {
            // Besides checking for silence, this re-stores the capture as the target, so later
            // cases that rely on the stored target still reach it.
            expectNoReplySoFar();
        }
        // Delivery is synchronous, so the effect's state already reflects the message when the
        // check runs.
        if (c.check)
            c.check (effect);
    }
}

TEST_F (OscTest, ReplyArgumentsComeFromTheEffect)
{
    // Set before the request so the reply's value and text arguments come from this stored value,
    // which the effect formats as "0.25".
    effect.values[1].store (0.25f);
    storeCaptureAsTarget();

    deliver (toCapture ("/VoktTools/getParameterValues", 1));
    {
        const auto& r = firstReply();
        ASSERT_EQ (r.size(), 5);
        // The reply layout is local IP, local port as float32, index as int32, value as float32
        // and value text as string.
        EXPECT_EQ (r[0].getString(), effect.getLocalIP());
        EXPECT_EQ (r[1].getFloat32(), (float) effect.localPort);
        EXPECT_EQ (r[2].getInt32(), 1);
        EXPECT_FLOAT_EQ (r[3].getFloat32(), 0.25f);
        EXPECT_EQ (r[4].getString(), "0.25");
    }
    capture.clear();

    deliver (OSCMessage ("/VoktTools/getParameterValue", 1.9f));  // truncated to 1
    EXPECT_FLOAT_EQ (firstReply()[0].getFloat32(), 0.25f);
    capture.clear();
    deliver (OSCMessage ("/VoktTools/getParameterText", 1.0f));
    EXPECT_EQ (firstReply()[0].getString(), "0.25");
    capture.clear();
    deliver (OSCMessage ("/VoktTools/getParameterName", 2.0f));
    // "Mode" is the name of parameter 2, as the DetailsOfKnownParameters table also expects.
    EXPECT_EQ (firstReply()[0].getString(), "Mode");
    capture.clear();

    deliver (toCapture ("/VoktTools/getPluginInfos"));
    {
        const auto& r = firstReply();
        ASSERT_EQ (r.size(), 6);
        // Arguments 0 and 1 are the same address pair as in the other replies. Here only the
        // identity and the three descriptive strings are compared with the effect's getters.
        EXPECT_EQ (r[2].getString(), effect.uuid);
        EXPECT_EQ (r[3].getString(), effect.getPluginType());
        EXPECT_EQ (r[4].getString(), effect.getHostName());
        EXPECT_EQ (r[5].getString(), effect.getTrackName());
    }
}

TEST_F (OscTest, IsAliveStoresTheTargetAndSendAliveReusesIt)
{
    OSCMessage m ("/VoktTools/isAlive");
    m.addString (osc_loopback::host);
    m.addFloat32 ((float) capture.port + 0.75f);  // truncated toward zero
    deliver (m);

    // The stored port equals capture.port, so the 0.75 was dropped. A port of at most 65535 plus
    // 0.75 needs about 18 significant bits, which a float holds exactly, so the truncation sees
    // exactly port + 0.75.
    EXPECT_EQ (effect.remoteHost, osc_loopback::host);
    EXPECT_EQ (effect.remotePort, capture.port);
    {
        const auto& r = firstReply();
        ASSERT_EQ (r.getAddressPattern().toString(), "/VoktTools/alive");
        ASSERT_EQ (r.size(), 5);
        EXPECT_EQ (r[0].getString(), effect.getLocalIP());
        EXPECT_EQ (r[1].getFloat32(), (float) effect.localPort);
        EXPECT_EQ (r[2].getString(), effect.uuid);
        EXPECT_EQ (r[3].getString(), effect.getName());
        EXPECT_EQ (r[4].getFloat32(), (float) numParameters);
    }
    capture.clear();

    // sendAlive sends unprompted to the stored target. Its reply has 4 arguments, against 5 for
    // the answer to isAlive, so the two forms can be told apart by size.
    effect.sendAlive();
    {
        const auto& r = firstReply();
        EXPECT_EQ (r.getAddressPattern().toString(), "/VoktTools/alive");
        EXPECT_EQ (r.size(), 4);
    }
    capture.clear();

    // With OSC off, sendAlive must send nothing. expectNoReplySoFar switches OSC on only for its
    // own probe.
    effect.setOSCOn (false);
    effect.sendAlive();
    expectNoReplySoFar();
}

TEST_F (OscTest, WildcardsAndPrefixesFollowTheOrderOfPrecedence)
{
    struct Case
    {
        const char* pattern;
        std::function<void (OSCMessage&, OscTest&)> arguments;
        const char* reply;          // first reply address, nullptr for none
        int changedParameter;       // -1 for none
    };
    // Appends the reply target, so patterns that reach a request handler have somewhere to send
    // their answer.
    auto hostPort = [] (OSCMessage& m, OscTest& t)
    {
        m.addString (osc_loopback::host);
        m.addFloat32 ((float) t.capture.port);
    };
    const Case cases[] = {
        { "/VoktTools/*", hostPort, "/VoktTools/alive", -1 },
        { "/VoktTools/get*", hostPort, "/VoktTools/sendPluginInfos", -1 },
        { "/VoktTools/getAllParameters*", hostPort, "#bundle", -1 },
        // Row 5 before the prefix row: parameter 1, not parameter 0.
        { "/VoktTools/updateParameterValue", [] (OSCMessage& m, OscTest&) { m.addFloat32 (1.0f); m.addFloat32 (0.25f); }, nullptr, 1 },
        { "/VoktTools/updateParameter*", [] (OSCMessage& m, OscTest&) { m.addFloat32 (1.0f); m.addFloat32 (0.25f); }, nullptr, 1 },
        // The bare prefix addresses parameter 0.
        { "/VoktTools/updateParameter", [] (OSCMessage& m, OscTest&) { m.addFloat32 (0.25f); }, nullptr, 0 },
        { "/VoktTools/updateParameter015", [] (OSCMessage& m, OscTest&) { m.addFloat32 (0.25f); }, nullptr, 15 },
        { "/VoktTools/getParameter*", [hostPort] (OSCMessage& m, OscTest& t) { hostPort (m, t); m.addInt32 (2); }, "/VoktTools/sendParameterValues", -1 },
        { "/VoktTools/getParameter{Text,Name}", [] (OSCMessage& m, OscTest&) { m.addFloat32 (2.0f); }, "/VoktTools/sendParameterText", -1 },
        { "/VoktTools/*UUID", [hostPort] (OSCMessage& m, OscTest& t) { hostPort (m, t); m.addString (t.effect.uuid); }, "/VoktTools/sameUUID", -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.pattern);
        // Each round resets the three watched parameters to 0.5, so the single one at 0.25
        // afterwards is the one the case wrote. changedParameter -1 expects all three to stay at
        // 0.5.
        effect.values[0].store (0.5f);
        effect.values[1].store (0.5f);
        effect.values[15].store (0.5f);
        storeCaptureAsTarget();

        OSCMessage m (c.pattern);
        c.arguments (m, *this);
        deliver (m);

        if (c.reply != nullptr)
        {
            ASSERT_TRUE (capture.waitForPackets (1));
            EXPECT_EQ (addressOf (capture.packets().front()), c.reply);
            capture.clear();
        }
        else
        {
            expectNoReplySoFar();
        }
        // Only indices 0, 1 and 15 are checked, because those are the only ones the table names:
        // the bare prefix, the explicit index 1 and the zero-padded "015".
        for (int i : { 0, 1, 15 })
            EXPECT_FLOAT_EQ (effect.values[(size_t) i].load(), i == c.changedParameter ? 0.25f : 0.5f) << "parameter " << i;
    }

    // The flag is cleared first so that true afterwards comes from this delivery. "?" matches any
    // one character, so "?dentify" reaches identify.
    effect.oscHighlight.store (false);
    deliver (OSCMessage ("/VoktTools/?dentify"));
    EXPECT_TRUE (effect.oscHighlight.load());
}

//==============================================================================
TEST (OscListing, BundlesOfAtMostFortyParametersEachAfterItsHeader)
{
    // Batches hold at most 40 parameters. For example, 163 = 4 × 40 + 3 gives five bundles, and 0
    // parameters still gives one bundle holding only its header.
    const struct
    {
        int count;
        std::vector<int> batches;
    } cases[] = {
        { 0, { 0 } }, { 1, { 1 } }, { 40, { 40 } }, { 41, { 40, 1 } }, { 163, { 40, 40, 40, 40, 3 } },
    };

    for (const auto& c : cases)
    {
        for (const bool details : { true, false })
        {
            SCOPED_TRACE (testing::Message() << c.count << " parameters, " << (details ? "details" : "values"));
            // A fresh effect and capture for each combination, so no packets or counts carry over
            // between runs.
            TestEffect effect (c.count, false);
            ReplyCapture capture;
            OSCMessage request (details ? "/VoktTools/getAllParameters" : "/VoktTools/getAllParametersValues");
            request.addString (osc_loopback::host);
            request.addFloat32 ((float) capture.port);
            effect.oscMessageReceived (request);

            ASSERT_TRUE (capture.waitForPackets (c.batches.size()));
            // A fixed time: no further bundle may come.
            ASSERT_TRUE (! capture.waitForPackets (c.batches.size() + 1, 50)) << "too many bundles";
            // The first of the two waits must succeed and the 50 ms one for an extra packet must
            // fail, so the vector holds exactly one packet per expected batch.
            const auto packets = capture.packets();

            int next = 0;
            for (size_t b = 0; b < c.batches.size(); ++b)
            {
                ASSERT_TRUE (packets[b].isBundle());
                const auto& bundle = packets[b].getBundle();
                // Each bundle holds its header plus one message per parameter, so its size is the
                // batch size plus 1.
                ASSERT_EQ (bundle.size(), c.batches[b] + 1);

                const auto& header = bundle[0].getMessage();
                EXPECT_EQ (header.getAddressPattern().toString(), "/VoktTools/sendAllParametersHeader");
                ASSERT_EQ (header.size(), 2);
                EXPECT_EQ (header[0].getString(), effect.getLocalIP());
                EXPECT_EQ (header[1].getFloat32(), (float) effect.localPort);

                // next runs across bundles, so indices continue from one bundle to the next. With
                // 41 parameters, the second bundle's only message carries index 40.
                for (int k = 1; k < bundle.size(); ++k, ++next)
                {
                    const auto& m = bundle[k].getMessage();
                    EXPECT_EQ (m[0].getFloat32(), (float) next);
                    if (details)
                    {
                        EXPECT_EQ (m.getAddressPattern().toString(), "/VoktTools/sendParameters");
                        ASSERT_EQ (m.size(), 7);
                        EXPECT_EQ (m[1].getString(), effect.getIndexedParameterName (next));
                        // Argument types are mixed: the discrete flag is an int32 of 1 or 0, while
                        // visibility is a float32 of 1.0 or 0.0 and the step count is a float32.
                        EXPECT_EQ (m[2].getInt32(), effect.getIndexedParameterDiscrete (next) ? 1 : 0);
                        EXPECT_EQ (m[3].getFloat32(), (float) effect.getIndexedParameterNumSteps (next));
                        EXPECT_EQ (m[4].getFloat32(), effect.getIndexedParameter (next));
                        EXPECT_EQ (m[5].getString(), effect.getIndexedParameterText (next));
                        EXPECT_EQ (m[6].getFloat32(), effect.getParameterVisibility (next) ? 1.0f : 0.0f);
                    }
                    else
                    {
                        EXPECT_EQ (m.getAddressPattern().toString(), "/VoktTools/sendParameterValue");
                        ASSERT_EQ (m.size(), 2);
                        EXPECT_EQ (m[1].getFloat32(), effect.getIndexedParameter (next));
                    }
                }
            }
            // Each message's index was checked against next, so reaching count shows the indices
            // ran from 0 to count - 1 with none skipped or repeated.
            EXPECT_EQ (next, c.count);
        }
    }
}

TEST (OscListing, DetailsOfKnownParameters)
{
    TestEffect effect (8, false);
    ReplyCapture capture;
    OSCMessage request ("/VoktTools/getAllParameters", String (osc_loopback::host), (float) capture.port);
    effect.oscMessageReceived (request);
    ASSERT_TRUE (capture.waitForPackets (1));
    const auto packets = capture.packets();
    ASSERT_TRUE (packets.front().isBundle());
    const auto& bundle = packets.front().getBundle();
    // 8 parameters plus the header make 9 elements. The +1 below skips the header at element 0.
    ASSERT_EQ (bundle.size(), 9);

    const struct
    {
        int index;
        const char* name;
        int discrete;
        float steps;
        const char* text;
        float visible;
    } expected[] = {
        { 0, "Gain", 0, 1024.0f, "1.00", 1.0f },
        { 2, "Mode", 1, 5.0f, "0.50", 1.0f },
        { 4, "Preset", 1, 16.0f, "0.50", 0.0f },
        { 5, "Agit Speed 1", 0, 1024.0f, "0.50", 0.0f },
    };
    for (const auto& e : expected)
    {
        const auto& m = bundle[e.index + 1].getMessage();
        EXPECT_EQ (m[1].getString(), e.name);
        EXPECT_EQ (m[2].getInt32(), e.discrete);
        EXPECT_EQ (m[3].getFloat32(), e.steps);
        EXPECT_EQ (m[5].getString(), e.text);
        EXPECT_EQ (m[6].getFloat32(), e.visible);
    }
}

//==============================================================================
TEST_F (OscTest, UuidIsMatchedInEitherCase)
{
    // The upper-cased uuid still gets a sameUUID reply, so the comparison ignores case. That reply
    // carries no arguments.
    deliver (toCapture ("/VoktTools/isSameUUID", effect.uuid.toUpperCase()));
    EXPECT_EQ (firstReply().getAddressPattern().toString(), "/VoktTools/sameUUID");
    EXPECT_EQ (firstReply().size(), 0);
    capture.clear();

    // Another uuid: no reply, but the target is stored all the same.
    effect.remoteHost = {};
    // Clearing the target first shows that the stored host and port below come from the isSameUUID
    // with a non-matching id.
    effect.remotePort = 0;
    // A well-formed 32-character hex id that differs from the effect's own, so only the match
    // fails.
    deliver (toCapture ("/VoktTools/isSameUUID", String ("0123456789abcdef0123456789abcdef")));
    EXPECT_EQ (effect.remoteHost, osc_loopback::host);
    EXPECT_EQ (effect.remotePort, capture.port);
    expectNoReplySoFar();

    // sameUUID draws a new identity, which the next alive carries.
    const auto old = effect.uuid;
    deliver (OSCMessage ("/VoktTools/sameUUID"));
    // isAlive carries the identity in argument 2, so its reply shows the uuid that sameUUID drew.
    deliver (toCapture ("/VoktTools/isAlive"));
    EXPECT_NE (firstReply()[2].getString(), old);
    EXPECT_EQ (firstReply()[2].getString(), effect.uuid);
    // The new identity uses hex digits only. The earlier table case checked its length of 32.
    EXPECT_TRUE (effect.uuid.containsOnly ("0123456789abcdef"));
}

TEST_F (OscTest, NoStoredTargetMeansNoReply)
{
    // A fresh fixture has no stored target, so neither these requests nor sendAlive can reply. The
    // probe in expectNoReplySoFar stores the capture only after they have run.
    for (const char* address : { "/VoktTools/getParameterValue", "/VoktTools/getParameterText", "/VoktTools/getParameterName" })
        deliver (OSCMessage (address, 1.0f));
    effect.sendAlive();
    expectNoReplySoFar();
}

TEST_F (OscTest, RepliesGoOnlyToNumericIPv4Hosts)
{
    // Host names are stored (the settings panel shows them) but never
    // resolved here, so they get no reply; nor do invalid stored ports.
    for (const char* host : { "localhost", "::1", "127.0.0.1 ", "127.1", "", "256.0.0.1" })
    {
        SCOPED_TRACE (host);
        deliver (OSCMessage ("/VoktTools/isAlive", String (host), (float) capture.port));
        // The host is stored verbatim even when it gets no reply, and each iteration's delivery
        // overwrites it. This covers a name, an IPv6 literal, a trailing space, a short form, an
        // empty string and an octet above 255.
        EXPECT_EQ (effect.remoteHost, host);
        EXPECT_EQ (effect.remotePort, capture.port);
        expectNoReplySoFar();
    }

    for (int port : { 0, -1, 65536 })
    {
        // The host is set to the loopback address so only the port is wrong. 0, -1 and 65536 all
        // fall outside 1..65535.
        effect.remoteHost = osc_loopback::host;
        effect.remotePort = port;  // as the settings panel may write it
        effect.sendAlive();
        deliver (OSCMessage ("/VoktTools/getParameterValue", 1.0f));
        expectNoReplySoFar();
    }
}

TEST_F (OscTest, MalformedMessagesChangeNothing)
{
    using juce::OSCBundle;
    // Builds one message element of any argument list. The literal's C++ type chooses the tag, so
    // 1 and 1.0f differ, which the type-mismatch cases rely on.
    auto msg = [] (const char* address, auto... args)
    {
        OSCMessage m (address);
        (m.addArgument (juce::OSCArgument (args)), ...);
        return OSCBundle::Element (m);
    };
    const String h (osc_loopback::host);
    // Forty wildcards followed by "x". The case expects no handler to run and no reply.
    const String longWildcard = "/VoktTools/" + String::repeatedString ("*", 40) + "x";

    // The bundle wraps a valid update and a valid isAlive. Neither the parameter change nor a
    // reply may follow, since bundles are ignored.
    OSCBundle bundle;
    bundle.addElement (OSCMessage ("/VoktTools/updateParameterValue", 1.0f, 0.25f));
    bundle.addElement (OSCMessage ("/VoktTools/isAlive", h, 9000.0f));

    // Worked index limits: 16 is one past the last parameter, 3.0e9 and 1.0e30 exceed the int
    // range, and 4294967297 is 2^32 + 1, which wraps to 1 if read into 32 bits, so its refusal
    // shows the digits are not wrapped. Port 0.5 truncates to 0.
    const OSCBundle::Element cases[] = {
        // updateParameterValue: index and value checked before use
        msg ("/VoktTools/updateParameterValue", qnan, 0.5f),
        msg ("/VoktTools/updateParameterValue", inf, 0.5f),
        msg ("/VoktTools/updateParameterValue", -1.0f, 0.5f),
        msg ("/VoktTools/updateParameterValue", -0.5f, 0.5f),
        msg ("/VoktTools/updateParameterValue", 16.0f, 0.5f),
        msg ("/VoktTools/updateParameterValue", 3.0e9f, 0.5f),
        msg ("/VoktTools/updateParameterValue", 1.0e30f, 0.5f),
        msg ("/VoktTools/updateParameterValue", 1.0f, qnan),
        msg ("/VoktTools/updateParameterValue", 1.0f, inf),
        msg ("/VoktTools/updateParameterValue", 1.0f, -inf),
        msg ("/VoktTools/updateParameterValue", 1, 0.5f),
        msg ("/VoktTools/updateParameterValue", 1.0f, 1),
        msg ("/VoktTools/updateParameterValue", String ("1"), 0.5f),
        msg ("/VoktTools/updateParameterValue", 1.0f),
        msg ("/VoktTools/updateParameterValue"),
        // updateParameter<N>
        msg ("/VoktTools/updateParameter3", qnan),
        msg ("/VoktTools/updateParameter3", String ("0.5")),
        msg ("/VoktTools/updateParameter3"),
        msg ("/VoktTools/updateParameter16", 0.5f),
        msg ("/VoktTools/updateParameter-1", 0.5f),
        msg ("/VoktTools/updateParameter4294967297", 0.5f),
        msg ("/VoktTools/updateParameter99999999999999999999999", 0.5f),
        // single-index requests
        msg ("/VoktTools/getParameterValue", qnan),
        msg ("/VoktTools/getParameterValue", -1.0f),
        msg ("/VoktTools/getParameterValue", 16.0f),
        msg ("/VoktTools/getParameterValue", 1),
        msg ("/VoktTools/getParameterValue"),
        msg ("/VoktTools/getParameterText", inf),
        msg ("/VoktTools/getParameterName", -inf),
        // host and port
        msg ("/VoktTools/isAlive", h, qnan),
        msg ("/VoktTools/isAlive", h, inf),
        msg ("/VoktTools/isAlive", h, 0.0f),
        msg ("/VoktTools/isAlive", h, 0.5f),
        msg ("/VoktTools/isAlive", h, -9000.0f),
        msg ("/VoktTools/isAlive", h, 65536.0f),
        msg ("/VoktTools/isAlive", h, 1.0e10f),
        msg ("/VoktTools/isAlive", h, 9000),
        msg ("/VoktTools/isAlive", 1.0f, 9000.0f),
        msg ("/VoktTools/isAlive", h),
        msg ("/VoktTools/isAlive"),
        msg ("/VoktTools/getPluginInfos", h, qnan),
        msg ("/VoktTools/getAllParameters", h, -1.0f),
        msg ("/VoktTools/getAllParametersValues", h, 9000),
        msg ("/VoktTools/getParameterValues", h, 9000.0f, 16),
        msg ("/VoktTools/getParameterValues", h, 9000.0f, -1),
        msg ("/VoktTools/getParameterValues", h, 9000.0f, 1.0f),
        msg ("/VoktTools/getParameterValues", h, 9000.0f),
        msg ("/VoktTools/isSameUUID", h, 9000.0f, 1.0f),
        msg ("/VoktTools/isSameUUID", h, 9000.0f),
        // addresses
        msg ("/VoktTools/unknown", h, 9000.0f),
        msg ("/Other/isAlive", h, 9000.0f),
        msg ("/VoktTools", h, 9000.0f),
        msg ("/VoktTools/isAlive/more", h, 9000.0f),
        msg ("/VoktTools/isalive", h, 9000.0f),
        msg (longWildcard.toRawUTF8(), h, 9000.0f),
        msg ("/VoktTools/{a,b}{c,d}{e,f}{g,i}*", h, 9000.0f),
        // bundles are ignored
        OSCBundle::Element (bundle),
    };

    storeCaptureAsTarget();
    effect.remotePort = capture.port;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.isMessage() ? c.getMessage().getAddressPattern().toString().toStdString() : std::string ("bundle"));
        // Taken each round, so every case is compared with the state just before it rather than
        // with the state at the start.
        const Snapshot before (effect);
        if (c.isMessage())
            effect.oscMessageReceived (c.getMessage());
        else
            effect.oscBundleReceived (c.getBundle());
        EXPECT_TRUE (Snapshot (effect) == before);
        // Also re-stores the capture as the target, so a case that stored another target cannot
        // hide a reply from the next one.
        expectNoReplySoFar();
    }
}

TEST_F (OscTest, EverythingIsIgnoredWhileOscIsOff)
{
    storeCaptureAsTarget();
    effect.setOSCOn (false);
    // With OSC off, even state-only messages (update, identify, sameUUID) must leave the snapshot
    // equal. The isAlive with port 9000 would otherwise overwrite remotePort, which the snapshot
    // includes.
    const Snapshot before (effect);
    deliver (OSCMessage ("/VoktTools/updateParameterValue", 1.0f, 0.25f));
    deliver (OSCMessage ("/VoktTools/identify"));
    deliver (OSCMessage ("/VoktTools/sameUUID"));
    deliver (OSCMessage ("/VoktTools/getParameterValue", 1.0f));
    deliver (OSCMessage ("/VoktTools/isAlive", String (osc_loopback::host), 9000.0f));
    EXPECT_TRUE (Snapshot (effect) == before);
    expectNoReplySoFar();
}

TEST (OscLocalIP, SkipsLinkLocalAndMulticastAndKeepsTheChoice)
{
    TestEffect effect (4, false);
    effect.localAddresses = { "169.254.3.4", "224.0.0.251", "192.168.1.20" };
    EXPECT_EQ (effect.getLocalIP(), "192.168.1.20");
    effect.localAddresses = { "10.1.2.3" };
    // A later list that offers another usable address does not change the result: the first choice
    // is kept.
    EXPECT_EQ (effect.getLocalIP(), "192.168.1.20");

    // Without a list, this machine's addresses are taken.
    TestEffect other (4, false);
    const auto ip = other.getLocalIP();
    EXPECT_FALSE (other.localAddresses.isEmpty());
    // Without a given list, the effect fills localAddresses itself. The chosen IP can be empty on
    // a machine with no usable address, so membership is checked only when it is non-empty.
    if (ip.isNotEmpty())
    {
        EXPECT_TRUE (other.localAddresses.contains (ip));
    }
}

//==============================================================================
TEST (OscPort, NothingIsBoundUntilAPortIsSetOrOscIsSwitchedOn)
{
    TestEffect effect (4, false);
    EXPECT_TRUE (effect.oscOn);
    // OSC is on by default, yet no socket exists and the port reads 0 until a port is set or OSC
    // is switched on.
    EXPECT_EQ (effect.socket.get(), nullptr);
    EXPECT_EQ (effect.localPort, 0);

    effect.setOSCOn (false);
    // With OSC off, even a free port is refused and nothing is bound.
    EXPECT_FALSE (effect.setLocalPort (osc_loopback::freshPort()));
    EXPECT_EQ (effect.socket.get(), nullptr);
    EXPECT_EQ (effect.localPort, 0);

    // Switching on with no port set searches from 1123 and announces the port it got.
    effect.setOSCOn (true);
    ASSERT_NE (effect.socket.get(), nullptr);
    EXPECT_TRUE (inSearchRange (effect.localPort));
    EXPECT_TRUE (isPortTaken (effect.localPort));

    ReplyCapture capture;
    effect.oscMessageReceived (OSCMessage ("/VoktTools/isAlive", String (osc_loopback::host), (float) capture.port));
    ASSERT_TRUE (capture.waitForPackets (1));
    // Argument 1 of the alive reply is the local port as a float, so the port found by the search
    // is the one announced.
    EXPECT_EQ (capture.packets().front().getMessage()[1].getFloat32(), (float) effect.localPort);
}

TEST (OscPort, AFreePortIsTakenAndHeldExclusively)
{
    TestEffect effect (4, false);
    const int port = osc_loopback::freshPort();
    ASSERT_TRUE (effect.setLocalPort (port));
    EXPECT_EQ (effect.localPort, port);
    // isPortTaken binds without reuse, so true here means the effect's socket holds the port.
    EXPECT_TRUE (isPortTaken (port));

    // Off and on again: a fresh socket on the same port.
    effect.setOSCOn (false);
    effect.setOSCOn (true);
    EXPECT_EQ (effect.localPort, port);
    EXPECT_TRUE (isPortTaken (port));

    // Another endpoint asking for it gets a port of the search range.
    TestEffect second (4, false);
    // Success means some port was bound, not the requested one: the second effect reports true yet
    // sits elsewhere in the search range.
    ASSERT_TRUE (second.setLocalPort (port));
    EXPECT_NE (second.localPort, port);
    EXPECT_TRUE (inSearchRange (second.localPort));
}

TEST (OscPort, AnOccupiedPortFallsBackToTheSearchRange)
{
    // Held by a plain JUCE socket, which has address reuse on.
    juce::DatagramSocket occupant (false);
    // Port 0 lets the OS choose, which gives a port that is certainly occupied.
    ASSERT_TRUE (occupant.bindToPort (0));
    const int taken = occupant.getBoundPort();

    TestEffect effect (4, false);
    // True even though the requested port was not obtained. The fallback comes from the search
    // range.
    ASSERT_TRUE (effect.setLocalPort (taken));
    EXPECT_NE (effect.localPort, taken);
    EXPECT_TRUE (inSearchRange (effect.localPort));
    EXPECT_TRUE (isPortTaken (effect.localPort));

    // The first free port of the range from the requested one's view: every
    // port below it in the range was taken when it was chosen (other
    // processes may free them since, so only the chosen one is checked).
    TestEffect second (4, false);
    ASSERT_TRUE (second.setLocalPort (effect.localPort));
    EXPECT_NE (second.localPort, effect.localPort);
}

TEST (OscPort, ZeroOrNegativeSearchesAndAboveTheRangeIsRefused)
{
    // 0, -1 and INT_MIN all start the search instead of naming a port.
    for (int port : { 0, -1, INT_MIN })
    {
        SCOPED_TRACE (port);
        TestEffect effect (4, false);
        ASSERT_TRUE (effect.setLocalPort (port));
        EXPECT_TRUE (inSearchRange (effect.localPort));
        EXPECT_TRUE (isPortTaken (effect.localPort));
    }

    TestEffect effect (4, false);
    const int port = osc_loopback::freshPort();
    ASSERT_TRUE (effect.setLocalPort (port));
    // The raw pointer is kept to show that refused requests leave the same socket object in place,
    // not merely the same port number.
    auto* const socket = effect.socket.get();
    // Every value above 65535 is refused and leaves the port, the socket and the hold on the port
    // unchanged.
    for (int refused : { 65536, 100000, INT_MAX })
    {
        SCOPED_TRACE (refused);
        EXPECT_FALSE (effect.setLocalPort (refused));
        EXPECT_EQ (effect.localPort, port);
        EXPECT_EQ (effect.socket.get(), socket);
        EXPECT_TRUE (isPortTaken (port));
    }
}

TEST (OscPort, NoPortInTheRangeLeavesTheEndpointUnbound)
{
    TestEffect effect (4, false);
    const int port = osc_loopback::freshPort();
    ASSERT_TRUE (effect.setLocalPort (port));

    // With base 70000, every candidate in the search range is above 65535, so the search finds
    // nothing.
    effect.basePort = 70000;  // a whole search range above 65535
    EXPECT_FALSE (effect.setLocalPort (0));
    // A failed search drops the old socket and frees its port, yet localPort still reports the old
    // number.
    EXPECT_EQ (effect.socket.get(), nullptr);
    EXPECT_EQ (effect.localPort, port);
    EXPECT_FALSE (isPortTaken (port));
}

//==============================================================================
TEST (OscRoundTrip, SenderToEffectAndBackOverUdp)
{
    TestEffect effect (16, false);
    ReplyCapture capture;
    ASSERT_TRUE (effect.setLocalPort (osc_loopback::freshPort()));

    // A real OSCSender over UDP. The effect's handling runs through the message loop, so the waits
    // below pump it with pumpUntil instead of waiting on the capture alone.
    juce::OSCSender sender;
    ASSERT_TRUE (sender.connect (osc_loopback::host, effect.localPort));

    ASSERT_TRUE (sender.send (OSCMessage ("/VoktTools/isAlive", String (osc_loopback::host), (float) capture.port)));
    ASSERT_TRUE (osc_loopback::pumpUntil ([&] { return capture.count() >= 1; }));
    {
        const auto packets = capture.packets();
        const auto& alive = packets.front().getMessage();
        EXPECT_EQ (alive.getAddressPattern().toString(), "/VoktTools/alive");
        EXPECT_EQ (alive[1].getFloat32(), (float) effect.localPort);
        EXPECT_EQ (alive[2].getString(), effect.uuid);
    }
    capture.clear();

    ASSERT_TRUE (sender.send (OSCMessage ("/VoktTools/updateParameterValue", 1.0f, 0.25f)));
    ASSERT_TRUE (sender.send (OSCMessage ("/VoktTools/updateParameter3", 1.0f)));
    // The two updates are checked together, so the test does not depend on which one is handled
    // first.
    ASSERT_TRUE (osc_loopback::pumpUntil ([&] { return effect.values[1].load() == 0.25f && effect.values[3].load() == 1.0f; }));

    // A bundle is ignored: the answer to the request sent after it still
    // shows parameter 2 at its default.
    juce::OSCBundle bundle;
    bundle.addElement (OSCMessage ("/VoktTools/updateParameterValue", 2.0f, 0.9f));
    ASSERT_TRUE (sender.send (bundle));
    ASSERT_TRUE (sender.send (OSCMessage ("/VoktTools/getParameterValue", 2.0f)));
    ASSERT_TRUE (osc_loopback::pumpUntil ([&] { return capture.count() >= 1; }));
    // 0.5 is parameter 2's starting value in this effect, so the bundled write of 0.9 was not
    // applied.
    EXPECT_EQ (capture.packets().front().getMessage()[0].getFloat32(), 0.5f);
}

TEST (OscRoundTrip, SeedCorpusReplaysCleanly)
{
    const auto corpus = juce::File (VOKT_OSC_CORPUS);
    // Only the files directly inside the corpus directory named by VOKT_OSC_CORPUS are taken,
    // without recursing.
    const auto files = corpus.findChildFiles (juce::File::findFiles, false);
    ASSERT_FALSE (files.isEmpty()) << corpus.getFullPathName();

    // With 41 parameters, a listing request yields two bundles (40 + 1), as the listing test
    // shows.
    TestEffect effect (41, false);
    uint64_t replies = 0;
    effect.replyInterceptor = [&replies] (const juce::OSCBundle::Element&) { ++replies; };
    // Created before setLocalPort, as the feeder's constructor requires: its hooks must be set
    // before any receiving thread runs.
    OscPacketFeeder feeder (effect);
    ASSERT_TRUE (effect.setLocalPort (osc_loopback::freshPort()));

    for (const auto& file : files)
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));
        SCOPED_TRACE (file.getFileName().toStdString());
        // Fails on a time-out, a failed send or a datagram larger than 65507 bytes.
        ASSERT_TRUE (feeder.feed (bytes.getData(), bytes.getSize()));
    }

    // Each file is dealt with by exactly one of the three outcomes, so their sum equals the file
    // count.
    EXPECT_EQ (feeder.parsed() + feeder.refusedByParser() + feeder.refusedByGate(), (uint64_t) files.size());
    // The corpus must reach the parser, the gate and at least one reply, or the replay would not
    // exercise those paths.
    EXPECT_GT (feeder.parsed(), 0u);
    EXPECT_GT (feeder.refusedByGate(), 0u);
    EXPECT_GT (replies, 0u);
    for (int i = 0; i < effect.n; ++i)
    {
        // After the whole replay, every parameter must still lie within 0..1.
        const float v = effect.values[(size_t) i].load();
        EXPECT_TRUE (v >= 0.0f && v <= 1.0f) << i;
    }
}

//==============================================================================
namespace
{
using Bytes = std::vector<uint8_t>;

// A NUL is always added, then zeros up to a multiple of 4. For example, "/a" becomes 4 bytes, ","
// becomes 4 and "abcd" becomes 8.
Bytes oscString (const std::string& s)
{
    Bytes b (s.begin(), s.end());
    b.push_back (0);
    while (b.size() % 4 != 0)
        b.push_back (0);
    return b;
}

Bytes be32 (uint32_t v)
{
    // Big-endian, the byte order OSC uses: be32(0x01020304) gives {1, 2, 3, 4}.
    return { uint8_t (v >> 24), uint8_t (v >> 16), uint8_t (v >> 8), uint8_t (v) };
}

Bytes cat (std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (auto& p : parts)
        out.insert (out.end(), p.begin(), p.end());
    return out;
}

Bytes bundleOf (std::initializer_list<Bytes> elements)
{
    // "#bundle" with its NUL fills 8 bytes, and 8 zero bytes follow as the time tag, so an empty
    // bundle is 16 bytes long.
    Bytes out = cat ({ oscString ("#bundle"), Bytes (8, 0) });
    for (auto& e : elements)
        out = cat ({ out, be32 ((uint32_t) e.size()), e });
    return out;
}

Bytes nested (int depth)
{
    // nested(0) is the bare 8-byte no-argument message. Each further level wraps the previous
    // bytes in one more bundle.
    Bytes b = cat ({ oscString ("/a"), oscString (",") });
    for (int d = 0; d < depth; ++d)
        b = bundleOf ({ b });
    return b;
}
} // namespace

TEST (OscPacket, OnlyExactlyWellFormedPacketsPass)
{
    // An isAlive carrying a string host and one float, whose bytes are given directly.
    const Bytes plain = cat ({ oscString ("/VoktTools/isAlive"), oscString (",sf"), oscString ("127.0.0.1"), be32 (0x460ca000) });
    const Bytes noArgs = cat ({ oscString ("/a"), oscString (",") });

    const struct
    {
        const char* what;
        Bytes bytes;
        bool wellFormed;
    } cases[] = {
        { "message", plain, true },
        { "no arguments", noArgs, true },
        { "every type", cat ({ oscString ("/a"), oscString (",ifsbr"), be32 (1), be32 (0), oscString ("x"), be32 (3), Bytes { 1, 2, 3, 0 }, be32 (7) }), true },
        { "empty blob", cat ({ oscString ("/a"), oscString (",b"), be32 (0) }), true },
        { "bundle", bundleOf ({ plain, noArgs }), true },
        { "empty bundle", bundleOf ({}), true },
        { "bundles nested 4 deep", nested (maxOscBundleDepth), true },

        { "empty", Bytes(), false },
        { "three bytes", Bytes { '/', 'a', 0 }, false },
        { "neither message nor bundle", cat ({ oscString ("a"), oscString (",") }), false },
        { "no type tags", oscString ("/a"), false },
        { "type tags without comma", cat ({ oscString ("/a"), oscString ("f"), be32 (0) }), false },
        { "unsupported type", cat ({ oscString ("/a"), oscString (",d"), be32 (0), be32 (0) }), false },
        { "argument missing", cat ({ oscString ("/a"), oscString (",f") }), false },
        { "truncated float", Bytes (plain.begin(), plain.end() - 2), false },
        { "trailing bytes", cat ({ plain, be32 (0) }), false },
        { "non-ASCII address", cat ({ oscString ("/Vokt\x97\xaf"), oscString (",") }), false },
        { "non-ASCII string argument", cat ({ oscString ("/a"), oscString (",s"), oscString ("\xf8") }), false },
        { "string without terminator", Bytes { '/', 'a', 'b', 'c' }, false },
        { "padding not zero", cat ({ Bytes { '/', 'a', 0, 1 }, oscString (",") }), false },
        { "negative blob size", cat ({ oscString ("/a"), oscString (",b"), be32 (0xffffffff) }), false },
        { "blob past the end", cat ({ oscString ("/a"), oscString (",b"), be32 (8), be32 (0) }), false },
        { "huge blob", cat ({ oscString ("/a"), oscString (",b"), be32 (0x7fffffff) }), false },
        { "bundle head misspelt", cat ({ oscString ("#bundlx"), Bytes (8, 0) }), false },
        { "bundle element size too large", cat ({ bundleOf ({}), be32 (64), noArgs }), false },
        { "bundle element size negative", cat ({ bundleOf ({}), be32 (0xfffffff8), noArgs }), false },
        { "bundle element size not a multiple of 4", cat ({ bundleOf ({}), be32 (6), noArgs }), false },
        { "bundle element neither message nor bundle", bundleOf ({ cat ({ oscString ("a"), oscString (",") }) }), false },
        { "bundles nested 5 deep", nested (maxOscBundleDepth + 1), false },
    };

    // isWellFormedOscPacket judges raw bytes only. The "empty" case passes the data pointer of an
    // empty vector with size 0.
    for (const auto& c : cases)
        EXPECT_EQ (isWellFormedOscPacket (c.bytes.data(), c.bytes.size()), c.wellFormed) << c.what;
}

TEST (OscPacket, RefusedDatagramsNeverReachTheParser)
{
    TestEffect effect (8, false);
    OscPacketFeeder feeder (effect);
    ASSERT_TRUE (effect.setLocalPort (osc_loopback::freshPort()));

    // Not UTF-8 in the address: JUCE's tokeniser would overrun on it.
    const Bytes bad = cat ({ oscString ("/VoktTools/updateParameter\x97\xaf"), oscString (",f"), be32 (0x3e800000) });
    const Bytes good = cat ({ oscString ("/VoktTools/updateParameter1"), oscString (",f"), be32 (0x3e800000) });
    // Both feeds must finish: the bad datagram by a gate refusal, the good one by parsing and
    // handling on the message thread.
    ASSERT_TRUE (feeder.feed (bad.data(), bad.size()));
    ASSERT_TRUE (feeder.feed (good.data(), good.size()));

    // The gate refused exactly one datagram and the parser saw only the other, so the bad bytes
    // never reached JUCE's parser.
    EXPECT_EQ (feeder.refusedByGate(), 1u);
    EXPECT_EQ (feeder.parsed(), 1u);
    EXPECT_EQ (effect.values[1].load(), 0.25f);
    // Parameter 0 keeps its starting value of 1.0, matching the "1.00" text in the listing test.
    EXPECT_EQ (effect.values[0].load(), 1.0f);
}
