#pragma once
// Runs a call on a thread of its own and waits for it at most `deadline`:
// a call that hangs makes the test fail instead of stopping it (the thread
// is left behind).
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <thread>

template <typename Result, typename Call>
std::optional<Result> runWithDeadline (Call call, std::chrono::milliseconds deadline)
{
    auto task = std::make_shared<std::packaged_task<Result()>> (std::move (call));
    auto result = task->get_future();
    std::thread ([task] { (*task)(); }).detach();
    if (result.wait_for (deadline) != std::future_status::ready)
        return std::nullopt;
    return result.get();
}
