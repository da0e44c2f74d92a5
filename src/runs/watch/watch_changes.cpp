// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/watch/watch_changes.h"

#include <set>

#include "common/text_format.h"

namespace walsmith {

namespace {

// Looks at one file of a folder just listed; true when its change has settled.
bool settles(const std::optional<PolledFile>& seen, const std::optional<PolledFile>& known,
             std::map<std::string, WatchState::Pending>& pending, const std::string& name,
             WatchClock::time_point now, WatchClock::duration settle) {
    const auto waiting = pending.find(name);
    // Back to what is known, so the wait is dropped: a file created and removed again before it
    // settled is never reported.
    if (seen == known) {
        if (waiting != pending.end()) {
            pending.erase(waiting);
        }
        return false;
    }
    // A first sighting or yet another state starts the clock anew. With a settle of 200 ms, a file
    // seen changed at 0 and again at 150 settles no sooner than 350.
    if (waiting == pending.end() || waiting->second.seen != seen) {
        pending[name] = {seen, now};
        return false;
    }
    if (now - waiting->second.since < settle) {
        return false;
    }
    // The caller must now bring `known` up to date, or the same change would start waiting again
    // at the next poll.
    pending.erase(waiting);
    return true;
}

}  // namespace

std::vector<FileChange> observe_folders(
    WatchState& state, const std::map<std::string, std::optional<FolderFiles>>& listings,
    WatchClock::time_point now, WatchClock::duration settle) {
    std::vector<FileChange> settled;
    for (const auto& [folder, listing] : listings) {
        if (!listing) {
            // A folder that could not be listed tells nothing; taken as empty, it would have all
            // its files reported as removed.
            continue;
        }
        // Most folders at most polls: nothing new and nothing waiting.
        const auto was_known = state.known.find(folder);
        // A folder with something waiting is looked at even when its listing equals what is known,
        // so that the wait can be dropped.
        if (!state.pending.contains(folder) &&
            (was_known == state.known.end() ? listing->empty() : was_known->second == *listing)) {
            continue;
        }
        FolderFiles& known = state.known[folder];
        auto& pending = state.pending[folder];
        // A copy of the names from all three maps, because the loop erases from `known` and
        // `pending`. A name in `pending` alone is a new file that went before it settled.
        std::set<std::string> names;
        for (const auto& [name, file] : known) {
            names.insert(name);
        }
        for (const auto& [name, file] : *listing) {
            names.insert(name);
        }
        for (const auto& [name, waiting] : pending) {
            names.insert(name);
        }
        for (const std::string& name : names) {
            const auto listed = listing->find(name);
            const auto was = known.find(name);
            const std::optional<PolledFile> seen =
                listed == listing->end() ? std::nullopt : std::optional(listed->second);
            if (!settles(seen, was == known.end() ? std::nullopt : std::optional(was->second),
                         pending, name, now, settle)) {
                continue;
            }
            // `known` moves on only when a change settles, so until then each poll compares with
            // the state last reported.
            if (seen) {
                known[name] = *seen;
                settled.push_back({folder, name, FileEvent::written});
            } else {
                known.erase(name);
                settled.push_back({folder, name, FileEvent::removed});
            }
        }
        if (known.empty()) {
            state.known.erase(folder);
        }
        // An empty entry left here would defeat the quick check above, which asks only whether the
        // folder is in `pending`.
        if (pending.empty()) {
            state.pending.erase(folder);
        }
    }
    return settled;
}

// Takes names such as ".brick.tga", "brick.tga~" and "brick.tmp".
bool is_scratch_name(std::string_view name) {
    const std::string text(name);
    return name.starts_with('.') || name.ends_with('~') || has_extension(text, ".tmp") ||
           has_extension(text, ".bak");
}

}  // namespace walsmith
