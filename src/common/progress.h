#pragma once

#include "common/stage.h"

#include <atomic>
#include <exception>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

// The user stopped the work.
class Cancelled : public std::exception {
public:
    const char* what() const noexcept override { return "cancelled"; }
};

// How whoever started long work asks it to stop: a flag the asker owns and raises
// (from any thread, or a signal handler: the flag is lock-free), which the work reads
// now and then and answers by throwing Cancelled. What was stopped changes nothing.
// A token without a flag never asks. A token may also hear an outer one (work shared
// out hears its asker and its own failures): the outer token must outlive it.
class StopToken {
public:
    StopToken() = default;
    explicit StopToken(const std::atomic<bool>* flag, const StopToken* outer = nullptr) : m_flag(flag), m_outer(outer)
    {
    }
    bool stopPossible() const { return m_flag != nullptr || (m_outer && m_outer->stopPossible()); }
    bool stopRequested() const
    {
        return (m_flag && m_flag->load(std::memory_order_relaxed)) || (m_outer && m_outer->stopRequested());
    }
    void throwIfStopped() const
    {
        if (stopRequested())
            throw Cancelled();
    }

private:
    const std::atomic<bool>* m_flag = nullptr;
    const StopToken* m_outer = nullptr;
};

// What long work is handed: the stop token it answers, a listener told now and then
// the work done so far out of total, and one told which stage the work is at (a code
// with its numbers: rows 1200 of 3000). Every report of the work done first asks the token, so a
// loop that reports is a loop that stops; a loop with nothing to report asks
// throwIfStopped. The listeners only listen; the words may come from any thread the
// work runs on. Without a listener for the words, a stage costs nothing.
class Progress {
public:
    using Tick = std::function<void(int done, int total)>;
    using Say = std::function<void(const Stage& stage)>;

    Progress() = default;
    template <class F, std::enable_if_t<!std::is_same_v<std::remove_cvref_t<F>, Progress> &&
                                            std::is_invocable_v<const F&, int, int>,
                                        int> = 0>
    Progress(F tick)  // NOLINT: a callable of (done, total) is a progress
        : m_tick(std::move(tick))
    {
    }
    Progress(Tick tick, Say say, StopToken stop = {}) : m_tick(std::move(tick)), m_say(std::move(say)), m_stop(stop) {}

    // Whether anyone listens or may ask to stop: work may skip its reports otherwise.
    explicit operator bool() const { return m_tick || m_stop.stopPossible(); }
    void operator()(int done, int total) const
    {
        m_stop.throwIfStopped();
        if (m_tick)
            m_tick(done, total);
    }
    const StopToken& stop() const { return m_stop; }
    void throwIfStopped() const { m_stop.throwIfStopped(); }
    // The same stop with nobody listening: for work inside work, whose reports would
    // say nothing the outer work's don't.
    Progress silent() const { return Progress(Tick{}, Say{}, m_stop); }

    // Whether anyone hears the stages: work may skip making them otherwise.
    bool saysStages() const { return static_cast<bool>(m_say); }
    void stage(const Stage& stage) const
    {
        if (m_say)
            m_say(stage);
    }
    void stage(StageCode code, long long done = -1, long long total = -1) const
    {
        if (m_say)
            m_say(Stage{code, done, total});
    }
    // The same listeners with another stop: for work shared out, whose tasks stop also
    // when another fails.
    Progress withStop(StopToken stop) const { return Progress(m_tick, m_say, stop); }
    // The same listener for the words and the same stop with another for the fraction.
    Progress withTick(Tick tick) const { return Progress(std::move(tick), m_say, m_stop); }

private:
    Tick m_tick;
    Say m_say;
    StopToken m_stop;
};

// Tells the stage "done of total" when done has moved by a step of about a
// two-hundredth of total since it was last told (and at the end), so that a stage
// counting rows one by one makes few words.
class StageCounter {
public:
    StageCounter(const Progress& progress, StageCode code, long long total, long long points = 0)
        : m_progress(progress)
        , m_code(code)
        , m_total(total)
        , m_points(points)
        , m_step(total / 200 > 1 ? total / 200 : 1)
    {
    }
    void operator()(long long done)
    {
        if (!m_progress.saysStages() || (done < m_next && done != m_total))
            return;
        m_next = done + m_step;
        m_progress.stage(Stage{m_code, done, m_total, m_points});
    }

private:
    const Progress& m_progress;
    StageCode m_code;
    long long m_total;
    long long m_points;
    long long m_step;
    long long m_next = 0;
};

// A stage of longer work, heard by whole as the part from … to of 100 (nothing when
// whole is empty). The stages reach whole's listener as they are.
inline Progress progressPart(const Progress& whole, int from, int to)
{
    if (!whole)
        return {};
    return whole.withTick([=](int done, int total) {
        const long long part = static_cast<long long>(to - from) * done / (total > 0 ? total : 1);
        whole(from + static_cast<int>(part), 100);
    });
}
