// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/headless_browser.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "support/game_folder.h"

namespace walsmith {

// A setting in the environment is returned as it stands, without a look at the file, so a wrong
// path shows only when the browser is started. An empty setting counts as none.
std::optional<std::string> find_chromium() {
    if (const char* setting = std::getenv("WALSMITH_CHROMIUM"); setting && *setting) {
        return std::string(setting);
    }
    const char* path = std::getenv("PATH");
    // PATH may be unset, and a stream cannot be built from a null pointer.
    std::istringstream folders(path != nullptr ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const std::filesystem::path candidate = std::filesystem::path(folder) / "chromium";
        // An empty entry in PATH is passed over; joined with the name it would mean the current
        // folder.
        if (!folder.empty() && access(candidate.c_str(), X_OK) == 0) {
            return candidate.string();
        }
    }
    return std::nullopt;
}

namespace {

// The profile folder must outlive the browser that is started with these flags.
std::vector<std::string> browser_flags(const TempFolder& profile) {
    std::vector<std::string> args = {"--headless",
                                     "--disable-gpu",
                                     "--disable-quic",
                                     "--no-first-run",
                                     "--disable-background-networking",
                                     "--disable-component-update",
                                     "--disable-sync",
                                     "--user-data-dir=" + profile.path().string()};
    if (geteuid() == 0) {
        args.push_back("--no-sandbox");
    }
    return args;
}

// The text of a JSON string field `"key":"..."` of `message`, from `from` on.
std::string string_field(const std::string& message, const std::string& key, size_t from = 0) {
    // The match is on exact text, so it relies on JSON written without spaces around the colon.
    // Escapes are not undone, which suits the plain ids read here.
    const std::string opening = "\"" + key + "\":\"";
    const size_t at = message.find(opening, from);
    if (at == std::string::npos) {
        return "";
    }
    const size_t start = at + opening.size();
    // Without a closing quote the count is huge, and substr stops at the end of the message.
    return message.substr(start, message.find('"', start) - start);
}

}  // namespace

ProgramResult run_chromium(const std::string& browser, const std::vector<std::string>& extra,
                           const std::string& url) {
    TempFolder profile;
    std::vector<std::string> args = browser_flags(profile);
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(url);
    return run_program(browser, args, profile.path(), std::chrono::seconds(60));
}

// No failure is thrown from here. Whatever goes wrong leaves a descriptor or the session unset, or
// a pipe without a reader, and evaluate then gives nothing.
OpenPage::OpenPage(const std::string& browser, const std::string& url) {
    // A browser gone early must not end the test with SIGPIPE.
    signal(SIGPIPE, SIG_IGN);
    // The protocol's pipe: the browser reads commands from descriptor 3 and answers on 4.
    int commands[2];
    int answers[2];
    if (pipe(commands) != 0 || pipe(answers) != 0) {
        return;
    }
    std::vector<std::string> args = browser_flags(profile_);
    args.insert(args.begin(), browser);
    args.push_back("--remote-debugging-pipe");
    args.push_back(url);
    // The pointers lead into the strings of args, which must not change from here to exec.
    // Building the list before the fork spares the child any allocation.
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    browser_ = fork();
    if (browser_ == 0) {
        // Its own complaints (no system bus here) are no concern of the tests.
        const int quiet = ::open("/dev/null", O_WRONLY);
        dup2(quiet, 1);
        dup2(quiet, 2);
        dup2(commands[0], 3);
        dup2(answers[1], 4);
        // Descriptors 3 and 4 now carry the protocol and must stay open, even if a pipe end had
        // that number from the start. The others are closed so that the browser does not hold the
        // far ends of its own pipes.
        for (const int end : {commands[0], commands[1], answers[0], answers[1]}) {
            if (end > 4) {
                close(end);
            }
        }
        execv(argv[0], argv.data());
        // _exit skips the exit handlers and buffered output that the child inherited from the
        // test.
        _exit(127);
    }
    // The parent drops the child's ends. Otherwise it would hold the answer pipe open itself, and
    // a read would never report that the browser has gone.
    close(commands[0]);
    close(answers[1]);
    to_browser_ = commands[1];
    from_browser_ = answers[0];
    // The page the browser opened, and a session of the protocol in it.
    const auto targets = call("Target.getTargets", "{}", false);
    if (!targets) {
        return;
    }
    const size_t page = targets->find("\"type\":\"page\"");
    // The search for the id starts at the nearest brace before the page's type, so that an earlier
    // target's id is not taken. Without a page the first target is used.
    const size_t info = page == std::string::npos ? 0 : targets->rfind("{", page);
    const std::string target = string_field(*targets, "targetId", info);
    // With "flatten", commands for the page go over the same pipe and name their session, as call
    // does with in_page.
    const auto attached =
        call("Target.attachToTarget", "{\"targetId\":\"" + target + "\",\"flatten\":true}", false);
    if (attached) {
        session_ = string_field(*attached, "sessionId");
    }
}

OpenPage::~OpenPage() {
    for (const int end : {to_browser_, from_browser_}) {
        if (end >= 0) {
            close(end);
        }
    }
    // The check matters, as kill with -1 would signal every process it may reach. Waiting reaps
    // the child, and it has ended before profile_ is removed, since members are destroyed after
    // this body.
    if (browser_ > 0) {
        kill(browser_, SIGKILL);
        waitpid(browser_, nullptr, 0);
    }
}

// Sends one command and waits for its answer; params must already be JSON text. Commands for the
// page need the session, so the two calls that set it up pass false.
std::optional<std::string> OpenPage::call(const std::string& method, const std::string& params,
                                          bool in_page) {
    if (to_browser_ < 0 || (in_page && session_.empty())) {
        return std::nullopt;
    }
    // A fresh id each time keeps a late answer to a command given up on from being taken for this
    // one.
    const int id = next_id_++;
    std::string message = "{\"id\":" + std::to_string(id) + ",\"method\":\"" + method +
                          "\",\"params\":" + params +
                          (in_page ? ",\"sessionId\":\"" + session_ + "\"" : "") + "}";
    message.push_back('\0');
    if (write(to_browser_, message.data(), message.size()) !=
        static_cast<ssize_t>(message.size())) {
        return std::nullopt;
    }
    // Every message ends with a NUL; the answer is the one with this id, events come between.
    const std::string answer = "{\"id\":" + std::to_string(id) + ",";
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < give_up) {
        // Whole messages already received are used up before reading more. Those that are not the
        // answer are dropped, and an unfinished one stays in received_ until its NUL arrives.
        for (size_t end = received_.find('\0'); end != std::string::npos;
             end = received_.find('\0')) {
            std::string whole = received_.substr(0, end);
            received_.erase(0, end + 1);
            if (whole.starts_with(answer)) {
                return whole;
            }
        }
        pollfd ready{from_browser_, POLLIN, 0};
        // The short wait lets the loop look at the deadline about every 100 ms even when the
        // browser is silent.
        if (poll(&ready, 1, 100) > 0) {
            char bytes[65536];
            const ssize_t got = read(from_browser_, bytes, sizeof bytes);
            if (got <= 0) {
                return std::nullopt;
            }
            received_.append(bytes, static_cast<size_t>(got));
        }
    }
    return std::nullopt;
}

