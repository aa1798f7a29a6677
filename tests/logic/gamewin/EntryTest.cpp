// The application's entry on the main thread: installation in a temporary home (plain start,
// the installation dialog, uninstallation), the first game, the timer resolution and failures.
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "GameWinSupport.h"
#include "app/Install.h"
#include "core/Error.h"
#include "game/Names.h"
#include "resources/Resources.h"

namespace kivo::test {
namespace {

namespace fs = std::filesystem;

// The control of a dialog template with this text (without its mnemonic's '&').
int ControlWithText(const resources::DialogTemplate& dialog, const std::string& text) {
    for (const resources::ControlTemplate& c : dialog.controls) {
        std::string plain;
        for (const char* p = c.text; p && *p; ++p)
            if (*p != '&') plain.push_back(*p);
        if (plain == text) return c.id;
    }
    return resources::kNoControlId;
}

// Once a dialog with that title shows, unchecks the boxes named and presses the button named,
// as a user would with the mouse.
void AnswerDialog(const std::string& title, std::vector<std::string> uncheck, std::string button) {
    const resources::DialogTemplate* shown = nullptr;
    for (const int id : {103, 106, 107, 111, 117, 118})
        if (const resources::DialogTemplate* t = resources::FindDialog(id);
            t && title == t->caption)
            shown = t;
    ASSERT_NE(shown, nullptr) << title;
    OnceShown(title, [shown, uncheck, button](platform::WindowHandle dialog) {
        auto& host = RunHost();
        for (const std::string& text : uncheck) {
            const int box = ControlWithText(*shown, text);
            if (host.IsDlgButtonChecked(dialog, box) == platform::BST_CHECKED)
                ClickControl(dialog, box);
        }
        ClickControl(dialog, ControlWithText(*shown, button));
    });
}

struct EntryResult {
    int code = -1;
    std::vector<platform::Message> opened;  // the OpenGameMsg messages handled
    std::vector<std::string> openedPaths;
    bool gameShown = false;  // a game window showed before the end was asked for
};

// Runs the entry with args; once a window titled `title` shows (when given), posts the quit
// message to the main thread.
EntryResult RunEntry(std::vector<std::string> args, const std::string& title = "") {
    EntryResult result;
    std::vector<const char*> argv{"kivo"};
    for (const std::string& a : args) argv.push_back(a.c_str());

    MainThreadLoop loop;
    loop.mainThread = MainThread();
    // The main thread's loop as the Qt side runs it: every thread message to the handler until
    // the quit message; here it also watches the messages and asks for the end once a window
    // with that title shows.
    loop.run = [&](std::function<void(const platform::Message&)> handler) {
        bool quit = false, quitPosted = false;
        int code = 0;
        std::exception_ptr error;
        SetMainThreadHandler([&](const platform::Message& m) {
            if (quit) return;
            if (m.id == platform::WM_QUIT) {
                code = static_cast<int>(m.wParam);
                quit = true;
                return;
            }
            if (m.id == platform::OpenGameMsg) {
                result.opened.push_back(m);
                result.openedPaths.push_back(m.lParam ? reinterpret_cast<const char*>(m.lParam)
                                                      : "");
            }
            try {
                handler(m);
            } catch (...) {
                error = std::current_exception();
                quit = true;
            }
        });
        PumpUntil(
            [&] {
                if (!quitPosted &&
                    (title.empty() || VisibleWindowTitled(title) != platform::kNoWindow)) {
                    result.gameShown = !title.empty();
                    quitPosted = true;
                    platform::PostThreadMessage(loop.mainThread, platform::WM_QUIT, 0, 0);
                }
                return quit;
            },
            30000);
        SetMainThreadHandler([](const platform::Message&) {});
        if (error) std::rethrow_exception(error);
        return code;
    };
    result.code = RunMainThread(static_cast<int>(argv.size()), argv.data(), loop);
    PumpFor(100);
    SetMainThreadHandler([](const platform::Message&) {});
    return result;
}

// A fresh temporary home for every test.
class Entry : public ::testing::Test {
  protected:
    void SetUp() override {
        std::error_code ec;
        fs::remove_all(HomeRoot(), ec);
        fs::create_directories(HomeRoot());
        ::setenv("HOME", HomeRoot().c_str(), 1);
        RunHost().Answers().Clear();
        paths_ = ResolveInstallPaths();
    }
    void TearDown() override { RunHost().Answers().Clear(); }

