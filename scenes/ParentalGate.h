#pragma once
#include "scenes/Overlay.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

/// A parent's gate: before anything leaves the game (a store page, a mail, a shared picture)
/// an adult multiplies two digits and types the product on a keypad, then taps the tick. Keys
/// answer when the finger lifts on the key it went down on; touches in the first moments of a
/// gate and touches while another finger is down answer nothing, so neither the tap that opened
/// the gate nor a palm gets through. A wrong answer sends the gate to rest (a quiet picture,
/// keys inert; see GateRest) and then asks a fresh question. The close button, the back key or
/// 30 s without an answer close it, and the guarded action does not run. Named "parentalGate" on
/// the running scene; its keys are "gateKey0" to "gateKey9", "gateErase" and "gateEnter", and
/// its close button "gateClose".
class ParentalGate : public Overlay {
public:
    static constexpr const char* kName = "parentalGate";
    static constexpr double kTimeoutSeconds = 30;
    /// Touches that go down this soon after the keys come alive are ignored.
    static constexpr double kDeafSeconds = 0.4;
    static constexpr int kLowestFactor = 3;
    static constexpr int kHighestFactor = 9;
    /// Digits the entry holds; a longer answer than the product's two digits is simply wrong.
    static constexpr int kMaxDigits = 3;

    struct Question {
        int factors[2] = {};
        int product() const { return factors[0] * factors[1]; }
    };

    /// Whether this run asks for gates: the build setting, unless `--no-parental-gate`.
    static bool enabled();
    /// Runs `action` at once when gates are off. Otherwise opens a gate over the running scene
    /// and runs `action` only after the right answer; `guards` names it in the trace
    /// ("moreApps", "rate", "contact", "share"). While a gate is open, another is not opened.
    static void guard(const std::string& guards, std::function<void()> action);
    /// A question drawn from the shared random generator; the product has two digits.
    static Question makeQuestion();

    bool init() override;
    const Question& question() const { return m_question; }
    const std::vector<int>& typed() const { return m_typed; }
    bool resting() const { return m_resting; }

protected:
    void onTap(ck::Vec2 point) override;
    void onFingerDown(int finger, ck::Vec2 point) override;
    void onFingerUp(int finger, ck::Vec2 point, bool cancelled) override;
    void onBack() override;

private:
    struct Press {
        ck::Vec2 start;
        bool ignored = false;
    };
    enum class Key { Digit, Erase, Enter };

    /// After the gate is on the scene: a rest still running, or a question.
    void start();
    void ask();
    void rest(double seconds);
    void press(int keyIndex);
    void judge();
    void showQuestion(bool shown);
    void showTyped();
    void finish(const char* result);

    Question m_question;
    std::vector<int> m_typed;
    std::string m_guards;
    std::function<void()> m_action;
    /// The twelve keys in keypad order: digits 1 to 5, erase, digits 6 to 9 and 0, enter.
    std::vector<ck::Sprite*> m_keys;
    std::vector<ck::Sprite*> m_questionNodes;
    ck::Sprite* m_factors[2] = {};
    std::vector<ck::Sprite*> m_typedDigits;
    ck::Sprite* m_restPicture = nullptr;
    ck::Sprite* m_close = nullptr;
    std::map<int, Press> m_fingers;
    /// Another finger went down while one was down: nothing answers until all have lifted.
    bool m_crowded = false;
    double m_liveSince = 0;
    bool m_resting = false;
    bool m_asking = false;
    bool m_done = false;
};
