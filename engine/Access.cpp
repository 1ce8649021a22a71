/*
 * Turns one frame's draw list into the flat list of nodes that assistive technology reads. Draw
 * commands are first given to their innermost entry, then texts and picture names are gathered per
 * entry, labels are folded outwards into their parents, and nodes are emitted in draw order, with
 * marks attached to cells last. The passes depend on that order: naming reads words the label pass
 * has finished, and a node finds its parent's index because parents are emitted first. Entries,
 * commands and nodes refer to one another by index.
 */
#include "engine/Access.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/Focus.h"
#include "engine/Object.h"

namespace engine {

namespace {

// A text's lines read as one: "Stage\n7" is "Stage 7".
std::string OneLine(const std::string& text) {
    std::string out;
    for (char c : text) {
        const char k = c == '\n' ? ' ' : c;
        // Dropping a space at the start or after another space collapses runs, so "A \n B" becomes
        // "A B"; a single trailing space can remain and is trimmed below.
        if (k == ' ' && (out.empty() || out.back() == ' ')) continue;
        out += k;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// Words read one after another: a pause between them, a full stop only where none is.
std::string Join(const std::vector<std::string>& words, const char* between) {
    std::string out;
    for (const std::string& w : words) {
        if (w.empty()) continue;
        if (!out.empty()) {
            const char last = out.back();
            // With ", " between, "Paused." and "Resume" give "Paused. Resume" rather than
            // "Paused., Resume".
            out += (last == '.' || last == '!' || last == '?' || last == ':') ? " " : between;
        }
        out += w;
    }
    return out;
}

// Empty for anything but a rectangle with a sprite; the sprite's spoken name wins over its plain
// name.
std::string PictureName(const DrawCommand& c) {
    if (c.kind != DrawKind::Rect || !c.sprite) return {};
    return c.sprite->spokenName.empty() ? c.sprite->name : c.sprite->spokenName;
}

// Puts the text in place of the first "{}". A pattern without "{}" is said as it stands, even with
// no text, while one with "{}" and no text says nothing, so "Level {}" is never read with its
// number absent.
std::string Fill(const std::string& pattern, const std::string& text) {
    const auto at = pattern.find("{}");
    if (at == std::string::npos) return pattern;
    if (text.empty()) return {};
    return pattern.substr(0, at) + text + pattern.substr(at + 2);
}

bool Pressable(const Component* control, const std::vector<Focus::Candidate>& candidates) {
    return control && std::any_of(candidates.begin(), candidates.end(),
                                  [&](const Focus::Candidate& c) { return c.control == control; });
}

}  // namespace

std::vector<AccessNode> DescribeForAccess(const DrawList& list, const Component* framed) {
    const std::vector<DrawnAccess>& entries = list.access;
    const std::size_t n = entries.size();

    // The innermost entry each command belongs to: entries come parent first, and a child's
    // range lies inside its parent's, so the last to claim a command is the innermost.
    std::vector<int> owner(list.commands.size(), -1);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t k = entries[i].firstCommand; k < entries[i].endCommand && k < owner.size();
             ++k)
            owner[k] = static_cast<int>(i);

    // A child's commands lie inside its parent's range, so an entry also shows when just its
    // children drew something. Clip commands paint nothing and don't count.
    auto shows = [&](std::size_t i) {
        for (std::size_t k = entries[i].firstCommand; k < entries[i].endCommand; ++k)
            if (list.commands[k].kind != DrawKind::Clip) return true;
        return false;
    };

    // What each entry says of itself, in draw order: its own texts, and what its labels say.
    std::vector<std::string> labelText(n);
    // Each text keeps its command index, so that label texts added later can be sorted back into
    // their place among the entry's own.
    std::vector<std::vector<std::pair<std::size_t, std::string>>> words(n);
    std::vector<std::vector<std::string>> pictures(n);
    for (std::size_t k = 0; k < list.commands.size(); ++k) {
        const int o = owner[k];
        if (o < 0) continue;
        const DrawCommand& c = list.commands[k];
        if (c.kind == DrawKind::Text) {
            words[static_cast<std::size_t>(o)].emplace_back(k, OneLine(c.text));
        } else if (std::string picture = PictureName(c); !picture.empty()) {
            pictures[static_cast<std::size_t>(o)].push_back(std::move(picture));
        }
    }
    // Labels from the innermost out, so that a label in a label is said by the outer one.
    for (std::size_t i = n; i-- > 0;) {
        // Children come after their parents, so by now the labels inside this entry have added
        // their texts at the end. With own texts at commands 3 and 8 and a label starting at 5,
        // sorting puts the label between them.
        std::sort(words[i].begin(), words[i].end());
        if (entries[i].role != AccessRole::Label) continue;
        std::vector<std::string> own;
        for (auto& [at, w] : words[i]) own.push_back(w);
        const std::string text = Join(own, " ");
        labelText[i] = entries[i].part ? Fill(entries[i].part->name, text) : text;
        // A fixed pattern yields words even when the label drew nothing, so an unseen label is
        // silenced here.
        if (!shows(i)) labelText[i].clear();
        const int p = entries[i].parent;
        if (p >= 0 && !labelText[i].empty())
            words[static_cast<std::size_t>(p)].emplace_back(entries[i].firstCommand, labelText[i]);
    }

    const std::vector<Focus::Candidate> candidates = Focus::Candidates(list);
    std::vector<AccessNode> out;
    // Index in the output for each entry, or -1 while it has no node.
    std::vector<int> nodeOf(n, -1);
    std::vector<std::size_t> marks;

    auto emit = [&](std::size_t i) {
        const DrawnAccess& e = entries[i];
        // Grids and cells get a node even with nothing drawn, so that an emptied cell can still be
        // read by its position.
        const bool always = e.role == AccessRole::Grid || e.role == AccessRole::Cell;
        if (e.role == AccessRole::Mark) {
            if (shows(i)) marks.push_back(i);
            return;
        }
        // A label inside an entry is said by it; a label alone is a text of its own.
        if (e.role == AccessRole::Label && (e.parent >= 0 || labelText[i].empty())) return;
        if (!always && !shows(i)) return;
        AccessNode node;
        node.role = e.role;
        node.id = e.object ? e.object->id() : 0;
        // Ancestors without a node are skipped, so the parent is the nearest enclosing entry that
        // was emitted.
        for (int p = e.parent; p >= 0; p = entries[static_cast<std::size_t>(p)].parent)
            if (nodeOf[static_cast<std::size_t>(p)] >= 0) {
                node.parent = nodeOf[static_cast<std::size_t>(p)];
                break;
            }
        std::vector<std::string> said;
        for (auto& [at, w] : words[i]) said.push_back(w);
        const std::string given = e.part ? e.part->name : std::string();
        switch (e.role) {
            case AccessRole::Cell: {
                const std::string picture = shows(i) && !pictures[i].empty() ? pictures[i][0] : "";
                // Stored positions count from 0 and spoken ones from 1: row 0, column 3 with no
                // picture reads "Empty, row 1, column 4". A Cell entry must carry a part.
                node.name = (picture.empty() ? std::string("Empty") : picture) + ", row " +
                            std::to_string(e.part->row + 1) + ", column " +
                            std::to_string(e.part->column + 1);
                break;
            }
            case AccessRole::Dialog: {
                node.name = given.empty() && !said.empty() ? said.front() : given;
                std::vector<std::string> rest;
                for (const std::string& w : said)
                    if (w != node.name) rest.push_back(w);
                node.description = Join(rest, ". ");
                break;
            }
            case AccessRole::Label:
                node.name = labelText[i];
                break;
            default:
                // The given name comes first, then the texts, then the pictures, and the object's
                // own name as a last resort.
                node.name = !given.empty()  ? given
                            : !said.empty() ? Join(said, ", ")
                                            : Join(pictures[i], ", ");
                if (node.name.empty() && e.object) node.name = e.object->name();
        }
        if (e.part) {
            node.row = e.part->row;
            node.column = e.part->column;
        }
        node.control = e.control;
        node.pressable = Pressable(e.control, candidates);
        // Without the null test, entries with no control would count as focused whenever nothing
        // is framed.
        node.focused = framed && e.control == framed;
        if (auto* toggle = dynamic_cast<const Toggle*>(e.control)) node.checked = toggle->isOn();
        if (e.part && !e.part->value.empty()) {
            node.value = e.part->value;
        } else if (e.hasValue && e.maxValue > e.minValue) {
            const float share =
                std::clamp((e.value - e.minValue) / (e.maxValue - e.minValue), 0.f, 1.f);
            node.value = std::to_string(static_cast<int>(std::lround(share * 100))) + "%";
        }
        node.bounds = e.quad.Bounds();
        nodeOf[i] = static_cast<int>(out.size());
        out.push_back(std::move(node));
    };

    // Entries and the texts outside them, in draw order.
    std::size_t next = 0;
    // The extra step at k equal to the command count emits entries that start after the last
    // command, such as empty cells at the end of the list.
    for (std::size_t k = 0; k <= list.commands.size(); ++k) {
        while (next < n && entries[next].firstCommand <= k) emit(next++);
        if (k == list.commands.size()) break;
        const DrawCommand& c = list.commands[k];
        // A text owned by an entry is already part of what that entry says.
        if (owner[k] >= 0 || c.kind != DrawKind::Text) continue;
        AccessNode text;
        text.id = c.source ? c.source->id() : 0;
        text.name = OneLine(c.text);
        text.bounds = c.quad.Bounds();
        if (!text.name.empty()) out.push_back(std::move(text));
    }

    // A mark names a state of the cell it is drawn over.
    for (std::size_t m : marks) {
        const Vec2 centre = entries[m].quad.Center();
        // Marks wait until all cells have nodes, then match by position: the first cell containing
        // the mark's centre takes it, and a mark over no cell is dropped.
        for (AccessNode& node : out)
            if (node.role == AccessRole::Cell && node.bounds.Contains(centre)) {
                node.marks.push_back(entries[m].part->name);
                break;
            }
    }
    return out;
}

}  // namespace engine