    bool Exists(const std::string& path) const { return fs::exists(path); }
    bool Installed() const {
        return Exists(paths_.UninstallEntry()) && Exists(paths_.OpenEntry()) &&
               Exists(paths_.MimePackage());
    }
    std::vector<platform::AutoAnswers::Asked> Boxes() const {
        std::vector<platform::AutoAnswers::Asked> boxes;
        for (const auto& asked : RunHost().Answers().History())
            if (asked.kind == platform::AutoAnswers::Asked::Kind::MessageBox)
                boxes.push_back(asked);
        return boxes;
    }

    InstallPaths paths_;
};

TEST_F(Entry, APlainStartInstallsWithoutShortcutsAndOpensKivoGame0) {
    const EntryResult r = RunEntry({}, "Kivo - KivoGame0 *");
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.gameShown);
    ASSERT_EQ(r.opened.size(), 1u);
    EXPECT_EQ(r.opened[0].lParam, 0);
    EXPECT_TRUE(Installed());
    EXPECT_FALSE(Exists(paths_.MenuEntry()));
    EXPECT_FALSE(Exists(paths_.DesktopEntry()));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(Entry, TheInstallationDialogChoosesShortcutsAndPlay) {
    struct Case {
        std::vector<std::string> uncheck;
        std::string button;
        bool menu, desktop, play;
    };
    const Case cases[] = {
        {{}, "OK", true, true, true},
        {{"Play game now!"}, "OK", true, true, false},
        {{"Add shortcut to Start Menu"}, "OK", false, true, true},
        {{"Add shortcut to Desktop", "Play game now!"}, "OK", true, false, false},
        {{}, "Cancel", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button + " " + std::to_string(c.uncheck.size()));
        SetUp();
        AnswerDialog("Installation complete!", c.uncheck, c.button);
        const EntryResult r = RunEntry({"-nogame"}, c.play ? "Kivo - KivoGame0 *" : "");
        EXPECT_EQ(r.code, 0);
        EXPECT_TRUE(Installed());
        EXPECT_EQ(Exists(paths_.MenuEntry()), c.menu);
        EXPECT_EQ(Exists(paths_.DesktopEntry()), c.desktop);
        EXPECT_EQ(r.opened.size(), c.play ? 1u : 0u);
        EXPECT_EQ(r.gameShown, c.play);
    }
}

TEST_F(Entry, UninstallAsksRemovesAndLeavesTheProgramFilesToTheUser) {
    AnswerDialog("Installation complete!", {}, "OK");
    RunEntry({"-nogame"}, "Kivo - KivoGame0 *");
    ASSERT_TRUE(Installed());
    ASSERT_TRUE(Exists(paths_.DesktopEntry()));

    // Answered No: nothing changes.
    RunHost().Answers().Clear();
    RunHost().Answers().PushBox(platform::IDNO);
    EntryResult r = RunEntry({"-uninstall"});
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.opened.empty());
    EXPECT_TRUE(Installed());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].caption, "Question from Kivo");
    EXPECT_EQ(Boxes()[0].text, "Are you sure you wish to uninstall Kivo?");
    EXPECT_EQ(Boxes()[0].style, platform::MB_YESNO | platform::MB_ICONQUESTION);

    // Yes: every entry goes; the program's directory stays and the user is told so.
    RunHost().Answers().Clear();
    RunHost().Answers().PushBox(platform::IDYES);
    RunHost().Answers().PushBox(platform::IDOK);
    r = RunEntry({"-uninstall"});
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.opened.empty());
    for (const std::string& file : paths_.AllFiles()) EXPECT_FALSE(Exists(file)) << file;
    const std::string directory = fs::path(paths_.program).parent_path().string();
    EXPECT_TRUE(fs::is_directory(directory));
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[1].caption, "Message from Kivo");
    EXPECT_EQ(Boxes()[1].text, "Unable to delete program files (in " + directory +
                                   ") - you will have to do this yourself!");
    EXPECT_EQ(Boxes()[1].style, platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

TEST_F(Entry, LoadOpensOneGameNamedAfterTheWholePathAndTheFlagsAreSet) {
    const std::string path = HomeRoot() + "/saved games/my pool.kivogame";
    RunHost().Answers().PushBox(platform::IDOK);  // the file does not exist
    // The game is named after the file only once the file has loaded: this one stays new.
    const EntryResult r = RunEntry({"-debug", "-gdi", "-load", path}, "Kivo - KivoGame0 *");
    EXPECT_TRUE(r.gameShown);
    EXPECT_EQ(r.code, 0);
    ASSERT_EQ(r.openedPaths.size(), 1u);
    EXPECT_EQ(r.openedPaths[0], path);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].caption, "Message from Kivo");
    EXPECT_TRUE(DebugMode.load());
    EXPECT_TRUE(GdiOnly());
    DebugMode.store(false);
    SetGdiOnly(false);
}

