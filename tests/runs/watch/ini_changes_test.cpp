// SPDX-License-Identifier: GPL-2.0-or-later
#include "runs/watch/ini_changes.h"

#include <gtest/gtest.h>

using namespace walsmith;

namespace {

// The parser gets a view of the text's bytes with their length, so no terminator is needed. The
// result stays optional, the form in which changed_sections takes each side.
std::optional<IniFile> ini(const std::string& text) {
    return parse_ini(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

}  // namespace

TEST(IniChanges, TheSectionsWhoseLinesALookupReadsDiffer) {
    struct Case {
        const char* what;
        std::optional<IniFile> before;
        std::optional<IniFile> after;
        std::set<std::string> changed;
    };
    const std::string two = "[a]\nValue=1\n[b]\nFlags=2\n";
    // Sections are compared by name, so their order in the file does not matter, and a bare new
    // header is already a change. Lines under "[]" belong to no section, not to the one before.
    // With nullopt for a missing file, every named section of the other side has changed. Renaming
    // [a] to [A] reports both, one as gone and one as new.
    const std::vector<Case> cases = {
        {"the same", ini(two), ini(two), {}},
        {"one value", ini(two), ini("[a]\nValue=1\n[b]\nFlags=3\n"), {"b"}},
        {"a section gone", ini(two), ini("[a]\nValue=1\n"), {"b"}},
        {"a section new", ini(two), ini(two + "[c]\n"), {"c"}},
        {"moved, lines alike", ini(two), ini("[b]\nFlags=2\n[a]\nValue=1\n"), {}},
        {"a second section of a name", ini(two), ini(two + "[a]\nContents=1\n"), {"a"}},
        {"lines before any section", ini(two), ini("; notes\n" + two), {}},
        {"an empty header names none", ini(two), ini(two + "[]\nValue=9\n"), {}},
        {"the file new", std::nullopt, ini(two), {"a", "b"}},
        {"the file gone", ini(two), std::nullopt, {"a", "b"}},
        {"a name in another case is another",
         ini(two),
         ini("[A]\nValue=1\n[b]\nFlags=2\n"),
         {"A", "a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(changed_sections(c.before, c.after), c.changed);
    }
}
