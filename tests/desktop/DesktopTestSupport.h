#pragma once
// Shared by the desktop suites: temporary folders, files, a scene that records its input,
// and running the real executable.
#include "engine/core/Director.h"
#include "engine/core/EventListener.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneRegistry.h"
#include "engine/core/Sprite.h"
#include "engine/platform/RunControl.h"
#include "support/ChildProcess.h"
#include "support/Files.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace ck::test {

/// A fresh folder under the system temp dir, removed with everything in it at the end.
class TempDir : public testsupport::TempDir {
public:
    TempDir() : testsupport::TempDir("ck-desktop") {}
};

using testsupport::readFile;
using testsupport::writeFile;

/// The JSON Lines of a trace file, one object a line.
inline std::vector<nlohmann::json> readTrace(const std::string& path) {
    std::vector<nlohmann::json> out;
    std::istringstream in(readFile(path));
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(nlohmann::json::parse(line));
    return out;
}

/// One input event as the recorder scene saw it.
struct Seen {
    std::string kind; // began, moved, ended, cancelled, key
    int id = 0;
    float x = 0, y = 0;
    uint64_t frame = 0;
    double time = 0;
    size_t touches = 0; // touches in the handler's list
};

/// A scene that records every touch and key it gets, into a list the test owns. Its tag
/// counts the events so far, so a snapshot shows where among them it was taken. The back key
/// asks the run to quit when `quitOnBack` is set. Registered as "recorder".
class RecorderScene : public Scene {
public:
    static std::vector<Seen>& seen() {
        static std::vector<Seen> list;
        return list;
    }
    static bool& quitOnBack() {
        static bool on = false;
        return on;
    }
    static void registerOnce() {
        SceneRegistry::instance().add("recorder", [] { return std::make_unique<RecorderScene>(); });
    }

    RecorderScene() {
        setName("recorder");
        auto piece = Sprite::create("next.png");
        piece->setPosition(100, 200);
        addChild(std::move(piece), 2, "piece");
        auto touches = std::make_unique<TouchListener>();
        auto rec = [this](const char* kind) {
            return [this, kind](const std::vector<Touch*>& list) {
                for (Touch* t : list)
                    note(kind, t->id, t->getLocation(), list.size());
            };
        };
        touches->onTouchesBegan = rec("began");
        touches->onTouchesMoved = rec("moved");
        touches->onTouchesEnded = rec("ended");
        touches->onTouchesCancelled = rec("cancelled");
        addEventListener(std::move(touches));
        auto keys = std::make_unique<KeyListener>();
        keys->onKeyReleased = [this](KeyCode k) {
            note(k == KeyCode::Back ? "key" : "other-key", 0, {}, 0);
            if (k == KeyCode::Back && quitOnBack()) requestQuit();
        };
        addEventListener(std::move(keys));
    }

private:
    void note(const char* kind, int id, Vec2 p, size_t n) {
        Director& d = Director::instance();
        seen().push_back({kind, id, p.x, p.y, d.frameIndex(), d.time(), n});
        setTag(int(seen().size()));
    }
};

/// What a child process did.
struct Ran {
    int exitCode = -1;
    std::string out;
    std::string err;
};

/// Runs the program `exe` with `args`, stderr captured; `env` replaces the environment when
/// given (the current one otherwise).
inline Ran runProgram(const std::string& exe, const std::vector<std::string>& args,
                      const std::vector<std::string>* env = nullptr) {
    if (!std::filesystem::exists(exe)) throw std::runtime_error(exe + " is not built");
    TempDir out;
    testsupport::ChildSpec spec;
    spec.args = {exe};
    spec.args.insert(spec.args.end(), args.begin(), args.end());
    if (env) spec.env = *env;
    spec.stdoutPath = out.file("stdout.txt");
    spec.stderrPath = out.file("stderr.txt");
    testsupport::ChildProcess child(spec);
    if (!child.running()) throw std::runtime_error("cannot start " + exe);
    Ran r;
    r.exitCode = child.wait();
    r.out = readFile(spec.stdoutPath);
    r.err = readFile(spec.stderrPath);
    return r;
}

/// Runs the built game with `args` (see `runProgram`).
inline Ran runGame(const std::vector<std::string>& args,
                   const std::vector<std::string>* env = nullptr) {
    return runProgram(std::string(CK_BINARY_DIR) + "/cupcake-kitchen", args, env);
}

/// Runs the test build's game, which has the demo scene too (tests/support/demo_game_main.cpp).
inline Ran runDemoGame(const std::vector<std::string>& args,
                       const std::vector<std::string>* env = nullptr) {
    return runProgram(std::string(CK_BINARY_DIR) + "/tests/cupcake-kitchen-demo", args, env);
}

/// The environment without the variables named (and with `extra` added).
inline std::vector<std::string> environmentWithout(const std::vector<std::string>& names,
                                                   const std::vector<std::string>& extra = {}) {
    std::vector<std::string> out;
    for (char** e = environ; *e; ++e) {
        std::string kv = *e;
        std::string key = kv.substr(0, kv.find('='));
        bool drop = false;
        for (auto& n : names)
            drop = drop || key == n;
        if (!drop) out.push_back(kv);
    }
    out.insert(out.end(), extra.begin(), extra.end());
    return out;
}

} // namespace ck::test