TEST_F(Entry, ALoadPathTooLongForTheNameIsToldAndTheGameOpensNew) {
    // Cut to 1023 characters, this path would name an existing game file.
    const std::string dir = HomeRoot() + "/" + std::string(200, 'd');
    fs::create_directories(dir);
    std::string path = dir + "/" + std::string(1023 - dir.size() - 1, 'g');
    std::ofstream(path) << "KivoBMAP";
    path += "tail.kivogame";
    RunHost().Answers().PushBox(platform::IDOK);  // the message
    const EntryResult r = RunEntry({"-load", path}, "Kivo - KivoGame0 *");
    EXPECT_EQ(r.code, 0);
    ASSERT_EQ(r.openedPaths.size(), 1u);
    EXPECT_EQ(r.openedPaths[0], "");
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].caption, "Message from Kivo");
    EXPECT_EQ(Boxes()[0].text, kLoadPathTooLongText);
}

// A clock whose timer capabilities or resolution can be refused.
class TimerClock final : public platform::Clock {
  public:
    TimerClock(platform::TimerCaps caps, bool resolution) : caps_(caps), resolution_(resolution) {}
    std::uint32_t TimeGetTime() override { return platform::SystemClock().TimeGetTime(); }
    bool SetOneShotEvent(std::uint32_t delay,
                         std::shared_ptr<platform::AutoResetEvent> event) override {
        return platform::SystemClock().SetOneShotEvent(delay, std::move(event));
    }
    void Sleep(std::uint32_t ms) override { platform::SystemClock().Sleep(ms); }
    platform::TimerCaps GetDevCaps() override { return caps_; }
    bool BeginPeriod(std::uint32_t ms) override {
        requested = ms;
        return resolution_;
    }
    void EndPeriod(std::uint32_t) override { ++ended; }
    std::uint32_t requested = 0;
    int ended = 0;

  private:
    platform::TimerCaps caps_;
    bool resolution_;
};

TEST_F(Entry, TheTimerResolutionIsSetOrTheStartFails) {
    struct Case {
        platform::TimerCaps caps;
        bool resolution;
        std::uint32_t requested;
        const char* message;  // nullptr: the game starts
    };
    const Case cases[] = {
        {{0, 10}, true, 1, nullptr},
        {{5, 10}, true, 5, nullptr},
        {{1, 0}, true, 0, "Multimedia timer not available"},
        {{1, 10}, false, 1, "Multimedia timer will not set resolution"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requested);
        RunHost().Answers().Clear();
        TimerClock clock(c.caps, c.resolution);
        platform::InstallClock(&clock);
        RunHost().Answers().PushBox(platform::IDOK);
        const EntryResult r = RunEntry({}, c.message ? "" : "Kivo - KivoGame0 *");
        platform::InstallClock(nullptr);
        EXPECT_EQ(clock.requested, c.requested);
        if (!c.message) {
            EXPECT_EQ(r.code, 0);
            EXPECT_EQ(clock.ended, 1);
            EXPECT_TRUE(Boxes().empty());
            continue;
        }
        EXPECT_EQ(r.code, 1);
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Boxes()[0].caption, "Error:");
        EXPECT_NE(Boxes()[0].text.find(c.message), std::string::npos) << Boxes()[0].text;
        EXPECT_EQ(Boxes()[0].owner, platform::kNoWindow);
    }
}

