// The preference store alone on a page, for the browser tests of its storage: the page's
// script opens a store, writes and reads through it and looks at the log, as the game would.
#include <emscripten/emscripten.h>

#include <memory>
#include <string>

#include "engine/Log.h"
#include "engine/Prefs.h"

namespace {

struct Session {
    engine::Log log;
    std::unique_ptr<engine::PreferenceStore> store;
    std::string lines;  // the log lines since the last look, one per line
};

Session& Current() {
    static Session session;  // one page, one store
    return session;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void store_open(const char* path) {
    Session& s = Current();
    s.store.reset();
    s.store = std::make_unique<engine::PreferenceStore>(path, s.log);
}

EMSCRIPTEN_KEEPALIVE int store_persistent() {
    return Current().store->Persistent() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int store_set(const char* key, int value) {
    return Current().store->SetInt(key, value) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int store_get(const char* key) {
    return Current().store->GetInt(key);
}

EMSCRIPTEN_KEEPALIVE int store_has(const char* key) {
    return Current().store->HasKey(key) ? 1 : 0;
}

// 0 the latest write, 1 the highest value, 2 both tabs' changes count.
EMSCRIPTEN_KEEPALIVE void store_merge_as(const char* key, int how) {
    Current().store->MergeAs(key, static_cast<engine::PreferenceStore::Merge>(how));
}

EMSCRIPTEN_KEEPALIVE int store_unsaved() {
    return Current().store->Unsaved() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int store_retry() {
    return Current().store->RetryUnsaved() ? 1 : 0;
}

// Milliseconds per SetInt over `count` writes of changing values.
EMSCRIPTEN_KEEPALIVE double store_write_ms(int count) {
    engine::PreferenceStore& store = *Current().store;
    const double start = emscripten_get_now();
    for (int i = 0; i < count; ++i) store.SetInt(i % 2 ? "Hint" : "Current_Level", i);
    return (emscripten_get_now() - start) / count;
}

// The log lines written since the last call.
EMSCRIPTEN_KEEPALIVE const char* store_log() {
    Session& s = Current();
    s.lines.clear();
    for (const auto& line : s.log.Take()) s.lines += line.text + "\n";
    return s.lines.c_str();
}
}
