// Waiting in tests: for a condition, never for a time.
//
// A timer's tick, another thread, a device or a process comes when it comes;
// on a loaded machine or in a sanitizer build that may be seconds later than
// on a quiet one. A test therefore waits until what it expects holds, with a
// deadline long enough that only a fault reaches it:
//
//     ASSERT_EVENTUALLY (fx.getBands() == 3);
//     EXPECT_EVENTUALLY (received.size() >= 2) << "what else to show";
//
// On the message thread the wait runs the message loop (timers, asynchronous
// updates, change messages); on any other thread it polls. On failure the
// report names the condition's source text and the test's file and line.
//
// A fixed wait is left only where a test shows that nothing happens within a
// time; such a place says so.
#pragma once

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace vokt_test
{
// How long a wait lasts before it counts as failed.
constexpr int waitDeadlineMs = 10000;

// Waits until done() holds or timeoutMs has passed; done()'s last answer.
// Runs the message loop meanwhile when called on the message thread.
inline bool waitUntil (const std::function<bool()>& done, int timeoutMs = waitDeadlineMs)
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    const bool onMessageThread = mm != nullptr && mm->isThisTheMessageThread();
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    while (! done())
    {
        if (std::chrono::steady_clock::now() > end)
            return done();
        if (onMessageThread)
            mm->runDispatchLoopUntil (2);
        else
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return true;
}

// Runs the message loop until everything posted to it before the call has
// been delivered (the queue is first in, first out): asynchronous updates,
// change and action messages. Not timers: a timer posts when it fires.
// False when the loop did not get there before the deadline.
inline bool drainMessages()
{
    auto delivered = std::make_shared<std::atomic<bool>> (false);
    if (! juce::MessageManager::callAsync ([delivered] { delivered->store (true); }))
        return false;
    return waitUntil ([&delivered] { return delivered->load(); });
}

// Runs the message loop for ms milliseconds. Only for showing that nothing
// happens within a time (a message that must not come, a timer that must not
// fire): to wait for something, use waitUntil or the macros below.
inline void runMessagesFor (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}
} // namespace vokt_test

#define VOKT_EVENTUALLY_(cond, fail)                                                          \
    GTEST_AMBIGUOUS_ELSE_BLOCKER_                                                             \
    if (::vokt_test::waitUntil ([&]() -> bool { return static_cast<bool> (cond); }))          \
        ;                                                                                     \
    else                                                                                      \
        fail (("Still false after " + std::to_string (::vokt_test::waitDeadlineMs / 1000)   \
               + " s of waiting: " #cond).c_str())

// Waits for cond (see above); a failure ends the test.
#define ASSERT_EVENTUALLY(cond) VOKT_EVENTUALLY_ (cond, GTEST_FATAL_FAILURE_)
// Waits for cond (see above); a failure is reported and the test goes on.
#define EXPECT_EVENTUALLY(cond) VOKT_EVENTUALLY_ (cond, GTEST_NONFATAL_FAILURE_)
