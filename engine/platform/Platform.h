#pragma once
#include <functional>
#include <memory>
#include <string>

namespace ck {

/// What the engine needs from the operating system beyond the window: the writable folder,
/// opening links and showing message boxes. The desktop runner installs the SDL one; tests
/// install a recording one. Every call is traced (`url`, `messagebox`).
class Platform {
public:
    virtual ~Platform() = default;
    /// The application's writable directory, ending with '/'.
    virtual std::string writablePath() const = 0;
    /// Hands a URL to the system; returns whether it was opened.
    virtual bool openURL(const std::string& url) = 0;
    virtual void messageBox(const std::string& title, const std::string& text) = 0;

    static Platform& instance();
    static void setInstance(std::unique_ptr<Platform> platform);
};

/// The platform used headless and in tests: records calls in the trace, opens nothing. Online
/// (`--host-online`), it reports every link as opened, so scripted runs reach what follows.
class RecordingPlatform : public Platform {
public:
    explicit RecordingPlatform(std::string writableDir);
    std::string writablePath() const override { return m_dir; }
    bool openURL(const std::string& url) override;
    void messageBox(const std::string& title, const std::string& text) override;
    void setLinksOpen(bool on) { m_linksOpen = on; }

private:
    std::string m_dir;
    bool m_linksOpen = false;
};

/// Makes a directory and its parents; returns false (and logs) on failure.
bool makeDirectories(const std::string& dir);
/// The same without a log line: `why` says what went wrong.
bool makeDirectories(const std::string& dir, std::string& why);

} // namespace ck
