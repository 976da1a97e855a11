#pragma once
#include "scenes/Overlay.h"

#include <array>
#include <functional>
#include <string>

/// A parent's gate: before anything leaves the game (a store page, a mail, a shared picture)
/// an adult multiplies two digits and taps the right one of three answers. A wrong answer,
/// the close button, the back key or 30 s without an answer close it, and the guarded action
/// does not run. Named "parentalGate" on the running scene; its buttons are "gateAnswer1" to
/// "gateAnswer3" and "gateClose".
class ParentalGate : public Overlay {
public:
    static constexpr const char* kName = "parentalGate";
    static constexpr double kTimeoutSeconds = 30;
    static constexpr int kLowestFactor = 3;
    static constexpr int kHighestFactor = 9;

    struct Question {
        int factors[2] = {};
        /// In button order; every one two digits, all different.
        std::array<int, 3> answers = {};
        /// Index of the right answer in `answers`.
        int right = 0;
    };

    /// Whether this run asks for gates: the build setting, unless `--no-parental-gate`.
    static bool enabled();
    /// Runs `action` at once when gates are off. Otherwise opens a gate over the running scene
    /// and runs `action` only after the right answer; `guards` names it in the trace
    /// ("moreApps", "rate", "contact", "share"). While a gate is open, another is not opened.
    static void guard(const std::string& guards, std::function<void()> action);
    /// A question drawn from the shared random generator.
    static Question makeQuestion();

    bool init() override;
    const Question& question() const { return m_question; }

protected:
    void onTap(ck::Vec2 point) override;
    void onBack() override;

private:
    void finish(const char* result);

    Question m_question;
    std::string m_guards;
    std::function<void()> m_action;
    ck::Sprite* m_answers[3] = {};
    ck::Sprite* m_close = nullptr;
    bool m_done = false;
};
