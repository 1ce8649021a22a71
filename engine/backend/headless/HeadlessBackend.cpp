/*
 * Sound starts go to a capped history that Take empties, and running loops also to a map keyed by
 * player. Injected events gather in pending_ until PollEvents hands them over. Frames are
 * presented only while SetPainter has given a painter.
 */
#include "engine/backend/headless/HeadlessBackend.h"

#include "engine/Audio.h"
#include "engine/backend/XdgDataFolder.h"

namespace engine {

void RecordingAudio::Record(PlayedSound sound) {
    // A start that finds 1000 entries drops the oldest 500 and leaves 501.
    if (played_.size() == kMaxPlayed)  // the older half goes at once: one move per half
        played_.erase(played_.begin(), played_.begin() + kMaxPlayed / 2);
    played_.push_back(std::move(sound));
}

void RecordingAudio::PlayOnce(const AudioClip& clip, float volume) {
    Record({clip.name, volume, false});
}

void RecordingAudio::StartLoop(const void* player, const AudioClip& clip, float volume) {
    loops_[player] = {clip.name, volume, true};
    Record({clip.name, volume, true});
}

void RecordingAudio::SetLoopVolume(const void* player, float volume) {
    auto it = loops_.find(player);
    // The history keeps the volume the loop started with.
    if (it != loops_.end()) it->second.volume = volume;
}

void RecordingAudio::StopLoop(const void* player) {
    loops_.erase(player);
}

std::vector<PlayedSound> RecordingAudio::Take() {
    std::vector<PlayedSound> out;
    out.swap(played_);
    return out;
}

std::vector<PlayedSound> RecordingAudio::Loops() const {
    std::vector<PlayedSound> out;
    for (const auto& [player, sound] : loops_) out.push_back(sound);
    return out;
}

void HeadlessBackend::SetPainter(std::unique_ptr<Painter> painter) {
    // The old Present was built over the old painter, so it goes before the assignment destroys
    // that.
    present_.reset();
    painter_ = std::move(painter);
    if (painter_) present_ = std::make_unique<Present>(*painter_, Color{0, 0, 0, 1}, true);
}

std::filesystem::path HeadlessBackend::DataFolder() const {
    return XdgDataFolder();
}

void HeadlessBackend::PollEvents(PlatformEvents& out) {
    out = std::move(pending_);
    // A moved-from value may still hold events.
    pending_ = {};
}

}  // namespace engine