// A clock whose timer capabilities cannot be read: the query raises the given failure.
class FailingClock final : public platform::Clock {
  public:
    explicit FailingClock(std::exception_ptr failure) : failure_(std::move(failure)) {}
    std::uint32_t TimeGetTime() override { return platform::SystemClock().TimeGetTime(); }
    bool SetOneShotEvent(std::uint32_t delay,
                         std::shared_ptr<platform::AutoResetEvent> event) override {
        return platform::SystemClock().SetOneShotEvent(delay, std::move(event));
    }
    void Sleep(std::uint32_t ms) override { platform::SystemClock().Sleep(ms); }
    platform::TimerCaps GetDevCaps() override { std::rethrow_exception(failure_); }
    bool BeginPeriod(std::uint32_t) override { return true; }
    void EndPeriod(std::uint32_t) override {}

  private:
    std::exception_ptr failure_;
};

// Whatever the start raises, not only an Error, is shown in a box without owner and ends the
// start with code 1; the process goes on.
TEST_F(Entry, AnyFailureOfTheStartIsShownAndEndsItWithCodeOne) {
    struct Case {
        const char* name;
        std::exception_ptr failure;
        const char* text;
    };
    const Case cases[] = {
        {"memory ran out", std::make_exception_ptr(std::bad_alloc()), "Not enough memory"},
        {"a plain text", std::make_exception_ptr(kFatalOverflowText), kFatalOverflowText},
        {"anything else", std::make_exception_ptr(42), "Unknown error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunHost().Answers().Clear();
        FailingClock clock(c.failure);
        platform::InstallClock(&clock);
        RunHost().Answers().PushBox(platform::IDOK);
        const EntryResult r = RunEntry({});
        platform::InstallClock(nullptr);
        EXPECT_EQ(r.code, 1);
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Boxes()[0].caption, "FATAL ERROR:");
        EXPECT_EQ(Boxes()[0].text, c.text);
        EXPECT_EQ(Boxes()[0].owner, platform::kNoWindow);
    }
}

// The integration a normal start writes is a courtesy: when it cannot be written the game starts
// all the same and nothing is said. Installing with -nogame is the job, and its failure ends the
// start with the error.
TEST_F(Entry, AnIntegrationThatCannotFindTheHomeIsSilentUnlessInstallingIsTheJob) {
    ::unsetenv("HOME");
    const EntryResult plain = RunEntry({}, "Kivo - KivoGame0 *");
    EXPECT_EQ(plain.code, 0);
    EXPECT_EQ(plain.opened.size(), 1u);
    EXPECT_TRUE(plain.gameShown);
    EXPECT_TRUE(Boxes().empty());

    RunHost().Answers().Clear();
    AnswerDialog("Installation complete!", {}, "OK");
    RunHost().Answers().PushBox(platform::IDOK);
    const EntryResult installing = RunEntry({"-nogame"});
    ::setenv("HOME", HomeRoot().c_str(), 1);
    EXPECT_EQ(installing.code, 1);
    EXPECT_TRUE(installing.opened.empty());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].caption, "Error:");
    EXPECT_NE(Boxes()[0].text.find("Shell COM Error 3"), std::string::npos);
}

TEST_F(Entry, BesideASystemInstallationAStartWritesNothingAndUninstallSaysWhoRemovesIt) {
    const fs::path system = fs::path(HomeRoot()) / "system share";
    const fs::path entry = system / "applications" / "org.tandrel.Kivo.desktop";
    fs::create_directories(entry.parent_path());
    std::ofstream(entry) << "[Desktop Entry]\nExec=" << QuoteExecArgument(paths_.program)
                         << " %f\n";
    const char* old = std::getenv("XDG_DATA_DIRS");
    const std::string saved = old ? old : "";
    ::setenv("XDG_DATA_DIRS", system.c_str(), 1);

    EXPECT_EQ(RunEntry({}, "Kivo - KivoGame0 *").code, 0);
    for (const std::string& file : paths_.AllFiles()) EXPECT_FALSE(Exists(file)) << file;

    RunHost().Answers().PushBox(platform::IDYES);
    RunHost().Answers().PushBox(platform::IDOK);
    EXPECT_EQ(RunEntry({"-uninstall"}).code, 0);
    EXPECT_TRUE(Exists(entry.string()));
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_NE(
        Boxes()[1].text.find("installed for every user of this computer (" + entry.string() + ")"),
        std::string::npos)
        << Boxes()[1].text;

    if (old)
        ::setenv("XDG_DATA_DIRS", saved.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_DIRS");
}

}  // namespace
}  // namespace kivo::test