// The expression is sent as a JSON string, with quotes and backslashes escaped. Line breaks become
// spaces, so a "//" comment in it would swallow all that follows.
std::optional<std::string> OpenPage::evaluate(const std::string& expression) {
    std::string quoted = "\"";
    for (const char c : expression) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
        }
        quoted += c == '\n' ? ' ' : c;
    }
    quoted += "\"";
    const auto result =
        call("Runtime.evaluate", "{\"expression\":" + quoted + ",\"returnByValue\":true}", true);
    if (!result) {
        return std::nullopt;
    }
    const std::string key = "\"value\":";
    const size_t at = result->find(key);
    // An expression that yields undefined has no value in its answer and gives nothing here.
    if (at == std::string::npos) {
        return std::nullopt;
    }
    // A string value, or another, up to the end of its object.
    const size_t start = at + key.size();
    if ((*result)[start] == '"') {
        size_t end = start + 1;
        // A backslash is skipped together with the character after it, so an escaped quote does
        // not end the string. The result keeps its quotes and escapes.
        while (end < result->size() && (*result)[end] != '"') {
            end += (*result)[end] == '\\' ? 2 : 1;
        }
        return result->substr(start, end + 1 - start);
    }
    // This suits numbers, booleans and null, which contain neither character: from "value":42}} it
    // gives 42.
    return result->substr(start, result->find_first_of(",}", start) - start);
}

}  // namespace walsmith
