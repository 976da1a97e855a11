#pragma once
#include <set>
#include <string>
#include <vector>

namespace ck::autoplay {

/// Pictures of the first game, one for each label, numbered in the order they were taken.
class Screenshots {
public:
    /// Makes `dir` (empty: no screenshots); when it cannot be made or written, none are taken
    /// and the run ends at once with exit 1 and that one line.
    explicit Screenshots(std::string dir);

    /// Draws the frame and saves it as "NN-LABEL.png", once a label and only in the first game.
    void shoot(const std::string& label);
    /// The first game is over: no more pictures.
    void stop() { m_stopped = true; }
    /// The screenshots saved so far (file names inside the folder).
    const std::vector<std::string>& taken() const { return m_shots; }

private:
    std::string m_dir;
    bool m_stopped = false;
    std::set<std::string> m_labels;
    std::vector<std::string> m_shots;
    int m_number = 0;
};

} // namespace ck::autoplay
